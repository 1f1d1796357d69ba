// What the VTK-format readers make of VTK's data objects, and the checks that keep damaged files
// away from VTK readers that would crash on them.
#include <gtest/gtest.h>

#include <functional>

#include <vtkCellData.h>
#include <vtkFloatArray.h>
#include <vtkGenericDataObjectReader.h>
#include <vtkImageData.h>
#include <vtkMultiBlockDataSet.h>
#include <vtkNew.h>
#include <vtkPLYWriter.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSTLWriter.h>
#include <vtkSphereSource.h>
#include <vtkStringArray.h>
#include <vtkTable.h>
#include <vtkUnstructuredGrid.h>
#include <vtkUnstructuredGridWriter.h>
#include <vtkXMLGenericDataObjectReader.h>
#include <vtkXMLPolyDataWriter.h>

#include "import/VtkDataConversion.h"
#include "support/TestSupport.h"

using zeblin::test::ReadFileBytes;
using zeblin::test::TempDir;

namespace {

// Two unit hexahedra side by side along x: 12 points, 11 faces of which 10 lie outside.
vtkSmartPointer<vtkUnstructuredGrid> TwoHexahedra() {
    // Points go in with i running fastest, then j, then k, so point (i, j, k) gets the number i +
    // 3j + 6k that id computes below. The last one, (2, 1, 1), is 2 + 3 + 6 = 11. Changing the
    // loop order without changing id would twist the cells.
    vtkNew<vtkPoints> points;
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i) points->InsertNextPoint(i, j, k);
    auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
    grid->SetPoints(points);
    auto id = [](int i, int j, int k) { return static_cast<vtkIdType>(i + 3 * j + 6 * k); };
    for (int c = 0; c < 2; ++c) {
        // VTK wants a hexahedron's bottom quad in order around its edge, then the top quad in the
        // same order. Cell 0 is 0 1 4 3 6 7 10 9 and cell 1 is 1 2 5 4 7 8 11 10. They share
        // points 1, 4, 7 and 10, which is the one inner face.
        vtkIdType hex[8] = {id(c, 0, 0), id(c + 1, 0, 0), id(c + 1, 1, 0), id(c, 1, 0),
                            id(c, 0, 1), id(c + 1, 0, 1), id(c + 1, 1, 1), id(c, 1, 1)};
        grid->InsertNextCell(VTK_HEXAHEDRON, 8, hex);
    }
    return grid;
}

// Each call runs a source of its own, so two results are equal in shape but are different objects.
// The returned smart pointer takes its reference before the local source goes, which keeps the
// output alive.
vtkSmartPointer<vtkPolyData> Sphere() {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetThetaResolution(16);
    sphere->SetPhiResolution(16);
    sphere->Update();
    return sphere->GetOutput();
}

}  // namespace

TEST(VtkDataConversion, EveryDataSetKindBecomesItsOuterSurface) {
    auto grid = TwoHexahedra();
    vtkNew<vtkImageData> image;
    // Three points a side make 2 x 2 x 2 cells. The outer surface has 6 sides of 4 quads, 24 in
    // all, and uses 26 of the 27 points, since the one in the centre touches no outer face.
    image->SetDimensions(3, 3, 3);
    vtkNew<vtkMultiBlockDataSet> blocks;
    // The block shares the grid with the first case, so its 12 points and 10 faces return in the
    // multi-block sums. Those sums expect the surfaces of the blocks to be joined with none left
    // out and no points merged.
    blocks->SetBlock(0, grid);
    blocks->SetBlock(1, Sphere());
    auto sphere = Sphere();

    struct Case {
        const char* what;
        // Borrowed: the smart pointers declared above own the data and have to outlive the loop.
        vtkDataObject* data;
        vtkIdType points, polygons;
    } cases[] = {
        {"unstructured grid", grid, 12, 10},
        {"image data", image, 26, 24},
        {"multi-block", blocks, 12 + sphere->GetNumberOfPoints(), 10 + sphere->GetNumberOfPolys()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto polyData = ToPolyData(c.data);
        ASSERT_TRUE(polyData);
        EXPECT_EQ(polyData->GetNumberOfPoints(), c.points);
        EXPECT_EQ(polyData->GetNumberOfPolys(), c.polygons);
        EXPECT_TRUE(HasPolygons(polyData));
    }
    // Poly data is taken as it is, not copied.
    EXPECT_EQ(ToPolyData(sphere).Get(), sphere.Get());
}

// Three inputs yield a null result instead of an error: a table, which has no geometry, a
// multi-block set with no blocks, and a null pointer. Callers therefore have to test what they
// get.
TEST(VtkDataConversion, ObjectsWithoutSurfaceGiveNothing) {
    vtkNew<vtkTable> table;
    vtkNew<vtkMultiBlockDataSet> empty;
    EXPECT_FALSE(ToPolyData(table));
    EXPECT_FALSE(ToPolyData(empty));
    EXPECT_FALSE(ToPolyData(nullptr));

    // A poly data can hold points and vertex cells and still have no polygon. HasPolygons has to
    // tell such a cloud from a surface, so having points or cells of some kind is not enough.
    vtkNew<vtkPolyData> vertices;
    vtkNew<vtkPoints> points;
    points->InsertNextPoint(0, 0, 0);
    vertices->SetPoints(points);
    vtkNew<vtkCellArray> verts;
    verts->InsertNextCell(1);
    verts->InsertCellPoint(0);
    vertices->SetVerts(verts);
    EXPECT_FALSE(HasPolygons(vertices));
}

TEST(VtkDataConversion, NamesAndNamedArrays) {
    EXPECT_EQ(CapitalizeFirst("velocity"), "Velocity");
    EXPECT_EQ(CapitalizeFirst("Pressure"), "Pressure");
    // A first character without an upper case form stays as it is, and an empty name is returned
    // empty.
    EXPECT_EQ(CapitalizeFirst("1st"), "1st");
    EXPECT_EQ(CapitalizeFirst(""), "");

    vtkNew<vtkPointData> data;
    for (const char* name : {"b", "", "a"}) {
        vtkNew<vtkFloatArray> array;
        // The empty string leaves this array without a name, which is different from giving it an
        // empty one. NamedArrays has to pass over it.
        if (*name) array->SetName(name);
        data->AddArray(array);
    }
    // A string array is no vtkDataArray, so it turns up only when the abstract arrays are walked.
    // The expected list includes it and keeps the order of adding, b before a, not sorted.
    vtkNew<vtkStringArray> text;
    text->SetName("label");
    data->AddArray(text);
    EXPECT_EQ(NamedArrays(data), (std::vector<std::string>{"b", "a", "label"}));
}

TEST(VtkDataConversion, ErrorTextLosesSourceLineAndAddress) {
    EXPECT_EQ(
        VtkErrorMessage("ERROR: In ./IO/x.cxx, line 106\nvtkSTLReader (0x55ab): File a.stl not found\n\n"),
        "File a.stl not found");
    EXPECT_EQ(VtkErrorMessage("plain text\n"), "plain text");
    // A class derived from one of VTK's loses its prefix too; a message that merely holds ": " keeps it.
    EXPECT_EQ(VtkErrorMessage("CheckedReader (0x5a0): Packed data\n"), "Packed data");
    // Two words stand before the address here, unlike the single class name above, so nothing is
    // cut off.
    EXPECT_EQ(VtkErrorMessage("Read failed (0x5a0): code 3"), "Read failed (0x5a0): code 3");
}

// Damaged files that VTK's generic readers read without an error code: only the errors that their
// inner readers report tell that the data is incomplete.
TEST(VtkDataConversion, ErrorWatchSeesErrorsOfInnerReaders) {
    TempDir dir;
    const std::string legacy = dir.File("grid.vtk"), xml = dir.File("sphere.vtp");
    vtkNew<vtkUnstructuredGridWriter> legacyWriter;
    legacyWriter->SetInputData(TwoHexahedra());
    legacyWriter->SetFileName(legacy.c_str());
    legacyWriter->Write();
    const std::string binaryLegacy = dir.File("binary.vtk");
    // The same writer is used twice. Its first Write ran with the default ASCII type, so the
    // switch to binary has to come after it and go with a new file name, or the text file would be
    // overwritten.
    legacyWriter->SetFileName(binaryLegacy.c_str());
    legacyWriter->SetFileTypeToBinary();
    legacyWriter->Write();
    vtkNew<vtkXMLPolyDataWriter> xmlWriter;
    xmlWriter->SetInputData(Sphere());
    xmlWriter->SetFileName(xml.c_str());
    xmlWriter->Write();

    struct Case {
        std::string path;
        // Picks the reader class below: true for the legacy format, false for XML.
        bool legacyReader;
        bool error;
    } cases[] = {
        {legacy, true, false},
        {zeblin::test::WriteFirstHalf(dir, legacy, "cut.vtk"), true, true},
        {zeblin::test::WriteFirstHalf(dir, binaryLegacy, "cut-binary.vtk"), true, true},
        {xml, false, false},
        {zeblin::test::WriteFirstHalf(dir, xml, "cut.vtp"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        vtkSmartPointer<vtkAlgorithm> reader;
        if (c.legacyReader) {
            auto r = vtkSmartPointer<vtkGenericDataObjectReader>::New();
            r->SetFileName(c.path.c_str());
            reader = r;
        } else {
            auto r = vtkSmartPointer<vtkXMLGenericDataObjectReader>::New();
            r->SetFileName(c.path.c_str());
            reader = r;
        }
        // The watch has to be in place before Update, because the errors are reported while the
        // reader runs and cannot be asked for afterwards.
        VtkErrorWatch watch(reader);
        reader->Update();
        // Whole files have to give no failure as well, so a watch that reports one for every file
        // would not pass. Both texts are printed on a mismatch to show what the reader said.
        EXPECT_EQ(watch.HasReadFailure(), c.error) << watch.FirstError() << watch.FirstWarning();
    }
}

TEST(VtkDataConversion, PlyCheckRefusesFilesVtkWouldCrashOn) {
    TempDir dir;
    auto sphere = Sphere();
    // These are only paths until the writers below have run. The STL file stands for a file of
    // another format under the PLY check.
    const std::string binary = dir.File("binary.ply"), text = dir.File("text.ply"), stl = dir.File("s.stl");
    for (bool isBinary : {true, false}) {
        vtkNew<vtkPLYWriter> writer;
        writer->SetInputData(sphere);
        writer->SetFileName((isBinary ? binary : text).c_str());
        if (isBinary)
            writer->SetFileTypeToBinary();
        else
            writer->SetFileTypeToASCII();
        writer->Write();
    }
    vtkNew<vtkSTLWriter> stlWriter;
    stlWriter->SetInputData(sphere);
    stlWriter->SetFileName(stl.c_str());
    stlWriter->Write();
    // The 11 covers the ten letters of end_header and the line break after it. What is left is a
    // complete header that still declares the sphere's vertices and faces, with no data behind it.
    std::string header = ReadFileBytes(text).substr(0, ReadFileBytes(text).find("end_header") + 11);

    struct Case {
        std::string path;
        bool ok;
    } cases[] = {
        {binary, true},
        {text, true},
        {zeblin::test::WriteFirstHalf(dir, binary, "cut-binary.ply"), false},
        {zeblin::test::WriteFirstHalf(dir, text, "cut-text.ply"), false},
        {dir.Write("header-only.ply", header), false},
        {dir.Write("no-end.ply", "ply\nformat ascii 1.0\nelement vertex 3\n"), false},
        // Without x, y and z VTK's reader uses memory it has freed, whatever the count.
        {dir.Write("empty.ply", "ply\nformat ascii 1.0\nelement vertex 0\nend_header\n"), false},
        {dir.Write("empty-xyz.ply",
                   "ply\nformat ascii 1.0\nelement vertex 0\nproperty float x\n"
                   "property float y\nproperty float z\nend_header\n"),
         true},
        {stl, false},
        {dir.File("missing.ply"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string reason;
        EXPECT_EQ(CheckPlyFile(c.path, reason), c.ok) << reason;
        // The reason is part of the contract: it is filled exactly when the file is refused, so a
        // caller can show it without a further check.
        EXPECT_EQ(reason.empty(), c.ok);
    }
}

TEST(VtkDataConversion, StlCheckFindsCutBinaryFiles) {
    TempDir dir;
    auto sphere = Sphere();
    const std::string binary = dir.File("binary.stl"), text = dir.File("text.stl");
    // Both encodings are needed because a binary STL file states its triangle count and can be
    // measured against it. It takes 84 bytes plus 50 for each triangle, so the 448 triangles of
    // this sphere need 22484 bytes and half a file falls short. A text file has no such count.
    for (bool isBinary : {true, false}) {
        vtkNew<vtkSTLWriter> writer;
        writer->SetInputData(sphere);
        writer->SetFileName((isBinary ? binary : text).c_str());
        if (isBinary)
            writer->SetFileTypeToBinary();
        else
            writer->SetFileTypeToASCII();
        writer->Write();
    }
    // Here ok means that the check has no objection, not that the file is readable: the cut text
    // file and the missing one pass and are left to VTK. CheckPlyFile differs, as it refuses a
    // missing file itself. The 40-byte case is shorter than the 84 bytes that come before the
    // first binary triangle.
    struct Case {
        std::string path;
        bool ok;
    } cases[] = {
        {binary, true},
        {text, true},
        {zeblin::test::WriteFirstHalf(dir, binary, "cut.stl"), false},
        {zeblin::test::WriteFirstHalf(dir, text, "cut-text.stl"), true},  // VTK's parser reports these itself
        {dir.Write("short.stl", std::string(40, '\x01')), false},
        {dir.File("missing.stl"), true},  // VTK reports a missing file with its error code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string reason;
        EXPECT_EQ(CheckStlFile(c.path, reason), c.ok) << reason;
    }
}
