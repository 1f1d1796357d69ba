// Nodal results (".out" beside a ".fe" model): one deformed copy of the model's mesh per time step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <vtkDataArray.h>
#include <vtkFloatArray.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkUnsignedIntArray.h>

#include "base/Helpers.h"
#include "import/NodalResultsReader.h"
#include "import/Readers.h"
#include "import/TextBlockReader.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"

using namespace zeblin::test;
using namespace std::string_literals;

namespace {

// Eight nodes of a unit cube, numbered row by row and layer by layer; node k at (x, y, z) of the file.
const char* const kCube =
    "node 1 0 0 0\nnode 2 1 0 0\nnode 3 0 1 0\nnode 4 1 1 0\n"
    "node 5 0 0 1\nnode 6 1 0 1\nnode 7 0 1 1\nnode 8 1 1 1\n"
    "hexa8 1 1 1 2 3 4 5 6 7 8\n";

// The model's mesh as the mesh reader makes it.
std::shared_ptr<SceneData> Mesh(const TempDir& dir, const std::string& text,
                                const std::string& name = "model.fe") {
    ReaderHarness h;
    // EXPECT and not ASSERT, because gtest's fatal checks work only in functions that return void.
    // Callers get null when nothing was read and must check for it.
    EXPECT_TRUE(ReadFeFileAsMesh(h.context, true, wxString::FromUTF8(dir.Write(name, text)), "", h.objects));
    return h.objects.empty() ? nullptr : h.objects[0];
}

// A model of nodes without elements, node k at x = k.
std::shared_ptr<SceneData> NodesOnTheXAxis(const TempDir& dir, int nodes) {
    std::string model;
    for (int i = 1; i <= nodes; ++i)
        model += "node " + std::to_string(i) + " " + std::to_string(i) + " 0 0\n";
    return Mesh(dir, model, "large.fe");
}

std::string Header(const std::string& fields) {
    return "results\nof a model\n" + fields + "\n";
}

void Point(const SceneData& object, vtkIdType i, double p[3]) {
    object.dataSet->GetPoint(i, p);
}

// The index is the node number less one. A missing array gives -12345, a value no test here
// expects, so the comparison fails instead of reading through null.
double Value(const SceneData& object, const char* field, vtkIdType i) {
    vtkDataArray* array = object.dataSet->GetPointData()->GetArray(field);
    return array ? array->GetComponent(i, 0) : -12345;
}

// The cube's mesh, made afresh for each test.
class ReadNodalResultsOnTheCube : public ::testing::Test {
  protected:
    // The mesh is read by its member initialiser, before SetUp runs. Checking it here stops the
    // test body when that read failed.
    void SetUp() override { ASSERT_TRUE(mesh); }

    // Must stay declared before the mesh: members are initialised in this order, and Mesh writes
    // its file into this folder.
    TempDir dir;
    std::shared_ptr<SceneData> mesh = Mesh(dir, kCube);
};

}  // namespace

TEST_F(ReadNodalResultsOnTheCube, StepsMoveTheMeshAndCarryTheFields) {
    // The blocks mix what the parser has to accept: commas, spaces and tabs between values, LF and
    // CRLF line ends, and stray text after a blank line. The last line follows the blank line that
    // closes the third block, so it belongs to no step.
    const std::string out = Header("node_result, dispx, dispy, dispz, stress") +
                            "time/step 1\n1, 0.5, 0.25, 0.125, 10\n8 -1 -2 -3 80\n\n"
                            "time/step 2 \r\n2,\t1, 2, 3, 20\r\n\r\n"
                            "ignored between blocks\n"
                            "time/step 3\n3, 0, 0, 0, 30\n4, 0, 0, 0, 40\n\n5, 9, 9, 9, 99\n";
    ReaderHarness h;
    const wxString path = wxString::FromUTF8(dir.Write("model.out", out));
    ASSERT_TRUE(ReadNodalResultsFile(h.context, path, "g", h.objects, mesh));
    EXPECT_TRUE(h.reporter.Errors().empty());
    ASSERT_EQ(h.objects.size(), 3u);
    for (const auto& step : h.objects) {
        // The node_result column does not appear under its own name; its numbers go into ID. X, Y
        // and Z are added though the header does not name them.
        EXPECT_EQ(FieldNames(*step),
                  (std::vector<std::string>{"dispx", "dispy", "dispz", "ID", "stress", "X", "Y", "Z"}));
        EXPECT_EQ(step->shapeKind, "Object");
        EXPECT_EQ(step->groupName, "g");
        EXPECT_EQ(step->sourceFile.GetFullPath(), path);
        // The count is that of the whole mesh, although the blocks list only one or two nodes
        // each.
        EXPECT_EQ(step->pointCount, 8);
        EXPECT_TRUE(step->isShape);
        // A step needs a data set of its own, since moving the points of a shared one would move
        // the mesh and the other steps too.
        EXPECT_NE(step->dataSet, mesh->dataSet);
        EXPECT_EQ(step->dataSet->GetNumberOfCells(), mesh->dataSet->GetNumberOfCells());
        EXPECT_TRUE(vtkUnsignedIntArray::SafeDownCast(step->dataSet->GetPointData()->GetArray("ID")));
    }
    double p[3];
    // Point k-1 moves by (dispx, dispz, dispy); the mesh holds node (x, y, z) as (x, z, y).
    Point(*h.objects[0], 0, p);
    // Node 1 starts at the origin and its line gives 0.5, 0.25, 0.125. With the last two swapped
    // it lands at (0.5, 0.125, 0.25).
    EXPECT_DOUBLE_EQ(p[0], 0.5);
    EXPECT_DOUBLE_EQ(p[1], 0.125);
    EXPECT_DOUBLE_EQ(p[2], 0.25);
    Point(*h.objects[0], 7, p);
    // Node 8 starts at (1, 1, 1) and its line gives -1, -2, -3: 1 - 1 = 0, then 1 - 3 = -2 from
    // dispz, then 1 - 2 = -1 from dispy.
    EXPECT_DOUBLE_EQ(p[0], 0);
    EXPECT_DOUBLE_EQ(p[1], -2);
    EXPECT_DOUBLE_EQ(p[2], -1);
    EXPECT_EQ(Value(*h.objects[0], "stress", 7), 80);
    EXPECT_EQ(Value(*h.objects[0], "ID", 7), 8);
    // Unlisted nodes keep the mesh position and 0.
    Point(*h.objects[0], 1, p);
    EXPECT_EQ(std::vector<double>(p, p + 3), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(Value(*h.objects[0], "stress", 1), 0);
    // Node numbers start at 1, so an ID of 0 marks a node that the step did not list.
    EXPECT_EQ(Value(*h.objects[0], "ID", 1), 0);
    // CRLF lines and a tab after the comma.
    EXPECT_EQ(Value(*h.objects[1], "dispz", 1), 3);
    EXPECT_EQ(Value(*h.objects[1], "stress", 1), 20);
    // The blank line ended the third block: node 5 stays.
    EXPECT_EQ(Value(*h.objects[2], "stress", 3), 40);
    EXPECT_EQ(Value(*h.objects[2], "stress", 4), 0);
    // The mesh itself did not move.
    mesh->dataSet->GetPoint(0, p);
    EXPECT_EQ(std::vector<double>(p, p + 3), (std::vector<double>{0, 0, 0}));
    // The 8 is the mesh's point count; it is neither the five data lines taken in nor the sum over
    // the three steps.
    EXPECT_EQ(h.reporter.LogLines().back(), "Loaded 8 points, 0 errors detected.");
}

TEST_F(ReadNodalResultsOnTheCube, ATimeStepLineInsideABlockIsADataLineAndIdTypesFollowTheProfile) {
    // No blank line separates the two marks, so the block stays open: the second mark is read as
    // data, and the line for node 2 still goes to the first step. One object comes out, not two.
    const std::string out = Header("node_result dispx p") + "time/step 1\n1 1 5\ntime/step 2\n2 1 6\n";
    ReaderHarness h;
    ASSERT_TRUE(ReadNodalResultsFile(h.context, wxString::FromUTF8(dir.Write("model.out", out)), "",
                                     h.objects, mesh));
    ASSERT_EQ(h.objects.size(), 1u);
    EXPECT_EQ(Value(*h.objects[0], "p", 1), 6);
    // A line with the wrong number of fields is counted and skipped; it does not end the block, as
    // the value read for node 2 shows.
    EXPECT_EQ(h.reporter.LogLines().back(),
              "Loaded 8 points, 1 errors detected.");  // "time/step 2" has 2 fields

    // Without a definition of "ID" the node numbers are floats.
    ReaderHarness plain;
    // The type of the ID array comes from the profile's field definitions; with the entry gone the
    // reader falls back to float. The harness above keeps its own profile untouched.
    plain.profile->fields.erase("ID");
    ASSERT_TRUE(ReadNodalResultsFile(plain.context, wxString::FromUTF8(dir.Write("model.out", out)), "",
                                     plain.objects, mesh));
    auto* ids = vtkFloatArray::SafeDownCast(plain.objects[0]->dataSet->GetPointData()->GetArray("ID"));
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->GetValue(0), 1.0f);
    EXPECT_EQ(plain.objects[0]->FindField("ID")->dataType, "float");
}

TEST(ReadNodalResultsFile, AFlatModelMovesInItsOwnPlane) {
    // Two coordinates: the model lies in X-Z. Its in-plane displacements are dispx and dispy; the
    // flat axis (the mesh's second coordinate) stays, whatever dispz says.
    TempDir dir;
    // Node 4 is (1, 1) in the file and (1, 0, 1) in the mesh, since the second file coordinate
    // becomes the mesh's third.
    auto mesh = Mesh(dir, "node 1 0 0\nnode 2 1 0\nnode 3 0 1\nnode 4 1 1\nquad4 1 1 1 2 3 4\n");
    ASSERT_TRUE(mesh);
    ASSERT_TRUE(mesh->isFlat);
    // The mark needs no step number after it. The 7 for dispz is there to show up if it were
    // applied to the flat axis.
    const std::string out = Header("node_result, dispx, dispy, dispz") + "time/step\n4, 0.5, 0.25, 7\n";
    ReaderHarness h;
    ASSERT_TRUE(ReadNodalResultsFile(h.context, wxString::FromUTF8(dir.Write("model.out", out)), "",
                                     h.objects, mesh));
    ASSERT_EQ(h.objects.size(), 1u);
    double p[3];
    Point(*h.objects[0], 3, p);
    // In the plane, 1 + 0.5 = 1.5 and 1 + 0.25 = 1.25; the middle coordinate stays 0 in spite of
    // the 7.
    EXPECT_DOUBLE_EQ(p[0], 1.5);
    EXPECT_DOUBLE_EQ(p[1], 0);
    EXPECT_DOUBLE_EQ(p[2], 1.25);
    EXPECT_TRUE(h.objects[0]->isFlat);
}

TEST_F(ReadNodalResultsOnTheCube, EveryFailureHasItsMessage) {
    const std::string fields = "node_result, dispx, stress";
    // Makes lines with a valid node number, cycling through 1 to 8, and the right number of
    // fields. Only the value 1e99 is bad, as it lies beyond the float range of about 3.4e38, so
    // each line adds one error.
    auto errorLines = [](int count, int from) {
        std::string text;
        for (int i = 0; i < count; ++i) text += std::to_string(1 + (from + i) % 8) + ", 0, 1e99\n";
        return text;
    };
    // Errors add up over the steps: 60 + 40 reaches the limit of 100, though neither block does so
    // alone. The message's 106 lines are 3 of header, 1 mark, 60 data, 1 blank, 1 mark and 40
    // data.
    const std::string tooMany =
        Header(fields) + "time/step\n" + errorLines(60, 0) + "\ntime/step\n" + errorLines(40, 0);
    struct Case {
        const char* what;
        std::string text;
        std::string error;  // %s: the path
    } cases[] = {
        {"two lines", "a\nb\n", "File is empty."},
        {"empty file", "", "File is empty."},
        {"repeated name", Header("node_result, Stress, stress"),
         "Duplicate field name detected.  Check the field definitions in the profile or in the input file "
         "header."},
        // VTK keeps a name up to a NUL byte: these two would be one array.
        {"names that are one up to a NUL byte", Header("node_result, stress\0b, stress"s),
         "Duplicate field name detected.  Check the field definitions in the profile or in the input file "
         "header."},
        {"empty header", Header(" , "), "First line does not contain field definitions."},
        {"no node column", Header("node, dispx"), "Expected field 'node_result' not found."},
        {"node 0", Header(fields) + "time/step\n1, 0, 0\n0, 0, 0\n",
         "Out of range node_result (ID) value at line 6."},
        {"node N+1", Header(fields) + "time/step\n9, 0, 0\n",
         "Out of range node_result (ID) value at line 5."},
        {"node not a number", Header(fields) + "\ntime/step\nabc, 0, 0\n",
         "Out of range node_result (ID) value at line 6."},
        {"node 2^32-1", Header(fields) + "time/step\n4294967295, 0, 0\n",
         "Out of range node_result (ID) value at line 5."},
        {"node 2^32+1", Header(fields) + "time/step\n4294967297, 0, 0\n",
         "Out of range node_result (ID) value at line 5."},
        {"100 error lines", tooMany,
         "Too many errors using profile 'Default'.  106 lines read.  Check your profile selection or profile "
         "field settings."},
        {"no step", Header(fields) + "1, 0, 0\n", "No time/step lines find in '%s'"},
    };
    // Each case gets a fresh harness, so exactly one message is expected. The object list must
    // stay empty even where good lines came before the bad one, as in the case of node 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString path = wxString::FromUTF8(dir.Write("case.out", c.text));
        ReaderHarness h;
        EXPECT_FALSE(ReadNodalResultsFile(h.context, path, "", h.objects, mesh));
        EXPECT_TRUE(h.objects.empty());
        wxString expected = wxString::FromUTF8(c.error);
        expected.Replace("%s", path);
        EXPECT_EQ(h.reporter.Errors(), std::vector<wxString>{expected});
    }
    ReaderHarness h;
    const wxString missing = wxString::FromUTF8(dir.File("missing.out"));
    EXPECT_FALSE(ReadNodalResultsFile(h.context, missing, "", h.objects, mesh));
    // The 2 is the system's error number ENOENT, no such file.
    EXPECT_EQ(h.reporter.Errors(),
              std::vector<wxString>{wxString::Format("Unable to open '%s': 2.", missing)});

    // 99 error lines over two steps still load.
    ReaderHarness ok;
    // One error below the limit: 60 + 39 = 99. Both steps must come out although none of their
    // lines is good.
    const std::string ninetyNine =
        Header(fields) + "time/step\n" + errorLines(60, 0) + "\ntime/step\n" + errorLines(39, 0);
    ASSERT_TRUE(ReadNodalResultsFile(ok.context, wxString::FromUTF8(dir.Write("ok.out", ninetyNine)), "",
                                     ok.objects, mesh));
    EXPECT_EQ(ok.objects.size(), 2u);
    EXPECT_EQ(ok.reporter.LogLines().back(), "Loaded 8 points, 99 errors detected.");
}

// A name with a NUL byte is the name VTK keeps, the part before the byte: field and array alike.
TEST_F(ReadNodalResultsOnTheCube, ANameEndsAtANulByte) {
    // The s suffix keeps the byte and what follows it. As a plain literal the text would end at
    // the NUL, and the reader would get an ordinary name.
    const std::string text = Header("node_result, stress\0junk"s) + "time/step\n1, 5\n2, 6\n";
    ReaderHarness h;
    ASSERT_TRUE(
        ReadNodalResultsFile(h.context, wxString::FromUTF8(dir.Write("nul.out", text)), "", h.objects, mesh))
        << (h.reporter.Errors().empty() ? wxString() : h.reporter.Errors()[0]);
    ASSERT_EQ(h.objects.size(), 1u);
    const std::vector<std::string> fields = FieldNames(*h.objects[0]);
    // The field list and the point array are checked apart: the name must be cut in both, or a
    // lookup by field name would miss its array.
    EXPECT_NE(std::find(fields.begin(), fields.end(), "stress"), fields.end());
    EXPECT_DOUBLE_EQ(Value(*h.objects[0], "stress", 1), 6);
}

TEST_F(ReadNodalResultsOnTheCube, DamagedFilesGiveWholeLinesOnly) {
    // A complete block with one good line for node 1. The cases append their damage after it, so
    // its 10 must survive in each case that loads.
    const std::string head = Header("node_result, dispx, stress") + "time/step\n1, 1, 10\n";
    // A last line without a line end still counts when it has all its fields, so a value cut short
    // is taken as it stands. In the case with NUL bytes the stress is 5, the value after the byte,
    // and the 3 at the end is left over. The explicit length 11 keeps the text beyond the NUL.
    struct Case {
        const char* what;
        std::string text;
        double stressOfNode2;  // -1: the read fails
        double stressOfNode1;
    } cases[] = {
        {"cut after a whole line", head, 0, 10},
        {"cut mid-line: too few fields", head + "2, 1", 0, 10},
        {"cut mid-value", head + "2, 1, 2", 2, 10},
        {"cut in the header", "a\nb\nnode_res", -1, 0},
        {"NUL bytes inside a line", head + std::string("2, 1\0 5, 3\n", 11), 5, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderHarness h;
        const bool read = ReadNodalResultsFile(h.context, wxString::FromUTF8(dir.Write("cut.out", c.text)),
                                               "", h.objects, mesh);
        // A negative expected value marks a read that must fail; there is no object to look at
        // then, so the case ends here.
        if (c.stressOfNode2 < 0) {
            EXPECT_FALSE(read);
            EXPECT_EQ(h.reporter.Errors().size(), 1u);
            continue;
        }
        ASSERT_TRUE(read);
        ASSERT_EQ(h.objects.size(), 1u);
        EXPECT_EQ(Value(*h.objects[0], "stress", 1), c.stressOfNode2);
        EXPECT_EQ(Value(*h.objects[0], "stress", 0), c.stressOfNode1);
    }
}

TEST(ReadNodalResultsFile, LargeStepsAndCancel) {
    // Steps large enough for the parse threads: the first and third list the nodes in rising order,
    // the second in falling order, so both ways of taking lines in are used.
    constexpr int kNodes = 40000;
    TempDir dir;
    auto mesh = NodesOnTheXAxis(dir, kNodes);
    ASSERT_TRUE(mesh);
    std::string out = Header("node_result, dispx, stress");
    for (int step = 0; step < 3; ++step) {
        out += "time/step\n";
        for (int k = 1; k <= kNodes; ++k) {
            // The second step counts down: k = 1 gives node 40000 and k = 40000 gives node 1.
            const int i = step == 1 ? kNodes + 1 - k : k;
            // The stress encodes both node and step, for instance 401 for node 40 in the second
            // step, so a value stored at the wrong point or in the wrong step is noticed.
            out += std::to_string(i) + ", 0.5, " + std::to_string(i * 10 + step) + "\n";
        }
        // The blank line closes the block; without it the next mark would be read as a data line.
        out += "\n";
    }
    const wxString path = wxString::FromUTF8(dir.Write("large.out", out));

    ReaderHarness read(false);
    ASSERT_TRUE(ReadNodalResultsFile(read.context, path, "", read.objects, mesh));
    ASSERT_EQ(read.objects.size(), 3u);
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        // First, middle and last point. Index i is node i + 1, which stands at x = i + 1 before
        // the shift of 0.5.
        for (vtkIdType i : {vtkIdType(0), vtkIdType(kNodes / 2), vtkIdType(kNodes - 1)}) {
            EXPECT_EQ(Value(*read.objects[step], "stress", i), (i + 1) * 10 + step);
            double p[3];
            Point(*read.objects[step], i, p);
            EXPECT_DOUBLE_EQ(p[0], double(i + 1) + 0.5);
        }
    }
    ASSERT_EQ(read.reporter.Updates().size(), 12u);  // every 10000 points, of 120000 in all
    // The first update comes at 10000 of 120000 points, 8.3 percent, shown as 8. The last one
    // stays at 99 although all points are read by then.
    EXPECT_EQ(read.reporter.Updates()[0].percent, 8);
    EXPECT_EQ(read.reporter.Updates()[0].message, wxString::Format("Read %s points.", FormatCount(10000)));
    EXPECT_EQ(read.reporter.Updates().back().percent, 99);

    // The two ways to cancel: the progress dialog answers its second update with a cancel, or the
    // abort flag is set before the read starts, in which case no update is expected at all.
    struct Case {
        const char* what;
        bool inThread;
        int cancelAtUpdate;
        bool abortBefore;
    } cases[] = {{"the dialog's Cancel", false, 2, false}, {"the load's cancel", true, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderHarness h(c.inThread);
        h.reporter.cancelAtUpdate = c.cancelAtUpdate;
        h.abort = c.abortBefore;
        EXPECT_FALSE(ReadNodalResultsFile(h.context, path, "", h.objects, mesh));
        EXPECT_TRUE(h.objects.empty());
        EXPECT_TRUE(h.reporter.Errors().empty());
        // A cancel from the dialog must also set the shared abort flag. It is no error, so nothing
        // is reported, and no steps read so far are handed out.
        EXPECT_TRUE(h.abort.load());
        // The progress must be closed as often as it was opened, also when the read is cut off.
        EXPECT_EQ(h.reporter.Starts(), h.reporter.Ends());
        EXPECT_EQ(h.reporter.Updates().size(), size_t(c.cancelAtUpdate));
    }
}

TEST(ReadNodalResultsFile, LinesStoredAsParsedGiveWhatFileOrderGives) {
    // Steps large enough for four parse threads. The first lists every third node but one in rising
    // order, so unlisted nodes fall inside and between the threads' lines; the second lists every
    // node rising and then three of them again, which must win; the third lists the nodes rising
    // with one line out of order in its middle.
    constexpr int kNodes = 70000;
    TempDir dir;
    auto mesh = NodesOnTheXAxis(dir, kNodes);
    ASSERT_TRUE(mesh);
    auto line = [](int node, double dispx, int stress) {
        return std::to_string(node) + ", " + std::to_string(dispx) + ", " + std::to_string(stress) + "\n";
    };
    // Leaves out the multiples of 3 and also node 35000, which is not one of them, so that a gap
    // falls in the middle of the range.
    auto listedInFirst = [](int node) { return node % 3 != 0 && node != 35000; };
    std::string out = Header("node_result, dispx, stress") + "time/step\n";
    for (int i = 1; i <= kNodes; ++i)
        if (listedInFirst(i)) out += line(i, 0.5, i);
    out += "\ntime/step\n";
    for (int i = 1; i <= kNodes; ++i) out += line(i, 0.25, i);
    // The negative stress and the shift of 2 tell these repeated lines from the first ones. They
    // name the first, a middle and the last node, so they go back to nodes taken in much earlier.
    for (int i : {1, 35000, kNodes}) out += line(i, 2, -i);
    out += "\ntime/step\n";
    // Nodes 10 and 40000 trade places while the stress follows the line's position: node 40000
    // gets 10 and node 10 gets 40000.
    for (int i = 1; i <= kNodes; ++i) out += line(i == 40000 ? 10 : i == 10 ? 40000 : i, 1, i);
    ReaderHarness h;
    ASSERT_TRUE(ReadNodalResultsFile(h.context, wxString::FromUTF8(dir.Write("large.out", out)), "",
                                     h.objects, mesh));
    ASSERT_EQ(h.objects.size(), 3u);
    EXPECT_EQ(h.reporter.LogLines().back(),
              wxString::Format("Loaded %s points, 0 errors detected.", FormatCount(kNodes)));
    // Here x is the moved position, and a node starts at x equal to its number. A repeated line
    // replaces the earlier shift and does not add to it: node 1 of the second step ends at 1 + 2 =
    // 3, not 3.25. Unlisted nodes, such as 3 and 69999 in the first step, keep their place with ID
    // and stress 0.
    struct Expected {
        size_t step;
        int node;
        double stress, id, x;
    } expected[] = {
        {0, 1, 1, 1, 1.5},
        {0, 3, 0, 0, 3},
        {0, 16384, 16384, 16384, 16384.5},
        {0, 35000, 0, 0, 35000},
        {0, 69999, 0, 0, 69999},
        {0, kNodes, kNodes, kNodes, kNodes + 0.5},
        {1, 1, -1, 1, 3},
        {1, 2, 2, 2, 2.25},
        {1, 35000, -35000, 35000, 35002},
        {1, kNodes - 1, kNodes - 1, kNodes - 1, kNodes - 0.75},
        {1, kNodes, -kNodes, kNodes, kNodes + 2},
        {2, 10, 40000, 10, 11},
        {2, 40000, 10, 40000, 40001},
        {2, 39999, 39999, 39999, 40000},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(testing::Message() << "step " << e.step << " node " << e.node);
        const SceneData& step = *h.objects[e.step];
        EXPECT_EQ(Value(step, "stress", e.node - 1), e.stress);
        EXPECT_EQ(Value(step, "ID", e.node - 1), e.id);
        // The expected shift follows from x: 16384.5 - 16384 = 0.5, and 0 for a node that stayed
        // where it was.
        EXPECT_EQ(Value(step, "dispx", e.node - 1), e.x == double(e.node) ? 0 : e.x - e.node);
        double p[3];
        Point(step, e.node - 1, p);
        // Compared with float tolerance, unlike the other values, which must match exactly.
        EXPECT_FLOAT_EQ(p[0], e.x);
        EXPECT_EQ(p[1], 0);
    }
}

TEST(CountTimeStepLines, FindsEveryMarkWhateverTheBlockSize) {
    // Only the start of a line is compared, so "time/stepper" counts while an indented mark does
    // not. The byte at the offset is taken as the start of a line whatever stands before it. In
    // the case from the middle, offset 10 is just past the first mark and its line end, which
    // leaves two.
    struct Case {
        const char* what;
        std::string text;
        uint64_t offset;
        int64_t count;
    } cases[] = {
        {"marks at line starts only", "head\ntime/step 1\n1, 0\nx time/step\n  time/step\ntime/stepper\n", 0,
         2},
        {"CRLF lines", "time/step\r\n1, 0\r\ntime/step 2\r\n", 0, 2},
        {"the line at the offset begins a line", "xtime/step\ntime/step\n", 1, 2},
        {"a cut mark", "1, 0\ntime/ste", 0, 0},
        {"from the middle", "time/step\n1\ntime/step\n2\ntime/step\n", 10, 2},
        {"no data", "", 0, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.Write("marks.out", c.text);
        const ReadOnlyFile file(path);
        ASSERT_TRUE(file.IsOpen());
        // The mark has nine characters. A block of 1 is shorter than that, the sizes from 16 to 23
        // let block ends fall at varying places in the text, and 8 MiB takes a whole text at once.
        // The calls share one descriptor, so a result must not depend on where the last call
        // stopped.
        for (size_t chunk :
             {size_t(1), size_t(16), size_t(17), size_t(19), size_t(23), size_t(64), size_t(8) << 20}) {
            SCOPED_TRACE(testing::Message() << c.what << ", blocks of " << chunk);
            EXPECT_EQ(CountTimeStepLines(file.Descriptor(), c.offset, chunk), c.count);
        }
    }
    // Marks on both sides of many block ends.
    std::string many;
    // The filler lines grow from 0 to 36 characters and start over, which shifts the marks against
    // the block ends, so that many marks are split at different places.
    for (int i = 0; i < 500; ++i)
        many += "time/step " + std::to_string(i) + "\n" + std::string(i % 37, '1') + "\n";
    const ReadOnlyFile file(dir.Write("many.out", many));
    for (size_t chunk : {size_t(16), size_t(17), size_t(29), size_t(4096)}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(CountTimeStepLines(file.Descriptor(), 0, chunk), 500);
    }
}
