// Points to Surface: the triangulation in the plane fed in Hilbert order, the two scene operations with
// their writers, and the settings dialog.
#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vtkCellArray.h>
#include <vtkCellTypes.h>
#include <vtkDelaunay2D.h>
#include <vtkFloatArray.h>
#include <vtkGeometryFilter.h>
#include <vtkIdList.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <vtkUnstructuredGrid.h>
#include <vtkUnstructuredGridReader.h>
#include <vtkXMLPolyDataReader.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "export/EditPartPropertiesDialog.h"
#include "modelling/PlanarTriangulation.h"
#include "modelling/PointsToSurfaceSettingsDialog.h"
#include "scene/PartProperties.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/FakeReaderReporter.h"
#include "support/TestSupport.h"

using namespace zeblin::test;

namespace {

// Each polygon's ids turned so that the smallest comes first, keeping their cyclic order (and so the
// polygon's orientation); the list sorted.
std::vector<std::vector<vtkIdType>> Canonical(vtkCellArray* cells) {
    std::vector<std::vector<vtkIdType>> all;
    vtkNew<vtkIdList> cell;
    for (vtkIdType c = 0; c < cells->GetNumberOfCells(); ++c) {
        cells->GetCellAtId(c, cell);
        std::vector<vtkIdType> ids(cell->begin(), cell->end());
        // For a triangle, (7, 2, 5) turns into (2, 5, 7), while the flipped (5, 2, 7) turns into
        // (2, 7, 5), so opposite windings still compare as different. With two ids the rotation is
        // a swap, so an edge (5, 2) equals (2, 5) and its direction is not compared.
        std::rotate(ids.begin(), std::min_element(ids.begin(), ids.end()), ids.end());
        all.push_back(ids);
    }
    // The order in which a filter emits its cells is of no interest to the comparison. Duplicates
    // stay in the list, so a cell given twice does not equal a cell given once.
    std::sort(all.begin(), all.end());
    return all;
}

// Points without cells, uniform in the unit cube. The same seed repeats the cloud within one
// build, but C++ leaves the evaluation order of the three arguments open and the distribution's
// algorithm to the library, so no test may rely on particular coordinates.
vtkSmartPointer<vtkPolyData> RandomCloud(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    vtkNew<vtkPoints> points;
    for (int p = 0; p < count; ++p)
        points->InsertNextPoint(uniform(random), uniform(random), uniform(random));
    auto cloud = vtkSmartPointer<vtkPolyData>::New();
    cloud->SetPoints(points);
    return cloud;
}

// VTK's own Delaunay filter is the reference. Random points make the comparison fair: four points
// on one circle, as in a regular grid, could be split along either diagonal depending on the
// insertion order, and two correct triangulations would then differ.
TEST(TriangulateXY, GivesVtksTrianglesOverTheInputIdsAndPassesThePointData) {
    // Alpha above 0 drops the large triangles and leaves edges and points of its own.
    for (double alpha : {0.0, 0.3}) {
        SCOPED_TRACE(alpha);
        vtkSmartPointer<vtkPolyData> cloud = RandomCloud(5000, 3);
        vtkNew<vtkFloatArray> field;
        field->SetName("F");
        // The value of each point is its own index, one value per point of the cloud.
        for (int p = 0; p < 5000; ++p) field->InsertNextValue(static_cast<float>(p));
        cloud->GetPointData()->AddArray(field);

        vtkNew<vtkDelaunay2D> reference;
        reference->SetInputData(cloud);
        reference->SetAlpha(alpha);
        reference->Update();
        vtkSmartPointer<vtkPolyData> ours = TriangulateXY(cloud, alpha, nullptr);

        // Pointer identity, not equal content: the output must share the input's points and array.
        // The cells can therefore be compared by id with the reference, whatever order the points
        // were inserted in.
        EXPECT_EQ(ours->GetPoints(), cloud->GetPoints());
        EXPECT_EQ(ours->GetPointData()->GetArray("F"), field.GetPointer());
        // Guards the comparisons below, which two empty results would also pass.
        ASSERT_GT(reference->GetOutput()->GetNumberOfPolys(), 100);
        EXPECT_EQ(Canonical(ours->GetPolys()), Canonical(reference->GetOutput()->GetPolys()));
        EXPECT_EQ(Canonical(ours->GetLines()), Canonical(reference->GetOutput()->GetLines()));
        EXPECT_EQ(Canonical(ours->GetVerts()), Canonical(reference->GetOutput()->GetVerts()));
    }
}

TEST(HilbertOrderXY, VisitsEveryPointOnceAndStepsBetweenNearbyCells) {
    vtkSmartPointer<vtkPolyData> cloud = RandomCloud(20000, 5);
    const std::vector<vtkIdType> order = HilbertOrderXY(cloud->GetPoints());
    // Sorted, a permutation of the ids must read 0, 1, 2 and so on up to 19999. An id that is
    // missing or visited twice shifts the entries and is found at the first mismatch.
    std::vector<vtkIdType> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (vtkIdType p = 0; p < 20000; ++p) ASSERT_EQ(sorted[p], p);
    // Consecutive points lie a few cells apart, far closer than in the random input order.
    double walked = 0, random = 0;
    for (size_t k = 1; k < order.size(); ++k) {
        // The pointer form of GetPoint hands back storage that a later call of the same form may
        // overwrite, so the second point is copied into b and a is used up before c is fetched.
        const double* a = cloud->GetPoint(order[k - 1]);
        double b[3];
        cloud->GetPoint(order[k], b);
        walked += std::hypot(a[0] - b[0], a[1] - b[1]);
        const double* c = cloud->GetPoint(static_cast<vtkIdType>(k - 1));
        cloud->GetPoint(static_cast<vtkIdType>(k), b);
        random += std::hypot(c[0] - b[0], c[1] - b[1]);
    }
    // Two random points of the unit square lie about 0.52 apart on average, so the random walk is
    // about 10,400 long and the limit about 520, or 0.026 a step. The spacing of 20,000 points is
    // about 0.007, which leaves a good curve ample room. Only x and y count, since the order
    // ignores z.
    EXPECT_LT(walked, random / 20);
    EXPECT_TRUE(HilbertOrderXY(nullptr).empty());
}

// Gives each test a new frame, scene, temporary directory and reporter. A test adds an object,
// calls one of the scene's two meshing operations, and then looks at the file, the log, the
// reported errors and the object's data set.
class PointsToSurfaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to come before the first window is made.
        ZEBLIN_REQUIRE_DISPLAY();
        window = new wxFrame(nullptr, wxID_ANY, "surface");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        window->SetSizer(sizer);
        scene = std::make_unique<Scene3D>(window, sizer, std::make_shared<Profile>());
        scene->sceneKind = SceneKind::TimeSeries;
        scene->reporter = &reporter;  // no progress window; tests that cancel install their own
    }
    void TearDown() override {
        // The scene goes first: it was built on the window and its sizer, and it holds a plain
        // pointer to the reporter, a member declared after it and so destroyed before it.
        scene.reset();
        // TearDown also runs when SetUp returned early, and the window is then still null.
        if (window) window->Destroy();
    }

    // An object of the points with vertex cells.
    std::shared_ptr<SceneData> AddObject(const std::vector<std::array<double, 3>>& xyz) {
        // The new object goes to the end of the list but the current index is set to 0, so it
        // becomes the current one only if the list was empty. Tests that add a second object clear
        // scene->objects first.
        auto object = std::make_shared<SceneData>(scene.get());
        vtkNew<vtkPoints> points;
        vtkNew<vtkCellArray> verts;
        for (const auto& p : xyz) {
            const vtkIdType id = points->InsertNextPoint(p.data());
            verts->InsertNextCell(1, &id);
        }
        vtkNew<vtkPolyData> poly;
        poly->SetPoints(points);
        poly->SetVerts(verts);
        object->InitFromPointSet(poly);
        scene->objects.push_back(object);
        scene->currentIndex = 0;
        return object;
    }
    // n x n points at spacing 1, x running fastest, all at height z. Triangulated in full, they
    // give 2 * (n - 1) * (n - 1) triangles, a number the tests rely on.
    static std::vector<std::array<double, 3>> Grid(int n, double z = 0) {
        std::vector<std::array<double, 3>> points;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) points.push_back({double(i), double(j), z});
        return points;
    }
    // A lattice of n * n * n points, each coordinate moved by at most 0.1. The shift breaks the
    // ties of a regular lattice, where the eight corners of a cube lie on one sphere and the
    // Delaunay tetrahedra are not unique. The seed is fixed, so a given n repeats its points.
    static std::vector<std::array<double, 3>> Jittered(int n) {
        std::mt19937 random(11);
        std::uniform_real_distribution<double> jitter(-0.1, 0.1);
        std::vector<std::array<double, 3>> points;
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i)
                    points.push_back({i + jitter(random), j + jitter(random), k + jitter(random)});
        return points;
    }
    // The returned smart pointer takes its own reference to the output, which therefore outlives
    // the local reader.
    static vtkSmartPointer<vtkPolyData> ReadStl(const std::string& path) {
        vtkNew<vtkSTLReader> reader;
        reader->SetFileName(path.c_str());
        reader->Update();
        return reader->GetOutput();
    }
    // The success lines in the order they were logged. Other log lines are passed over, so an
    // empty result means that no mesh was reported as created.
    std::vector<wxString> Created(const LogRecorder& log) const {
        std::vector<wxString> lines;
        for (const auto& line : log.Lines())
            if (line.text.StartsWith("Created mesh file")) lines.push_back(line.text);
        return lines;
    }

    wxFrame* window = nullptr;
    std::unique_ptr<Scene3D> scene;
    TempDir dir;
    FakeReaderReporter reporter;
};

TEST_F(PointsToSurfaceTest, APlanarGridBecomesAnStlOfItsTrianglesAndTheObjectKeepsItsData) {
    LogRecorder log;
    MessageRecorder boxes;
    auto object = AddObject(Grid(10, 2.5));
    // Kept as a plain address, to check at the end that the object holds the very same data set
    // and not an equal copy.
    vtkPointSet* own = object->dataSet;
    // The object's part property records survive the swap of its data set for the mesh.
    EditPartPropertiesDialog propertiesDialog;
    object->partPropertiesDialog = &propertiesDialog;
    // The scene owns the record; the plain pointer is there to recognise it afterwards. A record
    // deleted and made anew under the same key would fail the comparison.
    PartProperties* record = (scene->partPropertyItems["face"] = std::make_unique<PartProperties>()).get();

    const std::string path = dir.File("grid.stl");
    scene->PointsToSurface2D(wxFileName(wxString::FromUTF8(path)), false, 0, 0, 0, 0);
    // The dialog is a local of this test, while the scene keeps the object until TearDown, so the
    // pointer must be cleared before the dialog goes out of scope.
    object->partPropertiesDialog = nullptr;
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_TRUE(reporter.Errors().empty());
    EXPECT_EQ(Created(log), std::vector<wxString>{wxString::Format(
                                "Created mesh file '%s'.  Alpha=0, MaxHole=0.", wxString::FromUTF8(path))});
    vtkSmartPointer<vtkPolyData> read = ReadStl(path);
    // 9 x 9 squares of two triangles each make 162.
    EXPECT_EQ(read->GetNumberOfPolys(), 162);
    double bounds[6];
    read->GetBounds(bounds);
    // STL holds coordinates as floats. 2.5 has an exact float value, so the height can be compared
    // without a tolerance.
    EXPECT_EQ(bounds[4], 2.5);
    EXPECT_EQ(object->dataSet.GetPointer(), own);
    // Checked before the lookup below, because operator[] on the map would insert an empty entry
    // for a missing key.
    ASSERT_EQ(scene->partPropertyItems.size(), 1u);
    EXPECT_EQ(scene->partPropertyItems["face"].get(), record);
}

TEST_F(PointsToSurfaceTest, TheExtensionChoosesTheWriterWhateverItsCase) {
    LogRecorder log;
    MessageRecorder boxes;
    auto object = AddObject(Grid(4));
    vtkPointSet* own = object->dataSet;
    struct Case {
        const char* name;
        bool written;
    };
    for (const Case& c : {Case{"MESH.STL", true}, Case{"mesh.Vtp", true}, Case{"mesh.obj", true},
                          Case{"mesh.ply", true}, Case{"mesh.vtk", true}, Case{"points.XYZ", false}}) {
        SCOPED_TRACE(c.name);
        log.Clear();
        // A reporter for this round alone, so that the error of the rejected type is not counted
        // against another case.
        ScopedFakeReporter reporting(*scene);
        const std::string path = dir.File(c.name);
        scene->PointsToSurface2D(wxFileName(wxString::FromUTF8(path)), true, 0, 0, 0, 0);
        EXPECT_EQ(std::ifstream(path).good(), c.written);
        EXPECT_EQ(Created(log).size(), c.written ? 1u : 0u);
        EXPECT_EQ(object->dataSet.GetPointer(), own);
        if (c.written) {
            EXPECT_TRUE(reporting.Errors().empty());
        } else {
            // The file is named "points.XYZ" but the message says 'xyz': the extension is put in
            // lower case before it is matched and reported.
            EXPECT_EQ(reporting.Errors(), std::vector<wxString>{"Unsupported file type 'xyz'."});
        }
        EXPECT_TRUE(boxes.Messages().empty());
    }
    // Text STL, read back: the 18 triangles of the 4 x 4 grid.
    EXPECT_EQ(ReadStl(dir.File("MESH.STL"))->GetNumberOfPolys(), 18);
    vtkNew<vtkXMLPolyDataReader> vtp;
    vtp->SetFileName(dir.File("mesh.Vtp").c_str());
    vtp->Update();
    EXPECT_EQ(vtp->GetOutput()->GetNumberOfPolys(), 18);
}

TEST_F(PointsToSurfaceTest, TwoPointsEndInTheWritersFailureAndACancelWritesNothing) {
    LogRecorder log;
    MessageRecorder boxes;
    // Two points span no triangle, so there is nothing to write. The failure must reach the user
    // once, through the reporter, and not as a message box.
    auto object = AddObject({{0, 0, 0}, {1, 0, 0}});
    vtkPointSet* own = object->dataSet;
    scene->PointsToSurface2D(wxFileName(wxString::FromUTF8(dir.File("two.stl"))), false, 0, 0, 0, 0);
    ASSERT_EQ(reporter.Errors().size(), 1u);
    EXPECT_TRUE(reporter.Errors()[0].StartsWith("Unable to write '"));
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_TRUE(Created(log).empty());
    EXPECT_EQ(object->dataSet.GetPointer(), own);

    // AddObject makes index 0 current, so without this the two-point object would be meshed again.
    scene->objects.clear();
    auto grid = AddObject(Grid(10));
    own = grid->dataSet;
    for (bool volume : {false, true}) {
        SCOPED_TRACE(volume);
        ScopedFakeReporter cancelling(*scene);
        // Every look at the clock an update: the first comes before the work can end.
        cancelling.progressInterval = std::chrono::milliseconds(0);
        cancelling.cancelAtUpdate = 1;
        const std::string path = dir.File(volume ? "cancel.vtk" : "cancel.stl");
        if (volume)
            scene->PointsToSurface3D(wxFileName(wxString::FromUTF8(path)), false, true, 0, 0, 0, 0);
        else
            scene->PointsToSurface2D(wxFileName(wxString::FromUTF8(path)), false, 0, 0, 0, 0);
        // The dialog was opened once before the cancel took effect. The checks below then show
        // that a cancel leaves no file, no success line and no error: it does not count as a
        // failure.
        ASSERT_EQ(cancelling.ProgressTitles().size(), 1u);
        EXPECT_EQ(cancelling.ProgressTitles()[0], "Creating Mesh");
        EXPECT_EQ(cancelling.ProgressStartMessages()[0], "0% processed.");
        EXPECT_FALSE(cancelling.Updates().empty());
        EXPECT_FALSE(std::ifstream(path).good());
        EXPECT_TRUE(cancelling.Errors().empty());
        EXPECT_TRUE(boxes.Messages().empty());
        EXPECT_TRUE(Created(log).empty());
        EXPECT_EQ(grid->dataSet.GetPointer(), own);
    }
}

// Each stage of the work (the alignment, the Delaunay filter, the filling of holes) moves the dialog at
// the reporter's pace, whatever the filter's own reports, and a Cancel there writes nothing: an old
// file at the path stays as it was, and so does the object.
TEST_F(PointsToSurfaceTest, EveryStageUpdatesAtThePaceAndACancelThereWritesNothing) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(0.0, 100.0);
    // Aligned to whole numbers, 800,000 points merge into a 100 x 100 grid that is quickly meshed.
    std::vector<std::array<double, 3>> dense(800000);
    for (auto& p : dense) p = {uniform(random), uniform(random), 0};
    // A 200 x 200 grid without a fifth of its points: triangles of side 1 only, around many holes.
    std::vector<std::array<double, 3>> holed;
    // Keeps about 32,000 of the 40,000 points. The generator carries on from the dense cloud, so
    // changing the size of that cloud also changes which points are missing here.
    for (const auto& p : Grid(200))
        if (uniform(random) < 80) holed.push_back(p);
    struct Case {
        const char* what;
        // The third case binds this reference to a temporary, which lives as long as the array
        // because the array is initialised directly with braces. Copying the cases into a
        // container or giving Case a constructor would leave the reference dangling.
        const std::vector<std::array<double, 3>>& points;
        bool volume;
        double radius, alignment, maxHole;
        // The lower bound belongs to the stage, the upper one does not. Alignment takes 0 to 10,
        // the filling of holes 90 to 100, and the volume case, which has no alignment, spends 0 to
        // 90 on its tetrahedra. The 1e9 of the holes case is far beyond the grid's width of 199,
        // so no hole is too large to fill.
        int from, to;  // the percentages of the stage
    } cases[] = {
        {"alignment", dense, false, 0, 1, 0, 0, 10},
        {"holes", holed, false, 1.01, 0, 1e9, 90, 100},
        {"tetrahedra", Jittered(25), true, 0, 0, 0, 0, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->objects.clear();
        auto object = AddObject(c.points);
        vtkPointSet* own = object->dataSet;
        // VTK raises this time whenever an object is marked as modified, so an equal value at the
        // end shows that the data set was not touched in between, which the pointer alone would
        // not tell.
        const vtkMTimeType changed = own->GetMTime();
        const std::string path = dir.File(c.volume ? "stage.vtk" : "stage.stl");
        // Written anew each round, because the first two cases share a path.
        ASSERT_TRUE(std::ofstream(path) << "old\n");

        LogRecorder log;
        ScopedFakeReporter cancelling(*scene);
        cancelling.progressInterval = std::chrono::milliseconds(0);
        int inStage = 0;
        cancelling.cancelWhen = [&](const FakeReaderReporter::Progress& update) {
            // The range is tested first, so updates of other stages do not advance the counter.
            // The 25th update inside the stage answers true and cancels the work there.
            return update.percent >= c.from && update.percent < c.to && ++inStage == 25;
        };
        if (c.volume)
            scene->PointsToSurface3D(wxFileName(wxString::FromUTF8(path)), false, true, 0, c.radius,
                                     c.alignment, c.maxHole);
        else
            scene->PointsToSurface2D(wxFileName(wxString::FromUTF8(path)), false, 0, c.radius, c.alignment,
                                     c.maxHole);
        // A lower count would mean that the stage ended before 25 updates, and that the cancel
        // never happened.
        EXPECT_EQ(inStage, 25);
        const std::vector<FakeReaderReporter::Progress> updates = cancelling.Updates();
        ASSERT_FALSE(updates.empty());
        EXPECT_EQ(updates.back().message, wxString::Format("%d%% processed.", updates.back().percent));
        EXPECT_EQ(cancelling.ProgressTitles(), std::vector<wxString>{"Creating Mesh"});
        // Compared inside EXPECT_TRUE, so a failure prints the short message and not the bytes of
        // a whole mesh file.
        EXPECT_TRUE(ReadFileBytes(path) == "old\n") << "the old file was replaced";
        EXPECT_TRUE(Created(log).empty());
        EXPECT_TRUE(cancelling.Errors().empty());
        EXPECT_EQ(object->dataSet.GetPointer(), own);
        EXPECT_EQ(own->GetMTime(), changed);
    }
}

TEST_F(PointsToSurfaceTest, AVolumeMeshKeepsItsTetrahedraInVtkAndGivesItsSurfaceElsewhere) {
    LogRecorder log;
    MessageRecorder boxes;
    auto object = AddObject(Jittered(4));
    vtkPointSet* own = object->dataSet;

    const std::string vtk = dir.File("volume.vtk");
    scene->PointsToSurface3D(wxFileName(wxString::FromUTF8(vtk)), false, true, 0, 0, 0, 0);
    vtkNew<vtkUnstructuredGridReader> reader;
    reader->SetFileName(vtk.c_str());
    reader->Update();
    vtkUnstructuredGrid* grid = reader->GetOutput();
    // A loose lower bound: the 64 points form 27 lattice cubes, and even one cube takes at least
    // five tetrahedra.
    ASSERT_GT(grid->GetNumberOfCells(), 27);
    vtkNew<vtkCellTypes> types;
    grid->GetCellTypes(types);
    EXPECT_TRUE(types->IsType(VTK_TETRA));
    // All 4 * 4 * 4 points are in the file, those inside the block included.
    EXPECT_EQ(grid->GetNumberOfPoints(), 64);

    // The tetrahedra in a ".vtp" file, which holds poly data, become their outer surface.
    const std::string vtp = dir.File("volume.vtp");
    scene->PointsToSurface3D(wxFileName(wxString::FromUTF8(vtp)), true, true, 0, 0, 0, 0);
    vtkNew<vtkXMLPolyDataReader> polyReader;
    polyReader->SetFileName(vtp.c_str());
    polyReader->Update();
    EXPECT_GT(polyReader->GetOutput()->GetNumberOfPolys(), 0);

    // Without "All Polygons", or with a type that holds no volume cells: the outer surface.
    for (bool allPolygons : {false, true}) {
        const std::string stl = dir.File(allPolygons ? "all.stl" : "surface.stl");
        scene->PointsToSurface3D(wxFileName(wxString::FromUTF8(stl)), false, allPolygons, 0, 0, 0, 0);
        vtkSmartPointer<vtkPolyData> surface = ReadStl(stl);
        EXPECT_GT(surface->GetNumberOfPolys(), 0);
        double bounds[6];
        surface->GetBounds(bounds);
        // The lowest x is nominally 0 and the highest z nominally 3, each moved by at most 0.1.
        // The limits of 0.2 and 2.8 leave a margin and still show that the surface spans the whole
        // block.
        EXPECT_LT(bounds[0], 0.2);
        EXPECT_GT(bounds[5], 2.8);
    }
    EXPECT_TRUE(reporter.Errors().empty());
    EXPECT_TRUE(boxes.Messages().empty());
    const std::vector<wxString> created = Created(log);
    // One line each for the .vtk, the .vtp and the two .stl files, since the log is not cleared
    // between them.
    ASSERT_EQ(created.size(), 4u);
    EXPECT_EQ(created[0],
              wxString::Format("Created mesh file '%s'.  Alpha=0, MaxHole=0.", wxString::FromUTF8(vtk)));
    EXPECT_EQ(object->dataSet.GetPointer(), own);

    // Comes last because the reporter gathers errors over the whole test: it had none up to here,
    // so the list must now hold exactly this one.
    scene->PointsToSurface3D(wxFileName(wxString::FromUTF8(dir.File("volume.fe"))), false, true, 0, 0, 0, 0);
    EXPECT_EQ(reporter.Errors(), std::vector<wxString>{"Unsupported file type 'fe'."});
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(PointsToSurfaceTest, AFilteredObjectIsMeshedFromItsFilteredPointsAndAlignmentMergesPoints) {
    LogRecorder log;
    auto object = AddObject(Grid(10));
    // The filtered copy: the 3 x 3 corner of the grid.
    vtkNew<vtkPoints> corner;
    for (const auto& p : Grid(3)) corner->InsertNextPoint(p.data());
    vtkNew<vtkPolyData> filtered;
    filtered->SetPoints(corner);
    object->filteredDataSet = filtered;
    scene->PointsToSurface2D(wxFileName(wxString::FromUTF8(dir.File("corner.stl"))), false, 0, 0, 0, 0);
    // 2 x 2 squares of two triangles. The object's full grid would have given 162, so the count
    // tells which points were used.
    EXPECT_EQ(ReadStl(dir.File("corner.stl"))->GetNumberOfPolys(), 8);
    // Without a filtered copy the next run works on the object's full 10 x 10 grid again.
    object->filteredDataSet = nullptr;

    // Aligned to multiples of 3 the grid's points merge into a 4 x 4 grid.
    scene->PointsToSurface2D(wxFileName(wxString::FromUTF8(dir.File("aligned.stl"))), false, 0, 0, 3, 0);
    // Between 0 and 9 lie the multiples 0, 3, 6 and 9, so 100 points fall onto 16 places. They
    // form 3 x 3 squares, hence 18 triangles.
    EXPECT_EQ(ReadStl(dir.File("aligned.stl"))->GetNumberOfPolys(), 18);
    EXPECT_EQ(Created(log).size(), 2u);
}

class PointsToSurfaceSettingsDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        parent = new wxFrame(nullptr, wxID_ANY, "parent");
        dialog = new PointsToSurfaceSettingsDialog(parent, 10000, "Points to Surface Settings");
        // Null if the dialog has no such button; the test asserts it before OkEnabled uses it.
        ok = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_OK));
    }
    void TearDown() override {
        if (dialog) dialog->Destroy();
        if (parent) parent->Destroy();
    }
    // No event loop runs in the test, so the update events that set the button's state are sent by
    // hand, to the dialog and its children. Reading IsEnabled straight after SetValue could give
    // the state from before the change.
    bool OkEnabled() {
        dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return ok->IsEnabled();
    }

    wxFrame* parent = nullptr;
    PointsToSurfaceSettingsDialog* dialog = nullptr;
    wxButton* ok = nullptr;
};

TEST_F(PointsToSurfaceSettingsDialogTest, OpensAtZeroWithEveryBoxClearAndTakesAnyNumber) {
    EXPECT_EQ(dialog->GetName(), "dialog");
    EXPECT_EQ(dialog->GetId(), 10000);
    ASSERT_TRUE(ok);
    wxTextCtrl* fields[] = {dialog->searchRadiusText, dialog->maxHoleSizeText, dialog->alignmentText};
    const int ids[] = {10004, 10005, 10006};
    for (int f = 0; f < 3; ++f) {
        ASSERT_TRUE(fields[f]);
        EXPECT_EQ(fields[f]->GetValue(), "0");
        EXPECT_EQ(fields[f]->GetId(), ids[f]);
    }
    for (wxCheckBox* box : {dialog->mesh3DCheck, dialog->saveAsTextCheck, dialog->allPolygonsCheck}) {
        ASSERT_TRUE(box);
        EXPECT_FALSE(box->GetValue());
    }
    EXPECT_EQ(dialog->mesh3DCheck->GetLabel(), "&3D Mesh");
    EXPECT_EQ(dialog->allPolygonsCheck->GetId(), 10003);
    ASSERT_TRUE(dialog->filePicker);
    EXPECT_TRUE(dialog->filePicker->GetPath().empty());
    // The path is still empty here, so OK does not wait for a file to be chosen.
    EXPECT_TRUE(OkEnabled());

    struct Case {
        const char* radius;
        const char* hole;
        bool enabled;
    };
    // Negative numbers are accepted. The two bad cases each spoil a different field, a word in the
    // radius and an empty hole size, while the other field stays valid, so each field must be able
    // to disable OK by itself.
    for (const Case& c : {Case{"-2.5", "-1", true}, Case{"0.125", "3", true}, Case{"abc", "0", false},
                          Case{"1", "", false}}) {
        SCOPED_TRACE(c.radius);
        dialog->searchRadiusText->SetValue(c.radius);
        dialog->maxHoleSizeText->SetValue(c.hole);
        EXPECT_EQ(OkEnabled(), c.enabled);
    }
    // The last case left the hole size empty and OK disabled, so this also shows that the dialog
    // recovers once its fields hold numbers again.
    dialog->searchRadiusText->SetValue("-2.5");
    dialog->maxHoleSizeText->SetValue("7");
    dialog->alignmentText->SetValue("0.5");
    ASSERT_TRUE(OkEnabled());
    // -2.5, 7 and 0.5 are exact in binary, so the parsed values can be compared for equality.
    EXPECT_EQ(dialog->searchRadius, -2.5);
    EXPECT_EQ(dialog->maxHoleSize, 7);
    EXPECT_EQ(dialog->alignment, 0.5);
}

}  // namespace
