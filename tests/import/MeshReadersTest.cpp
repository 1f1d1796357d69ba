// OBJ, PLY and STL files read as mesh objects through VTK's readers.
#include <gtest/gtest.h>

#include <functional>

#include <vtkNew.h>
#include <vtkPLYWriter.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkSTLWriter.h>
#include <vtkSphereSource.h>

#include "import/Readers.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"

using namespace zeblin::test;

namespace {

vtkSmartPointer<vtkPolyData> Sphere() {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetThetaResolution(12);
    sphere->SetPhiResolution(12);
    sphere->Update();
    return sphere->GetOutput();
}

std::string WriteStl(const TempDir& dir, const std::string& name, bool binary) {
    vtkNew<vtkSTLWriter> writer;
    writer->SetInputData(Sphere());
    writer->SetFileName(dir.File(name).c_str());
    if (binary)
        writer->SetFileTypeToBinary();
    else
        writer->SetFileTypeToASCII();
    writer->Write();
    return dir.File(name);
}

std::string WritePly(const TempDir& dir, const std::string& name, bool binary) {
    vtkNew<vtkPLYWriter> writer;
    writer->SetInputData(Sphere());
    writer->SetFileName(dir.File(name).c_str());
    if (binary)
        writer->SetFileTypeToBinary();
    else
        writer->SetFileTypeToASCII();
    writer->Write();
    return dir.File(name);
}

// A unit square of two triangles with normals and texture coordinates.
const char* const kObjText =
    "# square\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n"
    "f 1/1/1 2/2/2 3/3/3\nf 1/1/1 3/3/3 4/4/4\n";

using MeshReader = bool (*)(ReaderContext&, const wxString&, const wxString&, SceneDataList&);

}  // namespace

TEST(MeshReaders, EveryFormatGivesOneSurfaceWithOnlyCoordinateFields) {
    TempDir dir;
    const auto sphere = Sphere();
    struct Case {
        const char* what;
        MeshReader read;
        std::string path;
        vtkIdType points;
    } cases[] = {
        {"binary STL", ReadStlFileAsMesh, WriteStl(dir, "b.stl", true), -1},
        {"ASCII STL", ReadStlFileAsMesh, WriteStl(dir, "a.stl", false), -1},
        {"binary PLY", ReadPlyFile, WritePly(dir, "b.ply", true), sphere->GetNumberOfPoints()},
        {"ASCII PLY", ReadPlyFile, WritePly(dir, "a.ply", false), sphere->GetNumberOfPoints()},
        {"OBJ with normals and texture coordinates", ReadObjFileAsMesh, dir.Write("square.obj", kObjText), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderHarness h;
        ASSERT_TRUE(c.read(h.context, wxString::FromUTF8(c.path), "group", h.objects));
        ASSERT_EQ(h.objects.size(), 1u);
        const SceneData& object = *h.objects[0];
        EXPECT_EQ(FieldNames(object), (std::vector<std::string>{"X", "Y", "Z"}));
        EXPECT_TRUE(object.isShape);
        EXPECT_EQ(object.shapeKind, "Object");
        EXPECT_EQ(object.groupName, "group");
        EXPECT_EQ(object.sourceFile.GetFullPath(), wxString::FromUTF8(c.path));
        EXPECT_GT(object.pointCount, 0);
        if (c.points >= 0) {
            EXPECT_EQ(object.pointCount, c.points);
        }
        EXPECT_TRUE(h.reporter.Errors().empty());
        const auto log = h.reporter.LogLines();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0], wxString::Format("Loading %s.", wxString::FromUTF8(c.path)));
        EXPECT_TRUE(log[1].StartsWith("Loaded ")) << log[1];
        EXPECT_TRUE(log[1].EndsWith(" points, 0 errors detected.")) << log[1];
        EXPECT_FALSE(h.abort.load());
    }
    // The OBJ file's normals and texture coordinates stay in the data set without being fields.
    ReaderHarness h;
    ASSERT_TRUE(ReadObjFileAsMesh(h.context, wxString::FromUTF8(dir.File("square.obj")), "", h.objects));
    EXPECT_TRUE(h.objects[0]->dataSet->GetPointData()->GetNormals());
    EXPECT_TRUE(h.objects[0]->dataSet->GetPointData()->GetTCoords());
}

TEST(MeshReaders, OnlyStlShowsProgressAndOnlyOnTheGuiThread) {
    TempDir dir;
    const std::string stl = WriteStl(dir, "part.stl", true), ply = WritePly(dir, "part.ply", true);
    struct Case {
        MeshReader read;
        std::string path;
        bool inThread;
        std::vector<wxString> titles;
    } cases[] = {
        {ReadStlFileAsMesh, stl, false, {"Reading part.stl"}},
        {ReadStlFileAsMesh, stl, true, {}},
        {ReadPlyFile, ply, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.inThread ? " in thread" : ""));
        ReaderHarness h(c.inThread);
        ASSERT_TRUE(c.read(h.context, wxString::FromUTF8(c.path), "", h.objects));
        EXPECT_EQ(h.reporter.ProgressTitles(), c.titles);
        EXPECT_EQ(h.reporter.Starts(), h.reporter.Ends());
    }
}

// Cancel in the STL progress dialog ends VTK's read early; the object made of what it read is handed
// over and the load's abort flag stays clear.
TEST(MeshReaders, CancelledStlReadKeepsTheAbortFlagClear) {
    TempDir dir;
    const std::string stl = WriteStl(dir, "part.stl", true);
    ReaderHarness h(false);
    h.reporter.cancelAtUpdate = 1;
    EXPECT_TRUE(ReadStlFileAsMesh(h.context, wxString::FromUTF8(stl), "", h.objects));
    EXPECT_EQ(h.objects.size(), 1u);
    EXPECT_FALSE(h.abort.load());
    EXPECT_FALSE(h.reporter.Updates().empty());
    EXPECT_EQ(h.reporter.Ends(), 1);
}

TEST(MeshReaders, MissingCutAndForeignFilesGiveAMessageAndNoObject) {
    TempDir dir;
    const std::string stl = WriteStl(dir, "b.stl", true), textStl = WriteStl(dir, "a.stl", false);
    const std::string ply = WritePly(dir, "b.ply", true), textPly = WritePly(dir, "a.ply", false);
    struct Case {
        const char* what;
        MeshReader read;
        std::string path;
        std::string message;  // the start of the one error box
    } cases[] = {
        {"missing STL", ReadStlFileAsMesh, dir.File("none.stl"), "Unable to read '%s': 20002."},
        {"cut binary STL", ReadStlFileAsMesh, zeblin::test::WriteFirstHalf(dir, stl, "cut.stl"),
         "Unable to read '%s': the file holds"},
        {"cut ASCII STL", ReadStlFileAsMesh, zeblin::test::WriteFirstHalf(dir, textStl, "cut-a.stl"), "Unable to read '%s': "},
        {"PLY content as STL", ReadStlFileAsMesh, dir.Write("ply.stl", ReadFileBytes(textPly)),
         "Unable to read '%s': "},
        {"missing PLY", ReadPlyFile, dir.File("none.ply"), "Unable to read '%s': the file cannot be opened."},
        {"cut binary PLY", ReadPlyFile, zeblin::test::WriteFirstHalf(dir, ply, "cut.ply"), "Unable to read '%s': the file holds less"},
        {"cut ASCII PLY", ReadPlyFile, zeblin::test::WriteFirstHalf(dir, textPly, "cut-a.ply"),
         "Unable to read '%s': the file holds less"},
        {"STL content as PLY", ReadPlyFile, dir.Write("stl.ply", ReadFileBytes(stl)),
         "Unable to read '%s': this is not a PLY file."},
        {"missing OBJ", ReadObjFileAsMesh, dir.File("none.obj"), "Unable to read '%s': "},
        {"binary STL content as OBJ", ReadObjFileAsMesh, dir.Write("stl.obj", ReadFileBytes(stl)),
         "Unable to read '%s': "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderHarness h;
        EXPECT_FALSE(c.read(h.context, wxString::FromUTF8(c.path), "", h.objects));
        EXPECT_TRUE(h.objects.empty());
        const auto errors = h.reporter.Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(
            errors[0].StartsWith(wxString::Format(wxString::FromUTF8(c.message), wxString::FromUTF8(c.path))))
            << errors[0];
        EXPECT_FALSE(h.abort.load());
    }
}

// A file VTK reads without complaint but without geometry gives an
// object without points; the scene refuses it with its own message when it is added.
TEST(MeshReaders, FileWithoutGeometryGivesAnEmptyObject) {
    TempDir dir;
    const std::string path = dir.Write("text.obj", "# nothing but a comment\n");
    ReaderHarness h;
    ASSERT_TRUE(ReadObjFileAsMesh(h.context, wxString::FromUTF8(path), "", h.objects));
    ASSERT_EQ(h.objects.size(), 1u);
    EXPECT_EQ(h.objects[0]->pointCount, 0);
    EXPECT_TRUE(h.reporter.Errors().empty());
}
