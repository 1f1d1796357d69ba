#include <gtest/gtest.h>

#include <map>
#include <string>

#include <vtkAbstractArray.h>
#include <vtkDataArray.h>
#include <vtkPoints.h>
#include <vtkStringArray.h>

#include "import/DelimitedTextReader.h"
#include "import/Readers.h"
#include "scene/Profile.h"
#include "scene/SceneData.h"

#include <vtkPointData.h>
#include <vtkPolyData.h>
#include "support/FakeReaderReporter.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"

using zeblin::test::FakeReaderReporter;
using zeblin::test::TempDir;

namespace {

struct Outcome {
    bool ok = false;
    std::vector<wxString> errors;
    std::vector<wxString> log;
    std::vector<std::string> names;
    std::vector<std::array<double, 3>> points;
    int64_t errorLines = -1;
    DelimitedTextResult result;
    bool aborted = false;

    const DelimitedTextColumn* Column(const std::string& name) const {
        for (const auto& c : result.columns)
            if (c.name == name) return &c;
        return nullptr;
    }
    // The values of a column as text, for comparison in tables.
    std::string Values(const std::string& name) const {
        const DelimitedTextColumn* c = Column(name);
        if (!c || !c->array) return "<none>";
        std::string out;
        for (vtkIdType i = 0; i < c->array->GetNumberOfValues(); ++i) {
            if (i) out += ' ';
            if (auto* s = vtkStringArray::SafeDownCast(c->array))
                out += "[" + s->GetValue(i) + "]";
            else if (c->array->GetDataType() == VTK_SIGNED_CHAR)
                out += std::to_string(c->array->GetVariantValue(i).ToInt());
            else
                out += c->array->GetVariantValue(i).ToString();
        }
        return out;
    }
};

struct Options {
    bool csv = true;
    std::string defaultFields = "X,Y,Z";
    std::map<std::string, std::string> types;
    bool ids = false;
    int nth = 1;
    bool inThread = true;
    int cancelAt = 0;
};

Outcome Parse(const std::string& name, const std::string& bytes, const Options& o = Options()) {
    TempDir dir;
    std::string path = dir.Write(name, bytes);
    FakeReaderReporter fake;
    fake.cancelAtUpdate = o.cancelAt;
    std::atomic<bool> abort{false};
    ReaderContext ctx(nullptr, o.inThread, abort, nullptr, fake);
    DelimitedTextProfile profile;
    profile.name = "Test";
    profile.defaultFieldList = o.defaultFields;
    profile.fieldType = [&](const wxString& f) {
        for (const auto& [k, v] : o.types)
            if (f.IsSameAs(k, false)) return wxString(v);
        return wxString();
    };
    Outcome out;
    out.ok = ParseDelimitedText(ctx, path, o.csv, profile, o.ids, o.nth, out.result);
    out.errors = fake.Errors();
    out.log = fake.LogLines();
    out.aborted = abort.load();
    for (const auto& c : out.result.columns) out.names.push_back(c.name.ToStdString());
    if (out.ok) {
        out.errorLines = out.result.errorLines;
        for (vtkIdType i = 0; i < out.result.points->GetNumberOfPoints(); ++i) {
            double p[3];
            out.result.points->GetPoint(i, p);
            out.points.push_back({p[0], p[1], p[2]});
        }
    }
    return out;
}

using P = std::vector<std::array<double, 3>>;
using Names = std::vector<std::string>;

}  // namespace

TEST(DetectDelimiter, TabThenCommaThenSemicolonElseSpaceOutsideQuotes) {
    const std::pair<const char*, char> cases[] = {
        {"1\t2,3;4", '\t'},
        {"1,2;3", ','},
        {"1;2 3", ';'},
        {"1 2", ' '},
        {"", ' '},
        {"abc", ' '},
        // What a quoted field holds is not a delimiter.
        {"X;Y;Z;\"Velocity, m/s\"", ';'},
        {"\"a\tb\",c", ','},
        {"\"a,b\";\"c \"\"d;e\"\"\"", ';'},
        {"\"a;b\" \"c,d\"", ' '},
        {"x \"a,b\";y", ';'},
        {"\"\",\"\"", ','},
        // A quote that opens no field, or is never closed, is an ordinary character.
        {"Length 5\",X,Y", ','},
        {"ab\"c,d\";e", ','},
        {"\"open, 2;3", ','},
    };
    for (const auto& [line, want] : cases) EXPECT_EQ(DetectDelimiter(line), want) << line;
}

TEST(SplitFields, WhiteSpaceAndEmptyFieldRules) {
    struct Case {
        std::string line;
        char delimiter;
        size_t max;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"1,2,3\n", ',', 8, {"1", "2", "3"}},
        {"1,,3", ',', 8, {"1", "", "3"}},
        {"1, ,3", ',', 8, {"1", "", "3"}},
        {"1 ,2", ',', 8, {"1 ", "2"}},  // trailing white space stays in the field
        {"  1   2\t 3", ' ', 8, {"1", "2\t", "3"}},
        {"1\t\t3", '\t', 8, {"1", "3"}},  // runs of tabs count as one
        {"1,2,", ',', 8, {"1", "2"}},
        {"1,2,3,4", ',', 2, {"1", "2"}},  // at most the list's size
        {"", ',', 4, {}},
        {" \t ", ',', 4, {}},
        {"a;b\nc;d", ';', 8, {"a", "b"}},  // a line feed ends the line
        // Double quotes at the start of a field: the delimiter and doubled quotes inside, quotes removed.
        {"\"a,b\",c", ',', 8, {"a,b", "c"}},
        {"\"say \"\"hi\"\"\";2", ';', 8, {"say \"hi\"", "2"}},
        {" \"1.5\" ,\"\",3", ',', 8, {"1.5", "", "3"}},
        {"\" a b \" \"c\"\n", ' ', 8, {" a b ", "c"}},
        {"\"a\tb\"\t\t\"c\"", '\t', 8, {"a\tb", "c"}},
        {"\"a,b\",\"c,d\",e", ',', 2, {"a,b", "c,d"}},
        {"\"a;b\nc\";d", ';', 8, {"\"a", "b"}},  // a line feed ends a quoted field too
        // Not quoted fields: the text stays as it is.
        {"\"open,2", ',', 8, {"\"open", "2"}},
        {"\"ab\"c,d", ',', 8, {"\"ab\"c", "d"}},
        {"\"x,y\"z,d", ',', 8, {"\"x,y\"z", "d"}},
        {"5\",6\"", ',', 8, {"5\"", "6\""}},
        {"'a,b',c", ',', 8, {"'a", "b'", "c"}},
    };
    for (const auto& c : cases) {
        std::vector<char> buffer(c.line.begin(), c.line.end());
        buffer.push_back('\0');
        std::vector<char*> fields(c.max, nullptr);
        int n = SplitFields(buffer.data(), c.delimiter, fields);
        std::vector<std::string> got(fields.begin(), fields.begin() + n);
        EXPECT_EQ(got, c.want) << "line '" << c.line << "'";
    }
}

// Point text as pandas and a spreadsheet program write it, with names and values in double quotes
// (tests/import/data/peers/make-text.sh): a quoted name may hold the delimiter, a quoted number reads
// as that number, and a quoted text keeps its delimiters and quotes. Every file gives the same five
// points and fields, without an error line.
TEST(DelimitedText, QuotedFilesAsPandasAndSpreadsheetsWriteThem) {
    const std::pair<const char*, bool> files[] = {{"pandas-nonnumeric.csv", true},
                                                  {"pandas-quote-all.csv", true},
                                                  {"pandas-nonnumeric.txt", false},
                                                  {"gnumeric-semicolon.csv", true},
                                                  {"gnumeric-quote-always.csv", true}};
    for (const auto& [name, csv] : files) {
        SCOPED_TRACE(name);
        Options o;
        o.csv = csv;
        o.defaultFields = "X,Y,Z,Velocity,Cell,Label";
        o.types = {{"Cell", "int"}, {"Label", "string"}};
        const Outcome out = Parse(
            name, zeblin::test::ReadFileBytes(zeblin::test::PeerFixture(std::string("text/") + name)), o);
        ASSERT_TRUE(out.ok) << (out.errors.empty() ? "" : out.errors[0].ToStdString());
        const std::string velocity = csv ? "Velocity, m/s" : "Velocity";
        EXPECT_EQ(out.names, (Names{"X", "Y", "Z", velocity, "Cell", "Label"}));
        EXPECT_EQ(out.errorLines, 0);
        ASSERT_EQ(out.points.size(), 5u);
        const DelimitedTextColumn* speed = out.Column(velocity);
        const DelimitedTextColumn* cell = out.Column("Cell");
        const DelimitedTextColumn* label = out.Column("Label");
        ASSERT_TRUE(speed && cell && label);
        auto* labels = vtkStringArray::SafeDownCast(label->array);
        auto* cells = vtkDataArray::SafeDownCast(cell->array);
        auto* speeds = vtkDataArray::SafeDownCast(speed->array);
        ASSERT_TRUE(labels && cells && speeds);
        EXPECT_EQ(cells->GetDataType(), VTK_INT);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(out.points[i], (std::array<double, 3>{0.5 * i, 1.25 * i - 3, 100.0 + i})) << i;
            EXPECT_EQ(speeds->GetTuple1(i), 0.125 * i) << i;
            EXPECT_EQ(cells->GetTuple1(i), i + 1) << i;
            EXPECT_EQ(labels->GetValue(i), "probe \"" + std::to_string(i) + "\"; inlet, left") << i;
        }
    }
}

TEST(DelimitedText, HeadersFieldListsAndErrorLines) {
    struct Case {
        const char* what;
        std::string file;
        std::string text;
        Options options;
        bool ok;
        Names names;
        P points;
        int64_t errorLines;
        std::string error;  // the one error message when !ok
    };
    Options dat;
    dat.csv = false;
    dat.defaultFields = "X,Y";
    Options spaced;
    spaced.defaultFields = "X, Y, Z";
    Options dupList;
    dupList.csv = false;
    dupList.defaultFields = "X,Y,X,Z";
    Options labels;
    labels.types = {{"Label", "string"}};
    const Case cases[] = {
        {"header",
         "a.csv",
         "X,Y,Z,Temp\n1,2,3,4\n5,6,7,8\n",
         {},
         true,
         {"X", "Y", "Z", "Temp"},
         {{1, 2, 3}, {5, 6, 7}},
         0,
         ""},
        {"numeric first line uses the profile's list",
         "a.csv",
         "1.0,2.0,3.0\n4,5,6\n",
         {},
         true,
         {"X", "Y", "Z"},
         {{1, 2, 3}, {4, 5, 6}},
         0,
         ""},
        {"dat never has a header",
         "a.dat",
         "X,Y\n1,2\n",
         dat,
         true,
         {"X", "Y"},
         {{0, 0, 0}, {1, 2, 0}},
         1,
         ""},
        {"space delimited, no Z",
         "a.txt",
         "1 2\n3   4\n",
         dat,
         true,
         {"X", "Y"},
         {{1, 2, 0}, {3, 4, 0}},
         0,
         ""},
        {"quoted names and semicolons",
         "a.csv",
         "x;y;'Label'\n1;2;abc\n",
         labels,
         true,
         {"x", "y", "Label"},
         {{1, 2, 0}},
         0,
         ""},
        {"tab with empty fields collapses",
         "a.csv",
         "X\tY\tZ\n1\t\t3\n4\t5\t6\n",
         {},
         true,
         {"X", "Y", "Z"},
         {{4, 5, 6}},
         1,
         ""},
        {"too few fields adds no point, bad value keeps it",
         "a.csv",
         "X,Y,Z\n1,2\n1,abc,3\n",
         {},
         true,
         {"X", "Y", "Z"},
         {{1, 0, 3}},
         2,
         ""},
        {"blank lines are errors",
         "a.csv",
         "X,Y\n1,2\n\n3,4\n",
         {},
         true,
         {"X", "Y"},
         {{1, 2, 0}, {3, 4, 0}},
         1,
         ""},
        // The data delimiter comes from the first data line only.
        {"a blank first data line chooses space", "a.csv", "X,Y\n\n1,2\n", {}, true, {"X", "Y"}, {}, 2, ""},
        {"plus infinity is an error, minus is not",
         "a.csv",
         "X,Y\n1e50,1\n-1e50,2\ninf,3\n",
         {},
         true,
         {"X", "Y"},
         {{HUGE_VAL, 1, 0}, {-HUGE_VAL, 2, 0}, {HUGE_VAL, 3, 0}},
         2,
         ""},
        {"dot is the decimal separator, trailing text ignored",
         "a.csv",
         "X,Y\n1.5abc,+2.25\n0x10,-.5\n",
         {},
         true,
         {"X", "Y"},
         {{1.5, 2.25, 0}, {16, -0.5, 0}},
         0,
         ""},
        {"fields beyond the columns are ignored",
         "a.csv",
         "X,Y\n1,2,3,4\n",
         {},
         true,
         {"X", "Y"},
         {{1, 2, 0}},
         0,
         ""},
        {"repeated names in the profile's list are skipped",
         "a.dat",
         "1 2 3\n",
         dupList,
         true,
         {"X", "Y", "Z"},
         {{1, 2, 3}},
         0,
         ""},
        {"duplicate header names",
         "a.csv",
         "X,Y,x\n1,2,3\n",
         {},
         false,
         {},
         {},
         0,
         "Duplicate field name detected.  Check the field definitions in the profile or in the input file "
         "header."},
        {"one header field",
         "a.csv",
         "X\n1\n",
         {},
         false,
         {},
         {},
         0,
         "Insufficient fields.  At least X and Y coordinates required."},
        {"no Y column",
         "a.csv",
         "X,Temp\n1,2\n",
         {},
         false,
         {},
         {},
         0,
         "Unable to find the position fields (X, Y, and Z)."},
        {"spaces after the commas of the field list",
         "a.csv",
         "1,2,3\n",
         spaced,
         false,
         {},
         {},
         0,
         "Unable to find the position fields (X, Y, and Z)."},
        {"empty csv", "a.csv", "", {}, false, {}, {}, 0, "First line does not contain field definitions."},
        {"only a byte order mark",
         "a.csv",
         "\xEF\xBB\xBF",
         {},
         false,
         {},
         {},
         0,
         "First line does not contain field definitions."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome out = Parse(c.file, c.text, c.options);
        EXPECT_EQ(out.ok, c.ok);
        if (c.ok) {
            EXPECT_TRUE(out.errors.empty()) << out.errors[0];
            EXPECT_EQ(out.names, c.names);
            EXPECT_EQ(out.points, c.points);
            EXPECT_EQ(out.errorLines, c.errorLines);
            ASSERT_EQ(out.log.size(), 2u);
            EXPECT_EQ(out.log[1], wxString::Format("Loaded %zu points, %lld errors detected.",
                                                   c.points.size(), static_cast<long long>(c.errorLines)));
        } else {
            ASSERT_EQ(out.errors.size(), 1u);
            EXPECT_EQ(out.errors[0], c.error);
        }
    }
}

TEST(DelimitedText, TypedColumnsAndTheirErrors) {
    Options o;
    o.types = {{"B", "byte"},   {"S", "short"},  {"I", "int"},    {"L", "long"}, {"U", "uint"},
               {"UL", "ulong"}, {"D", "double"}, {"T", "string"}, {"F", "float"}};
    std::string text =
        "X,Y,B,S,I,L,U,UL,D,T,F\n"
        "0,0,300,70000,-12,9000000000,4294967294,18446744073709551614,0.1,  \"a b\" ,2.5\n"
        "0,0,x,x,x,x,4294967295,18446744073709551615,x,'q',x\n"
        "0,0,1,1,1,1,-1,1,1,'unbalanced\",1\n"
        "0,0,1,1,1,1,abc,x,1,plain,1\n";
    Outcome out = Parse("t.csv", text, o);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.Values("B"), "44 0 1 1");  // atoi, truncated to 8 bits
    EXPECT_EQ(out.Values("S"), "4464 0 1 1");
    EXPECT_EQ(out.Values("I"), "-12 0 1 1");
    EXPECT_EQ(out.Values("L"), "9000000000 0 1 1");
    EXPECT_EQ(out.Values("U"), "4294967294 4294967295 4294967295 0");
    EXPECT_EQ(out.Values("UL"), "18446744073709551614 18446744073709551615 1 0");
    EXPECT_EQ(out.Values("T"), "[a b] [q] ['unbalanced\"] [plain]");
    // Line 3: U at the 32-bit mark, UL at the 64-bit mark, D and F unreadable. Line 4: a negative uint.
    // Line 5: U and UL unreadable. Integer columns of other types never count.
    EXPECT_EQ(out.errorLines, 3);
    EXPECT_EQ(std::string(out.Column("B")->array->GetClassName()), "vtkSignedCharArray");
    EXPECT_EQ(std::string(out.Column("S")->array->GetClassName()), "vtkShortArray");
    EXPECT_EQ(std::string(out.Column("L")->array->GetClassName()), "vtkLongArray");
    EXPECT_EQ(std::string(out.Column("U")->array->GetClassName()), "vtkUnsignedIntArray");
    EXPECT_EQ(std::string(out.Column("UL")->array->GetClassName()), "vtkUnsignedLongArray");
    EXPECT_EQ(std::string(out.Column("D")->array->GetClassName()), "vtkDoubleArray");
    EXPECT_EQ(std::string(out.Column("F")->array->GetClassName()), "vtkFloatArray");
    EXPECT_EQ(out.Column("X")->array, nullptr);
    EXPECT_EQ(out.result.points->GetDataType(), VTK_FLOAT);

    Options doubles;
    doubles.types = {{"X", "double"}};
    Outcome d = Parse("d.csv", "X,Y\n0.1,2\n", doubles);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.result.points->GetDataType(), VTK_DOUBLE);
    // Coordinates are parsed at single precision also for double points.
    EXPECT_EQ(d.points[0][0], static_cast<double>(0.1f));
}

TEST(DelimitedText, ErrorLimitEveryNthAndPointIds) {
    std::string blanks99 = "X,Y\n1,2\n" + std::string(99, '\n') + "1,2\n";
    Outcome ok = Parse("e.csv", blanks99);
    ASSERT_TRUE(ok.ok);
    EXPECT_EQ(ok.errorLines, 99);

    Outcome fail = Parse("e.csv", "X,Y\n1,2\n" + std::string(100, '\n') + "1,2\n");
    EXPECT_FALSE(fail.ok);
    ASSERT_EQ(fail.errors.size(), 1u);
    EXPECT_EQ(
        fail.errors[0],
        "Too many errors using profile 'Test'.  102 lines read.  Check your profile selection or profile "
        "field settings.");

    std::string rows;
    for (int i = 1; i <= 9; ++i) rows += std::to_string(i) + "," + std::to_string(i) + "\n";
    Options third;
    third.nth = 3;
    Outcome withHeader = Parse("n.csv", "X,Y\n" + rows, third);  // lines 2, 5, 8
    EXPECT_EQ(withHeader.points, (P{{1, 1, 0}, {4, 4, 0}, {7, 7, 0}}));
    third.csv = false;
    third.defaultFields = "X,Y";
    Outcome without = Parse("n.txt", "0,0\n" + rows, third);  // lines 1, 4, 7, 10
    EXPECT_EQ(without.points, (P{{0, 0, 0}, {3, 3, 0}, {6, 6, 0}, {9, 9, 0}}));
    third.nth = 0;  // below 1 counts as 1
    EXPECT_EQ(Parse("n.txt", rows, third).points.size(), 9u);

    Options ids;
    ids.ids = true;
    Outcome gen = Parse("i.csv", "X,Y\n1,2\n\n3,4\n", ids);
    ASSERT_TRUE(gen.ok);
    EXPECT_EQ(gen.names, (Names{"X", "Y", "ID"}));
    EXPECT_EQ(gen.Values("ID"), "1 2");
    EXPECT_EQ(std::string(gen.Column("ID")->array->GetClassName()), "vtkUnsignedIntArray");
    Outcome own = Parse("i.csv", "X,Y,id\n1,2,7\n", ids);
    EXPECT_EQ(own.names, (Names{"X", "Y", "id"}));
    EXPECT_EQ(own.Values("id"), "7");
}

TEST(DelimitedText, ByteOrderMarkCrLfAndLongLines) {
    const std::string plain = "X,Y,Name\n1,2,a\n3,4,b\n";
    Options o;
    o.types = {{"Name", "string"}};
    Outcome a = Parse("p.csv", plain, o);
    Outcome b = Parse("p.csv", "\xEF\xBB\xBFX,Y,Name\r\n1,2,a\r\n3,4,b\r\n", o);
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.names, a.names);
    EXPECT_EQ(b.points, a.points);
    EXPECT_EQ(b.Values("Name"), a.Values("Name"));
    EXPECT_EQ(b.errorLines, 0);

    // A row is one row however long: 5000 bytes, and one longer than the reader's 8 MiB block.
    Outcome longLine = Parse("l.csv", "X,Y\n1,2," + std::string(4996, 'a') + "\n5,6\n");
    ASSERT_TRUE(longLine.ok);
    EXPECT_EQ(longLine.points, (P{{1, 2, 0}, {5, 6, 0}}));
    EXPECT_EQ(longLine.errorLines, 0);
    // Padding that puts "7,8" past byte 4095 of the row must not make a second point of it.
    Outcome padded = Parse("pad.csv", "X,Y,Z\n1,2,3" + std::string(5000, ' ') + ",7,8\n4,5,6\n");
    ASSERT_TRUE(padded.ok);
    EXPECT_EQ(padded.points, (P{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(padded.errorLines, 0);
    const std::string huge(9u << 20, 'n');
    Outcome hugeRow = Parse("h.csv", "X,Y,Name\n1,2," + huge + "\n3,4,b\n", o);
    ASSERT_TRUE(hugeRow.ok);
    EXPECT_EQ(hugeRow.points, (P{{1, 2, 0}, {3, 4, 0}}));
    EXPECT_EQ(hugeRow.Values("Name"), "[" + huge + "] [b]");
    EXPECT_EQ(hugeRow.errorLines, 0);
}

TEST(DelimitedText, ProgressCancelAndOpenFailure) {
    std::string rows = "X,Y\n";
    for (int i = 0; i < 25000; ++i) rows += "1,2\n";
    Options gui;
    gui.inThread = false;
    {
        TempDir dir;
        std::string path = dir.Write("big.csv", rows);
        FakeReaderReporter fake;
        std::atomic<bool> abort{false};
        ReaderContext ctx(nullptr, false, abort, nullptr, fake);
        DelimitedTextResult result;
        ASSERT_TRUE(ParseDelimitedText(ctx, path, true, {}, false, 1, result));
        ASSERT_EQ(fake.ProgressTitles(), std::vector<wxString>{"Reading big.csv"});
        ASSERT_FALSE(fake.Updates().empty());
        EXPECT_EQ(fake.Updates().back().percent, 99);
        EXPECT_TRUE(fake.Updates().front().message.EndsWith("000 points.")) << fake.Updates().front().message;
        EXPECT_EQ(fake.Ends(), 1);
    }
    gui.cancelAt = 1;
    Outcome cancelled = Parse("big.csv", rows, gui);
    EXPECT_FALSE(cancelled.ok);
    EXPECT_TRUE(cancelled.aborted);
    EXPECT_TRUE(cancelled.errors.empty());
    EXPECT_EQ(cancelled.log.size(), 1u);  // "Loading", never "Loaded"

    FakeReaderReporter fake;
    std::atomic<bool> abort{true};  // a load cancelled before the file starts
    ReaderContext ctx(nullptr, true, abort, nullptr, fake);
    DelimitedTextResult result;
    TempDir dir;
    EXPECT_FALSE(ParseDelimitedText(ctx, dir.Write("c.csv", rows), true, {}, false, 1, result));
    EXPECT_TRUE(fake.Errors().empty());
    EXPECT_TRUE(abort.load());

    EXPECT_FALSE(ParseDelimitedText(ctx, "/nonexistent/x.csv", true, {}, false, 1, result));
    ASSERT_EQ(fake.Errors().size(), 1u);
    EXPECT_EQ(fake.Errors()[0], "Unable to open '/nonexistent/x.csv': 2.");
}

TEST(DelimitedText, LargeFilesSplitAcrossBlocksAndThreadsKeepTheLineRules) {
    // About 12 MB: several read blocks, each parsed by several threads.
    std::string text = "X,Y,Z,N\n";
    const int rows = 600000;
    text.reserve(rows * 24);
    for (int i = 0; i < rows; ++i) {
        if (i % 10007 == 5000)
            text += "bad\n";  // too few fields: no point
        else
            text += std::to_string(i) + "," + std::to_string(i % 97) + ".5,-1," + std::to_string(i) + "\n";
    }
    Options o;
    o.types = {{"N", "int"}};
    o.ids = true;
    Outcome out = Parse("big.csv", text, o);
    ASSERT_TRUE(out.ok);
    const int bad = (rows - 5000 + 10006) / 10007;
    ASSERT_EQ(out.points.size(), static_cast<size_t>(rows - bad));
    EXPECT_EQ(out.errorLines, bad);
    auto* n = vtkDataArray::SafeDownCast(out.Column("N")->array);
    auto* ids = vtkDataArray::SafeDownCast(out.Column("ID")->array);
    int point = 0;
    for (int i = 0; i < rows; ++i) {
        if (i % 10007 == 5000) continue;
        ASSERT_EQ(out.points[point][0], static_cast<float>(i)) << i;
        ASSERT_EQ(out.points[point][1], (i % 97) + 0.5) << i;
        ASSERT_EQ(n->GetTuple1(point), i);
        ASSERT_EQ(ids->GetTuple1(point), point + 1);
        ++point;
    }

    // The 100th error line is found in file order even when a later thread meets errors first.
    std::string errors = "X,Y\n";
    for (int i = 0; i < 400000; ++i) errors += (i >= 300000 && i < 300100) || i % 5000 == 1 ? "\n" : "1,2\n";
    Outcome fail = Parse("err.csv", errors);
    EXPECT_FALSE(fail.ok);
    // Errors at lines 3, 5003, ... (60 of them before 300000), then the blank run from line 300002.
    ASSERT_EQ(fail.errors.size(), 1u);
    EXPECT_EQ(
        fail.errors[0],
        "Too many errors using profile 'Test'.  300041 lines read.  Check your profile selection or profile "
        "field settings.");
}

TEST(ReadDelimitedTextFile, OneFlatPointCloudTypedByTheProfile) {
    auto profile = std::make_shared<Profile>();
    profile->name = "Lab";
    profile->DefaultFieldList = "X,Y,Temp";
    profile->AddField("Temp", "int", true, "_defaultScalarColors", "Other");
    profile->AddField("ID", "long", false, "_defaultScalarColors", "Other");
    TempDir dir;
    std::string path = dir.Write("scan.txt", "1 2 30\n3 4 40\n5 6 x\n");
    FakeReaderReporter fake;
    std::atomic<bool> abort{false};
    ReaderContext ctx(nullptr, true, abort, profile, fake);
    SceneDataList objects(3);
    ASSERT_TRUE(ReadDelimitedTextFile(ctx, false, path, "G1", true, 1, objects));
    ASSERT_EQ(objects.size(), 1u);
    const auto& o = *objects[0];
    EXPECT_EQ(o.groupName, "G1");
    EXPECT_EQ(o.sourceFile.GetFullPath(), path);
    EXPECT_EQ(o.pointCount, 3);
    EXPECT_TRUE(o.isFlat);  // no Z column
    EXPECT_DOUBLE_EQ(o.bounds[1], 5.0);
    std::vector<std::string> names;
    for (const auto& [name, info] : *o.fieldTable) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"ID", "Temp", "X", "Y"}));
    EXPECT_EQ(o.fieldTable->at("Temp")->dataType, "int");
    EXPECT_TRUE(o.fieldTable->at("Temp")->isDiscrete);
    EXPECT_EQ(o.fieldTable->at("ID")->dataType, "long");  // the profile's definition, yet 32-bit ids
    auto* poly = vtkPolyData::SafeDownCast(o.dataSet);
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->GetNumberOfVerts(), 3);
    EXPECT_STREQ(poly->GetPointData()->GetArray("Temp")->GetClassName(), "vtkIntArray");
    EXPECT_STREQ(poly->GetPointData()->GetArray("ID")->GetClassName(), "vtkUnsignedIntArray");
    EXPECT_EQ(poly->GetPointData()->GetArray("ID")->GetTuple1(2), 3);
    ASSERT_EQ(fake.LogLines().size(), 2u);
    EXPECT_EQ(fake.LogLines()[0], "Loading " + path + ".");
    EXPECT_EQ(fake.LogLines()[1], "Loaded 3 points, 0 errors detected.");

    // A failure leaves the list empty.
    EXPECT_FALSE(ReadDelimitedTextFile(ctx, true, dir.Write("bad.csv", "X,Q\n1,2\n"), "", false, 1, objects));
    EXPECT_TRUE(objects.empty());
}
