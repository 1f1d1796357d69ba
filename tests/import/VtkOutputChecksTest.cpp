// What VTK's readers hand back is checked for cells that name missing points before anything uses it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <vtkCellArray.h>
#include <vtkCellType.h>
#include <vtkIdList.h>
#include <vtkImageData.h>
#include <vtkMultiBlockDataSet.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSphereSource.h>
#include <vtkUnstructuredGrid.h>
#include <vtkXMLPolyDataWriter.h>

#include "import/Readers.h"
#include "import/VtkOutputChecks.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"

using namespace zeblin::test;

namespace {

// Gives ids 0 to 3, at (0,0,0), (1,1,0), (2,4,0) and (3,9,0). The helpers below share this set, so
// 4 is the first id past the end and -1 lies before the start. The returned smart pointer takes
// its own reference, which keeps the points alive when the local vtkNew lets go.
vtkSmartPointer<vtkPoints> FourPoints() {
    vtkNew<vtkPoints> points;
    for (double p : {0.0, 1.0, 2.0, 3.0}) points->InsertNextPoint(p, p * p, 0);
    return points;
}

// Poly data of four points with one cell of the given ids in the chosen cell array.
vtkSmartPointer<vtkPolyData> Poly(int which, std::initializer_list<vtkIdType> ids) {
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    poly->SetPoints(FourPoints());
    vtkNew<vtkCellArray> cells;
    // The cell array copies the ids, so the initializer list need only live for this call.
    cells->InsertNextCell(static_cast<vtkIdType>(ids.size()), std::data(ids));
    // Any value of which outside 0 to 3 leaves the poly data with points but no cell.
    if (which == 0) poly->SetVerts(cells);
    if (which == 1) poly->SetLines(cells);
    if (which == 2) poly->SetPolys(cells);
    if (which == 3) poly->SetStrips(cells);
    return poly;
}

// An unstructured grid of the four points with one cell. Type and id count are given
// independently, so a case can declare a hexahedron, which needs eight points, with just four ids
// that all exist.
vtkSmartPointer<vtkUnstructuredGrid> Grid(int type, std::initializer_list<vtkIdType> ids) {
    auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
    grid->SetPoints(FourPoints());
    grid->InsertNextCell(type, static_cast<vtkIdType>(ids.size()), std::data(ids));
    return grid;
}

// A tetrahedron as a polyhedron: its face stream (face count, then per face point count and ids).
vtkSmartPointer<vtkUnstructuredGrid> Polyhedron(std::initializer_list<vtkIdType> faces) {
    auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
    grid->SetPoints(FourPoints());
    // The cell's own point list is valid in every case, so only the face stream can make a
    // polyhedron bad.
    vtkIdType ids[] = {0, 1, 2, 3};
    // The leading number goes in as the face count and the stream starts after it: {4, 3, 0, 1, 2,
    // ...} means four faces, the first a triangle of points 0, 1 and 2.
    grid->InsertNextCell(VTK_POLYHEDRON, 4, ids, static_cast<vtkIdType>(faces.begin()[0]),
                         const_cast<vtkIdType*>(faces.begin() + 1));
    return grid;
}

}  // namespace

TEST(VtkOutputChecks, EveryCellKindAndContainerIsChecked) {
    // The source has no output geometry until Update has run.
    vtkNew<vtkSphereSource> sphere;
    sphere->Update();
    vtkNew<vtkImageData> image;
    image->SetDimensions(3, 3, 3);
    // Puts a at the top level and b one level further down, so a check that stops at the first
    // block, or doesn't descend into nested ones, would miss a bad b.
    auto blocks = [](vtkDataObject* a, vtkDataObject* b) {
        auto multi = vtkSmartPointer<vtkMultiBlockDataSet>::New();
        multi->SetBlock(0, a);
        auto inner = vtkSmartPointer<vtkMultiBlockDataSet>::New();
        inner->SetBlock(0, b);
        multi->SetBlock(1, inner);
        return multi;
    };
    // The smart pointer keeps each helper's temporary result alive until the loop has used it.
    // Good cases sit beside bad ones to pin the border: polygon {0, 1, 3} passes and {0, 1, 4}
    // fails.
    struct Case {
        const char* what;
        vtkSmartPointer<vtkDataObject> data;
        bool ok;
    } cases[] = {
        {"a sphere", sphere->GetOutput(), true},
        {"nothing", nullptr, true},
        {"image data", image.Get(), true},
        {"vertex past the points", Poly(0, {4}), false},
        {"line with a negative id", Poly(1, {0, -1}), false},
        {"polygon past the points", Poly(2, {0, 1, 4}), false},
        {"polygon on the last point", Poly(2, {0, 1, 3}), true},
        {"strip past the points", Poly(3, {0, 1, 2, 9}), false},
        {"tetrahedron", Grid(VTK_TETRA, {0, 1, 2, 3}), true},
        {"tetrahedron past the points", Grid(VTK_TETRA, {0, 1, 2, 4}), false},
        {"triangle of two points", Grid(VTK_TRIANGLE, {0, 1}), false},
        {"hexahedron of four points", Grid(VTK_HEXAHEDRON, {0, 1, 2, 3}), false},
        {"triquadratic hexahedron of four points", Grid(VTK_TRIQUADRATIC_HEXAHEDRON, {0, 1, 2, 3}), false},
        {"biquadratic-quadratic hexahedron of four points",
         Grid(VTK_BIQUADRATIC_QUADRATIC_HEXAHEDRON, {0, 1, 2, 3}), false},
        {"cubic line", Grid(VTK_CUBIC_LINE, {0, 1, 2, 3}), true},
        {"polygon of any size", Grid(VTK_POLYGON, {0, 1, 2, 3}), true},
        {"polyhedron", Polyhedron({4, 3, 0, 1, 2, 3, 0, 1, 3, 3, 1, 2, 3, 3, 0, 2, 3}), true},
        {"polyhedron face past the points", Polyhedron({4, 3, 0, 1, 2, 3, 0, 1, 3, 3, 1, 2, 3, 3, 0, 2, 7}),
         false},
        {"polyhedron face longer than its stream", Polyhedron({2, 3, 0, 1, 2, 9, 0, 1}), false},
        {"polyhedron without faces", Polyhedron({0}), false},
        {"blocks all good", blocks(sphere->GetOutput(), Poly(2, {0, 1, 2})), true},
        {"a bad block deep inside", blocks(sphere->GetOutput(), Poly(2, {0, 1, 5})), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each case, so the text of an earlier refusal can't leak into a case that
        // should leave it empty.
        std::string reason;
        EXPECT_EQ(CheckCellPointIds(c.data, reason), c.ok);
        // One text serves every refusal, including the triangle of two points, where each id given
        // does exist.
        EXPECT_EQ(reason, c.ok ? "" : "a cell refers to a point that does not exist");
    }
}

// The VTK-format readers check VTK's output before the surface filter reads it: one error with the
// new text and no object.
TEST(VtkOutputChecks, VtkFormatReadersRefuseCellsOfMissingPoints) {
    TempDir dir;
    // The polygon names point 5, while three points allow ids 0 to 2.
    const std::string legacy = dir.Write(
        "bad.vtk",
        "# vtk DataFile Version 3.0\nbad\nASCII\nDATASET POLYDATA\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\n"
        "POLYGONS 1 4\n3 0 1 5\n");
    // The cell's last id is 8, while four points end at id 3.
    const std::string ugrid = dir.Write("bad-grid.vtk",
                                        "# vtk DataFile Version 3.0\nbad\nASCII\nDATASET UNSTRUCTURED_GRID\n"
                                        "POINTS 4 float\n0 0 0 1 0 0 0 1 0 0 0 1\nCELLS 1 5\n4 0 1 2 8\n"
                                        "CELL_TYPES 1\n10\n");
    const std::string xml = dir.File("bad.vtp");
    {
        // The scope destroys the writer before the file is read.
        vtkNew<vtkXMLPolyDataWriter> writer;
        writer->SetInputData(Poly(2, {0, 1, 6}));
        writer->SetFileName(xml.c_str());
        writer->SetDataModeToAscii();
        // Stops here if writing failed, since a missing file would make the read below fail for
        // another reason.
        ASSERT_EQ(writer->Write(), 1);
    }
    using Reader = bool (*)(ReaderContext&, const wxString&, const wxString&, bool, SceneDataList&);
    const std::pair<Reader, std::string> cases[] = {
        {ReadVtkFile, legacy}, {ReadVtkFile, ugrid}, {ReadVtpFile, xml}};
    for (const auto& [read, path] : cases) {
        SCOPED_TRACE(path);
        // A new harness per file, so the errors and objects counted belong to this read alone.
        ReaderHarness h;
        EXPECT_FALSE(read(h.context, wxString::FromUTF8(path), "", false, h.objects));
        EXPECT_TRUE(h.objects.empty());
        // Must be an ASSERT, because the next check indexes the first error.
        ASSERT_EQ(h.reporter.Errors().size(), 1u);
        EXPECT_EQ(
            h.reporter.Errors()[0],
            wxString::Format("Unable to read '%s': a cell refers to a point that does not exist.", path));
    }
}
