// Mesh and VTK files that hold points and no cells: clouds of points as scanners' software and
// scripts save them. Every point is drawn, and the values the file gives its points are fields.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkIntArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataWriter.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkUnstructuredGrid.h>
#include <vtkUnstructuredGridWriter.h>
#include <vtkXMLPolyDataWriter.h>
#include "import/Readers.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ViewTestSupport.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"
#include "ShownPage.h"

using namespace zeblin::test;

namespace {

using Reader = bool (*)(ReaderContext&, const wxString&, const wxString&, SceneDataList&);

bool ReadVtk(ReaderContext& context, const wxString& file, const wxString& group, SceneDataList& objects) {
    return ReadVtkFile(context, file, group, false, objects);
}
bool ReadVtp(ReaderContext& context, const wxString& file, const wxString& group, SceneDataList& objects) {
    return ReadVtpFile(context, file, group, false, objects);
}

// Five points on the x axis carrying "temperature" = 10 x, as a point set of the given kind.
template <class PointSet>
vtkSmartPointer<PointSet> FivePoints() {
    vtkNew<vtkPoints> points;
    vtkNew<vtkFloatArray> temperature;
    temperature->SetName("temperature");
    for (int i = 0; i < 5; ++i) {
        points->InsertNextPoint(i, 0, 0);
        temperature->InsertNextValue(float(10 * i));
    }
    auto set = vtkSmartPointer<PointSet>::New();
    set->SetPoints(points);
    set->GetPointData()->AddArray(temperature);
    return set;
}

// The five points with a cell array of no values, as a file of points whose cells were cut away keeps
// the arrays it had for them.
vtkSmartPointer<vtkPolyData> FivePointsAndAnEmptyCellArray() {
    auto set = FivePoints<vtkPolyData>();
    vtkNew<vtkIntArray> part;
    part->SetName("Part");
    set->GetCellData()->AddArray(part);
    return set;
}

template <class Writer, class Data>
std::string Write(const TempDir& dir, const std::string& name, Data* data) {
    vtkNew<Writer> writer;
    writer->SetInputData(data);
    writer->SetFileName(dir.File(name).c_str());
    EXPECT_EQ(writer->Write(), 1);
    return dir.File(name);
}

}  // namespace

// Each file holds its points only. The object is a cloud (not a surface) whose every point has a
// vertex cell of its own, in point order; what the file gives each point becomes its fields.
TEST(PointCloudFiles, PointsWithoutCellsAreACloudWithAVertexEachAndTheirValuesAsFields) {
    TempDir dir;
    const std::vector<std::string> open3dFields = {"NormalsX", "NormalsY", "NormalsZ", "RGBX", "RGBY",
                                                   "RGBZ",     "X",        "Y",        "Z"};
    const std::vector<std::string> temperatureFields = {"Temperature", "X", "Y", "Z"};
    struct Case {
        const char* what;
        Reader read;
        std::string path;
        vtkIdType points;
        std::vector<std::string> fields;
    } cases[] = {
        {"open3d binary PLY", ReadPlyFile, PeerFixture("clouds/open3d-binary.ply"), 150, open3dFields},
        {"open3d ASCII PLY", ReadPlyFile, PeerFixture("clouds/open3d-ascii.ply"), 150, open3dFields},
        {"OBJ of v lines only",
         ReadObjFileAsMesh,
         dir.Write("v.obj", "# points\nv 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 1 0\n"),
         4,
         {"X", "Y", "Z"}},
        // VTK's OBJ reader gives such a file its group and material arrays, with no cells to hold them.
        {"OBJ of v lines in a group with a material",
         ReadObjFileAsMesh,
         dir.Write("vg.obj", "mtllib none.mtl\ng side\nusemtl red\nv 0 0 0\nv 1 0 0\nv 2 0 0\n"),
         3,
         {"X", "Y", "Z"}},
        {"legacy poly data of points only", ReadVtk,
         Write<vtkPolyDataWriter>(dir, "points.vtk", FivePoints<vtkPolyData>().Get()), 5, temperatureFields},
        {"XML poly data of points only", ReadVtp,
         Write<vtkXMLPolyDataWriter>(dir, "points.vtp", FivePoints<vtkPolyData>().Get()), 5,
         temperatureFields},
        {"XML poly data of points only and an empty cell array", ReadVtp,
         Write<vtkXMLPolyDataWriter>(dir, "part.vtp", FivePointsAndAnEmptyCellArray().Get()), 5,
         temperatureFields},
        {"legacy unstructured grid of points only", ReadVtk,
         Write<vtkUnstructuredGridWriter>(dir, "grid.vtk", FivePoints<vtkUnstructuredGrid>().Get()), 5,
         temperatureFields},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderHarness h;
        ASSERT_TRUE(c.read(h.context, wxString::FromUTF8(c.path), "", h.objects))
            << (h.reporter.Errors().empty() ? wxString() : h.reporter.Errors()[0]);
        ASSERT_EQ(h.objects.size(), 1u);
        const SceneData& cloud = *h.objects[0];
        EXPECT_EQ(cloud.pointCount, c.points);
        EXPECT_FALSE(cloud.isShape);
        EXPECT_EQ(FieldNames(cloud), c.fields);
        auto* poly = vtkPolyData::SafeDownCast(cloud.dataSet);
        ASSERT_TRUE(poly);
        ASSERT_EQ(poly->GetNumberOfVerts(), c.points);
        EXPECT_EQ(poly->GetNumberOfCells(), c.points);
        // An array of the cells the file had not is no array of the vertices: colouring or a filter
        // would read past its end.
        vtkCellData* cellValues = poly->GetCellData();
        for (int i = 0; i < cellValues->GetNumberOfArrays(); ++i)
            EXPECT_EQ(cellValues->GetAbstractArray(i)->GetNumberOfTuples(), c.points)
                << cellValues->GetArrayName(i);
        for (vtkIdType k : {vtkIdType(0), c.points - 1}) {
            vtkIdType count = 0;
            const vtkIdType* ids = nullptr;
            poly->GetVerts()->GetCellAtId(k, count, ids);
            ASSERT_EQ(count, 1);
            EXPECT_EQ(ids[0], k);
        }
        EXPECT_TRUE(h.reporter.Errors().empty());
    }
}

// open3d's point (i, j) of its 15 x 10 grid, point 10 i + j, has the colour (17 i, 25 j, 200) and
// the normal (-0.5, 0, 1) made unit: the fields give each point its own.
TEST(PointCloudFiles, AnOpen3dCloudsFieldsHoldEachPointsColourAndNormal) {
    for (const char* file : {"clouds/open3d-binary.ply", "clouds/open3d-ascii.ply"}) {
        SCOPED_TRACE(file);
        ReaderHarness h;
        ASSERT_TRUE(ReadPlyFile(h.context, wxString::FromUTF8(PeerFixture(file)), "", h.objects));
        const SceneData& cloud = *h.objects.at(0);
        vtkPointData* values = cloud.dataSet->GetPointData();
        vtkDataArray *red = values->GetArray("RGBX"), *green = values->GetArray("RGBY"),
                     *blue = values->GetArray("RGBZ"), *nx = values->GetArray("NormalsX"),
                     *ny = values->GetArray("NormalsY"), *nz = values->GetArray("NormalsZ");
        ASSERT_TRUE(red && green && blue && nx && ny && nz);
        for (const int i : {0, 7, 14})
            for (const int j : {0, 3, 9}) {
                const vtkIdType id = 10 * i + j;
                const double* p = cloud.dataSet->GetPoint(id);
                EXPECT_EQ(p[0], i);
                EXPECT_EQ(p[1], 2 * j);
                EXPECT_EQ(p[2], 0.5 * i);
                EXPECT_EQ(red->GetTuple1(id), 17 * i);
                EXPECT_EQ(green->GetTuple1(id), 25 * j);
                EXPECT_EQ(blue->GetTuple1(id), 200);
                EXPECT_NEAR(nx->GetTuple1(id), -0.5 / std::sqrt(1.25), 1e-6);
                EXPECT_EQ(ny->GetTuple1(id), 0);
                EXPECT_NEAR(nz->GetTuple1(id), 1 / std::sqrt(1.25), 1e-6);
            }
        double range[2];
        ASSERT_TRUE(h.objects[0]->GetFieldRange(cloud.FindField("RGBX"), range, false, true));
        EXPECT_EQ(range[0], 0);
        EXPECT_EQ(range[1], 17 * 14);
    }
}

// The cloud as the user sees it: open3d's file on a time-series page draws its points, which the
// page left blank while the file's points had no cells; coloured by a field of the file, the points
// take the colour map.
TEST(PointCloudFiles, AnOpen3dCloudShowsItsPointsOnAPage) {
    ZEBLIN_REQUIRE_DISPLAY();
    MessageRecorder boxes;
    auto profile = std::make_shared<Profile>();
    profile->PointSize = 6;
    ShownPage page(profile);
    ASSERT_TRUE(page.ready);
    ASSERT_TRUE(page.Open(PeerFixture("clouds/open3d-binary.ply"), SceneKind::TimeSeries));
    Scene3D* scene = page.scene.get();
    wxVTKRenderWindowInteractor* view = page.view;
    ASSERT_EQ(scene->objects.size(), 1u);
    scene->SelectStep(0, false, 0);
    scene->renderer->ResetCamera();
    const auto plain = CaptureWindow(view->GetRenderWindow());
    const int width = plain->GetDimensions()[0], height = plain->GetDimensions()[1];
    const Rgb background = PixelAt(plain, 1, 1);
    int drawn = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb p = PixelAt(plain, x, y);
            drawn += p.r != background.r || p.g != background.g || p.b != background.b;
        }
    // 150 points of 6 x 6 pixels, a few of which overlap.
    EXPECT_GT(drawn, 150 * 20) << "the page shows " << drawn << " pixels of points";

    scene->ColorByField("RGBX", false);
    EXPECT_GT(ColouredPixels(CaptureWindow(view->GetRenderWindow())), 150 * 10);
    EXPECT_TRUE(boxes.Messages().empty());
}
