// OBJ and STL files read as CAD shapes: ReadObjFileAsShape (one unsewn shell) and ReadStlFileAsShape
// (sewn faces, with its progress dialog), their damaged inputs and the kernel's console.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <RWStl.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkPolyData.h>
#include <vtkSTLWriter.h>
#include <vtkSphereSource.h>

#include "import/CadKernelProcess.h"
#include "import/CadKernelRead.h"
#include "import/MeshShapes.h"
#include "import/Readers.h"
#include "import/VtkDataConversion.h"
#include "import/VtkOutputChecks.h"
#include "scene/CadDisplayModeFilter.h"
#include "scene/CadObject.h"
#include "scene/CadShape.h"
#include "scene/CadShapeSource.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"

using namespace zeblin::test;

namespace {

using Triangle = std::array<std::array<double, 3>, 3>;

std::string AsciiStl(const std::vector<Triangle>& triangles) {
    std::string text = "solid test\n";
    for (const Triangle& t : triangles) {
        text += " facet normal 0 0 1\n  outer loop\n";
        for (const auto& p : t)
            text += "   vertex " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " +
                    std::to_string(p[2]) + "\n";
        text += "  endloop\n endfacet\n";
    }
    return text + "endsolid test\n";
}

// Two triangles of the unit square sharing its diagonal.
const std::vector<Triangle> kSquare = {Triangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                                       Triangle{{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}};
const Triangle kDegenerate = {{{2, 0, 0}, {2, 0, 0}, {3, 1, 0}}};

const char* const kSquareObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\n";

std::string WritePng(const std::string& path) {
    vtkNew<vtkImageData> image;
    image->SetDimensions(8, 8, 1);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
    auto* pixels = static_cast<unsigned char*>(image->GetScalarPointer());
    for (int i = 0; i < 8 * 8 * 3; ++i) pixels[i] = static_cast<unsigned char>(i * 37);
    vtkNew<vtkPNGWriter> writer;
    writer->SetInputData(image);
    writer->SetFileName(path.c_str());
    writer->Write();
    return path;
}

int Count(const TopoDS_Shape& shape, TopAbs_ShapeEnum type) {
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    return map.Extent();
}

// Display triangles of the object's faces.
int FaceCells(const SceneData& object) {
    vtkDataArray* types = object.dataSet->GetCellData()->GetArray(CadShapeSource::MeshTypeArrayName);
    int count = 0;
    for (vtkIdType c = 0; types && c < types->GetNumberOfTuples(); ++c)
        count += types->GetTuple1(c) == static_cast<double>(CadMeshType::Face);
    return count;
}

using ShapeReader = bool (*)(ReaderContext&, const wxString&, const wxString&, bool, SceneDataList&);

// The model reader in the form of the mesh readers, for tables of cases.
bool ReadFeAsShapes(ReaderContext& context, const wxString& fileName, const wxString& groupName, bool,
                    SceneDataList& objects) {
    return ReadFeFileAsShapes(context, true, fileName, groupName, objects);
}

}  // namespace

TEST(MeshShapeReaders, ObjTrianglesBecomeFacesOfOneUnsewnShell) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string text;
        int faces, edges;
        std::vector<wxString> extraLog;
    } cases[] = {
        {"two triangles sharing an edge keep it twice", kSquareObj, 2, 6, {}},
        {"a quadrilateral gives two triangles", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n", 2, 6, {}},
        {"a triangle with two equal corners is left out and counted",
         std::string(kSquareObj) + "v 0 1 0\nf 3 5 1\n",
         2,
         6,
         {"Conversion errors: 1."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString path = wxString::FromUTF8(dir.Write("mesh.obj", c.text));
        ReaderHarness h(false);
        ASSERT_TRUE(ReadObjFileAsShape(h.context, path, "group", false, h.objects));
        ASSERT_EQ(h.objects.size(), 1u);
        const SceneData& object = *h.objects[0];
        EXPECT_EQ(object.shape.ShapeType(), TopAbs_COMPOUND);
        EXPECT_EQ(Count(object.shape, TopAbs_SHELL), 1);
        EXPECT_EQ(Count(object.shape, TopAbs_FACE), c.faces);
        EXPECT_EQ(Count(object.shape, TopAbs_EDGE), c.edges);
        EXPECT_EQ(Count(object.shape, TopAbs_VERTEX), c.edges);  // vertices of their own too
        // Every face is a valid face on its triangle (the unsewn shell, its faces sharing no edges, is
        // not connected), facing the way its corners go round (here +Z), and shows on that triangle
        // alone.
        for (TopExp_Explorer it(object.shape, TopAbs_FACE); it.More(); it.Next()) {
            const TopoDS_Face& face = TopoDS::Face(it.Current());
            EXPECT_TRUE(BRepCheck_Analyzer(face).IsValid());
            gp_Dir normal = BRepAdaptor_Surface(face).Plane().Axis().Direction();
            if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
            EXPECT_GT(normal.Z(), 0.999);
            TopLoc_Location location;
            const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(face, location);
            ASSERT_FALSE(mesh.IsNull());
            EXPECT_EQ(mesh->NbTriangles(), 1);
        }
        EXPECT_EQ(FaceCells(object), c.faces);
        EXPECT_EQ(object.groupName, "group");
        EXPECT_TRUE(object.partName.empty());
        EXPECT_EQ(object.subItemIndex, 0);
        // The merged display data has the square's four corners.
        EXPECT_EQ(object.pointCount, 4);
        EXPECT_EQ(h.reporter.Starts(), 0);  // no dialog on either thread
        std::vector<wxString> log = {wxString::Format("Loading %s.", path)};
        log.insert(log.end(), c.extraLog.begin(), c.extraLog.end());
        log.push_back("Loaded 4 points, 0 errors detected.");
        EXPECT_EQ(h.reporter.LogLines(), log);
        EXPECT_TRUE(h.reporter.Errors().empty());
    }
}

TEST(MeshShapeReaders, StlTrianglesAreSewnWithTheSameStepsOnEitherThread) {
    TempDir dir;
    const wxString path =
        wxString::FromUTF8(dir.Write("pair.stl", AsciiStl({kSquare[0], kDegenerate, kSquare[1]})));
    std::vector<wxString> logs[2];
    for (bool inThread : {false, true}) {
        SCOPED_TRACE(inThread ? "loader thread" : "GUI thread");
        ReaderHarness h(inThread);
        ASSERT_TRUE(ReadStlFileAsShape(h.context, path, "", false, h.objects));
        ASSERT_EQ(h.objects.size(), 1u);
        const TopoDS_Shape& shape = h.objects[0]->shape;
        // The shared diagonal exists once after sewing; the degenerate triangle is not there.
        EXPECT_EQ(Count(shape, TopAbs_FACE), 2);
        EXPECT_EQ(Count(shape, TopAbs_EDGE), 5);
        EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
        EXPECT_EQ(h.objects[0]->pointCount, 4);
        EXPECT_TRUE(h.reporter.Errors().empty());
        if (inThread) {
            EXPECT_EQ(h.reporter.Starts(), 0);
            EXPECT_TRUE(h.reporter.Updates().empty());
        } else {
            EXPECT_EQ(h.reporter.ProgressTitles(), std::vector<wxString>{"Reading pair.stl"});
            EXPECT_EQ(h.reporter.ProgressStartMessages(), std::vector<wxString>{"Read mesh."});
            ASSERT_EQ(h.reporter.Updates().size(), 2u);
            EXPECT_EQ(h.reporter.Updates()[0].percent, 50);
            EXPECT_EQ(h.reporter.Updates()[0].message, "Sew faces.");
            EXPECT_EQ(h.reporter.Updates()[1].percent, 90);
            EXPECT_EQ(h.reporter.Updates()[1].message, "Build object.");
            EXPECT_EQ(h.reporter.Ends(), 1);
        }
        logs[inThread] = h.reporter.LogLines();
    }
    EXPECT_EQ(logs[0], logs[1]);
    // The kernel's STL reader already drops the triangle whose corners merge into one node.
    EXPECT_EQ(logs[0], (std::vector<wxString>{wxString::Format("Loading %s.", path), "Sewing ok.",
                                              "Loaded 4 points, 0 errors detected."}));
}

// Triangles that the sewing would collapse, with corners closer than its tolerance or one corner
// that close to the line through the others, are left out and counted before sewing: the sewing
// spends many times as long on such slivers.
TEST(MeshShapeReaders, StlSliversThinnerThanTheSewingToleranceAreLeftOutAndCounted) {
    TempDir dir;
    const std::string square = AsciiStl(kSquare);
    const std::string body = square.substr(0, square.rfind("endsolid"));
    const auto facet = [](const char* a, const char* b, const char* c) {
        return std::string(" facet normal 0 0 1\n  outer loop\n   vertex ") + a + "\n   vertex " + b +
               "\n   vertex " + c + "\n  endloop\n endfacet\n";
    };
    struct Case {
        const char* what;
        std::string sliver;
    } cases[] = {
        // (The kernel reads the coordinates as floats: near 0.001 they resolve far finer than this.)
        {"two corners 5e-7 apart", facet("0.001 3 0", "0.0010005 3 0", "1 4 0")},
        {"a corner 1e-7 off the line of the others", facet("5 0 0", "7 0 0", "6 0.0000001 0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString path =
            wxString::FromUTF8(dir.Write("sliver.stl", body + c.sliver + "endsolid test\n"));
        ReaderHarness h;
        ASSERT_TRUE(ReadStlFileAsShape(h.context, path, "", false, h.objects));
        ASSERT_EQ(h.objects.size(), 1u);
        EXPECT_EQ(Count(h.objects[0]->shape, TopAbs_FACE), 2);
        EXPECT_EQ(h.reporter.LogLines(),
                  (std::vector<wxString>{wxString::Format("Loading %s.", path), "Conversion errors: 1.",
                                         "Sewing ok.", "Loaded 4 points, 0 errors detected."}));
    }
}

TEST(MeshShapeReaders, CubeStlShowsEightPointsAndTwelveFacesThroughTheCadPipeline) {
    TempDir dir;
    const std::string path = WriteCubeStl(dir.File("cube.stl"));
    ReaderHarness h;
    ASSERT_TRUE(ReadStlFileAsShape(h.context, wxString::FromUTF8(path), "g", false, h.objects));
    ASSERT_EQ(h.objects.size(), 1u);
    const SceneData& object = *h.objects[0];
    ASSERT_TRUE(object.cadShape && object.shapeSource && object.displayModeFilter && object.dataSet);
    EXPECT_TRUE(object.cadShape->GetShape().IsSame(object.shape));
    EXPECT_EQ(static_cast<CadDisplayModeFilter*>(object.displayModeFilter.Get())->GetDisplayMode(),
              CadShaded);
    EXPECT_TRUE(object.isShape);
    EXPECT_EQ(object.shapeKind, "Object");
    EXPECT_EQ(FieldNames(object), (std::vector<std::string>{"X", "Y", "Z"}));
    EXPECT_EQ(object.pointCount, 8);
    EXPECT_EQ(Count(object.shape, TopAbs_FACE), 12);
    EXPECT_EQ(Count(object.shape, TopAbs_EDGE), 18);

    vtkDataArray* types = object.dataSet->GetCellData()->GetArray(CadShapeSource::MeshTypeArrayName);
    vtkDataArray* ids = object.dataSet->GetCellData()->GetArray(CadShapeSource::SubShapeIdArrayName);
    ASSERT_TRUE(types && ids);
    std::set<int64_t> faces;
    int faceCells = 0;
    for (vtkIdType c = 0; c < object.dataSet->GetNumberOfCells(); ++c) {
        if (types->GetTuple1(c) != static_cast<double>(CadMeshType::Face)) continue;
        ++faceCells;
        const auto id = static_cast<int64_t>(ids->GetTuple1(c));
        EXPECT_EQ(object.cadShape->GetSubShape(id).ShapeType(), TopAbs_FACE);
        faces.insert(id);
    }
    EXPECT_EQ(faceCells, 12);
    EXPECT_EQ(faces.size(), 12u);
}

namespace {

// A cell of display data as it shows: what it stands for, the sub-shape it belongs to and its points,
// a polygon's from its smallest point id on (where it starts round does not show).
struct DisplayCell {
    double type, subShape;
    std::vector<vtkIdType> points;
    bool operator==(const DisplayCell& o) const {
        return type == o.type && subShape == o.subShape && points == o.points;
    }
};

std::vector<DisplayCell> DisplayCells(vtkPolyData* data) {
    vtkDataArray* types = data->GetCellData()->GetArray(CadShapeSource::MeshTypeArrayName);
    vtkDataArray* ids = data->GetCellData()->GetArray(CadShapeSource::SubShapeIdArrayName);
    std::vector<DisplayCell> cells;
    for (vtkIdType c = 0; types && ids && c < data->GetNumberOfCells(); ++c) {
        vtkIdType count = 0;
        const vtkIdType* points = nullptr;
        data->GetCellPoints(c, count, points);
        DisplayCell cell{types->GetTuple1(c), ids->GetTuple1(c),
                         std::vector<vtkIdType>(points, points + count)};
        if (data->GetCellType(c) == VTK_TRIANGLE || data->GetCellType(c) == VTK_POLYGON)
            std::rotate(cell.points.begin(), std::min_element(cell.points.begin(), cell.points.end()),
                        cell.points.end());
        cells.push_back(cell);
    }
    return cells;
}

std::vector<double> PointCoordinates(vtkPolyData* data) {
    std::vector<double> coordinates;
    for (vtkIdType p = 0; p < data->GetNumberOfPoints(); ++p) {
        const double* x = data->GetPoint(p);
        coordinates.insert(coordinates.end(), x, x + 3);
    }
    return coordinates;
}

std::string WriteSphereStl(const std::string& path) {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetThetaResolution(12);
    sphere->SetPhiResolution(9);
    vtkNew<vtkSTLWriter> writer;
    writer->SetInputConnection(sphere->GetOutputPort());
    writer->SetFileName(path.c_str());
    writer->SetFileTypeToBinary();
    writer->Write();
    return path;
}

}  // namespace

// Sewn faces that are still one triangle carry it as their triangulation, so that showing them needs
// no meshing; the display data is the same as the mesher's, point for point and cell for cell. A
// face that sewing cut at a T-junction is no triangle and is meshed as before.
TEST(MeshShapeReaders, SewnStlTrianglesShowWithoutMeshingAsTheMesherWouldShowThem) {
    TempDir dir;
    // The long side of the first triangle runs past the corner (1, 0, 0) of the two below it.
    const std::vector<Triangle> junction = {Triangle{{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}},
                                            Triangle{{{0, 0, 0}, {1, -1, 0}, {1, 0, 0}}},
                                            Triangle{{{1, 0, 0}, {1, -1, 0}, {2, 0, 0}}}};
    struct Case {
        const char* what;
        std::string path;
        int faces, triangleFaces;
    } cases[] = {
        {"cube", WriteCubeStl(dir.File("cube.stl")), 12, 12},
        {"sphere", WriteSphereStl(dir.File("sphere.stl")), 2 * 12 * 7, 2 * 12 * 7},
        {"T-junction", dir.Write("junction.stl", AsciiStl(junction)), 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderHarness h;
        ASSERT_TRUE(ReadStlFileAsShape(h.context, wxString::FromUTF8(c.path), "", false, h.objects));
        ASSERT_EQ(h.objects.size(), 1u);
        const SceneData& read = *h.objects[0];
        const TopoDS_Shape shape = read.shape;
        ASSERT_EQ(Count(shape, TopAbs_FACE), c.faces);
        // One triangle on each face that is one; the mesher's two on the face cut at the junction.
        int single = 0;
        for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
            TopLoc_Location location;
            const Handle(Poly_Triangulation) mesh =
                BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location);
            ASSERT_FALSE(mesh.IsNull());
            single += mesh->NbTriangles() == 1;
        }
        EXPECT_EQ(single, c.triangleFaces);

        // The same steps by hand: the triangles' own meshes leave the mesher nothing to do when
        // every face is a triangle, and a second pass finds no face without a mesh.
        int skipped = 0;
        const TopoDS_Shape sewn =
            SewTriangleFaces(MakeTriangleFaces(RWStl::ReadFile(c.path.c_str(), M_PI / 2), skipped));
        EXPECT_EQ(MeshPlanarTriangleFaces(sewn), c.triangleFaces);
        EXPECT_EQ(bool(BRepTools::Triangulation(sewn, 1e-9, Standard_True)), c.triangleFaces == c.faces);
        EXPECT_EQ(MeshPlanarTriangleFaces(sewn), 0);

        // The same shape meshed from nothing, as before.
        BRepTools::Clean(shape);
        SceneData meshed(nullptr);
        MakeCadObject(meshed, shape, CadObjectCleaning::MergePoints);
        vtkPolyData* ours = vtkPolyData::SafeDownCast(read.dataSet);
        vtkPolyData* theirs = vtkPolyData::SafeDownCast(meshed.dataSet);
        ASSERT_TRUE(ours && theirs);
        EXPECT_EQ(ours->GetNumberOfPoints(), theirs->GetNumberOfPoints());
        EXPECT_EQ(PointCoordinates(ours), PointCoordinates(theirs));
        EXPECT_EQ(ours->GetNumberOfCells(), theirs->GetNumberOfCells());
        EXPECT_TRUE(DisplayCells(ours) == DisplayCells(theirs));
        EXPECT_EQ(FaceCells(read), FaceCells(meshed));
        EXPECT_GE(FaceCells(read), c.faces);
    }
}

TEST(MeshShapeReaders, DamagedFilesGiveOneMessageOrWholeTrianglesAndNoObjectOfAFailedFile) {
    TempDir dir;
    const std::string cube = WriteCubeStl(dir.File("cube.stl"));
    const std::string cut = WriteFirstHalf(dir, cube, "cut.stl");
    std::string cutReason;
    ASSERT_FALSE(CheckStlFile(cut, cutReason));
    const std::string png = WritePng(dir.File("image.png"));
    const std::string pngBytes = ReadFileBytes(png);
    const wxString missingObj = wxString::FromUTF8(dir.File("missing.obj"));
    const wxString missingStl = wxString::FromUTF8(dir.File("missing.stl"));
    const std::string flat = dir.Write("flat.stl", AsciiStl({kDegenerate}));
    struct Case {
        const char* what;
        ShapeReader reader;
        std::string path;
        // Empty: the file may read (whole triangles only) or fail with one message.
        std::vector<wxString> errors;
    } cases[] = {
        {"missing OBJ",
         ReadObjFileAsShape,
         missingObj.utf8_string(),
         {wxString::Format("Loading of '%s' failed: No mesh.", missingObj)}},
        {"missing STL",
         ReadStlFileAsShape,
         missingStl.utf8_string(),
         {wxString::Format("Loading of '%s' failed: No mesh.", missingStl)}},
        {"binary STL cut inside its triangles",
         ReadStlFileAsShape,
         cut,
         {wxString::Format("Loading of '%s' failed: %s.", wxString::FromUTF8(cut),
                           wxString::FromUTF8(cutReason))}},
        {"OBJ face indices out of range",
         ReadObjFileAsShape,
         dir.Write("range.obj", "v 0 0 0\nv 1 0 0\nf 1 2 7\n"),
         {}},
        {"OBJ cut inside a face",
         ReadObjFileAsShape,
         dir.Write("cut.obj", std::string(kSquareObj) + "v 5 5 5\nf 1 2"),
         {}},
        // Nothing to sew: no shape, so nothing to show.
        {"STL of degenerate triangles only",
         ReadStlFileAsShape,
         flat,
         {wxString::Format("Loading of '%s' failed: No mesh.", wxString::FromUTF8(flat))}},
        {"text STL cut inside a facet",
         ReadStlFileAsShape,
         dir.Write("cut-text.stl", AsciiStl(kSquare).substr(0, 150)),
         {}},
        {"PNG named .obj", ReadObjFileAsShape, dir.Write("image.obj", pngBytes), {}},
        {"PNG named .stl", ReadStlFileAsShape, dir.Write("image.stl", pngBytes), {}},
        {"PNG named .fe", ReadFeAsShapes, dir.Write("image.fe", pngBytes), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool inThread : {false, true}) {
            ReaderHarness h(inThread);
            const bool read = c.reader(h.context, wxString::FromUTF8(c.path), "", false, h.objects);
            if (!c.errors.empty()) {
                EXPECT_FALSE(read);
                EXPECT_EQ(h.reporter.Errors(), c.errors);
            }
            EXPECT_EQ(h.reporter.Starts(), h.reporter.Ends());
            if (!read) {
                EXPECT_TRUE(h.objects.empty());
                ASSERT_EQ(h.reporter.Errors().size(), 1u);
                EXPECT_EQ(h.reporter.Errors()[0].rfind("Loading of '", 0), 0u) << h.reporter.Errors()[0];
                continue;
            }
            ASSERT_EQ(h.objects.size(), 1u);
            EXPECT_TRUE(h.reporter.Errors().empty());
            EXPECT_TRUE(h.objects[0]->cadShape);
            vtkPolyData* data = vtkPolyData::SafeDownCast(h.objects[0]->dataSet);
            ASSERT_TRUE(data);
            std::string reason;
            EXPECT_TRUE(CheckCellPointIds(data, reason)) << reason;
        }
    }
}

// The kernel's text readers run past a last line that no line feed closes; such files reach them
// closed, so the last triangle is read like any other.
TEST(MeshShapeReaders, AFileWhoseLastLineHasNoLineEndReadsAsIfItHadOne) {
    TempDir dir;
    const std::string stl = AsciiStl(kSquare);
    const std::string obj = kSquareObj;
    struct Case {
        const char* what;
        ShapeReader reader;
        std::string path;
    } cases[] = {
        {"OBJ", ReadObjFileAsShape, dir.Write("open.obj", obj.substr(0, obj.size() - 1))},
        {"text STL", ReadStlFileAsShape, dir.Write("open.stl", stl.substr(0, stl.size() - 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderHarness h;
        ASSERT_TRUE(c.reader(h.context, wxString::FromUTF8(c.path), "", false, h.objects));
        ASSERT_EQ(h.objects.size(), 1u);
        EXPECT_EQ(Count(h.objects[0]->shape, TopAbs_FACE), 2);
        EXPECT_EQ(h.objects[0]->pointCount, 4);
        EXPECT_TRUE(h.reporter.Errors().empty());
    }
}

TEST(MeshShapeReaders, CancellingTheStlDialogAtSewingAddsNothingAndShowsNoBox) {
    TempDir dir;
    const std::string path = dir.Write("pair.stl", AsciiStl(kSquare));
    for (int cancelAt : {1, 2}) {
        SCOPED_TRACE(cancelAt == 1 ? "at Sew faces." : "at Build object.");
        ReaderHarness h(false);
        h.reporter.cancelAtUpdate = cancelAt;
        EXPECT_FALSE(ReadStlFileAsShape(h.context, wxString::FromUTF8(path), "", false, h.objects));
        EXPECT_TRUE(h.abort.load());
        EXPECT_TRUE(h.objects.empty());
        EXPECT_TRUE(h.reporter.Errors().empty());
        EXPECT_EQ(h.reporter.Starts(), 1);
        EXPECT_EQ(h.reporter.Ends(), 1);
    }
}

TEST(MeshShapeReaders, StandardOutputStaysAsItWasAlsoWhileTwoThreadsRead) {
    TempDir dir;
    const wxString pair = wxString::FromUTF8(dir.Write("pair.stl", AsciiStl(kSquare)));
    const wxString cube = wxString::FromUTF8(WriteCubeStl(dir.File("cube.stl")));
    const wxString broken =
        wxString::FromUTF8(dir.Write("broken.stl", "solid x\n facet normal 0 0 1\n  junk\n"));
    std::streambuf* const before = std::cout.rdbuf();
    testing::internal::CaptureStdout();
    const auto readMany = [](const wxString& path, int* loaded) {
        for (int i = 0; i < 10; ++i) {
            ReaderHarness h;
            if (ReadStlFileAsShape(h.context, path, "", false, h.objects) && h.objects.size() == 1) ++*loaded;
        }
    };
    int loaded[2] = {0, 0}, brokenLoaded = 0;
    {
        std::thread first(readMany, pair, &loaded[0]);
        std::thread second(readMany, cube, &loaded[1]);
        readMany(broken, &brokenLoaded);
        first.join();
        second.join();
    }
    // Whatever the kernel had to say went to the reads, not to the terminal.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(std::cout.rdbuf(), before);
    EXPECT_EQ(loaded[0], 10);
    EXPECT_EQ(loaded[1], 10);
    EXPECT_EQ(brokenLoaded, 0);
    EXPECT_TRUE(std::cout.good());
}

namespace {

// One binary STL block: an 80-byte header, the count it claims and the triangles it holds.
std::string BinaryStlBlock(const std::string& header, uint32_t count,
                           const std::vector<Triangle>& triangles) {
    std::string bytes = header;
    bytes.resize(80, ' ');
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((count >> (8 * i)) & 0xff);
    for (const Triangle& t : triangles) {
        float values[12] = {0, 0, 1};
        for (int k = 0; k < 9; ++k) values[3 + k] = static_cast<float>(t[k / 3][k % 3]);
        bytes.append(reinterpret_cast<const char*>(values), sizeof values);
        bytes += std::string(2, '\0');
    }
    return bytes;
}

}  // namespace

// The kernel's STL reader takes a file as binary when one of its first 134 bytes lies above '~', and
// sets memory aside, and loops, by each block's triangle count alone: a 6 KB file whose count lies
// takes it gigabytes and a minute. Such a file is refused before the kernel sees it; whole blocks
// read.
TEST(MeshShapeReaders, AnStlFileThatWouldGiveTheKernelALyingTriangleCountIsRefused) {
    TempDir dir;
    // A text STL indented with tabs whose solid is named with a Latin-1 letter: VTK reads it as text,
    // the kernel as binary, its bytes 80 to 83 (a line end and three tabs) counting 151 million.
    std::string tabbed = "solid K\xfchler_v2\n";
    for (int i = 0; i < 58; ++i)
        tabbed += "\tfacet normal 0 0 1\n\t\touter loop\n\t\t\tvertex " + std::to_string(i) +
                  " 0 0\n\t\t\tvertex " + std::to_string(i + 1) +
                  " 0 0\n\t\t\tvertex 0 1 0\n\t\tendloop\n"
                  "\tendfacet\n";
    tabbed += "endsolid K\xfchler_v2\n";
    ASSERT_EQ(tabbed.substr(80, 4), "\n\t\t\t");
    const Triangle point = {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}};
    const std::string first = BinaryStlBlock("binary STL of two blocks\xff", 2, kSquare);
    const std::string second =
        BinaryStlBlock("second block\xff", 0x08000000, std::vector<Triangle>(110, point));
    const std::string whole = BinaryStlBlock("second block\xff", 2, {kSquare[1], kSquare[0]});
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // null: the file reads
    } cases[] = {
        {"tab-indented text STL with a Latin-1 name", tabbed,
         "a byte above '~' among its first 134 makes the CAD kernel read it as binary, and it holds fewer "
         "triangles than that header counts"},
        {"binary STL whose second block counts 134 million triangles", first + second,
         "the file holds fewer triangles than its header counts"},
        {"binary STL of two whole blocks", first + whole, nullptr},
        {"binary STL with line ends between its blocks", first + "\r\n\n" + whole, nullptr},
        {"binary STL whose last block is too short for its header", first + whole.substr(0, 60), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("lying.stl", c.bytes);
        ReaderHarness h;
        const auto started = std::chrono::steady_clock::now();
        const bool read = ReadStlFileAsShape(h.context, wxString::FromUTF8(path), "", false, h.objects);
        if (c.reason) {
            EXPECT_FALSE(read);
            EXPECT_TRUE(h.objects.empty());
            EXPECT_EQ(h.reporter.Errors(),
                      std::vector<wxString>{wxString::Format("Loading of '%s' failed: %s.",
                                                             wxString::FromUTF8(path), c.reason)});
            // Refused before the kernel set anything aside.
            EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 10);
        } else {
            ASSERT_TRUE(read) << (h.reporter.Errors().empty() ? "" : h.reporter.Errors()[0]);
            ASSERT_EQ(h.objects.size(), 1u);
            EXPECT_GE(Count(h.objects[0]->shape, TopAbs_FACE), 2);
        }
    }
}

// The kernel reads and makes the shape in a process of its own: one that crashes fails the read with
// one message and no object, and this process goes on.
TEST(MeshShapeReaders, AKernelProcessThatCrashesFailsTheReadWithAMessage) {
    TempDir dir;
    const std::string program = dir.Write(kCadKernelProgram, "#!/bin/sh\nkill -SEGV $$\n");
    chmod(program.c_str(), 0755);
    const CadKernelRunner previous = SetMeshKernelRunner([&](const CadKernelRequest& request, double seconds,
                                                             const std::function<bool()>& keepWaiting,
                                                             CadKernelResult& result, std::string& error) {
        return ReadInKernelProcess(request, dir.Path(), seconds, keepWaiting, result, error);
    });
    const std::string stl = WriteCubeStl(dir.File("cube.stl"));
    const std::string obj = dir.Write("square.obj", kSquareObj);
    for (ShapeReader reader : {ReadStlFileAsShape, ReadObjFileAsShape}) {
        const wxString path = wxString::FromUTF8(reader == ReadStlFileAsShape ? stl : obj);
        SCOPED_TRACE(path);
        ReaderHarness h(false);
        EXPECT_FALSE(reader(h.context, path, "", false, h.objects));
        EXPECT_TRUE(h.objects.empty());
        EXPECT_FALSE(h.abort.load());
        EXPECT_EQ(h.reporter.Errors(),
                  std::vector<wxString>{wxString::Format(
                      "Loading of '%s' failed: The CAD kernel crashed on the file (signal 11).", path)});
        EXPECT_EQ(h.reporter.Starts(), h.reporter.Ends());
    }
    SetMeshKernelRunner(previous);
}
