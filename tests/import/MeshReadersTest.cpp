// OBJ, PLY and STL files read as mesh objects through VTK's readers.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <functional>
#include <vector>

#include <vtkDataArray.h>
#include <vtkDataSet.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPLYWriter.h>
#include <vtkCellData.h>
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
        {"cut ASCII STL", ReadStlFileAsMesh, zeblin::test::WriteFirstHalf(dir, textStl, "cut-a.stl"),
         "Unable to read '%s': "},
        {"PLY content as STL", ReadStlFileAsMesh, dir.Write("ply.stl", ReadFileBytes(textPly)),
         "Unable to read '%s': "},
        {"missing PLY", ReadPlyFile, dir.File("none.ply"), "Unable to read '%s': the file cannot be opened."},
        {"cut binary PLY", ReadPlyFile, zeblin::test::WriteFirstHalf(dir, ply, "cut.ply"),
         "Unable to read '%s': the file holds less"},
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

namespace {

const char* const kMissingPoint = "Unable to read '%s': a cell refers to a point that does not exist.";
const char* const kLongMaterial = "Unable to read '%s': a material name is longer than 111 characters.";
const char* const kShortData = "Unable to read '%s': the file holds less data than its header declares.";

const std::string kPlyVertices = "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n";
const std::string kPlyFaces = "element face 1\nproperty list uchar int vertex_indices\n";
const std::string kPlyVertexData = "0 0 0\n1 0 0\n0 1 0\n";

std::string AsciiPly(const std::string& elements, const std::string& data) {
    return "ply\nformat ascii 1.0\n" + elements + "end_header\n" + data;
}

template <class T>
void Append(std::string& bytes, T value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Three vertices and one face with the given indices, little-endian binary.
std::string BinaryPly(std::initializer_list<int32_t> face) {
    std::string bytes = "ply\nformat binary_little_endian 1.0\n" + kPlyVertices + kPlyFaces + "end_header\n";
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) Append(bytes, v);
    Append(bytes, static_cast<uint8_t>(face.size()));
    for (int32_t i : face) Append(bytes, i);
    return bytes;
}

struct DamagedCase {
    const char* what;
    MeshReader read;
    std::string name;
    std::string bytes;
    std::string message;  // the whole error text, '%s' standing for the path
};

// Each damaged file gives exactly one error box with the expected text and no object. The texts are
// our checks' own: VTK never saw these files, several of which crash it (use after free, double free,
// reads past its arrays).
void ExpectOneRefusal(const DamagedCase& c, const TempDir& dir) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.Write(c.name, c.bytes);
    ReaderHarness h;
    EXPECT_FALSE(c.read(h.context, wxString::FromUTF8(path), "", h.objects));
    EXPECT_TRUE(h.objects.empty());
    const auto errors = h.reporter.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].utf8_string(),
              wxString::Format(wxString::FromUTF8(c.message), wxString::FromUTF8(path)).utf8_string());
}

}  // namespace

TEST(MeshReaders, DamagedPlyFilesAreRefusedBeforeVtkReadsThem) {
    TempDir dir;
    const std::string good = AsciiPly(kPlyVertices + kPlyFaces, kPlyVertexData + "3 0 1 2\n");
    const std::string noXyz = "Unable to read '%s': it has no vertices with x, y and z coordinates first.";
    const DamagedCase cases[] = {
        {"no vertex element", ReadPlyFile, "novertex.ply", AsciiPly(kPlyFaces, "3 0 1 2\n"), noXyz},
        {"vertices without x", ReadPlyFile, "nox.ply",
         AsciiPly("element vertex 3\nproperty float y\nproperty float z\n", "0 0\n1 0\n0 1\n"), noXyz},
        {"x as a list", ReadPlyFile, "xlist.ply",
         AsciiPly("element vertex 1\nproperty list uchar float x\nproperty float y\nproperty float z\n",
                  "1 0 0 0\n"),
         noXyz},
        {"faces before vertices", ReadPlyFile, "facefirst.ply",
         AsciiPly(kPlyFaces + kPlyVertices, "3 0 1 2\n" + kPlyVertexData), noXyz},
        {"another element between vertices and faces", ReadPlyFile, "between.ply",
         AsciiPly(kPlyVertices + "element edge 1\nproperty int a\n" + kPlyFaces,
                  kPlyVertexData + "5\n3 0 1 2\n"),
         "Unable to read '%s': its elements are not in the order vertex, face."},
        {"faces without a list", ReadPlyFile, "nolist.ply",
         AsciiPly(kPlyVertices + "element face 1\nproperty int vertex_indices\n", kPlyVertexData + "3\n"),
         "Unable to read '%s': its faces have no list of vertex indices."},
        {"cut inside the header", ReadPlyFile, "cuthead.ply", good.substr(0, good.find("end_header") - 3),
         "Unable to read '%s': its header has no end."},
        {"cut right after the header", ReadPlyFile, "cutafter.ply",
         good.substr(0, good.find("end_header") + 11), kShortData},
        {"cut inside the data", ReadPlyFile, "cutdata.ply", good.substr(0, good.size() - 5), kShortData},
        {"no final line feed", ReadPlyFile, "nonl.ply", good.substr(0, good.size() - 1),
         "Unable to read '%s': its last line has no line end."},
        {"a short vertex line", ReadPlyFile, "short.ply",
         AsciiPly(kPlyVertices + kPlyFaces, "0 0 0\n1 0\n0 1 0\n3 0 1 2\n"), kShortData},
        {"a count the file cannot hold", ReadPlyFile, "lying.ply",
         AsciiPly("element vertex 2000000000\nproperty float x\nproperty float y\nproperty float z\n",
                  kPlyVertexData),
         kShortData},
        {"a header line longer than VTK's buffer", ReadPlyFile, "longline.ply",
         "ply\nformat ascii 1.0\ncomment " + std::string(4090, 'c') + "\n" + kPlyVertices + "end_header\n" +
             kPlyVertexData,
         "Unable to read '%s': its header has a line longer than 4095 bytes."},
        {"a face index past the vertices", ReadPlyFile, "past.ply",
         AsciiPly(kPlyVertices + kPlyFaces, kPlyVertexData + "3 0 1 3\n"), kMissingPoint},
        {"a negative face index", ReadPlyFile, "negative.ply",
         AsciiPly(kPlyVertices + kPlyFaces, kPlyVertexData + "3 0 1 -1\n"), kMissingPoint},
        {"a binary face index past the vertices", ReadPlyFile, "binpast.ply", BinaryPly({0, 1, 7}),
         kMissingPoint},
        {"a binary negative face index", ReadPlyFile, "binneg.ply", BinaryPly({0, -2, 1}), kMissingPoint},
        {"an element without properties", ReadPlyFile, "noprops.ply",
         AsciiPly(kPlyVertices + kPlyFaces + "element extra 0\n", kPlyVertexData + "3 0 1 2\n"),
         "Unable to read '%s': its header has an element without properties."},
        {"a NUL byte in a data line", ReadPlyFile, "nul.ply",
         AsciiPly(kPlyVertices + kPlyFaces, std::string("0 0 0\n1 0\0 0\n0 1 0\n3 0 1 2\n", 22)),
         "Unable to read '%s': a line of its data holds a NUL byte."},
        // VTK splits data lines on blanks and tabs only: "1\v0" is one word, and no number.
        {"a vertical tab between values", ReadPlyFile, "vtab.ply",
         AsciiPly(kPlyVertices + kPlyFaces, "0 0 0\n1\v0 0\n0 1 0\n3 0 1 2\n"),
         "Unable to read '%s': the file holds a value that is not a number."},
        {"a word where a value belongs", ReadPlyFile, "word.ply",
         AsciiPly(kPlyVertices + kPlyFaces, "0 0 0\nvertex_index 0 0\n0 1 0\n3 0 1 2\n"),
         "Unable to read '%s': the file holds a value that is not a number."},
        {"a property named twice", ReadPlyFile, "twice.ply",
         AsciiPly(kPlyVertices + kPlyFaces + "property list uchar int vertex_indices\n",
                  kPlyVertexData + "3 0 1 2 3 0 1 9\n"),
         "Unable to read '%s': its header names a property twice."},
        {"an empty header line", ReadPlyFile, "emptyline.ply",
         AsciiPly(kPlyVertices + "\n" + kPlyFaces, kPlyVertexData + "3 0 1 2\n"),
         "Unable to read '%s': its header has an empty line."},
        {"a header line of blanks only", ReadPlyFile, "blankline.ply",
         AsciiPly(kPlyVertices + " \t\r\n" + kPlyFaces, kPlyVertexData + "3 0 1 2\n"),
         "Unable to read '%s': its header has an empty line."},
        {"a binary file cut in its face", ReadPlyFile, "bincut.ply",
         BinaryPly({0, 1, 2}).substr(0, BinaryPly({0, 1, 2}).size() - 2), kShortData},
    };
    for (const DamagedCase& c : cases) ExpectOneRefusal(c, dir);

    // The well-formed files of the same shapes read in full.
    for (const std::string& bytes : {good, BinaryPly({0, 1, 2}),
                                     AsciiPly(kPlyVertices + kPlyFaces + "element edge 1\nproperty int a\n",
                                              kPlyVertexData + "3 0 1 2\n5\n")}) {
        ReaderHarness h;
        ASSERT_TRUE(ReadPlyFile(h.context, wxString::FromUTF8(dir.Write("good.ply", bytes)), "", h.objects));
        EXPECT_EQ(h.objects[0]->pointCount, 3);
        EXPECT_EQ(h.objects[0]->dataSet->GetNumberOfCells(), 1);
    }
}

// Cut at many bytes, a PLY file of either format gives one refusal and never reaches VTK's reader.
TEST(MeshReaders, PlyCutAtAnyByteIsRefused) {
    TempDir dir;
    for (bool binary : {false, true}) {
        const std::string whole = ReadFileBytes(WritePly(dir, "whole.ply", binary));
        for (size_t cut :
             {size_t(1), size_t(4), size_t(30), whole.find("end_header"), whole.find("end_header") + 11,
              whole.size() / 3, whole.size() / 2, whole.size() - 2, whole.size() - 1}) {
            SCOPED_TRACE(std::to_string(cut) + (binary ? " binary" : " ascii"));
            const std::string path = dir.Write("cut.ply", whole.substr(0, cut));
            ReaderHarness h;
            EXPECT_FALSE(ReadPlyFile(h.context, wxString::FromUTF8(path), "", h.objects));
            EXPECT_TRUE(h.objects.empty());
            ASSERT_EQ(h.reporter.Errors().size(), 1u);
            EXPECT_TRUE(h.reporter.Errors()[0].StartsWith(wxString::Format("Unable to read '%s': ", path)));
        }
    }
}

// OBJ files that VTK's reader would read past its arrays for, or crash on, are refused first.
TEST(MeshReaders, ObjIndicesOutsideTheirArraysAndOverlongMaterialNamesAreRefused) {
    TempDir dir;
    const std::string v = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\nvn 0 0 1\n";
    const DamagedCase cases[] = {
        {"vertex index past the vertices", ReadObjFileAsMesh, "v.obj", v + "f 1/1/1 2/2/2 5/3/2\n",
         kMissingPoint},
        {"texture index past the coordinates", ReadObjFileAsMesh, "vt.obj", v + "f 1/1/1 2/2/2 3/4/2\n",
         kMissingPoint},
        {"normal index past the normals", ReadObjFileAsMesh, "vn.obj", v + "f 1/1/1 2/2/2 3/3/3\n",
         kMissingPoint},
        {"normal index without texture index", ReadObjFileAsMesh, "vvn.obj", v + "f 1//1 2//3 3//2\n",
         kMissingPoint},
        {"texture index in a file without any", ReadObjFileAsMesh, "nott.obj",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1/1 2 3\n", kMissingPoint},
        {"index 0", ReadObjFileAsMesh, "zero.obj", v + "f 0 1 2\n", kMissingPoint},
        {"relative index before the first vertex", ReadObjFileAsMesh, "rel.obj", v + "f -5 -1 -2\n",
         kMissingPoint},
        {"relative index to a vertex that comes later", ReadObjFileAsMesh, "later.obj",
         "v 0 0 0\nf -1 -2 -3\nv 1 0 0\nv 0 1 0\n", kMissingPoint},
        {"upper-case V is no vertex", ReadObjFileAsMesh, "upper.obj", "v 0 0 0\nv 1 0 0\nV 0 1 0\nf 1 2 3\n",
         kMissingPoint},
        {"line past the vertices", ReadObjFileAsMesh, "line.obj", v + "l 1 2 9\n", kMissingPoint},
        {"continued face past the vertices", ReadObjFileAsMesh, "cont.obj", v + "f 1 2 \\\n 7\n",
         kMissingPoint},
        // VTK's reader takes "1/" for a texture index and reads it from an array it has not made.
        {"slash without a texture index", ReadObjFileAsMesh, "slash.obj",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/ 2/ 3/\n", kMissingPoint},
        {"slash at the end of the last entry", ReadObjFileAsMesh, "slashend.obj",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3/", kMissingPoint},
        // VTK's reader crashed on a face with texture coordinates in a file with a material name of
        // 112 bytes or more (a fuzz finding), wherever the name stands.
        {"material name of 112 bytes", ReadObjFileAsMesh, "mtl.obj",
         v + "usemtl " + std::string(112, 'm') + "\nf 1/1 2/2 3/3\n", kLongMaterial},
        {"longer material name after the face", ReadObjFileAsMesh, "mtlafter.obj",
         v + "f 1/1/1 2/2/2 3/3/2\nusemtl\t" + std::string(300, '\x95') + "\tgrey\n", kLongMaterial},
    };
    for (const DamagedCase& c : cases) ExpectOneRefusal(c, dir);

    // What OBJ allows still reads: relative indices, faces before the vertices they name, continued
    // lines, tabs; long material names VTK takes (below 112 bytes, or without texture coordinates).
    const std::string good[] = {
        v + "f -4/-3/-2 -3/-2/-1 -2/-1/-1\n",
        v + "usemtl " + std::string(111, 'm') + "\r\nf 1/1 2/2 3/3\n",
        v + "usemtl " + std::string(500, 'm') + "\nf 1//1 2//2 3//1\n",
        "f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\n",
        "v 0 0 0\nv 1 0 \\\n 0\nv 0 1 0\nf 1 2 \\\n 3\n",
        "v\t0 0 0\n  v 1 0 0\nv 0 1 0\nf\t1\t2\t3\r\n",
    };
    for (const std::string& bytes : good) {
        SCOPED_TRACE(bytes);
        ReaderHarness h;
        ASSERT_TRUE(
            ReadObjFileAsMesh(h.context, wxString::FromUTF8(dir.Write("good.obj", bytes)), "", h.objects));
        EXPECT_EQ(h.objects[0]->dataSet->GetNumberOfCells(), 1);
        EXPECT_TRUE(h.reporter.Errors().empty());
    }
}

// VTK's reader leaves out the faces that name no normal of a file whose other faces name theirs
// (warning "Skipping poly"), which refused the file: every face reads, a face without a normal of its
// own lit by its plane's normal.
TEST(MeshReaders, FacesWithAndWithoutNormalsAllRead) {
    TempDir dir;
    const std::string path = dir.Write("mixed.obj",
                                       "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 "
                                       "1\nvn 0 0 1\nf 1/1/1 2/2/2 3/3/2\nf 1 2 4\nf 4/2 3/1 1/3\n");
    ReaderHarness h;
    ASSERT_TRUE(ReadObjFileAsMesh(h.context, wxString::FromUTF8(path), "", h.objects))
        << h.reporter.Errors().at(0);
    EXPECT_TRUE(h.reporter.Errors().empty());
    vtkDataSet* data = h.objects.at(0)->dataSet;
    ASSERT_EQ(data->GetNumberOfCells(), 3);
    vtkDataArray* normals = data->GetPointData()->GetNormals();
    ASSERT_TRUE(normals);
    // The last two lie in the plane z = 0, the third one turned over.
    const double expected[3] = {1, 1, -1};
    vtkNew<vtkIdList> ids;
    for (vtkIdType c = 0; c < 3; ++c) {
        data->GetCellPoints(c, ids);
        ASSERT_EQ(ids->GetNumberOfIds(), 3);
        for (vtkIdType k = 0; k < 3; ++k) {
            const double* n = normals->GetTuple3(ids->GetId(k));
            EXPECT_EQ(n[0], 0);
            EXPECT_EQ(n[1], 0);
            EXPECT_EQ(n[2], expected[c]) << "face " << c << ", corner " << k;
        }
    }
}

// Normals that the faces do not use come back from VTK with fewer tuples than points, and more normal
// or texture lines than vertex lines give arrays with more tuples than points; they are dropped so
// that nothing reads past them or makes fields of values that belong to no point.
TEST(MeshReaders, ObjAttributesThatDoNotMatchThePointsAreDropped) {
    TempDir dir;
    for (const char* text :
         {"v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvn 0 0 1\nvn 0 0 1\nf 1 2 3\nl 2 4\n",
          "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvt 1 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n"
          "vn 0 0 1\nvn 0 0 1\nf 1/1/1 2/2/2 3/3/3\n"}) {
        SCOPED_TRACE(text);
        ReaderHarness h;
        ASSERT_TRUE(
            ReadObjFileAsMesh(h.context, wxString::FromUTF8(dir.Write("odd.obj", text)), "", h.objects));
        vtkDataSet* data = h.objects[0]->dataSet;
        for (int i = 0; i < data->GetPointData()->GetNumberOfArrays(); ++i)
            EXPECT_EQ(data->GetPointData()->GetAbstractArray(i)->GetNumberOfTuples(),
                      data->GetNumberOfPoints())
                << data->GetPointData()->GetArrayName(i);
        for (int i = 0; i < data->GetCellData()->GetNumberOfArrays(); ++i)
            EXPECT_EQ(data->GetCellData()->GetAbstractArray(i)->GetNumberOfTuples(), data->GetNumberOfCells())
                << data->GetCellData()->GetArrayName(i);
    }
}

// VTK's STL reader takes a file as text unless more than 5% of its first 256 bytes are not text; the
// check decides the same way, so that a binary file is measured against its triangle count.
TEST(MeshReaders, StlTextOrBinaryIsDecidedAsVtkDecides) {
    TempDir dir;
    const std::string facet =
        "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n "
        "endloop\nendfacet\n";
    auto text = [&](int highBytes) {
        std::string s = "solid " + std::string(highBytes, '\xC3') + "\n";
        for (int i = 0; i < 4; ++i) s += facet;
        return s + "endsolid\n";
    };
    std::string binarySolid = "solid part" + std::string(70, ' ');
    Append(binarySolid, uint32_t(1));
    for (float v : {0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) Append(binarySolid, v);
    Append(binarySolid, uint16_t(0));
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        vtkIdType cells;
    } cases[] = {
        {"text with 12 non-text bytes in its first 256", text(12), true, 4},
        {"text with 13 is binary and far too short", text(13), false, 0},
        {"binary beginning with solid", binarySolid, true, 1},
        {"binary beginning with solid, cut", binarySolid.substr(0, binarySolid.size() - 10), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("t.stl", c.bytes);
        ReaderHarness h;
        EXPECT_EQ(ReadStlFileAsMesh(h.context, wxString::FromUTF8(path), "", h.objects), c.ok);
        if (c.ok) {
            ASSERT_EQ(h.objects.size(), 1u);
            EXPECT_EQ(h.objects[0]->dataSet->GetNumberOfCells(), c.cells);
        } else {
            EXPECT_TRUE(h.objects.empty());
            ASSERT_EQ(h.reporter.Errors().size(), 1u);
            EXPECT_EQ(
                h.reporter.Errors()[0],
                wxString::Format(
                    "Unable to read '%s': the file holds fewer triangles than its header counts.", path));
        }
    }
}

namespace {

// Every quad of the data set in cell order has the given corners, each with the given normal of its
// quad (within tolerance: 0 for the file's own normals).
void ExpectQuads(vtkDataSet* data, const std::vector<std::array<std::array<double, 3>, 4>>& corners,
                 const std::vector<std::array<double, 3>>& normals, double tolerance) {
    ASSERT_EQ(data->GetNumberOfCells(), vtkIdType(corners.size()));
    vtkDataArray* normal = data->GetPointData()->GetNormals();
    ASSERT_TRUE(normal);
    vtkNew<vtkIdList> ids;
    for (vtkIdType c = 0; c < data->GetNumberOfCells(); ++c) {
        data->GetCellPoints(c, ids);
        ASSERT_EQ(ids->GetNumberOfIds(), 4) << "face " << c;
        for (vtkIdType k = 0; k < 4; ++k) {
            const double* p = data->GetPoint(ids->GetId(k));
            const double* n = normal->GetTuple3(ids->GetId(k));
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_EQ(p[axis], corners[c][k][axis]) << "face " << c << ", corner " << k;
                EXPECT_NEAR(n[axis], normals[c][axis], tolerance) << "face " << c << ", corner " << k;
            }
        }
    }
}

}  // namespace

// An OBJ file as the format defines it (tests/import/data/obj/relative-indices.obj, written by hand):
// groups, a material library and quads whose vertices, texture coordinates and normals are named by
// relative indices, each counted back from the statement, not from the end of the file. Every face
// reads with its own corners, its normal and its texture coordinates.
TEST(MeshReaders, ObjRelativeIndicesCountBackFromTheirFace) {
    const std::string path = std::string(TestDataDir()) + "/obj/relative-indices.obj";
    const std::string before = ReadFileBytes(path);
    ReaderHarness h;
    ASSERT_TRUE(ReadObjFileAsMesh(h.context, wxString::FromUTF8(path), "", h.objects))
        << (h.reporter.Errors().empty() ? wxString() : h.reporter.Errors()[0]);
    EXPECT_TRUE(h.reporter.Errors().empty());
    vtkDataSet* data = h.objects.at(0)->dataSet;
    EXPECT_TRUE(data->GetPointData()->GetTCoords());
    // The corners of each quad in the file's order: bottom, top, front, back, left, right.
    ExpectQuads(data,
                {{{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
                 {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
                 {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}},
                 {{{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}},
                 {{{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}},
                 {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}}},
                {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}}, 0);
    EXPECT_EQ(ReadFileBytes(path), before);
}

// An OBJ file with both kinds of face (tests/import/data/obj/mixed-faces.obj, written by hand): a quad
// with texture coordinates and a normal, and quads of vertices alone, named by absolute indices and by
// relative ones ("f -8 -7 -6 -5"), in groups with a material library. Every face reads with its own
// corners; the quads without normals are lit by their planes' normals.
TEST(MeshReaders, ObjFacesOfVerticesAloneReadBesideFacesWithNormals) {
    const std::string path = std::string(TestDataDir()) + "/obj/mixed-faces.obj";
    const std::string before = ReadFileBytes(path);
    ReaderHarness h;
    ASSERT_TRUE(ReadObjFileAsMesh(h.context, wxString::FromUTF8(path), "", h.objects))
        << (h.reporter.Errors().empty() ? wxString() : h.reporter.Errors()[0]);
    EXPECT_TRUE(h.reporter.Errors().empty());
    EXPECT_TRUE(h.objects.at(0)->isShape);
    ExpectQuads(h.objects[0]->dataSet,
                {{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
                 {{{0, 0, 1}, {0, 1, 1}, {0, 1, 2}, {0, 0, 2}}},
                 {{{2, 0, 0}, {3, 0, 0}, {3, 0, 1}, {2, 0, 1}}},
                 {{{2, 1, 1}, {3, 1, 1}, {3, 1, 0}, {2, 1, 0}}}},
                {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}}, 1e-12);
    EXPECT_EQ(ReadFileBytes(path), before);
}
