// Finite-element models (".fe"): the record rules of QRNReader, the mesh of QRNReader::CreateMesh, the
// shape of QRNReader::CreateShape and the readers ReadFeFileAsMesh and ReadFeFileAsShapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCellType.h>
#include <vtkGeometryFilter.h>
#include <vtkIdList.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkUnstructuredGrid.h>

#include "import/QRNReader.h"
#include "import/Readers.h"
#include "scene/CadDisplayModeFilter.h"
#include "scene/CadShape.h"
#include "scene/CadShapeSource.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"

using namespace zeblin::test;

namespace {

// Expected positions are compared exactly, so the cases use coordinates that the reader must
// reproduce bit for bit. The stream operator below lets a failed EXPECT_EQ print the coordinates
// instead of raw bytes.
struct Xyz {
    double x, y, z;
    bool operator==(const Xyz& o) const { return x == o.x && y == o.y && z == o.z; }
};

std::ostream& operator<<(std::ostream& out, const Xyz& p) {
    return out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

// One record as the reader keeps it: its keyword and the integers after it. The first two integers
// do not refer to nodes; in "quad4 1 1 1 2 3 4" the references are the last four, 1 2 3 4.
struct Element {
    std::string type;
    std::vector<int64_t> numbers;
    bool operator==(const Element& o) const { return type == o.type && numbers == o.numbers; }
};

std::ostream& operator<<(std::ostream& out, const Element& e) {
    out << e.type << " {";
    for (int64_t n : e.numbers) out << " " << n;
    return out << " }";
}

// Expects text with bare line feeds. A text that already held "\r\n" would come out with "\r\r\n",
// because each '\n' gets its own '\r' whatever stands before it.
std::string WithCrlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Goes through X(), Y() and Z(), so the expected values are model coordinates. They are not in
// file order: "node 1 1.5 2.5 3.5" is expected as (1.5, 3.5, 2.5).
std::vector<Xyz> Nodes(const QRNReader& reader) {
    std::vector<Xyz> nodes;
    for (const QRNNode& n : reader.nodes) nodes.push_back({n.X(), n.Y(), n.Z()});
    return nodes;
}

// The integers are copied into a plain vector, so the expected lists in the cases can be written
// as braces and compared in one step.
std::vector<Element> Elements(const QRNReader& reader) {
    std::vector<Element> elements;
    for (const QRNElement& e : reader.elements)
        elements.push_back({e.type, {e.numbers.begin(), e.numbers.end()}});
    return elements;
}

// The point ids of every polygon (or line) of the mesh, in cell order.
std::vector<std::vector<vtkIdType>> CellIds(vtkCellArray* cells) {
    std::vector<std::vector<vtkIdType>> all;
    vtkNew<vtkIdList> ids;
    // The traversal position lives in the cell array itself, so it has to be reset before each
    // pass; otherwise a second call on the same mesh would start where the last one stopped.
    cells->InitTraversal();
    while (cells->GetNextCell(ids)) {
        // A fresh vector per cell is needed because GetNextCell overwrites the same id list on
        // each round.
        std::vector<vtkIdType> one;
        for (vtkIdType k = 0; k < ids->GetNumberOfIds(); ++k) one.push_back(ids->GetId(k));
        all.push_back(one);
    }
    return all;
}

// A block of nx × ny × nz hexahedra of unit size; nodes row by row (x fastest), then layer by layer.
std::string HexBlock(int nx, int ny, int nz, const std::string& extra = "") {
    // The file starts with a line comment, so each block read in these tests also passes through
    // the comment rule ahead of its first node.
    std::string text = "// block\n";
    int number = 0;
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i)
                text += "node " + std::to_string(++number) + " " + std::to_string(i) + " " +
                        std::to_string(j) + " " + std::to_string(k) + "\n";
    // Extra records come after the block's nodes and before its elements. An extra node therefore
    // takes the next free position and leaves the references of the hexahedra as they are.
    text += extra;
    // The 1-based reference of a grid node. With nx = ny = nz = 2 the middle node (1, 1, 1) gives
    // 1 + 1 + 3 * (1 + 3 * 1) = 14, the same count the loops above reach. The two must stay in
    // step, since a reference means a position in the node list.
    auto id = [&](int i, int j, int k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };
    int element = 0;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                text += "hexa8 " + std::to_string(++element) + " 1";
                // The corners go i first, then j, then k, so the third and fourth are not in ring
                // order as in a VTK hexahedron. For a single cube the record reads "1 2 3 4 5 6 7
                // 8".
                for (int dk = 0; dk < 2; ++dk)
                    for (int dj = 0; dj < 2; ++dj)
                        for (int di = 0; di < 2; ++di)
                            text += " " + std::to_string(id(i + di, j + dj, k + dk));
                text += "\n";
            }
    return text;
}

}  // namespace

// Each case is read twice, with LF and with CRLF, and must give the same result. The table fixes
// how records end: blanks before a line feed pull the next line in as surplus tokens, and a lone
// keyword after a record does the same. In "node 1 9 9 9", "node", "1 2 3" the last two lines form
// one node with number 1, x = 2, z = 3 and the absent y as 0.
TEST(QRNReader, RecordsCommentsAndTheTwoDimensionalRuleWithEitherLineEnd) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<Xyz> nodes;
        // Unknown keywords are kept as elements too: a line "1 2 3" that starts a record becomes
        // type "1" with the numbers 2 and 3. Tokens that are not numbers count as 0, so "beam 1 1
        // 2 // x" ends in two zeros.
        std::vector<Element> elements;
        // Settled by the first node: with two coordinates there, the model is flat and the third
        // coordinate of later nodes is dropped, so "node 2 6 7 8" becomes (6, 0, 7).
        bool is2D;
    } cases[] = {
        {"one node: x, z, y order", "node 1 1.5 2.5 3.5\n", {{1.5, 3.5, 2.5}}, {}, false},
        {"two coordinates first: flat in X-Z",
         "node 1 4 5\nnode 2 6 7 8\n",
         {{4, 0, 5}, {6, 0, 7}},
         {},
         true},
        {"capitals; the number does not place the node",
         "NODE 7 1 2 3\nNode 3 4 5 6\n",
         {{1, 3, 2}, {4, 6, 5}},
         {},
         false},
        {"an element keeps every integer", "tri3 10 1 3 4 5\n", {}, {{"tri3", {10, 1, 3, 4, 5}}}, false},
        {"blanks before the line feed join the next line",
         "node 1 1 2 3  \nnode 2 4 5 6\n",
         {{1, 3, 2}},
         {},
         false},
        {"a lone keyword as first record", "node\n1 2 3\n", {{0, 0, 0}}, {{"1", {2, 3}}}, false},
        {"a lone keyword after a record takes the next line",
         "node 1 9 9 9\nnode\n1 2 3\n",
         {{9, 9, 9}, {2, 0, 3}},
         {},
         false},
        {"a lone keyword after a comment ends at once",
         "// c\nhexa8\n1 2\n",
         {},
         {{"hexa8", {}}, {"1", {2}}},
         false},
        {"nested block comment, node on its line",
         "/* a /* b */ c */ node 1 1 2 3\n",
         {{1, 3, 2}},
         {},
         false},
        {"nested block comment after a record",
         "node 1 0 0 0\n/* x /* y */ z */ node 2 1 2 3\n",
         {{0, 0, 0}, {1, 3, 2}},
         {},
         false},
        {"a comment opened inside a read-ahead token",
         "node 1 0 0 0\n/*x*/ node 2 1 2 3\n",
         {{0, 0, 0}, {1, 3, 2}},
         {},
         false},
        {"line comment between records",
         "node 1 1 2 3\n// between\nnode 2 4 5 6\n",
         {{1, 3, 2}, {4, 6, 5}},
         {},
         false},
        {"last line a comment", "node 1 1 2 3\n// the end", {{1, 3, 2}}, {}, false},
        {"indented first record", "  \t node 1 1 2 3\n", {{1, 3, 2}}, {}, false},
        {"no line end at the end", "quad4 1 2 3 4 5 6", {}, {{"quad4", {1, 2, 3, 4, 5, 6}}}, false},
        {"surplus node tokens; text reads as 0", "node 1 1 abc 3 4 5\n", {{1, 3, 0}}, {}, false},
        {"an unclosed comment runs to the end",
         "node 1 1 2 3\n/* open\nnode 2 4 5 6\n",
         {{1, 3, 2}},
         {},
         false},
        {"comment words inside a record are tokens",
         "beam 1 1 2 // x\n",
         {},
         {{"beam", {1, 1, 2, 0, 0}}},
         false},
        {"empty file", "", {}, {}, false},
        {"comments and blank lines only", "// a\n\n/* b\n c */\n\n   \n", {}, {}, false},
    };
    TempDir dir;
    for (const Case& c : cases)
        for (bool crlf : {false, true}) {
            // The line end is part of the trace because both variants share one case text; without
            // it a failure would not tell which of the two reads broke.
            SCOPED_TRACE(std::string(c.what) + (crlf ? " (CRLF)" : " (LF)"));
            const std::string path = dir.Write("model.fe", crlf ? WithCrlf(c.text) : c.text);
            // A new reader for each variant, so that nodes, elements and is2D left by the read
            // before cannot satisfy the checks.
            QRNReader reader;
            ASSERT_EQ(reader.Read(path), 0);
            EXPECT_EQ(Nodes(reader), c.nodes);
            EXPECT_EQ(Elements(reader), c.elements);
            EXPECT_EQ(reader.is2D, c.is2D);
            // The index is the position in the list and not the number in the file: "NODE 7", as
            // first record, gets index 0.
            for (size_t i = 0; i < reader.nodes.size(); ++i) EXPECT_EQ(reader.nodes[i].index, int64_t(i));
        }
}

TEST(QRNReader, MissingFileGivesItsErrorAndNumbersIgnoreADecimalCommaLocale) {
    QRNReader missing;
    // The result of Read is an errno value, with 0 for success, and a failed open leaves the node
    // list empty.
    EXPECT_EQ(missing.Read("/nonexistent/folder/model.fe"), ENOENT);
    EXPECT_TRUE(missing.nodes.empty());

    TempDir dir;
    const std::string path = dir.Write("model.fe", "node 1 1.5 2.25 -0.5\n");
    // Copied into a string at once, since the pointer from setlocale may be invalid after the next
    // call to it.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // Under this locale strtod and its relatives expect "1,5" and would stop at the point in
    // "1.5". If the locale is not installed, setlocale changes nothing, so the skip has nothing to
    // restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
    QRNReader reader;
    const int result = reader.Read(path);
    // Restored before the assertion, because a failing ASSERT leaves the test at once and the
    // later tests in the process would then run with a decimal comma.
    std::setlocale(LC_NUMERIC, previous.c_str());
    ASSERT_EQ(result, 0);
    EXPECT_EQ(Nodes(reader), (std::vector<Xyz>{{1.5, -0.5, 2.25}}));
}

TEST(QRNReader, BlockCallbackStopsALargeReadWithinOneBlock) {
    TempDir dir;
    // Twelve megabytes, so that the file is longer than one block of the reader; a file that fits
    // in one block could not show a stop in the middle.
    std::string text;
    while (text.size() < (size_t(12) << 20)) text += "node 1 0.125 0.25 0.5\n";
    const std::string path = dir.Write("large.fe", text);
    QRNReader reader;
    int calls = 0;
    // Returning false asks the reader to stop. It must then call back no more, return ECANCELED
    // and hand out no nodes, not even those of the block it has already been through.
    reader.blockDone = [&](uint64_t done, uint64_t total) {
        ++calls;
        EXPECT_LT(done, total);  // the first block is not the whole file
        return false;
    };
    EXPECT_EQ(reader.Read(path), ECANCELED);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(reader.nodes.empty());
}

// Each case gives the number of polygons and lines, the point ids where the corner order matters,
// and the records counted as conversion errors. Six of the seven records with bad references or
// too few numbers are skipped: reference 0, reference 5 of 4 nodes, a tri3 with two corners, a
// hexa8 with four, a quad9 with eight, and reference -1. The last tri3 still becomes a cell.
TEST(QRNReaderMesh, CellsFacesAndPointsFollowTheNodeList) {
    // The four nodes run row by row, so going round the square means 1, 2, 4, 3. That is why the
    // expected ids of a quad4 are {0, 1, 3, 2}.
    const std::string square = "node 1 0 0 0\nnode 2 1 0 0\nnode 3 0 0 1\nnode 4 1 0 1\n";
    // A 3 × 3 grid for the nine-node element. Its corners are nodes 1, 3, 9 and 7, which gives the
    // 0-based ring {0, 2, 8, 6}.
    std::string nine;
    for (int j = 0, n = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            nine +=
                "node " + std::to_string(++n) + " " + std::to_string(i) + " 0 " + std::to_string(j) + "\n";
    struct Case {
        const char* what;
        std::string text;
        vtkIdType polys, lines;
        std::vector<std::vector<vtkIdType>> firstIds;  // polygons, else lines; empty: not checked
        int conversionErrors;
    } cases[] = {
        {"one hexa8: six boundary quads", HexBlock(1, 1, 1), 6, 0, {}, 0},
        {"two hexa8 sharing a face: ten", HexBlock(2, 1, 1), 10, 0, {}, 0},
        {"quad4 goes round N1 N2 N4 N3",
         square + "quad4 1 1 1 2 3 4\nshell4 2 1 1 2 3 4\n",
         2,
         0,
         {{0, 1, 3, 2}, {0, 1, 3, 2}},
         0},
        {"quad9 uses its corners", nine + "quad9 1 1 1 2 3 4 5 6 7 8 9\n", 1, 0, {{0, 2, 8, 6}}, 0},
        {"tri3 with coincident nodes stays degenerate", square + "tri3 1 1 1 1 2\n", 1, 0, {{0, 0, 1}}, 0},
        {"beam and rod are lines", square + "beam 1 1 1 2\nrod 2 1 3 4\n", 0, 2, {{0, 1}, {2, 3}}, 0},
        {"tetra4 gives four triangles",
         "node 1 0 0 0\nnode 2 1 0 0\nnode 3 0 1 0\nnode 4 0 0 1\ntetra4 1 1 1 2 3 4\n",
         4,
         0,
         {},
         0},
        {"references outside the nodes and short elements are skipped",
         square + "quad4 1 1 0 2 3 4\nquad4 2 1 1 2 3 5\ntri3 3 1 1 2\nhexa8 4 1 1 2 3 4\nquad9 5 1 1 2 3 4 "
                  "5 6 7 8\n"
                  "tri3 6 1 -1 2 3\ntri3 7 1 1 2 3\n",
         1,
         0,
         {{0, 1, 2}},
         6},
        {"other types are no cells and no errors", square + "mass 1 1 1\nspring 2 1 1 2\n", 0, 0, {}, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QRNReader reader;
        ASSERT_EQ(reader.Read(dir.Write("mesh.fe", c.text)), 0);
        vtkSmartPointer<vtkPolyData> mesh = reader.CreateMesh();
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->GetNumberOfPolys(), c.polys);
        EXPECT_EQ(mesh->GetNumberOfLines(), c.lines);
        EXPECT_EQ(reader.conversionErrors, c.conversionErrors);
        if (!c.firstIds.empty()) {
            // Polygons are compared when the case expects some, lines otherwise. A case with both
            // kinds would have its lines checked by number alone.
            EXPECT_EQ(CellIds(c.polys ? mesh->GetPolys() : mesh->GetLines()), c.firstIds);
        }
        // Every node stays the point at its position, used by a cell or not.
        ASSERT_EQ(mesh->GetNumberOfPoints(), vtkIdType(reader.nodes.size()));
        for (vtkIdType i = 0; i < mesh->GetNumberOfPoints(); ++i) {
            double p[3];
            mesh->GetPoint(i, p);
            const QRNNode& node = reader.nodes[size_t(i)];
            // The node's double is rounded to float first, the precision vtkPoints uses by
            // default. Comparing with the double itself would fail for a coordinate such as 0.1.
            EXPECT_EQ(p[0], float(node.X()));
            EXPECT_EQ(p[1], float(node.Y()));
            EXPECT_EQ(p[2], float(node.Z()));
        }
    }
}

// VTK's geometry filter works on several threads; the mesh is the same on every read all the same,
// its cells in the order of their elements, on models large enough to be split among the threads.
TEST(QRNReaderMesh, CellsKeepTheElementOrderOnEveryRead) {
    // A plane of 60 × 60 nodes; over each square in turn a quad4, a beam along its lower edge, or a
    // tri3 on its lower half.
    const int side = 60;
    std::string text;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            text += "node " + std::to_string(1 + i + side * j) + " " + std::to_string(i) + " " +
                    std::to_string(j) + " 0\n";
    // Expected cells in the order the records are written. Lines and polygons are kept apart
    // because vtkPolyData stores them in separate arrays, so their order can be compared within
    // each kind only.
    std::vector<std::vector<vtkIdType>> lines, polys;
    int number = 0;
    for (int j = 0; j + 1 < side; ++j)
        for (int i = 0; i + 1 < side; ++i) {
            // The square's corners: a and b on the lower row, c above a, d above b. For the third
            // square of the first row these are 2, 3, 62 and 63.
            const vtkIdType a = i + side * j, b = a + 1, c = a + side, d = c + 1;  // 0-based, row by row
            // Turns a 0-based point id into the 1-based reference of the file, with the blank in
            // front.
            const auto reference = [](vtkIdType n) { return " " + std::to_string(n + 1); };
            // The running number names the element and picks its kind: 1 is a beam, 2 a tri3, 3 a
            // quad4, then again. Neighbouring records thus differ in kind, and polygons follow
            // each other with gaps where the beams stand.
            switch (++number % 3) {
                case 0:
                    text += "quad4 " + std::to_string(number) + " 1" + reference(a) + reference(b) +
                            reference(c) + reference(d) + "\n";
                    // The record lists a, b, c, d row by row, while the mesh polygon goes round
                    // the square, so c and d change places here.
                    polys.push_back({a, b, d, c});
                    break;
                case 1:
                    text += "beam " + std::to_string(number) + " 1" + reference(a) + reference(b) + "\n";
                    lines.push_back({a, b});
                    break;
                default:
                    text += "tri3 " + std::to_string(number) + " 1" + reference(a) + reference(b) +
                            reference(d) + "\n";
                    polys.push_back({a, b, d});
            }
        }
    TempDir dir;
    QRNReader plane;
    ASSERT_EQ(plane.Read(dir.Write("plane.fe", text)), 0);
    // A block of 12 × 12 × 12 hexahedra: a face on its boundary belongs to the hexahedron at its
    // smallest corner (one step in where that is the block's far side), and its solid's number orders it.
    const int n = 12;
    QRNReader block;
    ASSERT_EQ(block.Read(dir.Write("block.fe", HexBlock(n, n, n))), 0);
    // Gives the 0-based position of the hexahedron that a boundary face belongs to, worked out
    // from the face's point ids alone, so the order can be checked without help from the reader.
    const auto owner = [n](const std::vector<vtkIdType>& face) {
        int low[3] = {n, n, n};
        for (vtkIdType id : face) {
            // Takes a point id apart into its three grid steps, with 13 nodes along an edge: id 12
            // is (12, 0, 0) and id 13 is (0, 1, 0).
            const int at[3] = {int(id % (n + 1)), int(id / (n + 1) % (n + 1)), int(id / ((n + 1) * (n + 1)))};
            for (int axis = 0; axis < 3; ++axis) low[axis] = std::min(low[axis], at[axis]);
        }
        // A face on a far side has 12 as its smallest step on that axis, but the hexahedra are
        // numbered 0 to 11. With low = (12, 0, 0) the clamp gives (11, 0, 0), and the result is
        // hexahedron 11.
        for (int& l : low) l = std::min(l, n - 1);
        return low[0] + n * (low[1] + n * low[2]);
    };
    std::vector<std::vector<vtkIdType>> firstFaces;
    // Threads may finish in a different order on each run, so a single read could come out right
    // by chance. The same reader is asked for its mesh ten times, which also shows that CreateMesh
    // can be repeated.
    for (int read = 0; read < 10; ++read) {
        SCOPED_TRACE("read " + std::to_string(read + 1));
        vtkSmartPointer<vtkPolyData> mesh = plane.CreateMesh();
        EXPECT_EQ(CellIds(mesh->GetLines()), lines);
        EXPECT_EQ(CellIds(mesh->GetPolys()), polys);
        // The mesh must carry no cell arrays, so that nothing used to order the cells reaches the
        // object the user sees as a data field.
        EXPECT_EQ(mesh->GetCellData()->GetNumberOfArrays(), 0);

        mesh = block.CreateMesh();
        const std::vector<std::vector<vtkIdType>> faces = CellIds(mesh->GetPolys());
        ASSERT_EQ(faces.size(), size_t(6 * n * n));
        // Equal owners are allowed, because a hexahedron at an edge or a corner of the block has
        // two or three faces on the boundary.
        for (size_t f = 1; f < faces.size(); ++f)
            ASSERT_LE(owner(faces[f - 1]), owner(faces[f])) << "face " << f;
        if (read == 0) firstFaces = faces;
        // The owner check leaves open the order of faces within one hexahedron; the comparison
        // with the first read closes that gap.
        EXPECT_EQ(faces, firstFaces);
        EXPECT_EQ(mesh->GetCellData()->GetNumberOfArrays(), 0);
    }
}

TEST(QRNReaderMesh, InteriorAndUnusedNodesStayPointsAndUseCountsCountCorners) {
    // 2 × 2 × 2 hexahedra: node 14 is inside the block; node 28 (after the block's 27) is used by none.
    TempDir dir;
    QRNReader reader;
    // The extra node is written as number 99 but lands at position 27, right after the block's
    // nodes 0 to 26, because the number in the file does not place it.
    ASSERT_EQ(reader.Read(dir.Write("block.fe", HexBlock(2, 2, 2, "node 99 5 5 5\n"))), 0);
    ASSERT_EQ(reader.nodes.size(), 28u);
    vtkSmartPointer<vtkPolyData> mesh = reader.CreateMesh();
    EXPECT_EQ(mesh->GetNumberOfPolys(), 24);  // 4 outer quads on each of 6 sides
    ASSERT_EQ(mesh->GetNumberOfPoints(), 28);
    double p[3];
    // Position 13 is the 0-based id of node 14. No boundary face uses it, yet it must remain a
    // point, or the ids of all nodes after it would shift.
    mesh->GetPoint(13, p);
    EXPECT_EQ(Xyz({p[0], p[1], p[2]}), Xyz({1, 1, 1}));
    mesh->GetPoint(27, p);
    EXPECT_EQ(Xyz({p[0], p[1], p[2]}), Xyz({5, 5, 5}));
    // The count goes by the corners of the solids and not by the faces shown: the inner node has
    // eight uses although no polygon touches it, and the block's first node has one although three
    // faces meet there.
    EXPECT_EQ(reader.nodes[13].useCount, 8);  // a corner of all eight cells
    EXPECT_EQ(reader.nodes[0].useCount, 1);
    EXPECT_EQ(reader.nodes[27].useCount, 0);
    EXPECT_EQ(mesh->GetPointData()->GetNumberOfArrays(), 0);
}

namespace {

// A cell as it shows: its points from the smallest one on, its orientation kept.
std::vector<vtkIdType> Turned(std::vector<vtkIdType> cell) {
    // The cell {4, 1, 0, 3} becomes {0, 3, 4, 1}. Two cells that differ in their starting point
    // become equal, while the same corners in the opposite direction stay different.
    std::rotate(cell.begin(), std::min_element(cell.begin(), cell.end()), cell.end());
    return cell;
}

std::vector<std::vector<vtkIdType>> ShownCells(vtkCellArray* cells) {
    std::vector<std::vector<vtkIdType>> shown = CellIds(cells);
    for (auto& cell : shown) cell = Turned(cell);
    // Sorting removes the order of the cells from the comparison. Repeated cells stay in the list,
    // so a face shown twice does not equal a face shown once.
    std::sort(shown.begin(), shown.end());
    return shown;
}

}  // namespace

// A model that repeats its solids shows the faces VTK's geometry filter shows for every cell of it,
// repeats included (a face of two cells or more is inside and not shown): with a few copies, and with
// hundreds, which the filter alone takes quadratic time over.
TEST(QRNReaderMesh, RepeatedSolidsShowTheFacesTheGeometryFilterShowsOfThemAll) {
    // Two hexahedra side by side (nodes 1 to 12), a tetrahedron on the top of the second (node 13), a
    // quadrilateral on the top of the first.
    const std::string nodes =
        "node 1 0 0 0\nnode 2 1 0 0\nnode 3 2 0 0\nnode 4 0 1 0\nnode 5 1 1 0\nnode 6 2 1 0\n"
        "node 7 0 0 1\nnode 8 1 0 1\nnode 9 2 0 1\nnode 10 0 1 1\nnode 11 1 1 1\nnode 12 2 1 1\n"
        "node 13 1.5 2 0.5\n";
    // Hides the Element of the file's top part within this test. The record and the ids describe
    // the same cell twice, once for QRNReader and once for the VTK grid, and must be changed
    // together.
    struct Element {
        const char* record;
        int cellType;
        std::vector<vtkIdType> ids;  // VTK's corners, 0-based
    };
    // The file lists 1 2 4 5 row by row while VTK goes round the face, hence 0, 1, 4, 3: the last
    // two corners of each layer are swapped and one is taken off each number.
    const Element first{"hexa8 1 1 1 2 4 5 7 8 10 11", VTK_HEXAHEDRON, {0, 1, 4, 3, 6, 7, 10, 9}};
    const Element second{"hexa8 2 1 2 3 5 6 8 9 11 12", VTK_HEXAHEDRON, {1, 2, 5, 4, 7, 8, 11, 10}};
    // The second listed from its top: the same cell to the filter, not the same record.
    const Element secondTurned{"hexa8 3 1 8 9 11 12 2 3 5 6", VTK_HEXAHEDRON, {7, 8, 11, 10, 1, 2, 5, 4}};
    const Element tetra{"tetra4 4 1 5 6 12 13", VTK_TETRA, {4, 5, 11, 12}};
    const Element quad{"quad4 5 1 7 8 10 11", VTK_QUAD, {6, 7, 10, 9}};
    struct Case {
        const char* what;
        // The copies of one element are written one after the other, and the pairs keep the order
        // of the list.
        std::vector<std::pair<Element, int>> elements;  // each with its number of copies
    } cases[] = {
        {"no repeats", {{first, 1}, {second, 1}, {tetra, 1}, {quad, 1}}},
        {"a few copies", {{first, 3}, {second, 1}, {tetra, 2}, {quad, 2}}},
        {"hundreds of copies", {{first, 300}, {second, 1}, {tetra, 150}, {quad, 40}}},
        {"hundreds of copies of one solid, listed two ways",
         {{second, 200}, {secondTurned, 100}, {first, 1}, {quad, 1}}},
        {"hundreds of copies of a solid alone", {{tetra, 500}, {first, 1}}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = nodes;
        vtkNew<vtkPoints> points;
        vtkNew<vtkUnstructuredGrid> grid;
        // The grid holds this points object while it is still empty. The cells below refer to
        // points by id alone, and the coordinates arrive in the same object before the filter
        // runs.
        grid->SetPoints(points);
        for (const auto& [element, copies] : c.elements)
            for (int i = 0; i < copies; ++i) {
                text += std::string(element.record) + "\n";
                grid->InsertNextCell(element.cellType, static_cast<vtkIdType>(element.ids.size()),
                                     element.ids.data());
            }
        QRNReader reader;
        ASSERT_EQ(reader.Read(dir.Write("model.fe", text)), 0);
        vtkSmartPointer<vtkPolyData> mesh = reader.CreateMesh();
        // Taking the mesh's own points gives both sides the same numbering. This relies on
        // CreateMesh leaving each node at its position in the file.
        points->DeepCopy(mesh->GetPoints());
        vtkNew<vtkGeometryFilter> filter;
        filter->SetInputData(grid);
        // Merging would join coincident points and renumber them, and the comparison below goes by
        // point id.
        filter->SetMerging(false);
        filter->Update();
        EXPECT_EQ(ShownCells(mesh->GetPolys()), ShownCells(filter->GetOutput()->GetPolys()));
        EXPECT_EQ(mesh->GetNumberOfPoints(), 13);
        // Every copy still counts as a use of its corners.
        int uses = 0;
        // Hidden faces and repeats must not lower the use counts. Without repeats the sum is 8 + 8
        // + 4 + 4 = 24, one for each corner of the two hexahedra, the tetrahedron and the
        // quadrilateral.
        for (const QRNNode& node : reader.nodes) uses += node.useCount;
        int corners = 0;
        for (const auto& [element, copies] : c.elements)
            corners += copies * static_cast<int>(element.ids.size());
        EXPECT_EQ(uses, corners);
    }
}

TEST(ReadFeFileAsMesh, MakesOneSurfaceObjectWithItsSteps) {
    TempDir dir;
    // The quad4 refers to node 99 of 8. It is skipped and appears in the log as one conversion
    // error, while the load succeeds, no error is reported and the final line still counts 0
    // errors.
    const std::string path = dir.Write("model.fe", HexBlock(1, 1, 1) + "quad4 2 1 1 2 99 4\n");
    ReaderHarness h(false);
    ASSERT_TRUE(ReadFeFileAsMesh(h.context, true, wxString::FromUTF8(path), "group", h.objects));
    ASSERT_EQ(h.objects.size(), 1u);
    const SceneData& object = *h.objects[0];
    EXPECT_EQ(object.partName, "Object1");
    EXPECT_EQ(object.subItemIndex, 1);
    EXPECT_EQ(object.groupName, "group");
    EXPECT_TRUE(object.isShape);
    EXPECT_EQ(object.shapeKind, "Object");
    EXPECT_EQ(object.sourceFile.GetFullPath(), wxString::FromUTF8(path));
    EXPECT_EQ(object.pointCount, 8);
    EXPECT_EQ(FieldNames(object), (std::vector<std::string>{"X", "Y", "Z"}));
    EXPECT_TRUE(h.reporter.Errors().empty());
    EXPECT_EQ(h.reporter.ProgressTitles(), std::vector<wxString>{"Reading model.fe"});
    std::vector<int> percents;
    for (const auto& u : h.reporter.Updates()) percents.push_back(u.percent);
    // Three steps at a third each, then the closing update, which repeats 99. The percent stays
    // below 100 even at the end.
    EXPECT_EQ(percents, (std::vector<int>{33, 66, 99, 99}));
    EXPECT_EQ(h.reporter.Updates()[0].message, "33% processed.");
    EXPECT_EQ(h.reporter.Ends(), 1);
    EXPECT_EQ(h.reporter.LogLines(),
              (std::vector<wxString>{wxString::Format("Loading %s.", wxString::FromUTF8(path)),
                                     "Conversion errors: 1.", "Loaded 8 points, 0 errors detected."}));
}

// Whatever stops the load, the same rules hold: the reader returns false, adds no object, and
// closes each progress it has started. A missing file is reported twice, once for the read and
// once for the load; a cancel is not reported as an error.
TEST(ReadFeFileAsMesh, FailuresAndCancelsKeepTheContract) {
    TempDir dir;
    std::string large;
    while (large.size() < (size_t(10) << 20)) large += "node 1 0.125 0.25 0.5\n";
    const std::string largePath = dir.Write("large.fe", large);
    const std::string smallPath = dir.Write("small.fe", HexBlock(1, 1, 1));
    const std::string missing = dir.File("missing.fe");
    struct Case {
        const char* what;
        std::string path;
        bool inThread;
        // Counts updates from 1; 0 means that the case does not cancel through the reporter.
        int cancelAtUpdate;
        bool abortBefore;
        std::vector<wxString> errors;
        int lastPercentBelow;  // the cancelled update's percent is below this (0: not checked)
    } cases[] = {
        {"missing file: two reports",
         missing,
         true,
         0,
         false,
         {wxString::Format("Unable to read '%s': %lu.", missing, 2ul),
          wxString::Format("Loading of '%s' failed: .", missing)},
         0},
        {"cancel at the first step", smallPath, false, 1, false, {}, 0},
        {"cancel during a large parse", largePath, false, 1, false, {}, 33},
        {"the load was cancelled on the loader thread", largePath, true, 0, true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderHarness h(c.inThread);
        // Both the reporter's cancel point and the abort flag have to be set before the reader is
        // called, since it runs to its end within that one call.
        h.reporter.cancelAtUpdate = c.cancelAtUpdate;
        h.abort = c.abortBefore;
        EXPECT_FALSE(ReadFeFileAsMesh(h.context, true, wxString::FromUTF8(c.path), "", h.objects));
        EXPECT_TRUE(h.objects.empty());
        EXPECT_EQ(h.reporter.Errors(), c.errors);
        // A cancel through the reporter must set the shared abort flag, and a flag set beforehand
        // must stay set. For the missing file it stays false, which separates a failure from a
        // cancel.
        EXPECT_EQ(h.abort.load(), c.cancelAtUpdate > 0 || c.abortBefore);
        EXPECT_EQ(h.reporter.Starts(), h.reporter.Ends());
        if (c.lastPercentBelow) {
            ASSERT_FALSE(h.reporter.Updates().empty());
            EXPECT_LT(h.reporter.Updates().back().percent, c.lastPercentBelow);
        }
    }
}

// Damage in the file is no reason to refuse it: each case loads and gives one object. A node
// record that is cut short still counts as a node, so "node 5 1" makes the fifth point, but an
// element short of corners is left out whole.
TEST(ReadFeFileAsMesh, DamagedFilesGiveWholeElementsOnly) {
    TempDir dir;
    const std::string nodes = "node 1 0 0 0\nnode 2 1 0 0\nnode 3 0 0 1\nnode 4 1 0 1\n";
    std::string garbage;
    // Since 131 is odd, 256 steps in a row run through each byte value once, starting with 7, 138
    // and 13. The 4096 bytes hold each value 16 times, zero bytes and line feeds included, and are
    // the same on each run.
    for (int i = 0; i < 4096; ++i) garbage += char((i * 131 + 7) % 256);
    struct Case {
        const char* what;
        std::string text;
        // A negative number of points means that it is not checked, as for the garbage, where the
        // test fixes the number of cells alone. The reference 400000000000 in the third case does
        // not fit in 32 bits and must be rejected, not cut down to a smaller number.
        vtkIdType points, cells;
    } cases[] = {
        {"cut inside a node record", nodes + "quad4 1 1 1 2 3 4\nnode 5 1", 5, 1},
        {"cut inside an element", nodes + "tri3 1 1 1 2 3\nquad4 2 1 1 2", 4, 1},
        {"references outside the nodes", nodes + "quad4 1 1 1 2 3 400000000000\ntri3 2 1 -5 1 2\n", 4, 0},
        {"binary garbage", garbage, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderHarness h;
        ASSERT_TRUE(ReadFeFileAsMesh(h.context, true, wxString::FromUTF8(dir.Write("damaged.fe", c.text)), "",
                                     h.objects));
        ASSERT_EQ(h.objects.size(), 1u);
        vtkPolyData* mesh = vtkPolyData::SafeDownCast(h.objects[0]->dataSet);
        ASSERT_TRUE(mesh);
        if (c.points >= 0) {
            EXPECT_EQ(mesh->GetNumberOfPoints(), c.points);
        }
        EXPECT_EQ(mesh->GetNumberOfCells(), c.cells);
        // Looks at each stored id directly, since a count of cells would not reveal an id outside
        // the points, which would lead to reads beyond the point array.
        for (vtkCellArray* cells : {mesh->GetLines(), mesh->GetPolys()})
            for (const auto& ids : CellIds(cells))
                for (vtkIdType id : ids) EXPECT_TRUE(id >= 0 && id < mesh->GetNumberOfPoints());
    }
}

namespace {

int Count(const TopoDS_Shape& shape, TopAbs_ShapeEnum type) {
    // The map keeps a shape once however often it is reached and whatever its orientation. A sewn
    // cube therefore has 12 edges, although its six faces name 24.
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    return map.Extent();
}

// The corners of a face's outer wire as points, in the order the face's vertices are mapped.
std::vector<Xyz> Corners(const TopoDS_Face& face) {
    std::vector<Xyz> corners;
    TopTools_IndexedMapOfShape vertices;
    TopExp::MapShapes(face, TopAbs_VERTEX, vertices);
    // Indexed maps of Open CASCADE count from 1 to Extent(), both included.
    for (int i = 1; i <= vertices.Extent(); ++i) {
        const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(vertices(i)));
        corners.push_back({p.X(), p.Y(), p.Z()});
    }
    // The result is ordered by x, then y, then z. The expected corners can be listed in that
    // order, whichever vertex the wire starts from and whichever way it goes round.
    std::sort(corners.begin(), corners.end(),
              [](const Xyz& a, const Xyz& b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); });
    return corners;
}

}  // namespace

// Calls the face builders directly with 0-based positions, as no element record is involved. Three
// corners lie in one plane whatever the lift, so the triangle is made at 0.5 where the quad is
// refused. A quad is still made with its corner 0.01 off the plane.
TEST(QRNReaderShape, FaceBuildersTakeCornersWithinTheToleranceOfOnePlane) {
    // Node 4 sits at the given height over the unit square's fourth corner.
    struct Case {
        const char* what;
        double lift;
        bool quad;
        // The triangle builder does not receive d, so its value has no meaning in those cases.
        // Position 4 is the fifth node at x = 2, in line with the first two, which makes the
        // collinear case.
        int a, b, c, d;
        bool made;
    } cases[] = {
        {"flat unit quad", 0.0, true, 0, 1, 3, 2, true},
        {"corner 0.01 off the plane", 0.01, true, 0, 1, 3, 2, true},
        {"corner far off the plane", 0.5, true, 0, 1, 3, 2, false},
        {"triangle", 0.5, false, 0, 1, 3, 0, true},
        {"coincident corners", 0.0, false, 0, 0, 1, 0, false},
        {"collinear corners", 0.0, false, 0, 1, 4, 0, false},
        {"position outside the nodes", 0.0, false, 0, 1, 99, 0, false},
        {"negative position", 0.0, true, -1, 1, 3, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string text = "node 1 0 0 0\nnode 2 1 0 0\nnode 3 0 1 0\nnode 4 1 1 " +
                                 std::to_string(c.lift) + "\nnode 5 2 0 0\n";
        QRNReader reader;
        ASSERT_EQ(reader.Read(dir.Write("faces.fe", text)), 0);
        // The file's second coordinate is Z: node 4 is lifted in Y.
        TopoDS_Face face;
        const bool made = c.quad ? reader.MakeQuadFace(c.a, c.b, c.c, c.d, face)
                                 : reader.MakeTriangleFace(c.a, c.b, c.c, face);
        EXPECT_EQ(made, c.made);
        // On failure the caller's face must stay null, so the result can be judged by the return
        // value or by the face.
        EXPECT_EQ(face.IsNull(), !c.made);
        if (made) {
            EXPECT_EQ(Count(face, TopAbs_EDGE), c.quad ? 4 : 3);
        }
    }
}

// Counts tell what is shared. Two hexahedra side by side stay two closed shells with 12 faces and
// 24 edges, as nothing is shared between solids, and a quad4 beside a shell3 has 4 + 3 = 7 edges.
// Conversion errors count faces for a solid: a hexa8 with one node in all its corners gives 6,
// whereas one with too few numbers gives 1.
TEST(QRNReaderShape, ElementsBecomeEdgesFacesAndOneSewnShellPerSolid) {
    const std::string square = "node 1 0 0 0\nnode 2 1 0 0\nnode 3 0 0 1\nnode 4 1 0 1\n";
    const std::string tetra = "node 1 0 0 0\nnode 2 1 0 0\nnode 3 0 1 0\nnode 4 0 0 1\n";
    // The middle row, nodes 4 to 6, is raised by 5 in the file's second coordinate, which is Z. If
    // the quad9 used those nodes, no flat face could be made; from the corners 1, 3, 9 and 7 it is
    // one face with four edges.
    std::string nine;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)  // the middle row lies off the corners' plane
            nine += "node " + std::to_string(1 + i + 3 * j) + " " + std::to_string(i) + " " +
                    std::to_string(j == 1 ? 5 : 0) + " " + std::to_string(j) + "\n";
    struct Case {
        const char* what;
        std::string text;
        // A loose edge is one that belongs to no face, as beams and rods give. The column edges
        // counts these too.
        int shells, closedShells, faces, edges, looseEdges;
        int conversionErrors;
    } cases[] = {
        {"one hexa8: one closed shell", HexBlock(1, 1, 1), 1, 1, 6, 12, 0, 0},
        {"two hexa8 sharing a face: two shells", HexBlock(2, 1, 1), 2, 2, 12, 24, 0, 0},
        {"tetra4: a closed shell of four", tetra + "tetra4 1 1 1 2 3 4\n", 1, 1, 4, 6, 0, 0},
        {"beams and rods are edges", square + "beam 1 1 1 2\nrod 2 1 3 4\n", 0, 0, 0, 2, 2, 0},
        {"quad4 and shell3 are faces", square + "quad4 1 1 1 2 3 4\nshell3 2 1 1 2 3\n", 0, 0, 2, 7, 0, 0},
        {"quad9 uses its corners only", nine + "quad9 1 1 1 2 3 4 5 6 7 8 9\n", 0, 0, 1, 4, 0, 0},
        {"no elements: an empty compound", square, 0, 0, 0, 0, 0, 0},
        {"other types add nothing", square + "mass 1 1 1\n", 0, 0, 0, 0, 0, 0},
        {"degenerate tri3 and beam are left out and counted",
         square + "tri3 1 1 1 1 2\nbeam 2 1 3 3\nquad4 3 1 1 2 3 4\n", 0, 0, 1, 4, 0, 2},
        {"references outside the nodes or too few numbers",
         square + "quad4 1 1 1 2 3 400000000000\ntri3 2 1 -5 1 2\nhexa8 3 1 1 2 3\nquad4 4 1 1 2 3 4\n", 0, 0,
         1, 4, 0, 3},
        {"a solid none of whose faces can be made adds nothing",
         square + "hexa8 1 1 1 1 1 1 1 1 1 1\nbeam 2 1 1 2\n", 0, 0, 0, 1, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        QRNReader reader;
        ASSERT_EQ(reader.Read(dir.Write("model.fe", c.text)), 0);
        const TopoDS_Shape shape = reader.CreateShape();
        // A model without elements still gives a compound, an empty one, so callers can tell it
        // from a null shape.
        ASSERT_FALSE(shape.IsNull());
        EXPECT_EQ(shape.ShapeType(), TopAbs_COMPOUND);
        EXPECT_EQ(reader.conversionErrors, c.conversionErrors);
        EXPECT_EQ(Count(shape, TopAbs_SHELL), c.shells);
        EXPECT_EQ(Count(shape, TopAbs_FACE), c.faces);
        EXPECT_EQ(Count(shape, TopAbs_EDGE), c.edges);
        int closed = 0, loose = 0;
        for (TopExp_Explorer it(shape, TopAbs_SHELL); it.More(); it.Next())
            closed += BRep_Tool::IsClosed(it.Current());
        // The third argument makes the explorer leave out edges found inside a face, so the loop
        // counts beams and rods.
        for (TopExp_Explorer it(shape, TopAbs_EDGE, TopAbs_FACE); it.More(); it.Next()) ++loose;
        EXPECT_EQ(closed, c.closedShells);
        EXPECT_EQ(loose, c.looseEdges);
        // The validity check runs where the compound holds something; the empty ones are covered
        // by the counts of zero.
        if (c.faces + c.edges > 0) {
            EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
        }
    }
}

TEST(QRNReaderShape, QuadNineCornersAndFlatModelsInTheXzPlane) {
    TempDir dir;
    std::string nine;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            nine += "node " + std::to_string(1 + i + 3 * j) + " " + std::to_string(i) + " " +
                    std::to_string(j) + "\n";
    QRNReader reader;
    // The nodes have two coordinates, so y is 0 throughout. The beam runs from node 1 to the
    // middle node 5 inside the square and so does not widen the box measured below.
    ASSERT_EQ(reader.Read(dir.Write("flat.fe", nine + "quad9 1 1 1 2 3 4 5 6 7 8 9\nbeam 2 1 1 5\n")), 0);
    ASSERT_TRUE(reader.is2D);
    const TopoDS_Shape shape = reader.CreateShape();
    TopExp_Explorer faces(shape, TopAbs_FACE);
    ASSERT_TRUE(faces.More());
    // N1, N3, N9, N7: the corners of the 2 × 2 square, in X and Z.
    EXPECT_EQ(Corners(TopoDS::Face(faces.Current())),
              (std::vector<Xyz>{{0, 0, 0}, {0, 0, 2}, {2, 0, 0}, {2, 0, 2}}));
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    EXPECT_NEAR(y1 - y0, 0.0, 0.5);  // only the tolerance gap of the face's edges
    EXPECT_NEAR(z1 - z0, 2.0, 0.5);
}

TEST(ReadFeFileAsShapes, MakesOneCadObjectWithItsStepsAndCountsFacesThatCannotBeMade) {
    TempDir dir;
    // The quad4 has its fourth node far off the plane of the first three.
    const std::string path = dir.Write("model.fe", HexBlock(1, 1, 1) + "quad4 2 1 1 2 3 8\n");
    ReaderHarness h(false);
    ASSERT_TRUE(ReadFeFileAsShapes(h.context, true, wxString::FromUTF8(path), "group", h.objects));
    ASSERT_EQ(h.objects.size(), 1u);
    const SceneData& object = *h.objects[0];
    EXPECT_EQ(object.partName, "Object1");
    EXPECT_EQ(object.subItemIndex, 1);
    EXPECT_EQ(object.groupName, "group");
    EXPECT_TRUE(object.isShape);
    EXPECT_EQ(object.shapeKind, "Object");
    EXPECT_EQ(object.sourceFile.GetFullPath(), wxString::FromUTF8(path));
    ASSERT_TRUE(object.cadShape && object.shapeSource && object.displayModeFilter && object.dataSet);
    // IsSame compares identity and not geometry: the CAD object must hold the very shape stored in
    // the scene object, not a rebuilt copy.
    EXPECT_TRUE(object.cadShape->GetShape().IsSame(object.shape));
    EXPECT_EQ(Count(object.shape, TopAbs_SHELL), 1);
    // The cube's corners once each, the cells keep their sub-shapes.
    EXPECT_EQ(object.pointCount, 8);
    EXPECT_EQ(FieldNames(object), (std::vector<std::string>{"X", "Y", "Z"}));
    EXPECT_NE(object.dataSet->GetCellData()->GetArray(CadShapeSource::SubShapeIdArrayName), nullptr);
    EXPECT_TRUE(h.reporter.Errors().empty());
    std::vector<int> percents;
    for (const auto& u : h.reporter.Updates()) percents.push_back(u.percent);
    // Four steps of a quarter each, with the last one held at 99. The mesh reader has three steps
    // and a closing update instead.
    EXPECT_EQ(percents, (std::vector<int>{25, 50, 75, 99}));
    EXPECT_EQ(h.reporter.Updates()[2].message, "75% processed.");
    EXPECT_EQ(h.reporter.Starts(), 1);
    EXPECT_EQ(h.reporter.Ends(), 1);
    EXPECT_EQ(h.reporter.LogLines(),
              (std::vector<wxString>{wxString::Format("Loading %s.", wxString::FromUTF8(path)),
                                     "Conversion errors: 1.", "Loaded 8 points, 0 errors detected."}));
}

// An empty model is a success with one object of 0 points, unlike a missing file. A cancel at the
// fourth update, the last one, comes when the work is as good as done and must still leave no
// object behind.
TEST(ReadFeFileAsShapes, EmptyModelsMissingFilesAndCancels) {
    TempDir dir;
    const std::string empty = dir.Write("empty.fe", "// nothing\n");
    const std::string cube = dir.Write("cube.fe", HexBlock(1, 1, 1));
    const std::string missing = dir.File("missing.fe");
    struct Case {
        const char* what;
        std::string path;
        bool inThread;
        int cancelAtUpdate;
        bool read;
        std::vector<wxString> errors;
        // Empty means that the log is not checked, as in the cases that fail or are cancelled.
        wxString lastLog;
    } cases[] = {
        {"no elements: an empty object", empty, true, 0, true, {}, "Loaded 0 points, 0 errors detected."},
        {"missing file: two reports",
         missing,
         true,
         0,
         false,
         {wxString::Format("Unable to read '%s': %lu.", missing, 2ul),
          wxString::Format("Loading of '%s' failed: .", missing)},
         ""},
        {"cancel at the first step", cube, false, 1, false, {}, ""},
        {"cancel at the last step", cube, false, 4, false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderHarness h(c.inThread);
        h.reporter.cancelAtUpdate = c.cancelAtUpdate;
        EXPECT_EQ(ReadFeFileAsShapes(h.context, true, wxString::FromUTF8(c.path), "", h.objects), c.read);
        EXPECT_EQ(h.objects.size(), c.read ? 1u : 0u);
        EXPECT_EQ(h.reporter.Errors(), c.errors);
        EXPECT_EQ(h.abort.load(), c.cancelAtUpdate > 0);
        EXPECT_EQ(h.reporter.Starts(), h.reporter.Ends());
        if (!c.lastLog.empty()) {
            EXPECT_EQ(h.reporter.LogLines().back(), c.lastLog);
        }
    }
}
