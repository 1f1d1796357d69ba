/*
 * Saves small scenes as OBJ, PLY, STL, legacy VTK and VTP and judges the result by what VTK's own
 * readers get back, by the bytes, by the names left in the folder and by the messages the reporter
 * collected. A table pairs each writer with its reader, so that one loop can put several formats
 * through the same checks. The remaining tests cover file naming, refused input, the orientation
 * of STL facets, the arrays that may reach a file, saves that fail halfway and the progress
 * values. Tests that expect an error use a reporter of their own, so the fixture's one can be
 * checked for having none.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCubeSource.h>
#include <vtkImageData.h>
#include <vtkOBJReader.h>
#include <vtkPLYReader.h>
#include <vtkSTLReader.h>
#include <vtkSTLWriter.h>
#include <vtkSphereSource.h>
#include <vtkTetra.h>
#include <vtkTriangleFilter.h>
#include <vtkFloatArray.h>
#include <vtkIntArray.h>
#include <vtkCellData.h>
#include <vtkPointData.h>
#include <vtkPolyDataNormals.h>
#include <vtkIdList.h>
#include <vtkUnstructuredGrid.h>
#include <vtkUnstructuredGridReader.h>
#include <vtkXMLPolyDataReader.h>
#include <wx/toplevel.h>

#include "ExportTestSupport.h"
#include "export/MeshWriters.h"
#include "scene/CadDisplayModeFilter.h"
#include "scene/CadObject.h"
#include "scene/FieldInfo.h"
#include "support/CadFixtures.h"
#include "support/FakeReaderReporter.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using namespace zeblin::test;

namespace {

using Writer =
    std::function<bool(ReaderReporter& reporter, const wxString& path, const SceneObjectList& objects)>;
using Reader = std::function<vtkSmartPointer<vtkDataSet>(const std::string& path)>;

// Makes a Reader out of a VTK reader class. A result that is not a vtkDataSet comes back as null,
// which is why callers assert on the pointer before they use it.
template <class R>
Reader ReadWith() {
    return [](const std::string& path) -> vtkSmartPointer<vtkDataSet> {
        vtkNew<R> reader;
        reader->SetFileName(path.c_str());
        reader->Update();
        // The returned smart pointer takes its reference before the local reader is destroyed, so
        // the data outlives the reader.
        return vtkDataSet::SafeDownCast(reader->GetOutputDataObject(0));
    };
}

// One row of the table. The extension is shared by the text and binary forms of a format, so the
// name is what tells them apart in failure traces and, in the locale test, in file names.
struct Format {
    const char* name;
    const char* extension;
    bool text;
    Writer write;
    Reader read;
};

// The order of the rows matters: the test of the written arrays picks rows 5 to 8 by index, the
// VTK and VTP forms. For OBJ, PLY and STL the first flag asks for one file per part and is off
// here, so the chosen path is the file written; the last flag of PLY, STL, VTK and VTP selects the
// text form.
std::vector<Format> Formats() {
    return {
        {"obj", "obj", true, [](auto& r, auto& p, auto& o) { return WriteObjFile(r, p, false, o); },
         ReadWith<vtkOBJReader>()},
        {"ply text", "ply", true,
         [](auto& r, auto& p, auto& o) { return WritePlyFile(r, p, false, true, o); },
         ReadWith<vtkPLYReader>()},
        {"ply binary", "ply", false,
         [](auto& r, auto& p, auto& o) { return WritePlyFile(r, p, false, false, o); },
         ReadWith<vtkPLYReader>()},
        {"stl text", "stl", true,
         [](auto& r, auto& p, auto& o) { return WriteStlFile(r, p, false, true, o); },
         ReadWith<vtkSTLReader>()},
        {"stl binary", "stl", false,
         [](auto& r, auto& p, auto& o) { return WriteStlFile(r, p, false, false, o); },
         ReadWith<vtkSTLReader>()},
        {"vtk text", "vtk", true, [](auto& r, auto& p, auto& o) { return WriteVtkFile(r, p, true, o); },
         ReadWith<vtkUnstructuredGridReader>()},
        {"vtk binary", "vtk", false, [](auto& r, auto& p, auto& o) { return WriteVtkFile(r, p, false, o); },
         ReadWith<vtkUnstructuredGridReader>()},
        {"vtp text", "vtp", true, [](auto& r, auto& p, auto& o) { return WriteVtpFile(r, p, true, o); },
         ReadWith<vtkXMLPolyDataReader>()},
        {"vtp binary", "vtp", false, [](auto& r, auto& p, auto& o) { return WriteVtpFile(r, p, false, o); },
         ReadWith<vtkXMLPolyDataReader>()},
    };
}

// Puts the points in order of x, then y, then z, so that two data sets can be compared even if a
// reader numbers the points differently. Duplicates stay in the list and count.
std::vector<std::array<double, 3>> SortedPoints(vtkDataSet* data) {
    std::vector<std::array<double, 3>> points;
    for (vtkIdType i = 0; i < data->GetNumberOfPoints(); ++i) {
        std::array<double, 3> p;
        data->GetPoint(i, p.data());
        points.push_back(p);
    }
    std::sort(points.begin(), points.end());
    return points;
}

// STL repeats shared corners: the two triangles are stored with six, which vtkSTLReader merges
// back to four by default, so the counts can agree. The tolerance absorbs the rounding of
// coordinates such as 0.716 to 32-bit floats.
void ExpectSamePoints(vtkDataSet* expected, vtkDataSet* actual) {
    auto a = SortedPoints(expected), b = SortedPoints(actual);
    // Stops before the loop if the counts differ, since the loop indexes both lists by the size of
    // the first. The assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[i][c], b[i][c], 1e-6) << i << " " << c;
}

// The line with the given index, counted from 0: for "a\nb\nc" and index 1 the start moves to 2,
// the next newline is at 3, and the result is "b". A last line without a newline is returned up to
// the end of the text.
std::string Line(const std::string& bytes, int index) {
    size_t start = 0;
    for (int i = 0; i < index; ++i) start = bytes.find('\n', start) + 1;
    return bytes.substr(start, bytes.find('\n', start) - start);
}

// Lists subfolders as well as files, so a leftover under another name would show up too. Sorted,
// because the iterator gives no fixed order.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The writers report to the fake and so run without a display or any window.
class MeshWritersTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so the folder listings and the reporter's
    // counts below refer to one test alone.
    TempDir dir;
    FakeReaderReporter reporter;
};

}  // namespace

// The first number is the index, from 0, of the element just finished. {1, 3} is therefore two of
// three done, 66; {0, 200} is half a percent and shows as 0; the last element gives 99, not 100.
TEST(WritingProgressValue, NeverReachesHundredWhileWriting) {
    struct Case {
        size_t k, n;
        int value;
    } cases[] = {{0, 1, 99}, {0, 3, 33}, {1, 3, 66}, {2, 3, 99}, {0, 200, 0}, {1, 200, 1}, {99, 200, 50}};
    for (const Case& c : cases) EXPECT_EQ(WritingProgressValue(c.k, c.n), c.value) << c.k << "/" << c.n;
}

// An empty list counts as unique, a longer name such as Wheel2 does not clash with Wheel, and the
// comparison folds letters outside ASCII as well.
TEST(CheckUniquePartNames, ComparesWithoutCase) {
    auto named = [](std::vector<std::string> names) {
        SceneObjectList list;
        for (auto& n : names) list.push_back(MakeObject(nullptr, n));
        return list;
    };
    EXPECT_TRUE(CheckUniquePartNames({}));
    EXPECT_TRUE(CheckUniquePartNames(named({"Wheel", "Axle", "Wheel2"})));
    EXPECT_FALSE(CheckUniquePartNames(named({"Wheel", "Axle", "wheel"})));
    EXPECT_FALSE(CheckUniquePartNames(named({"ÄXLE", "äxle"})));
}

TEST(FileNaming, PartsAndSeries) {
    auto object = [](const std::string& part, const std::string& source) {
        return MakeObject(nullptr, part, source);
    };
    // With the flag set, the chosen path supplies only the folder and the extension, and the part
    // supplies the name. Without it the chosen path is used unchanged.
    EXPECT_EQ(PartFilePaths("/out/model.obj", true, {object("A", "/d/a.step"), object("B", "/d/a.step")}),
              (std::vector<wxString>{"/out/A.obj", "/out/B.obj"}));
    EXPECT_EQ(PartFilePaths("/out/model.obj", false, {object("A", "/d/a.step")}),
              (std::vector<wxString>{"/out/model.obj"}));
    // A part name is a name, never a way out of the chosen folder.
    EXPECT_EQ(PartFilePaths("/out/model.stl", true, {object("../../etc/x", "/d/a.step")}),
              (std::vector<wxString>{"/out/.._.._etc_x.stl"}));
    // A single object keeps the chosen name. The name of the source file is added only when there
    // are more objects to keep apart.
    EXPECT_EQ(SeriesFilePaths("/out/run.vtk", {object("P", "/d/s1.csv")}),
              (std::vector<wxString>{"/out/run.vtk"}));
    // Both parts are called P, so the source names s1 and s2 alone make the paths distinct and the
    // part name is left out.
    EXPECT_EQ(SeriesFilePaths("/out/run.vtk", {object("P", "/d/s1.csv"), object("P", "/d/s2.csv")}),
              (std::vector<wxString>{"/out/run_s1.vtk", "/out/run_s2.vtk"}));
    // Parts of one assembly file share its name: the part name keeps them apart, then a number.
    EXPECT_EQ(SeriesFilePaths("/out/car.vtp", {object("Wheel", "/d/car.step"), object("Axle", "/d/car.step"),
                                               object("Axle", "/d/car.step"), object("Seat", "/d/seat.csv")}),
              (std::vector<wxString>{"/out/car_car_Wheel.vtp", "/out/car_car_Axle.vtp",
                                     "/out/car_car_Axle_2.vtp", "/out/car_seat.vtp"}));
    // Parts without a source file name: one separator before the part name.
    EXPECT_EQ(SeriesFilePaths("/out/all_parts.vtk", {object("Box1", "/d/"), object("Pipe1", "/d/")}),
              (std::vector<wxString>{"/out/all_parts_Box1.vtk", "/out/all_parts_Pipe1.vtk"}));
}

// Writes the same mesh in each form and reads it back, then does the same for a tetrahedron
// through the writers that take grids. The reporter collects over the whole test, and its totals
// are checked at the end.
TEST_F(MeshWritersTest, PeersReadBackThePointsAndCells) {
    // Taken before the first save, to be compared with the count after the last one.
    const size_t windows = wxTopLevelWindows.GetCount();
    auto mesh = TwoTriangles();
    for (const Format& format : Formats()) {
        SCOPED_TRACE(format.name);
        const std::string path = dir.File(std::string("mesh.") + format.extension);
        ASSERT_TRUE(format.write(reporter, wxString::FromUTF8(path), {MakeObject(mesh, "Part")}));
        auto back = format.read(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetNumberOfCells(), 2);
        ExpectSamePoints(mesh, back);
        const std::string bytes = ReadFileBytes(path);
        // The mesh carries no colours, so the PLY header must not declare a red channel.
        if (std::string(format.extension) == "ply") {
            EXPECT_EQ(bytes.find(" red"), std::string::npos);
        }
        // The second line of a legacy VTK file is its free title, where the writer puts the
        // program's name and version.
        if (std::string(format.extension) == "vtk") {
            EXPECT_EQ(Line(bytes, 1), "Zeblin 3.0.0.0");
        }
        // The arrays have to stand inline in the XML, as text or as encoded binary, and not in an
        // appended block at the end.
        if (std::string(format.extension) == "vtp") {
            EXPECT_NE(bytes.find(format.text ? "format=\"ascii\"" : "format=\"binary\""), std::string::npos);
            EXPECT_EQ(bytes.find("format=\"appended\""), std::string::npos);
        }
    }
    // A capital extension is the user's choice too (VTK's PLY writer would append ".ply").
    for (bool text : {true, false}) {
        const std::string path = dir.File(text ? "T.PLY" : "B.PLY");
        ASSERT_TRUE(
            WritePlyFile(reporter, wxString::FromUTF8(path), false, text, {MakeObject(mesh, "Part")}));
        EXPECT_TRUE(fs::is_regular_file(path));
        EXPECT_FALSE(fs::exists(path + ".ply"));
    }
    // The generated meshes: an unstructured grid as itself, and as its surface in ".vtp".
    vtkNew<vtkPoints> points;
    // Four corners of a tetrahedron; the height of 1.5 keeps the coordinates from being all whole
    // numbers.
    for (auto p : {std::array<double, 3>{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1.5}})
        points->InsertNextPoint(p.data());
    auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
    grid->SetPoints(points);
    const vtkIdType tetra[] = {0, 1, 2, 3};
    grid->InsertNextCell(VTK_TETRA, 4, tetra);
    // Both passes use the same two paths, so the binary pass also replaces the files of the text
    // pass.
    for (bool text : {true, false}) {
        SCOPED_TRACE(text);
        const std::string vtk = dir.File("grid.vtk"), vtp = dir.File("grid.vtp");
        ASSERT_TRUE(WriteVtkMeshFile(reporter, wxString::FromUTF8(vtk), text, {grid}));
        EXPECT_EQ(Line(ReadFileBytes(vtk), 1), "Zeblin 3.0.0.0");
        auto back = ReadWith<vtkUnstructuredGridReader>()(vtk);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetNumberOfCells(), 1);
        EXPECT_EQ(back->GetCellType(0), VTK_TETRA);
        ExpectSamePoints(grid, back);
        ASSERT_TRUE(WriteVtpMeshFile(reporter, wxString::FromUTF8(vtp), text, {grid}));
        auto surface = ReadWith<vtkXMLPolyDataReader>()(vtp);
        ASSERT_TRUE(surface);
        // The surface of one tetrahedron is its four triangular faces, while the legacy file above
        // keeps the single solid cell.
        EXPECT_EQ(surface->GetNumberOfCells(), 4);
        EXPECT_EQ(surface->GetCellType(0), VTK_TRIANGLE);
    }
    // The series writers showed their progress through the reporter, each closed again; no writer
    // opened a window of its own.
    EXPECT_EQ(reporter.ProgressTitles(), std::vector<wxString>(8, "Writing Data"));
    // The eight titles come from four saves in the loop over the formats, VTK and VTP in two forms
    // each, and four of the grid, two kinds in two forms. The OBJ, PLY and STL saves add none.
    EXPECT_EQ(reporter.Ends(), reporter.Starts());
    EXPECT_TRUE(reporter.Errors().empty());
    EXPECT_EQ(wxTopLevelWindows.GetCount(), windows);
}

TEST_F(MeshWritersTest, AsciiFilesUseAPointUnderAGermanLocale) {
    // Copied into a string because a later setlocale call may overwrite the storage its result
    // points to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    std::vector<std::string> paths;
    // The checks in this loop are EXPECT, not ASSERT: an early return would leave the German
    // locale in force for the tests that follow in the same process.
    for (const Format& format : Formats()) {
        if (!format.text) continue;
        paths.push_back(dir.File(std::string(format.name) + "." + format.extension));
        EXPECT_TRUE(
            format.write(reporter, wxString::FromUTF8(paths.back()), {MakeObject(TwoTriangles(), "Part")}))
            << format.name;
    }
    // Formatted before the old locale is restored. If a writer had switched the locale and not put
    // it back, 0.5 would come out with a point here.
    char german[16];
    std::snprintf(german, sizeof german, "%g", 0.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
    // The writers ran under a "," locale, and left it as it was.
    EXPECT_STREQ(german, "0,5");
    // Walks paths in step with the text rows. Both loops skip the binary rows in the same way, so
    // index i belongs to the current format.
    size_t i = 0;
    for (const Format& format : Formats()) {
        if (!format.text) continue;
        SCOPED_TRACE(format.name);
        // Reading starts only after the saved locale is back, so the readers do not parse the
        // numbers under the German one.
        const std::string bytes = ReadFileBytes(paths[i]);
        // 0.716 is the height of the third point, a value that shows the decimal sign in whichever
        // form the file is written.
        EXPECT_NE(bytes.find("0.716"), std::string::npos);
        EXPECT_EQ(bytes.find("0,716"), std::string::npos);
        auto back = format.read(paths[i++]);
        ASSERT_TRUE(back);
        ExpectSamePoints(TwoTriangles(), back);
    }
}

// The clash is refused with the one-file-per-part flag on or off, even though a single file would
// not need distinct file names.
TEST_F(MeshWritersTest, RefusesPartNamesThatDifferOnlyInCase) {
    const SceneObjectList wheels{MakeObject(TwoTriangles(), "Wheel"), MakeObject(TwoTriangles(), "wheel")};
    const Writer writers[] = {
        [](auto& r, auto& p, auto& o) { return WriteObjFile(r, p, true, o); },
        [](auto& r, auto& p, auto& o) { return WriteObjFile(r, p, false, o); },
        [](auto& r, auto& p, auto& o) { return WritePlyFile(r, p, true, true, o); },
        [](auto& r, auto& p, auto& o) { return WritePlyFile(r, p, false, false, o); },
        [](auto& r, auto& p, auto& o) { return WriteStlFile(r, p, true, true, o); },
        [](auto& r, auto& p, auto& o) { return WriteStlFile(r, p, false, false, o); },
    };
    for (const Writer& write : writers) {
        // A new reporter for each writer, so the comparison below proves that each refusal gives
        // exactly one message.
        FakeReaderReporter failing;
        EXPECT_FALSE(write(failing, wxString::FromUTF8(dir.File("model.x")), wheels));
        EXPECT_EQ(failing.Errors(), (std::vector<wxString>{"Part names must be unique."}));
    }
    // The refusal has to come before any file is made; not even an empty or temporary one may
    // remain.
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

TEST_F(MeshWritersTest, WritesOneFilePerPartOrStep) {
    // Each save gets a subfolder of its own, so the listing holds the files of that save alone.
    fs::create_directory(dir.File("out"));
    const SceneObjectList abc{MakeObject(TwoTriangles(), "A"), MakeObject(TwoTriangles(), "B"),
                              MakeObject(TwoTriangles(), "C")};
    // No model.obj appears: the chosen name gives way to the part names.
    ASSERT_TRUE(WriteObjFile(reporter, wxString::FromUTF8(dir.File("out/model.obj")), true, abc));
    EXPECT_EQ(FilesIn(dir.File("out")), (std::vector<std::string>{"A.obj", "B.obj", "C.obj"}));

    fs::create_directory(dir.File("steps"));
    // Two steps of the same part: only the source file differs, and it supplies the suffixes s1
    // and s2.
    const SceneObjectList steps{MakeObject(TwoTriangles(), "P", "/d/s1.csv"),
                                MakeObject(TwoTriangles(), "P", "/d/s2.csv")};
    ASSERT_TRUE(WriteVtkFile(reporter, wxString::FromUTF8(dir.File("steps/run.vtk")), true, steps));
    EXPECT_EQ(FilesIn(dir.File("steps")), (std::vector<std::string>{"run_s1.vtk", "run_s2.vtk"}));

    fs::create_directory(dir.File("one"));
    // A series of one element is written under the chosen name itself, and the program's title
    // line is there as well.
    ASSERT_TRUE(WriteVtkFile(reporter, wxString::FromUTF8(dir.File("one/run.vtk")), false, {steps[0]}));
    EXPECT_EQ(FilesIn(dir.File("one")), (std::vector<std::string>{"run.vtk"}));
    EXPECT_EQ(Line(ReadFileBytes(dir.File("one/run.vtk")), 1), "Zeblin 3.0.0.0");

    // Nothing to write is no failure, except for STL, which needs a surface.
    EXPECT_TRUE(WriteObjFile(reporter, wxString::FromUTF8(dir.File("empty.obj")), false, {}));
    // These calls report success without creating a file, which the check of the three paths below
    // confirms.
    EXPECT_TRUE(WritePlyFile(reporter, wxString::FromUTF8(dir.File("empty.ply")), false, true, {}));
    EXPECT_TRUE(WriteVtkFile(reporter, wxString::FromUTF8(dir.File("empty.vtk")), true, {}));
    EXPECT_FALSE(fs::exists(dir.File("empty.obj")) || fs::exists(dir.File("empty.ply")) ||
                 fs::exists(dir.File("empty.vtk")));
}

TEST_F(MeshWritersTest, StlWritesSurfacesOnlyAndKeepsTheirOrientation) {
    const wxString path = wxString::FromUTF8(dir.File("s.stl"));
    const wxString incompatible = "Unable to write '" + path + "': Incompatible object(s).";
    // Two inputs without a surface: no objects at all, and a cloud whose cells are vertices only.
    // Both must give the same single message and leave no file behind.
    for (const SceneObjectList& list :
         {SceneObjectList{}, SceneObjectList{MakeObject(PointCloud(5), "Cloud")}}) {
        FakeReaderReporter failing;
        EXPECT_FALSE(WriteStlFile(failing, path, false, true, list));
        EXPECT_EQ(failing.Errors(), (std::vector<wxString>{incompatible}));
        EXPECT_FALSE(fs::exists(path.utf8_string()));
    }

    // One triangle among lines.
    auto mixed = TwoTriangles();
    // Empties the polygon array but keeps the four points, which the new triangle and the lines
    // then refer to.
    mixed->GetPolys()->Initialize();
    const vtkIdType tri[] = {0, 1, 2}, l1[] = {0, 1}, l2[] = {1, 3}, l3[] = {2, 3};
    mixed->GetPolys()->InsertNextCell(3, tri);
    vtkNew<vtkCellArray> lines;
    for (auto* l : {l1, l2, l3}) lines->InsertNextCell(2, l);
    mixed->SetLines(lines);
    ASSERT_TRUE(WriteStlFile(reporter, path, false, true, {MakeObject(mixed, "Mixed")}));
    // The three lines are dropped without an error: a surface is present, so the save succeeds
    // with that one triangle.
    EXPECT_EQ(ReadWith<vtkSTLReader>()(path.utf8_string())->GetNumberOfCells(), 1);

    // A closed cube whose facets are ordered consistently keeps their orientation, outwards or
    // inwards; one facet turned against its neighbours follows them (the first facet decides).
    vtkNew<vtkCubeSource> cube;
    // A centre away from the origin, so that outwards has to be measured from (2, 3, 4), as the
    // check below does.
    cube->SetCenter(2, 3, 4);
    vtkNew<vtkTriangleFilter> triangles;
    // The cube source gives six quads; the filter splits them into the twelve triangles that the
    // cell numbers below count on.
    triangles->SetInputConnection(cube->GetOutputPort());
    triangles->Update();
    struct Case {
        const char* name;
        std::vector<vtkIdType> reversed;
        // The sign expected of normal times outward direction: 1 for facets facing outwards, -1
        // for inwards. With only facet 5 reversed it is 1, because facet 0 still faces outwards
        // and the others follow it.
        double side;
    };
    const std::vector<vtkIdType> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (const Case& c :
         {Case{"as made", {}, 1}, Case{"all reversed", all, -1}, Case{"one reversed", {5}, 1}})
        for (bool text : {true, false}) {
            SCOPED_TRACE(c.name);
            vtkNew<vtkPolyData> facets;
            // ReverseCell changes the cells in place, so each case works on a deep copy and the
            // filter's output stays as made for the next one.
            facets->DeepCopy(triangles->GetOutput());
            for (vtkIdType f : c.reversed) facets->ReverseCell(f);
            ASSERT_TRUE(WriteStlFile(reporter, path, false, text, {MakeObject(facets, "Cube")}));
            auto back = ReadWith<vtkSTLReader>()(path.utf8_string());
            ASSERT_EQ(back->GetNumberOfCells(), 12);
            for (vtkIdType f = 0; f < 12; ++f) {
                double p[3][3];
                vtkCell* cell = back->GetCell(f);
                for (int k = 0; k < 3; ++k) back->GetPoint(cell->GetPointId(k), p[k]);
                // The normal n comes from the order of the corners read back, not from the normal
                // stored in the file; out points from the cube's centre to the middle of the
                // facet.
                double u[3], v[3], n[3], out[3];
                for (int k = 0; k < 3; ++k) {
                    u[k] = p[1][k] - p[0][k];
                    v[k] = p[2][k] - p[0][k];
                    out[k] = (p[0][k] + p[1][k] + p[2][k]) / 3 - (k == 0 ? 2 : k == 1 ? 3 : 4);
                }
                n[0] = u[1] * v[2] - u[2] * v[1];
                n[1] = u[2] * v[0] - u[0] * v[2];
                n[2] = u[0] * v[1] - u[1] * v[0];
                // On the face at x = 2.5, out has an x of 0.5 and an outward n is (1, 0, 0), so
                // the product is 0.5. Reversed, it is -0.5, and side -1 makes it positive again.
                EXPECT_GT(c.side * (n[0] * out[0] + n[1] * out[1] + n[2] * out[2]), 0)
                    << "facet " << f << " text " << text;
            }
        }
}

namespace {

// Builds a surface from plain lists of points and point ids. The ids index the points in the order
// given, and the cells keep the order of their lists, which decides the order of the triangles in
// the file.
vtkSmartPointer<vtkPolyData> Surface(const std::vector<std::array<double, 3>>& points,
                                     const std::vector<std::vector<vtkIdType>>& polys,
                                     const std::vector<std::vector<vtkIdType>>& strips = {}) {
    vtkNew<vtkPoints> p;
    for (const auto& point : points) p->InsertNextPoint(point.data());
    auto cells = [](const std::vector<std::vector<vtkIdType>>& list) {
        vtkNew<vtkCellArray> array;
        for (const auto& cell : list) array->InsertNextCell(static_cast<vtkIdType>(cell.size()), cell.data());
        // Hands out a counted reference, so the array lives on when the local vtkNew goes out of
        // scope.
        return vtkSmartPointer<vtkCellArray>(array);
    };
    auto surface = vtkSmartPointer<vtkPolyData>::New();
    surface->SetPoints(p);
    surface->SetPolys(cells(polys));
    if (!strips.empty()) surface->SetStrips(cells(strips));
    return surface;
}

// The corners of every triangle of an STL file, in order, as VTK's reader reads them.
std::vector<std::array<double, 3>> Corners(const std::string& path) {
    vtkNew<vtkSTLReader> reader;
    reader->SetFileName(path.c_str());
    reader->Update();
    std::vector<std::array<double, 3>> corners;
    vtkPolyData* read = reader->GetOutput();
    // Three entries per triangle, in the order of the file. Unlike SortedPoints this keeps the
    // sequence, so a triangle that is turned round or moved shows as a difference.
    for (vtkIdType c = 0; c < read->GetNumberOfCells(); ++c) {
        vtkIdType size = 0;
        const vtkIdType* ids = nullptr;
        read->GetPolys()->GetCellAtId(c, size, ids);
        for (vtkIdType k = 0; k < size; ++k) {
            std::array<double, 3> p;
            read->GetPoint(ids[k], p.data());
            corners.push_back(p);
        }
    }
    return corners;
}

// Every seventh triangle of a sphere turned round.
vtkSmartPointer<vtkPolyData> PartlyTurnedSphere() {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetThetaResolution(31);
    sphere->SetPhiResolution(17);
    sphere->Update();
    auto surface = vtkSmartPointer<vtkPolyData>::New();
    surface->DeepCopy(sphere->GetOutput());
    vtkCellArray* polys = surface->GetPolys();
    // Starts at triangle 3 and goes on with 10, 17 and so on. Triangle 0 stays as made, and since
    // the first facet decides the orientation, the turned ones have to follow it.
    for (vtkIdType c = 3; c < polys->GetNumberOfCells(); c += 7) polys->ReverseCellAtId(c);
    return surface;
}

}  // namespace

// The STL files are what VTK's writer made of the surfaces once VTK's normals filter had ordered their
// polygons consistently, byte for byte, in both forms: the order of the triangles, the corners of
// each (the ones turned round), the split of polygons of more corners. Only the text form of those
// split polygons differs, in its numbers alone: VTK's text writer gives their triangles corners of six
// digits and normals that are not theirs, ours every digit and their own normals, as for triangles.
TEST_F(MeshWritersTest, StlIsTheBytesOfVtksOrientationAndWriter) {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetThetaResolution(24);
    sphere->SetPhiResolution(13);
    // The poles lie at y = -2.5e-7 and z = 1234.5 plus or minus 0.5, so the text form must match
    // VTK's digits for very small and fairly large numbers in the same file.
    sphere->SetCenter(0.1, -2.5e-7, 1234.5);
    sphere->Update();
    // Shared by the polygon and the strip cases. Point 3 is raised to 0.25, which bends the quads
    // that use it, and point 9 lies inside the outline, which makes the last polygon concave.
    const std::vector<std::array<double, 3>> grid{{0, 0, 0}, {0, 1, 0},    {1, 0, 0}, {1, 1, 0.25},
                                                  {2, 0, 0}, {2, 1, 0},    {3, 0, 0}, {3.5, 0.5, 0},
                                                  {3, 1, 0}, {2.5, 0.4, 0}};
    const struct {
        const char* name;
        vtkSmartPointer<vtkPolyData> surface;
        bool polygons = false;
    } cases[] = {
        {"triangles, ordered", sphere->GetOutput()},
        {"triangles, every seventh turned", PartlyTurnedSphere()},
        // Quads (one bent, one turned), a pentagon and a concave polygon beside them.
        {"polygons of more corners",
         Surface(grid, {{0, 2, 3, 1}, {2, 4, 5, 3}, {4, 6, 7, 8, 5}, {5, 8, 7, 6, 9}}), true},
        // Three triangles on one edge, two of them turned; a fourth on two of them, which agree on it
        // only one way round (the first to reach it decides); an island the other way round.
        {"an edge of three triangles and an island",
         Surface(
             {{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}, {0.5, 0, 1}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
             {{0, 1, 2}, {0, 1, 3}, {1, 0, 4}, {1, 3, 4}, {5, 7, 6}})},
        // Strips become triangles after the polygons; a triangle with a repeated corner.
        {"strips, polygons and a repeated corner",
         Surface(grid, {{0, 2, 1}, {2, 2, 3}, {4, 6, 5}}, {{1, 3, 0, 2}, {5, 3, 8, 7, 9}})},
    };
    for (const auto& c : cases) {
        for (bool text : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (text ? ", text" : ", binary"));
            const std::string ours = dir.File("ours.stl"), theirs = dir.File("theirs.stl");
            ASSERT_TRUE(
                WriteStlFile(reporter, wxString::FromUTF8(ours), false, text, {MakeObject(c.surface, "S")}));
            // The reference file. ConsistencyOn turns polygons to agree with their neighbours, and
            // FlipNormalsOff keeps the filter from turning the whole surface round after that, so
            // the writer gets the order that ours has to reproduce.
            vtkNew<vtkPolyDataNormals> normals;
            normals->SetInputData(c.surface);
            normals->ConsistencyOn();
            normals->ComputeCellNormalsOn();
            normals->FlipNormalsOff();
            vtkNew<vtkSTLWriter> vtk;
            vtk->SetInputConnection(normals->GetOutputPort());
            vtk->SetFileName(theirs.c_str());
            if (text)
                vtk->SetFileTypeToASCII();
            else
                vtk->SetFileTypeToBinary();
            vtk->Write();
            const std::string bytes = ReadFileBytes(ours);
            // 84 bytes is a binary STL without triangles, an 80-byte header and a 4-byte count.
            // Two empty files would be equal as well, so this check makes sure that there is
            // something to compare.
            EXPECT_GT(bytes.size(), 84u);
            if (text && c.polygons) {
                // Only the corners are compared here, in order and within a tolerance, because the
                // digits and the normals differ in this form.
                const auto a = Corners(ours), b = Corners(theirs);
                ASSERT_EQ(a.size(), b.size());
                for (size_t i = 0; i < a.size(); ++i)
                    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[i][k], b[i][k], 1e-6) << i;
            } else {
                // A plain comparison inside EXPECT_TRUE keeps the whole content of both files out
                // of the failure message.
                EXPECT_TRUE(bytes == ReadFileBytes(theirs));
            }
        }
    }
    EXPECT_TRUE(reporter.Errors().empty());
}

TEST_F(MeshWritersTest, StlWritesACadPartFromItsFacesInWireframeToo) {
    auto part = MakeObject(nullptr, "Box");
    MakeCadObject(*part, Box(0, 0, 0, 1, 2, 3));
    // The filter that chooses what is displayed of the part. Switched to wireframe and updated,
    // its output takes the place of the part's data set, as if the user had chosen that view.
    auto* filter = CadDisplayModeFilter::SafeDownCast(part->displayModeFilter);
    ASSERT_TRUE(filter);
    filter->SetDisplayMode(CadWireframe);
    filter->Update();
    vtkNew<vtkPolyData> wireframe;
    wireframe->ShallowCopy(filter->GetOutput());
    part->SetDataSet(wireframe);
    // Makes sure of the starting point: the displayed data has no polygons left, so the triangles
    // in the file can only come from the faces of the part.
    ASSERT_EQ(wireframe->GetNumberOfPolys(), 0);

    const std::string path = dir.File("box.stl");
    ASSERT_TRUE(WriteStlFile(reporter, wxString::FromUTF8(path), false, false, {part}));
    auto back = ReadWith<vtkSTLReader>()(path);
    ASSERT_TRUE(back);
    // Six flat faces of at least two triangles each; a finer mesh would be accepted too.
    EXPECT_GE(back->GetNumberOfCells(), 12);
    double bounds[6];
    back->GetBounds(bounds);
    // VTK gives bounds as the smallest and largest x, then y, then z, here the box of 1 by 2 by 3
    // with a corner at the origin.
    const double expected[6] = {0, 1, 0, 2, 0, 3};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(bounds[i], expected[i], 1e-6);
}

// The array names of a data set's point, cell and field data, each list sorted.
std::vector<std::string> ArrayNames(vtkFieldData* data) {
    std::vector<std::string> names;
    // Asks for abstract arrays so that string arrays, which are no vtkDataArray, are listed too.
    // An array without a name appears as "", so it cannot go unnoticed in the comparisons.
    for (int i = 0; i < data->GetNumberOfArrays(); ++i)
        names.push_back(data->GetAbstractArray(i)->GetName() ? data->GetAbstractArray(i)->GetName() : "");
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(MeshWritersTest, VtkAndVtpHoldTheUsersFieldsAndNoneOfTheProgramsArrays) {
    // A mesh with a point field and a cell field of its field table, selection colours, normals and
    // field data of the program's own; a CAD part with its sub-shape ids and mesh types.
    auto mesh = TwoTriangles();
    // Adds an array with one value for each of n points or cells. The numbers passed below follow
    // from TwoTriangles: four points, two cells, and a single value for the field data.
    auto add = [](vtkFieldData* data, const char* name, vtkIdType n) {
        vtkNew<vtkFloatArray> a;
        a->SetName(name);
        a->SetNumberOfTuples(n);
        a->FillValue(1.5f);
        data->AddArray(a);
    };
    add(mesh->GetPointData(), "T", 4);
    add(mesh->GetCellData(), "Stress", 2);
    // Normals and CadShapeId are never entered in the field table, unlike T and Stress. That is
    // what has to keep them out of the files.
    add(mesh->GetPointData(), "Normals", 4);
    add(mesh->GetFieldData(), "CadShapeId", 1);
    auto object = MakeObject(mesh, "Mesh", "/d/mesh.vtp");
    (*object->fieldTable)["T"] = std::make_unique<FieldInfo>("T", "float", false, "", "Other");
    (*object->fieldTable)["Stress"] = std::make_unique<FieldInfo>("Stress", "float", false, "", "Other");
    object->UpdateSelectionColors();
    // Proves that the program's colour array is really in the mesh; without it the later check
    // that it is missing from the file would prove nothing.
    ASSERT_TRUE(mesh->GetCellData()->GetArray("_ColorIndex"));
    auto part = MakeObject(nullptr, "Box", "/d/box.step");
    MakeCadObject(*part, Box(0, 0, 0, 1, 2, 3));
    part->UpdateSelectionColors();
    vtkPolyData* display = vtkPolyData::SafeDownCast(part->dataSet);
    // The same for the CAD part: its display data has to carry the sub-shape ids, and edges beside
    // the faces, before the save can be shown to drop them.
    ASSERT_TRUE(display && display->GetCellData()->GetArray("CadSubShapeId"));
    ASSERT_GT(display->GetNumberOfLines(), 0) << "the display data holds the edges";

    // Rows 5 to 8 of the table: VTK text, VTK binary, VTP text and VTP binary. They move if a row
    // is put in before them.
    const Format formats[] = {Formats()[5], Formats()[6], Formats()[7], Formats()[8]};
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const std::string chosen = dir.File(std::string("out.") + format.extension);
        // Two objects make a series, so nothing is written under the chosen name: the sources
        // mesh.vtp and box.step lead to out_mesh and out_box.
        ASSERT_TRUE(format.write(reporter, wxString::FromUTF8(chosen), {object, part}));
        auto back = format.read(dir.File(std::string("out_mesh.") + format.extension));
        ASSERT_TRUE(back);
        EXPECT_EQ(ArrayNames(back->GetPointData()), (std::vector<std::string>{"T"}));
        EXPECT_EQ(ArrayNames(back->GetCellData()), (std::vector<std::string>{"Stress"}));
        EXPECT_EQ(ArrayNames(back->GetFieldData()), std::vector<std::string>{});
        EXPECT_EQ(back->GetNumberOfCells(), 2);
        auto box = format.read(dir.File(std::string("out_box.") + format.extension));
        ASSERT_TRUE(box);
        EXPECT_TRUE(ArrayNames(box->GetPointData()).empty());
        EXPECT_TRUE(ArrayNames(box->GetCellData()).empty());
        EXPECT_TRUE(ArrayNames(box->GetFieldData()).empty());
        // The faces alone: twelve or more triangles, no edges or vertices drawn over them.
        EXPECT_GE(box->GetNumberOfCells(), 12);
        for (vtkIdType c = 0; c < box->GetNumberOfCells(); ++c)
            ASSERT_EQ(box->GetCellType(c), VTK_TRIANGLE) << c;
    }
}

TEST_F(MeshWritersTest, LegacyVtkSplitsPolyVerticesPolyLinesAndStrips) {
    vtkNew<vtkPoints> points;
    // y alternates between 0 and 1 while x grows, so the strip zigzags and its triangles have an
    // area.
    for (int i = 0; i < 5; ++i) points->InsertNextPoint(i, i % 2, 0);
    // The quad visits the points in the order 0, 1, 3, 2, which goes round the outline without
    // crossing itself. The other cells use the first three, four or five entries of the list all.
    const vtkIdType all[] = {0, 1, 2, 3, 4}, quad[] = {0, 1, 3, 2};
    vtkNew<vtkCellArray> verts, lines, polys, strips;
    verts->InsertNextCell(3, all);
    lines->InsertNextCell(4, all);
    polys->InsertNextCell(4, quad);
    strips->InsertNextCell(5, all);
    auto data = vtkSmartPointer<vtkPolyData>::New();
    data->SetPoints(points);
    data->SetVerts(verts);
    data->SetLines(lines);
    data->SetPolys(polys);
    data->SetStrips(strips);
    vtkNew<vtkIntArray> id;
    id->SetName("Id");
    // vtkPolyData numbers its cells by vertices, lines, polygons and strips, so the values 0 to 3
    // mark the four cells in that order, whatever the order of the Set calls.
    for (int c = 0; c < 4; ++c) id->InsertNextValue(c);
    data->GetCellData()->AddArray(id);
    auto object = MakeObject(data, "Cells");
    (*object->fieldTable)["Id"] = std::make_unique<FieldInfo>("Id", "int", false, "", "Other");
    const std::string path = dir.File("cells.vtk");
    ASSERT_TRUE(WriteVtkFile(reporter, wxString::FromUTF8(path), true, {object}));
    auto back = ReadWith<vtkUnstructuredGridReader>()(path);
    ASSERT_TRUE(back);
    // Three vertices, three segments, the quad as it is, three triangles of the strip, turning as
    // the strip turns; each piece keeps the value of its cell.
    const int types[] = {VTK_VERTEX, VTK_VERTEX, VTK_VERTEX,   VTK_LINE,     VTK_LINE,
                         VTK_LINE,   VTK_QUAD,   VTK_TRIANGLE, VTK_TRIANGLE, VTK_TRIANGLE};
    // Cell 0 becomes three vertices, cell 1 three segments, cell 2 stays one quad and cell 3
    // becomes three triangles: 3 + 3 + 1 + 3 = 10 cells, each with the value of the cell it came
    // from.
    const int ids[] = {0, 0, 0, 1, 1, 1, 2, 3, 3, 3};
    ASSERT_EQ(back->GetNumberOfCells(), 10);
    vtkDataArray* values = back->GetCellData()->GetArray("Id");
    ASSERT_TRUE(values);
    for (vtkIdType c = 0; c < 10; ++c) {
        EXPECT_EQ(back->GetCellType(c), types[c]) << c;
        EXPECT_EQ(values->GetTuple1(c), ids[c]) << c;
    }
    vtkNew<vtkIdList> second;
    // Cell 8 is the second triangle of the strip. Its points are 1, 2 and 3, but every other
    // triangle of a strip runs the opposite way, so it is written as 1, 3, 2 to face the same side
    // as the first.
    back->GetCellPoints(8, second);
    EXPECT_EQ((std::vector<vtkIdType>{second->GetId(0), second->GetId(1), second->GetId(2)}),
              (std::vector<vtkIdType>{1, 3, 2}));
}

TEST_F(MeshWritersTest, AFileThatCannotBeWrittenStopsTheSaveAndPutsNoneOfItsFilesInPlace) {
    struct Case {
        const char* name;
        Writer write;
        const char* chosen;
        // The paths the save leads to, in the order of the objects. The first holds an older file,
        // the second is blocked, and the third is free.
        const char* files[3];
        // The series writers name the path the user chose in their message, the others the file
        // that could not be written.
        bool messageNamesChosenPath;
    } cases[] = {
        {"obj",
         [](auto& r, auto& p, auto& o) { return WriteObjFile(r, p, true, o); },
         "m.obj",
         {"A.obj", "B.obj", "C.obj"},
         false},
        {"ply",
         [](auto& r, auto& p, auto& o) { return WritePlyFile(r, p, true, false, o); },
         "m.ply",
         {"A.ply", "B.ply", "C.ply"},
         false},
        {"stl",
         [](auto& r, auto& p, auto& o) { return WriteStlFile(r, p, true, true, o); },
         "m.stl",
         {"A.stl", "B.stl", "C.stl"},
         false},
        {"vtk",
         [](auto& r, auto& p, auto& o) { return WriteVtkFile(r, p, true, o); },
         "m.vtk",
         {"m_s1.vtk", "m_s2.vtk", "m_s3.vtk"},
         true},
        {"vtp",
         [](auto& r, auto& p, auto& o) { return WriteVtpFile(r, p, false, o); },
         "m.vtp",
         {"m_s1.vtp", "m_s2.vtp", "m_s3.vtp"},
         true},
    };
    // Part names and source names both differ, so the same list gives three files under either way
    // of naming.
    const SceneObjectList objects{MakeObject(TwoTriangles(), "A", "/d/s1.csv"),
                                  MakeObject(TwoTriangles(), "B", "/d/s2.csv"),
                                  MakeObject(TwoTriangles(), "C", "/d/s3.csv")};
    // The files of one save are put in place together: the first part's old file stays as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir out;
        out.Write(c.files[0], "the user's first file");
        // A folder stands where the second file should go, which makes the save fail after the
        // first file has been dealt with and before the third.
        fs::create_directory(out.File(c.files[1]));
        FakeReaderReporter failing;
        EXPECT_FALSE(c.write(failing, wxString::FromUTF8(out.File(c.chosen)), objects));
        EXPECT_EQ(ReadFileBytes(out.File(c.files[0])), "the user's first file");
        EXPECT_FALSE(fs::exists(out.File(c.files[2])));
        // The folder holds just the two entries that were there before: no third file and no
        // temporary one beside them.
        EXPECT_EQ(FolderEntries(out.Path()), (std::vector<std::string>{c.files[0], c.files[1]}));
        const std::string named = out.File(c.messageNamesChosenPath ? c.chosen : c.files[1]);
        EXPECT_EQ(failing.Errors(), std::vector<wxString>{"Unable to write '" + wxString::FromUTF8(named) +
                                                          "': 20002 (Is a directory)."});
    }
}

TEST_F(MeshWritersTest, ObjectsWithoutPolyDataGetAMessage) {
    auto image = MakeObject(nullptr, "Image");
    image->imageData = vtkSmartPointer<vtkImageData>::New();
    auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
    // The mesh from TwoTriangles is gone after this statement; the grid's reference keeps its
    // points alive.
    grid->SetPoints(TwoTriangles()->GetPoints());
    // These writers refuse a grid held by a scene object, although WriteVtkMeshFile and
    // WriteVtpMeshFile accept grids passed to them directly.
    auto mesh = MakeObject(grid, "Grid");
    const Writer writers[] = {
        [](auto& r, auto& p, auto& o) { return WriteObjFile(r, p, false, o); },
        [](auto& r, auto& p, auto& o) { return WritePlyFile(r, p, false, true, o); },
        [](auto& r, auto& p, auto& o) { return WriteStlFile(r, p, false, true, o); },
        [](auto& r, auto& p, auto& o) { return WriteVtkFile(r, p, true, o); },
        [](auto& r, auto& p, auto& o) { return WriteVtpFile(r, p, true, o); },
    };
    const wxString path = wxString::FromUTF8(dir.File("x.out"));
    for (const auto& object : {image, mesh}) {
        for (const Writer& write : writers) {
            FakeReaderReporter failing;
            EXPECT_FALSE(write(failing, path, {object}));
            EXPECT_EQ(failing.Errors(),
                      (std::vector<wxString>{"Unable to write '" + path + "': Incompatible object(s)."}));
        }
    }
    // Ten refused saves, two objects with five writers each, must not leave anything in the
    // folder.
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

TEST_F(MeshWritersTest, ASeriesMovesTheWritingProgressAfterEachElement) {
    // Three sources make a series of three, so the steps of the progress are thirds.
    const SceneObjectList objects{MakeObject(TwoTriangles(), "A", "/d/s1.csv"),
                                  MakeObject(TwoTriangles(), "B", "/d/s2.csv"),
                                  MakeObject(TwoTriangles(), "C", "/d/s3.csv")};
    ASSERT_TRUE(WriteVtpFile(reporter, wxString::FromUTF8(dir.File("m.vtp")), true, objects));
    EXPECT_EQ(reporter.ProgressTitles(), std::vector<wxString>{"Writing Data"});
    EXPECT_EQ(reporter.ProgressStartMessages(), std::vector<wxString>{""});
    // Between the writer's own "%d%% processed." updates, the value after each element, message kept.
    std::vector<int> afterElements;
    for (const auto& update : reporter.Updates()) {
        // An update without a message is the step after an element. The ones with text come from
        // within a writer, and their number has to agree with the percentage sent along.
        if (update.message.empty())
            afterElements.push_back(update.percent);
        else
            EXPECT_EQ(update.message, wxString::Format("%d%% processed.", update.percent));
    }
    // While the files reach the disk the dialog may show the last value again.
    while (afterElements.size() > 3 && afterElements.back() == 99) afterElements.pop_back();
    // The values of WritingProgressValue for elements 0, 1 and 2 of three: the last one stops at
    // 99.
    EXPECT_EQ(afterElements, (std::vector<int>{33, 66, 99}));
    // One dialog serves the whole series; it is not opened and closed again for each file.
    EXPECT_EQ(reporter.Ends(), 1);
}
