/*
 * Exercises the reading of delimited point text at three levels: choosing a delimiter and cutting
 * up one line, parsing a whole file into points and typed columns, and building the scene object
 * from them. Most tests are tables of input text with the expected names, points and error count.
 * Parse runs each input through a temporary file and ParseDelimitedText and copies what comes back
 * into an Outcome, which the assertions compare. The warnings about columns left out reach only a
 * LogRecorder, which has to exist before Parse is called. In the expected points a missing Z is 0,
 * an empty or cut-short number is NaN, and a word in place of a number is 0 and counts as an
 * error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include <vtkAbstractArray.h>
#include <vtkDataArray.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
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

// Holds everything one parse produced, in plain types that a single assertion can compare. The
// points and the error count are filled in only after a successful parse, while names, errors and
// log are copied in both cases.
struct Outcome {
    bool ok = false;
    std::vector<wxString> errors;
    std::vector<wxString> log;
    std::vector<std::string> names;
    std::vector<std::array<double, 3>> points;
    // Stays at -1 when the parse failed, so a failure cannot be mistaken for a file with no error
    // lines.
    int64_t errorLines = -1;
    DelimitedTextResult result;
    bool aborted = false;

    // The match is exact, upper and lower case included. The pointer leads into this Outcome's own
    // result, so the Outcome has to outlive it; a name that is not there gives nullptr.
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
            // Brackets make empty strings and blanks visible: two cells, the first empty, read "[]
            // [a]". Signed bytes take the route through ToInt in the next branch because as text
            // they could come out as characters instead of numbers.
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

// The settings of one parse, with defaults for a comma-separated file and the coordinates alone as
// the profile's list. An empty pair of braces in the tables below means exactly these defaults.
struct Options {
    bool csv = true;
    std::string defaultFields = "X,Y,Z";
    // Field name to type name, looked up without regard to case. A field that is not listed gets
    // no type from the profile and is read as float.
    std::map<std::string, std::string> types;
    bool ids = false;
    int nth = 1;
    bool inThread = true;
    // The number of the progress update at which the reporter cancels; 1 cancels at the first one.
    // With 0 the parse runs to its end.
    int cancelAt = 0;
};

// Runs one parse from bytes in memory. The name given to the file matters, since its extension
// takes part in the header rules: a first line of names is a header in a ".txt" file and data in a
// ".dat" file.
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
    // The function refers to the options and does not copy them, which is sound because the
    // profile lives no longer than this call. An empty string is the answer for a field without a
    // type.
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
    // The points are looked at only after success, as a failed parse need not have left a points
    // object behind.
    if (out.ok) {
        out.errorLines = out.result.errorLines;
        // GetPoint widens to double whatever the storage is, so a coordinate stored as float
        // appears here with its single-precision value.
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

// Tab wins over comma, comma over semicolon, and a blank is what remains. Only characters outside
// quoted fields count, and the rank decides, not the position or the number of occurrences.
TEST(DetectDelimiter, TabThenCommaThenSemicolonElseSpaceOutsideQuotes) {
    // In X;Y;Z;"Velocity, m/s" the comma is inside a quoted field, so the semicolon is chosen
    // although the comma ranks higher. In ab"c,d";e the quote does not stand at the start of a
    // field and quotes nothing, so there the comma wins.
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

// Covers how one line is cut into fields: which blanks are dropped, when empty fields are kept,
// where a line ends, and which quotes count as quoting.
TEST(SplitFields, WhiteSpaceAndEmptyFieldRules) {
    struct Case {
        std::string line;
        char delimiter;
        // The size of the list passed in. Fields beyond it are dropped without an error, so
        // "1,2,3,4" with a size of 2 gives "1" and "2".
        size_t max;
        std::vector<std::string> want;
    };
    // With the blank as delimiter, "  1   2\t 3" loses its leading blanks and each run of blanks
    // separates once, while the tab is ordinary text and stays in "2\t". A comma keeps the empty
    // field of "1,,3", whereas two tabs in a row separate only once.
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
        // SplitFields works on writable, zero-terminated text, so each line is copied and
        // terminated first. The returned fields are pointers, and the strings are made from them
        // while the buffer is still alive.
        std::vector<char> buffer(c.line.begin(), c.line.end());
        buffer.push_back('\0');
        std::vector<char*> fields(c.max, nullptr);
        // Only the first n entries are turned into strings. The rest of the list may still be
        // null, and a std::string must not be made from a null pointer.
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
    // The flag beside each name says whether the file is read by the csv rules or as plain point
    // text.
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
        // The csv runs take the header's name with the unit and its comma. The text run gives the
        // plain name from the default list.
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
            // All these values are multiples of 1/8 and small, so they are exact in single
            // precision and can be compared with ==. Row 3 is 1.5, 0.75, 103.
            EXPECT_EQ(out.points[i], (std::array<double, 3>{0.5 * i, 1.25 * i - 3, 100.0 + i})) << i;
            EXPECT_EQ(speeds->GetTuple1(i), 0.125 * i) << i;
            EXPECT_EQ(cells->GetTuple1(i), i + 1) << i;
            // The label holds a double quote, a semicolon and a comma, so a wrong split at any of
            // the delimiters or a quote left doubled shows up in the text.
            EXPECT_EQ(labels->GetValue(i), "probe \"" + std::to_string(i) + "\"; inlet, left") << i;
        }
    }
}

namespace {

// The values of a real column, NaN as "nan", for comparison in tables.
std::string Reals(const Outcome& out, const std::string& name) {
    const DelimitedTextColumn* c = out.Column(name);
    auto* numbers = c ? vtkDataArray::SafeDownCast(c->array) : nullptr;
    if (!numbers) return "<none>";
    std::string text;
    for (vtkIdType i = 0; i < numbers->GetNumberOfTuples(); ++i) {
        const double v = numbers->GetTuple1(i);
        text +=
            (i ? " " : "") + (std::isnan(v) ? std::string("nan") : wxString::Format("%g", v).ToStdString());
    }
    return text;
}

// Picks the warnings out of the recorded log by their colour, in the order they were written. An
// empty list therefore means that no column was reported as left out.
std::vector<wxString> YellowLines(const zeblin::test::LogRecorder& log) {
    std::vector<wxString> lines;
    for (const auto& line : log.Lines())
        if (line.colour == "YELLOW") lines.push_back(line.text);
    return lines;
}

}  // namespace

// Files that pandas writes with its defaults (tests/import/data/peers/make-pandas.sh) read as pandas
// meant them: every row of a file with empty cells, the index column under a name, a text column left
// out, a name with a comma in a ";" file, and a quoted note over two lines.
TEST(DelimitedText, FilesAsPandasWritesThemByDefault) {
    auto fixture = [](const char* name) {
        return zeblin::test::ReadFileBytes(zeblin::test::PeerFixture(std::string("text/") + name));
    };
    {
        const Outcome out = Parse("pandas-gaps.csv", fixture("pandas-gaps.csv"));
        ASSERT_TRUE(out.ok) << (out.errors.empty() ? "" : out.errors[0].ToStdString());
        EXPECT_EQ(out.names, (Names{"X", "Y", "Z", "Temperature", "Pressure"}));
        EXPECT_EQ(out.errorLines, 0);
        ASSERT_EQ(out.points.size(), 1000u);
        auto* temperature = vtkDataArray::SafeDownCast(out.Column("Temperature")->array);
        auto* pressure = vtkDataArray::SafeDownCast(out.Column("Pressure")->array);
        int missing = 0;
        for (int i = 0; i < 1000; ++i) {
            // Tenths have no exact binary form, so X and Y are compared with a tolerance. Z runs
            // over the whole numbers 0 to 6 and is compared exactly.
            ASSERT_FLOAT_EQ(out.points[i][0], i / 10.0) << i;
            ASSERT_FLOAT_EQ(out.points[i][1], 2 - i / 20.0) << i;
            ASSERT_EQ(out.points[i][2], i % 7) << i;
            // Each of the two columns has 60 gaps in 1000 rows: one condition hits every 50th row,
            // 20 times, the other every 25th, 40 times, and they never hit the same row. Both
            // columns together give the 120 counted below.
            const bool noTemperature = i % 50 == 7 || i % 25 == 3, noPressure = i % 50 == 11 || i % 25 == 16;
            missing += noTemperature + noPressure;
            if (noTemperature)
                EXPECT_TRUE(std::isnan(temperature->GetTuple1(i))) << i;
            else
                EXPECT_EQ(temperature->GetTuple1(i), 20 + (i % 50) / 4.0) << i;
            if (noPressure)
                EXPECT_TRUE(std::isnan(pressure->GetTuple1(i))) << i;
            else
                EXPECT_FLOAT_EQ(pressure->GetTuple1(i), 1 + i / 1000.0) << i;
        }
        EXPECT_EQ(missing, 120);
    }
    {
        // The recorder has to be in place before the parse, because the warning is written while
        // the file is read.
        zeblin::test::LogRecorder log;
        const Outcome out = Parse("pandas-index.csv", fixture("pandas-index.csv"));
        ASSERT_TRUE(out.ok) << (out.errors.empty() ? "" : out.errors[0].ToStdString());
        EXPECT_EQ(out.names, (Names{"Column1", "X", "Y", "Z", "Density"}));
        EXPECT_EQ(YellowLines(log), std::vector<wxString>{"Column 'Material' holds text and was left out."});
        EXPECT_EQ(out.errorLines, 0);
        EXPECT_EQ(Reals(out, "Column1"), "0 1 2 3 4");
        EXPECT_EQ(Reals(out, "Density"), "7850 6850 5850 4850 3850");
        EXPECT_EQ(out.points, (P{{0, 0, 0.5}, {1, 2, 0.5}, {2, 4, 0.5}, {3, 6, 0.5}, {4, 8, 0.5}}));
    }
    {
        // Without this type the note would be a number column holding words and would be left out
        // like the material column above.
        Options notes;
        notes.types = {{"Note", "string"}};
        const Outcome out = Parse("pandas-semicolon.csv", fixture("pandas-semicolon.csv"), notes);
        ASSERT_TRUE(out.ok) << (out.errors.empty() ? "" : out.errors[0].ToStdString());
        EXPECT_EQ(out.names, (Names{"X", "Y", "Z", "Velocity, m/s", "Note"}));
        EXPECT_EQ(out.errorLines, 0);
        EXPECT_EQ(out.points, (P{{0, 0, 0}, {1, -1, 10}, {2, -2, 20}, {3, -3, 30}}));
        EXPECT_EQ(Reals(out, "Velocity, m/s"), "0 0.25 0.5 0.75");
        EXPECT_EQ(out.Values("Note"), "[inlet] [probe moved\nafter run 2] [outlet] [wall]");
    }
}

// Numbers with a decimal comma as pandas writes them with decimal="," (tests/import/data/peers/
// make-pandas.sh): a ";" or tab file, with or without a header, reads every number whole. In a
// comma file pandas quotes such numbers; there the comma is the delimiter, so each is an error and a
// missing value, never the number before its comma.
TEST(DelimitedText, DecimalCommasAsSpreadsheetsWriteThem) {
    const struct {
        const char* file;
        bool csv;
        Names names;
    } files[] = {
        {"pandas-decimal-semicolon.csv", true, {"X", "Y", "Z", "Temperature", "Velocity, m/s", "Cell"}},
        {"pandas-decimal-semicolon.dat", false, {"X", "Y", "Z", "Temperature", "Velocity", "Cell"}},
        {"pandas-decimal-tab.txt", false, {"X", "Y", "Z", "Temperature", "Velocity", "Cell"}},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        Options o;
        o.csv = f.csv;
        // The default list supplies the names where a file brings no header of its own; the csv
        // file names its velocity column with the unit.
        o.defaultFields = "X,Y,Z,Temperature,Velocity,Cell";
        o.types = {{"Cell", "int"}, {"Temperature", "double"}};
        const Outcome out = Parse(
            f.file, zeblin::test::ReadFileBytes(zeblin::test::PeerFixture(std::string("text/") + f.file)), o);
        ASSERT_TRUE(out.ok) << (out.errors.empty() ? "" : out.errors[0].ToStdString());
        EXPECT_EQ(out.names, f.names);
        EXPECT_EQ(out.errorLines, 0);
        ASSERT_EQ(out.points.size(), 20u);
        auto* temperature = vtkDataArray::SafeDownCast(out.Column("Temperature")->array);
        // The fifth name is the velocity column, whose name differs between the files, so it is
        // taken from the expected names.
        auto* speed = vtkDataArray::SafeDownCast(out.Column(f.names[4])->array);
        auto* cell = vtkDataArray::SafeDownCast(out.Column("Cell")->array);
        ASSERT_TRUE(temperature && speed && cell);
        for (int i = 0; i < 20; ++i) {
            // Steps of 0.37 are not exact in binary, hence the tolerance. The columns compared
            // exactly below consist of halves, eighths and whole numbers.
            EXPECT_FLOAT_EQ(out.points[i][0], -4.96 + 0.37 * i) << i;
            EXPECT_FLOAT_EQ(out.points[i][1], 2.955 - 0.125 * i) << i;
            EXPECT_EQ(out.points[i][2], 0.5 * i) << i;
            EXPECT_EQ(temperature->GetTuple1(i), 20 + i / 8.0) << i;
            EXPECT_EQ(speed->GetTuple1(i), 1.5 * i) << i;
            EXPECT_EQ(cell->GetTuple1(i), i + 1) << i;
        }
    }

    Options o;
    o.types = {{"Cell", "int"}};
    const Outcome out =
        Parse("pandas-decimal-comma.csv",
              zeblin::test::ReadFileBytes(zeblin::test::PeerFixture("text/pandas-decimal-comma.csv")), o);
    ASSERT_TRUE(out.ok) << (out.errors.empty() ? "" : out.errors[0].ToStdString());
    EXPECT_EQ(out.names, (Names{"X", "Y", "Z", "Temperature", "Velocity", "Cell"}));
    // Errors are counted by line and not by cell: each of the 20 rows has several unreadable cells
    // and still counts once.
    EXPECT_EQ(out.errorLines, 20);
    ASSERT_EQ(out.points.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        // "0,0" of the first row and every other row's decimal-comma number: none is cut at its comma.
        EXPECT_TRUE(std::isnan(out.points[i][0])) << i;
        EXPECT_TRUE(std::isnan(out.points[i][2])) << i;
    }
    std::string missing = "nan";
    for (int i = 1; i < 20; ++i) missing += " nan";
    EXPECT_EQ(Reals(out, "Temperature"), missing);
    // An unreadable cell spoils only its own value. The row keeps its point, and the cells after
    // it are still read in their right places.
    EXPECT_EQ(out.Values("Cell"), "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20");
}

// When a file reads with the decimal comma, and what a number cut short by other characters in its
// cell gives: an error and a missing value, while a unit after a number leaves the number.
TEST(DelimitedText, TheDecimalSeparatorOfAFileAndNumbersCutShort) {
    struct Case {
        const char* what;
        std::string file;
        // In the case with units the literal is split before the letter C. C is a hexadecimal
        // digit and would otherwise be taken into the escape sequence of the degree sign.
        std::string text;
        bool csv;
        Names names;
        P points;
        int64_t errorLines;
    };
    // Marks, in the tables, the coordinates that must come out as missing values.
    const double nan = NAN;
    // The space file shows why the choice of delimiter comes first. "1,5 2,5 3,5" contains commas,
    // so it is cut into "1", "5 2", "5 3" and "5". X is 1, Y and Z are numbers followed by more of
    // a number and become NaN, and the fourth field has no column. That makes one error line. In
    // the mixed file the decimal point wins, so "2,5" is cut short and missing rather than 2.
    const Case cases[] = {
        {"a headerless ; file with decimal commas",
         "a.csv",
         "1,5;2,5;3,5\n4;-5,25;6\n",
         true,
         {"X", "Y", "Z"},
         {{1.5, 2.5, 3.5}, {4, -5.25, 6}},
         0},
        {"a tab file with decimal commas and integers",
         "a.txt",
         "1,5\t2\t3\n",
         false,
         {"X", "Y", "Z"},
         {{1.5, 2, 3}},
         0},
        {"a space file with decimal commas is split at its commas",
         "a.txt",
         "1,5 2,5 3,5\n",
         false,
         {"X", "Y", "Z"},
         {{1, nan, nan}},
         1},
        {"a ; file with decimal points keeps them",
         "a.csv",
         "X;Y\n1.5;2.5\n",
         true,
         {"X", "Y"},
         {{1.5, 2.5, 0}},
         0},
        {"points and commas in one file: the point, and the comma cuts short",
         "a.csv",
         "X;Y\n1.5;2,5\n3;4\n",
         true,
         {"X", "Y"},
         {{1.5, nan, 0}, {3, 4, 0}},
         1},
        {"a semicolon in a text of a comma file",
         "a.csv",
         "X,Y,Z,T\n1,2,3,a;b\n",
         true,
         {"X", "Y", "Z"},
         {{1, 2, 3}},
         0},
        {"a quoted decimal comma where the comma is the delimiter",
         "a.csv",
         "X,Y\n1,\"2,5\"\n",
         true,
         {"X", "Y"},
         {{1, nan, 0}},
         1},
        {"more of a number after the number",
         "a.csv",
         "X,Y,Z\n1.5.3,2-3,4:30\n",
         true,
         {"X", "Y", "Z"},
         {{nan, nan, nan}},
         1},
        {"units after numbers",
         "a.csv",
         "X,Y,Z\n5mm,20 \xC2\xB0"
         "C,12%\n",
         true,
         {"X", "Y", "Z"},
         {{5, 20, 12}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Options o;
        o.csv = c.csv;
        const Outcome out = Parse(c.file, c.text, o);
        ASSERT_TRUE(out.ok) << (out.errors.empty() ? "" : out.errors[0].ToStdString());
        EXPECT_EQ(out.names, c.names);
        EXPECT_EQ(out.errorLines, c.errorLines);
        // The sizes must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(out.points.size(), c.points.size());
        // NaN is not equal to itself, so an expected NaN needs isnan; everything else is compared
        // at single precision.
        for (size_t i = 0; i < c.points.size(); ++i)
            for (int k = 0; k < 3; ++k)
                if (std::isnan(c.points[i][k]))
                    EXPECT_TRUE(std::isnan(out.points[i][k])) << i << "," << k << " " << out.points[i][k];
                else
                    EXPECT_FLOAT_EQ(out.points[i][k], c.points[i][k]) << i << "," << k;
    }
}

// Dates and times are text: the logger's first column as pandas writes it (2024-03-01 00:00:10) is
// left out with the warning text columns get, never a field of the year on every row; so are dates
// and times in other forms.
TEST(DelimitedText, DatesAndTimesAreTextColumns) {
    // Created before the parse so that it catches the warning about the time column.
    zeblin::test::LogRecorder log;
    const Outcome out =
        Parse("pandas-logger.csv",
              zeblin::test::ReadFileBytes(zeblin::test::PeerFixture("text/pandas-logger.csv")));
    ASSERT_TRUE(out.ok) << (out.errors.empty() ? "" : out.errors[0].ToStdString());
    EXPECT_EQ(out.names, (Names{"x", "y", "z", "temperature", "pressure", "density"}));
    EXPECT_EQ(YellowLines(log), std::vector<wxString>{"Column 'time' holds text and was left out."});
    EXPECT_EQ(out.errorLines, 0);
    EXPECT_EQ(out.points.size(), 120u);

    // Each form begins with digits that would pass for a number, such as 2024 or 00, so reading as
    // far as the number goes would fill the column with the same meaningless value on every row.
    const std::pair<const char*, std::string> forms[] = {
        {"ISO date", "2024-03-01"},    {"date and time", "2024-03-01T00:00:10"},
        {"German date", "01.03.2024"}, {"US date", "3/1/2024"},
        {"time of day", "00:00:10"},   {"time with seconds' fraction", "12:30:05.5"},
    };
    for (const auto& [what, value] : forms) {
        SCOPED_TRACE(what);
        zeblin::test::LogRecorder dates;
        Options o;
        // The profile calls the field a double. The content still decides: the column is dropped
        // with a warning, and its cells add nothing to the error count.
        o.types = {{"When", "double"}};
        const Outcome r = Parse("d.csv", "X,Y,When\n1,2," + value + "\n3,4," + value + "\n", o);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.names, (Names{"X", "Y"}));
        EXPECT_EQ(YellowLines(dates), std::vector<wxString>{"Column 'When' holds text and was left out."});
        EXPECT_EQ(r.errorLines, 0);
    }
}

// A ".txt" file whose first line names its columns as point-cloud tools write it (CloudCompare's
// export with a header, tests/import/data/peers/make-cloudcompare.sh: "//X Y Z R G B intensity")
// takes those names, and its first line is no point; the same header opens a csv file. A first line
// that does not name X and Y, or holds a number, is data as before, and ".dat" files keep the
// profile's names.
TEST(DelimitedText, PointTextHeadersAsPointCloudToolsWriteThem) {
    for (const char* file : {"cloudcompare-rgb.txt", "cloudcompare-rgb.csv"}) {
        SCOPED_TRACE(file);
        Options o;
        o.csv = std::string(file).substr(std::string(file).size() - 3) == "csv";
        // These names differ from those in the file, so a header that is not recognised shows up
        // at once as VX, VY and VZ in place of R, G and B.
        o.defaultFields = "X,Y,Z,VX,VY,VZ";
        o.types = {{"R", "int"}, {"G", "int"}, {"B", "int"}};
        const Outcome out = Parse(
            file, zeblin::test::ReadFileBytes(zeblin::test::PeerFixture(std::string("text/") + file)), o);
        ASSERT_TRUE(out.ok) << (out.errors.empty() ? "" : out.errors[0].ToStdString());
        EXPECT_EQ(out.names, (Names{"X", "Y", "Z", "R", "G", "B", "intensity"}));
        EXPECT_EQ(out.errorLines, 0);
        ASSERT_EQ(out.points.size(), 40u);
        auto* red = vtkDataArray::SafeDownCast(out.Column("R")->array);
        auto* blue = vtkDataArray::SafeDownCast(out.Column("B")->array);
        auto* intensity = vtkDataArray::SafeDownCast(out.Column("intensity")->array);
        ASSERT_TRUE(red && blue && intensity);
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(out.points[i], (std::array<double, 3>{0.25 * i, -0.5 * i, double(i % 7)})) << i;
            EXPECT_EQ(red->GetTuple1(i), 5 * i % 256) << i;
            EXPECT_EQ(blue->GetTuple1(i), 255 - i) << i;
            EXPECT_EQ(intensity->GetTuple1(i), 1.5 * i) << i;
        }
    }

    struct Case {
        const char* what;
        std::string file;
        std::string text;
        Names names;
        P points;
        int64_t errorLines;
        int nth = 1;  // every n-th point
    };
    // With every second line taken, the rows 1, 2 and 3 after the header give points 1 and 3;
    // counting from the header itself would give only row 2. Where the first line is data, its
    // words read as 0 and make one error line: "X Y 3" becomes the point 0, 0, 3.
    const Case cases[] = {
        {"names without the comment mark",
         "a.txt",
         "X Y Z R G B\n1 2 3 4 5 6\n",
         {"X", "Y", "Z", "R", "G", "B"},
         {{1, 2, 3}},
         0},
        {"a blank after the comment mark, lower case, tabs",
         "a.txt",
         "// x\ty\tz\n1\t2\t3\n",
         {"x", "y", "z"},
         {{1, 2, 3}},
         0},
        {"every n-th line counts from the line after the header",
         "a.txt",
         "X Y\n1 1\n2 2\n3 3\n",
         {"X", "Y"},
         {{1, 1, 0}, {3, 3, 0}},
         0,
         2},
        {"names without X and Y are data",
         "a.txt",
         "Easting Northing Height\n1 2 3\n",
         {"X", "Y", "Z"},
         {{0, 0, 0}, {1, 2, 3}},
         1},
        {"a number among names is data",
         "a.txt",
         "X Y 3\n1 2 3\n",
         {"X", "Y", "Z"},
         {{0, 0, 3}, {1, 2, 3}},
         1},
        {"a .dat file keeps the profile's names",
         "a.dat",
         "X Y Z\n1 2 3\n",
         {"X", "Y", "Z"},
         {{0, 0, 0}, {1, 2, 3}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Options o;
        // All cases are read as point text, not by the csv rules, so the extension of the file
        // name decides whether a first line of names may be a header.
        o.csv = false;
        o.defaultFields = "X,Y,Z";
        o.nth = c.nth;
        const Outcome out = Parse(c.file, c.text, o);
        ASSERT_TRUE(out.ok) << (out.errors.empty() ? "" : out.errors[0].ToStdString());
        EXPECT_EQ(out.names, c.names);
        EXPECT_EQ(out.points, c.points);
        EXPECT_EQ(out.errorLines, c.errorLines);
    }
}

// An empty cell is a missing value: NaN in a real column, the same NaN that the text "NaN" reads, and
// no error; integer columns keep their rules. A comma or semicolon at the end of a row leaves its last
// cell empty.
TEST(DelimitedText, EmptyCellsAreMissingValues) {
    Options o;
    o.types = {{"D", "double"}, {"I", "int"}, {"U", "uint"}, {"T", "string"}};
    const Outcome out = Parse("gaps.csv",
                              "X,Y,Z,F,D,I,T\n"
                              "1,2,3,,,,\n"
                              ",5,6,7,8,9,a\n"
                              "1, ,3,\"\",\"\" , ,\n"
                              "1,2,3,NaN,nan,1,b\n",
                              o);
    ASSERT_TRUE(out.ok) << (out.errors.empty() ? "" : out.errors[0].ToStdString());
    EXPECT_EQ(out.errorLines, 0);
    ASSERT_EQ(out.points.size(), 4u);
    EXPECT_TRUE(std::isnan(out.points[1][0]));
    EXPECT_TRUE(std::isnan(out.points[2][1]));
    EXPECT_EQ(out.points[3], (std::array<double, 3>{1, 2, 3}));
    // The four rows hold nothing, a number, a quoted empty cell and the text NaN. Only the number
    // is a value, and none of the other three is an error.
    EXPECT_EQ(Reals(out, "F"), "nan 7 nan nan");
    EXPECT_EQ(Reals(out, "D"), "nan 8 nan nan");
    // An integer has no NaN to stand for a missing value, so the empty cells of this column read
    // as 0 and still count as no error.
    EXPECT_EQ(Reals(out, "I"), "0 9 0 1");
    EXPECT_EQ(out.Values("T"), "[] [a] [] [b]");
    // Colouring, filters, charts, the report and the writers see exactly the NaN that "NaN" gives.
    auto* f = vtkFloatArray::SafeDownCast(out.Column("F")->array);
    auto* d = vtkDoubleArray::SafeDownCast(out.Column("D")->array);
    ASSERT_TRUE(f && d);
    // Two NaNs never compare equal, so the bytes are compared instead. Row 0 holds the empty cell
    // and row 3 the written NaN, and both must have the same bit pattern.
    EXPECT_EQ(std::memcmp(f->GetPointer(0), f->GetPointer(3), sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(d->GetPointer(0), d->GetPointer(3), sizeof(double)), 0);

    struct Case {
        const char* what;
        std::string text;
        Options options;
        P points;
        int64_t errorLines;
    };
    // Unsigned columns are the exception among the integers: an empty cell there is stored as 0
    // and its line is counted as an error.
    Options uints;
    uints.types = {{"U", "uint"}};
    // Read as point text without a header, with three names in the list, so each row needs three
    // fields to give a point.
    Options tabs;
    tabs.csv = false;
    tabs.defaultFields = "X,Y,Z";
    // Tabs in a row count as one, so "1\t\t3" has two fields where three are needed: no point and
    // one error. A line that holds only commas has its two empty fields and gives a point of
    // missing values, while a line of blanks has no field and is an error.
    const Case cases[] = {
        {"an empty uint stays an error", "X,Y,U\n1,2,\n3,4,5\n", uints, {{1, 2, 0}, {3, 4, 0}}, 1},
        {"semicolons end with an empty cell", "X;Y;T\n1;2;\n", {}, {{1, 2, 0}}, 0},
        {"fields beyond the columns may be empty", "X,Y\n1,2,,,\n", {}, {{1, 2, 0}}, 0},
        {"a row of only delimiters is a row of missing values", "X,Y\n,\n", {}, {{NAN, NAN, 0}}, 0},
        {"empty tab cells still collapse", "1\t\t3\n4\t5\t6\n", tabs, {{4, 5, 6}}, 1},
        {"a trailing tab adds no cell", "1\t2\t\n", tabs, {}, 1},
        {"a blank line is still an error", "X,Y\n1,2\n   \n", {}, {{1, 2, 0}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = Parse("c.csv", c.text, c.options);
        ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0].ToStdString());
        ASSERT_EQ(r.points.size(), c.points.size());
        for (size_t i = 0; i < c.points.size(); ++i)
            for (int k = 0; k < 3; ++k)
                if (std::isnan(c.points[i][k]))
                    EXPECT_TRUE(std::isnan(r.points[i][k])) << i << "," << k;
                else
                    EXPECT_EQ(r.points[i][k], c.points[i][k]) << i << "," << k;
        EXPECT_EQ(r.errorLines, c.errorLines);
    }
}

// A number column whose first data rows mostly hold text is left out with one YELLOW line; a column
// that the profile types as text, the coordinates, and a rare word in a number column keep their rules.
TEST(DelimitedText, TextColumnsAreLeftOut) {
    // One file with the options to read it by, the names that stay, the warnings in their order
    // and the number of error lines.
    struct Case {
        const char* what;
        std::string file;
        std::string text;
        Options options;
        Names names;
        std::vector<wxString> warnings;
        int64_t errorLines;
    };
    Options labels;
    labels.types = {{"Material", "string"}};
    Options ints;
    ints.types = {{"Grade", "int"}};
    // A file without a header, where the profile's own list names a column that turns out to hold
    // words.
    Options dat;
    dat.csv = false;
    dat.defaultFields = "X,Y,Label,T";
    Options nth;
    nth.nth = 2;
    // The word comes only in the 121st data row. The decision on text columns has been made by
    // then, from the first rows, so the column stays and the word is a plain error.
    std::string late = "X,Y,T\n";
    for (int i = 0; i < 120; ++i) late += "1,2,3\n";
    late += "1,2,abc\n";
    // In "x", "3", "4" one cell of three is text, so the column stays and the word is an error.
    // With every second row taken, the cells looked at are "a" and "b"; the 3 between them is
    // skipped, and the column goes. An empty cell does not count as text, so a column with nothing
    // in it stays. Coordinates are never dropped, however many words they hold.
    const Case cases[] = {
        {"text beside numbers",
         "m.csv",
         "X,Y,Material,T\n1,2,steel,5\n3,4,\"PVC, grey\",6\n5,6,,7\n",
         {},
         {"X", "Y", "T"},
         {"Column 'Material' holds text and was left out."},
         0},
        {"typed as text by the profile",
         "m.csv",
         "X,Y,Material\n1,2,steel\n",
         labels,
         {"X", "Y", "Material"},
         {},
         0},
        {"an int column of words",
         "g.csv",
         "X,Y,Grade\n1,2,A\n1,2,B\n",
         ints,
         {"X", "Y"},
         {"Column 'Grade' holds text and was left out."},
         0},
        {"mostly numbers: the word is an error",
         "t.csv",
         "X,Y,T\n1,2,x\n1,2,3\n1,2,4\n",
         {},
         {"X", "Y", "T"},
         {},
         1},
        {"a word after the first rows is an error", "t.csv", late, {}, {"X", "Y", "T"}, {}, 1},
        {"text in a coordinate is an error", "t.csv", "X,Y\n1,a\n1,b\n", {}, {"X", "Y"}, {}, 2},
        {"a file without a header",
         "l.txt",
         "1 2 inlet 5\n3 4 outlet 6\n",
         dat,
         {"X", "Y", "T"},
         {"Column 'Label' holds text and was left out."},
         0},
        {"the every-n-th rule chooses the rows",
         "n.csv",
         "X,Y,T\n1,2,a\n1,2,3\n1,2,b\n",
         nth,
         {"X", "Y"},
         {"Column 'T' holds text and was left out."},
         0},
        {"numbers with units stay numbers", "u.csv", "X,Y,L\n1,2,5mm\n1,2,6mm\n", {}, {"X", "Y", "L"}, {}, 0},
        {"an empty column stays", "e.csv", "X,Y,T\n1,2,\n", {}, {"X", "Y", "T"}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zeblin::test::LogRecorder log;
        const Outcome out = Parse(c.file, c.text, c.options);
        ASSERT_TRUE(out.ok) << (out.errors.empty() ? "" : out.errors[0].ToStdString());
        EXPECT_EQ(out.names, c.names);
        EXPECT_EQ(YellowLines(log), c.warnings);
        EXPECT_EQ(out.errorLines, c.errorLines);
        for (const auto& column : out.result.columns) {
            // Coordinates have no array of their own and would be a null pointer here. Every
            // column that stays must have exactly one value per point, also when another column
            // was left out.
            if (column.coordinate >= 0) continue;
            EXPECT_EQ(static_cast<size_t>(column.array->GetNumberOfValues()), out.points.size())
                << column.name;
        }
    }
    // The object's fields are the columns that stay.
    TempDir dir;
    // The same input goes once through the full reader, to see that the object's field table and
    // point data agree with the columns that stayed.
    FakeReaderReporter fake;
    std::atomic<bool> abort{false};
    ReaderContext ctx(nullptr, true, abort, std::make_shared<Profile>(), fake);
    SceneDataList objects;
    ASSERT_TRUE(ReadDelimitedTextFile(ctx, true, dir.Write("m.csv", "X,Y,Material,T\n1,2,steel,5\n"), "",
                                      false, 1, objects));
    std::vector<std::string> fields;
    // The table gives its names in sorted order and not in the order of the file, hence T before X
    // and Y.
    for (const auto& [name, info] : *objects[0]->fieldTable) fields.push_back(name);
    EXPECT_EQ(fields, (std::vector<std::string>{"T", "X", "Y"}));
    auto* poly = vtkPolyData::SafeDownCast(objects[0]->dataSet);
    ASSERT_NE(poly, nullptr);
    // The coordinates are listed as fields but stored as the points, so T is the only array and
    // the dropped column left none behind.
    EXPECT_EQ(poly->GetPointData()->GetNumberOfArrays(), 1);
}

// Header names: one without a name is named after its place, and the header takes the delimiter that
// it shares with the first data line, so a name may hold a comma in a ";" or tab file.
TEST(DelimitedText, NamelessColumnsAndTheHeaderDelimiter) {
    struct Case {
        const char* what;
        std::string text;
        Names names;
        P points;
    };
    // In "X;Y;Z,T" the header alone would choose the comma, which ranks higher, but the data line
    // holds only semicolons. The shared semicolon is used and the last name keeps its comma. If
    // the lines share nothing, as in "X,Y,Z" above "1 2 3", each is split by its own delimiter. A
    // made name that already exists gets a suffix, so the first column becomes Column1_2 beside a
    // real Column1.
    const Case cases[] = {
        {"the index column of pandas", ",X,Y\n0,1,2\n1,3,4\n", {"Column1", "X", "Y"}, {{1, 2, 0}, {3, 4, 0}}},
        {"a name left out between two", "X,,Y\n1,5,2\n", {"X", "Column2", "Y"}, {{1, 2, 0}}},
        {"a made name that is taken",
         ",Column1,X,Y\n0,9,1,2\n",
         {"Column1_2", "Column1", "X", "Y"},
         {{1, 2, 0}}},
        {"quoted empty names", "\"\";\"X\";\"Y\"\n0;1;2\n", {"Column1", "X", "Y"}, {{1, 2, 0}}},
        {"a comma at the end of the header adds no column", "X,Y,\n1,2,\n", {"X", "Y"}, {{1, 2, 0}}},
        {"a comma in a name of a ; file",
         "X;Y;Velocity, m/s\n1;2;0.5\n",
         {"X", "Y", "Velocity, m/s"},
         {{1, 2, 0}}},
        {"a comma in a name of a tab file", "X\tY\tV, m/s\n1\t2\t3\n", {"X", "Y", "V, m/s"}, {{1, 2, 0}}},
        {"a semicolon in a name of a comma file", "X,Y,a;b\n1,2,3\n", {"X", "Y", "a;b"}, {{1, 2, 0}}},
        {"nothing shared: each line its own", "X,Y,Z\n1 2 3\n", {"X", "Y", "Z"}, {{1, 2, 3}}},
        {"the data line decides between two", "X;Y;Z,T\n1;2;3\n", {"X", "Y", "Z,T"}, {{1, 2, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome out = Parse("h.csv", c.text);
        ASSERT_TRUE(out.ok) << (out.errors.empty() ? "" : out.errors[0].ToStdString());
        EXPECT_EQ(out.names, c.names);
        EXPECT_EQ(out.points, c.points);
        EXPECT_EQ(out.errorLines, 0);
    }
}

// A quoted field may run over line ends (RFC 4180): its lines are one row, counted as lines of the
// file; a quote that is not closed, or is closed with text after it, leaves the lines apart.
TEST(DelimitedText, QuotedFieldsOverLineEnds) {
    Options o;
    // The note is typed as text so that its exact content can be compared. Untyped, a column of
    // words would be left out.
    o.types = {{"Note", "string"}};
    struct Case {
        const char* what;
        std::string text;
        std::string notes;
        P points;
        int64_t errorLines;
    };
    // Line ends inside a joined field become a plain line feed, also when the file has CR LF. A
    // field whose quote is never closed keeps the quote as text, and the next line is a row of its
    // own. With text after the closing quote the second line is left alone as b"x, a single field,
    // and counts as the one error. The NUL case gives its length of 26 because a string made from
    // the bare literal would end at the NUL.
    const Case cases[] = {
        {"a line break", "X,Y,Note\n1,2,\"a\nb\"\n3,4,c\n", "[a\nb] [c]", {{1, 2, 0}, {3, 4, 0}}, 0},
        {"CR LF line ends",
         "X,Y,Note\r\n1,2,\"a\r\nb\"\r\n3,4,c\r\n",
         "[a\nb] [c]",
         {{1, 2, 0}, {3, 4, 0}},
         0},
        {"several lines and quotes",
         "X,Y,Note\n1,2,\"a,\n\"\"b\"\"\n\n;c\"  \n",
         "[a,\n\"b\"\n\n;c]",
         {{1, 2, 0}},
         0},
        {"fields after the joined one", "X,Note,Y\n1,\"a\nb\",2\n", "[a\nb]", {{1, 2, 0}}, 0},
        {"a joined name in the header", "X,Y,\"No\nte\"\n1,2,3\n", "<none>", {{1, 2, 0}}, 0},
        {"never closed", "X,Y,Note\n1,2,\"a\n3,4,c\n", "[\"a] [c]", {{1, 2, 0}, {3, 4, 0}}, 0},
        {"text after the closing quote",
         "X,Y,Note\n1,2,\"a\nb\"x\n3,4,c\n",
         "[\"a] [c]",
         {{1, 2, 0}, {3, 4, 0}},
         1},
        {"a quote inside a field opens nothing",
         "X,Y,Note\n1,2,a\"b\n3,4,c\"\n",
         "[a\"b] [c\"]",
         {{1, 2, 0}, {3, 4, 0}},
         0},
        {"a NUL before the closing quote",
         std::string("X,Y,Note\n1,2,\"a\n\0b\"\n3,4,c\n", 26),
         "[\"a] [c]",
         {{1, 2, 0}, {3, 4, 0}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome out = Parse("q.csv", c.text, o);
        ASSERT_TRUE(out.ok) << (out.errors.empty() ? "" : out.errors[0].ToStdString());
        EXPECT_EQ(out.Values("Note"), c.notes);
        EXPECT_EQ(out.points, c.points);
        EXPECT_EQ(out.errorLines, c.errorLines);
    }

    // A row that the reader's first 8 MiB block cuts in its quoted field is read whole from the next.
    std::string big = "X,Y,Note\n";
    // Each filler row is 205 bytes long: four for the coordinates, 200 for the text and the line
    // feed.
    const std::string row = "1,2," + std::string(200, 'x') + "\n";
    // The size of the reader's first block, 8,388,608 bytes. The text below is laid out so that
    // this boundary falls inside a quoted field.
    const size_t cut = size_t(8) << 20;
    size_t before = 0;
    // Stops while at least one byte is left before cut - 8, so the padding that follows is never
    // empty. The count of filler rows gives the index of the row that is split.
    for (; big.size() + row.size() < cut - 8; ++before) big += row;
    big += std::string(cut - 8 - big.size(), ' ') + "\n";  // a blank line: one error
    // The padding line ends at cut - 7, and the first line of this row takes seven bytes with its
    // line feed. The block therefore ends exactly there, with the quote open, and the closing
    // quote comes only in the next block.
    big += "5,6,\"a\n" + std::string(100, 'b') + "\"\n7,8,y\n";
    const Outcome whole = Parse("big.csv", big, o);
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(whole.errorLines, 1);
    // The filler rows, the row across the boundary and the last row; the blank line gives no
    // point.
    ASSERT_EQ(whole.points.size(), before + 2);
    EXPECT_EQ(whole.points[before], (std::array<double, 3>{5, 6, 0}));
    EXPECT_EQ(whole.points[before + 1], (std::array<double, 3>{7, 8, 0}));
    auto* notes = vtkStringArray::SafeDownCast(whole.Column("Note")->array);
    EXPECT_EQ(notes->GetValue(before), "a\n" + std::string(100, 'b'));
}

// The message of the 100th error line names what was wrong on the first one before it points at the
// profile; line numbers count the lines of a quoted field over line ends.
TEST(DelimitedText, TooManyErrorsNamesTheFirstError) {
    // Builds a file with exactly 100 error lines: the first, which the message has to describe,
    // and 99 of another kind, so that a message made from the last error would read differently.
    auto hundred = [](const std::string& header, const std::string& first, const std::string& line) {
        std::string text = header + first;
        for (int i = 0; i < 99; ++i) text += line;
        return text;
    };
    Options o;
    o.types = {{"Note", "string"}, {"U", "uint"}};
    const std::string suffix = "  Check your profile selection or profile field settings.";
    const std::pair<std::string, std::string> cases[] = {
        {hundred("X,Y,T\n", "1,oops,3\n", "1,2\n"),
         "101 lines read.  First error: line 2, column 'Y': 'oops' is not a valid float value."},
        {hundred("X,Y,T\n", "1,2\n", "1,x,3\n"),
         "101 lines read.  First error: line 2 has 2 fields where 3 are needed."},
        {hundred("X,Y\n", "\n", "1,\"q\"\n"), "101 lines read.  First error: line 2 is empty."},
        {hundred("X,Y,Note\n1,2,\"a\nb\"\n", "1,2\n", "1,2\n"),
         "103 lines read.  First error: line 4 has 2 fields where 3 are needed."},
        {hundred("X,Y,U\n", "1,2,-1\n", "1,2\n"),
         "101 lines read.  First error: line 2, column 'U': '-1' is not a valid uint value."},
        {hundred("X,Y\n", "1,\"" + std::string(50, 'w') + "\"\n", "\n"),
         "101 lines read.  First error: line 2, column 'Y': '" + std::string(40, 'w') +
             "...' is not a valid float value."},
    };
    for (const auto& [text, want] : cases) {
        SCOPED_TRACE(want);
        const Outcome out = Parse("e.csv", text, o);
        EXPECT_FALSE(out.ok);
        // The parse stops with this single message; the separate error lines are not reported one
        // by one.
        ASSERT_EQ(out.errors.size(), 1u);
        EXPECT_EQ(out.errors[0], "Too many errors using profile 'Test'.  " + want + suffix);
    }
}

// Runs whole small files through the rules for headers, field lists, coordinates and error lines.
// Successful cases also check the closing log line, and failing cases the one message they must
// give.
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
    // Point text with two names in the list: a ".dat" file takes its first line as data, and a
    // file without Z gives points at height 0.
    Options dat;
    dat.csv = false;
    dat.defaultFields = "X,Y";
    // The blanks after the commas become part of the names, so " Y" is not recognised as the Y
    // coordinate and the file is refused.
    Options spaced;
    spaced.defaultFields = "X, Y, Z";
    // The second X is skipped and takes no field of the file, so the three values 1 2 3 go to X, Y
    // and Z.
    Options dupList;
    dupList.csv = false;
    dupList.defaultFields = "X,Y,X,Z";
    Options labels;
    labels.types = {{"Label", "string"}};
    // With a blank first data line the delimiter becomes the blank, so the following "1,2" is a
    // single field: two error lines and no point. 1e50 does not fit a float and reads as infinity,
    // which counts as an error when positive and not when negative; the written inf is positive
    // too, which makes two. "0x10" is read as hexadecimal, 16. A repeated header name is refused
    // regardless of case, while a repeat in the profile's list is only skipped.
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
            // A successful parse logs one line at the start and one at the end, and the second
            // counts points and error lines.
            ASSERT_EQ(out.log.size(), 2u);
            EXPECT_EQ(out.log[1], wxString::Format("Loaded %zu points, %lld errors detected.",
                                                   c.points.size(), static_cast<long long>(c.errorLines)));
        } else {
            ASSERT_EQ(out.errors.size(), 1u);
            EXPECT_EQ(out.errors[0], c.error);
        }
    }
}

// Gives each column type a value that fits, one that overflows or is no number, and for text the
// forms of quoting, and checks what is stored separately from what is counted as an error.
TEST(DelimitedText, TypedColumnsAndTheirErrors) {
    Options o;
    o.types = {{"B", "byte"},   {"S", "short"},  {"I", "int"},    {"L", "long"}, {"U", "uint"},
               {"UL", "ulong"}, {"D", "double"}, {"T", "string"}, {"F", "float"}};
    // Four data rows. The first holds values at or past the limits of their types, the second
    // mostly words and the largest unsigned values, the third a negative number for an unsigned
    // column, and the fourth words in both unsigned columns.
    std::string text =
        "X,Y,B,S,I,L,U,UL,D,T,F\n"
        "0,0,300,70000,-12,9000000000,4294967294,18446744073709551614,0.1,  \"a b\" ,2.5\n"
        "0,0,x,x,x,x,4294967295,18446744073709551615,x,'q',x\n"
        "0,0,1,1,1,1,-1,1,1,'unbalanced\",1\n"
        "0,0,1,1,1,1,abc,x,1,plain,1\n";
    Outcome out = Parse("t.csv", text, o);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.Values("B"), "44 0 1 1");  // atoi, truncated to 8 bits
    // 70000 does not fit 16 bits and wraps: 70000 - 65536 = 4464. Words read as 0, and neither
    // counts as an error in a signed integer column.
    EXPECT_EQ(out.Values("S"), "4464 0 1 1");
    EXPECT_EQ(out.Values("I"), "-12 0 1 1");
    EXPECT_EQ(out.Values("L"), "9000000000 0 1 1");
    // 4294967295 is stored as written, but it is also the mark of an unreadable value, so its line
    // counts as an error. The -1 of the next row wraps to the same number.
    EXPECT_EQ(out.Values("U"), "4294967294 4294967295 4294967295 0");
    EXPECT_EQ(out.Values("UL"), "18446744073709551614 18446744073709551615 1 0");
    // A matching pair of single or double quotes is removed together with the blanks around it. A
    // single quote closed by a double one is no pair, so that text stays as it is.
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
    // Coordinates go to the points object and leave their column's array null, which is why Values
    // and the loops over columns have to allow for it.
    EXPECT_EQ(out.Column("X")->array, nullptr);
    EXPECT_EQ(out.result.points->GetDataType(), VTK_FLOAT);

    // Typing one coordinate as double is enough to make the whole points object double.
    Options doubles;
    doubles.types = {{"X", "double"}};
    Outcome d = Parse("d.csv", "X,Y\n0.1,2\n", doubles);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.result.points->GetDataType(), VTK_DOUBLE);
    // Coordinates are parsed at single precision also for double points.
    EXPECT_EQ(d.points[0][0], static_cast<double>(0.1f));
}

// Covers the limit of 100 error lines from both sides, the choice of every n-th line with and
// without a header, and the generated point numbers.
TEST(DelimitedText, ErrorLimitEveryNthAndPointIds) {
    // 99 blank lines are one short of the limit, so the file is still read and reports all of
    // them.
    std::string blanks99 = "X,Y\n1,2\n" + std::string(99, '\n') + "1,2\n";
    Outcome ok = Parse("e.csv", blanks99);
    ASSERT_TRUE(ok.ok);
    EXPECT_EQ(ok.errorLines, 99);

    Outcome fail = Parse("e.csv", "X,Y\n1,2\n" + std::string(100, '\n') + "1,2\n");
    EXPECT_FALSE(fail.ok);
    ASSERT_EQ(fail.errors.size(), 1u);
    EXPECT_EQ(
        fail.errors[0],
        "Too many errors using profile 'Test'.  102 lines read.  First error: line 3 is empty.  Check your "
        "profile selection or profile field settings.");

    std::string rows;
    // Each row holds its own number twice, so the points show directly which rows were taken.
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

    // The generated numbers count points and not lines: the blank line between the two rows uses
    // up no number. The column is added after those of the file.
    Options ids;
    ids.ids = true;
    Outcome gen = Parse("i.csv", "X,Y\n1,2\n\n3,4\n", ids);
    ASSERT_TRUE(gen.ok);
    EXPECT_EQ(gen.names, (Names{"X", "Y", "ID"}));
    EXPECT_EQ(gen.Values("ID"), "1 2");
    EXPECT_EQ(std::string(gen.Column("ID")->array->GetClassName()), "vtkUnsignedIntArray");
    // A file that has its own "id" keeps that column and gets no second one, as the name is
    // recognised without regard to case.
    Outcome own = Parse("i.csv", "X,Y,id\n1,2,7\n", ids);
    EXPECT_EQ(own.names, (Names{"X", "Y", "id"}));
    EXPECT_EQ(own.Values("id"), "7");
}

// Line ends, a byte order mark and very long rows must not change what is read: the same rows give
// the same points, names and error count.
TEST(DelimitedText, ByteOrderMarkCrLfAndLongLines) {
    const std::string plain = "X,Y,Name\n1,2,a\n3,4,b\n";
    Options o;
    o.types = {{"Name", "string"}};
    Outcome a = Parse("p.csv", plain, o);
    // The mark comes directly before the X. If it were not removed it would be part of the first
    // name, and the file would have no X coordinate.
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
    // The long third field has no column and is ignored, so the row gives one ordinary point and
    // the next row follows untouched.
    EXPECT_EQ(longLine.points, (P{{1, 2, 0}, {5, 6, 0}}));
    EXPECT_EQ(longLine.errorLines, 0);
    // Padding that puts "7,8" past byte 4095 of the row must not make a second point of it.
    Outcome padded = Parse("pad.csv", "X,Y,Z\n1,2,3" + std::string(5000, ' ') + ",7,8\n4,5,6\n");
    ASSERT_TRUE(padded.ok);
    EXPECT_EQ(padded.points, (P{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(padded.errorLines, 0);
    // 9,437,184 bytes, more than a whole block of 8,388,608, so the reader has to hold more than
    // one block to see the end of this row.
    const std::string huge(9u << 20, 'n');
    Outcome hugeRow = Parse("h.csv", "X,Y,Name\n1,2," + huge + "\n3,4,b\n", o);
    ASSERT_TRUE(hugeRow.ok);
    EXPECT_EQ(hugeRow.points, (P{{1, 2, 0}, {3, 4, 0}}));
    EXPECT_EQ(hugeRow.Values("Name"), "[" + huge + "] [b]");
    EXPECT_EQ(hugeRow.errorLines, 0);
}

// Checks the progress messages of a normal read, a cancel in the middle, a cancel before the
// start, and a file that cannot be opened.
TEST(DelimitedText, ProgressCancelAndOpenFailure) {
    std::string rows = "X,Y\n";
    for (int i = 0; i < 25000; ++i) rows += "1,2\n";
    Options gui;
    gui.inThread = false;
    {
        // This part calls the parser directly, since Parse does not pass on the titles and updates
        // of the reporter.
        TempDir dir;
        std::string path = dir.Write("big.csv", rows);
        FakeReaderReporter fake;
        std::atomic<bool> abort{false};
        ReaderContext ctx(nullptr, false, abort, nullptr, fake);
        DelimitedTextResult result;
        ASSERT_TRUE(ParseDelimitedText(ctx, path, true, {}, false, 1, result));
        ASSERT_EQ(fake.ProgressTitles(), std::vector<wxString>{"Reading big.csv"});
        ASSERT_FALSE(fake.Updates().empty());
        // The last update stays at 99 percent. That the read is over is shown by the single end
        // call checked below.
        EXPECT_EQ(fake.Updates().back().percent, 99);
        EXPECT_TRUE(fake.Updates().front().message.EndsWith("000 points.")) << fake.Updates().front().message;
        EXPECT_EQ(fake.Ends(), 1);
    }
    // The reporter cancels at the first update. A cancel sets the abort flag and makes the parse
    // return false, but it is not an error and adds no message.
    gui.cancelAt = 1;
    Outcome cancelled = Parse("big.csv", rows, gui);
    EXPECT_FALSE(cancelled.ok);
    EXPECT_TRUE(cancelled.aborted);
    EXPECT_TRUE(cancelled.errors.empty());
    EXPECT_EQ(cancelled.log.size(), 1u);  // "Loading", never "Loaded"

    FakeReaderReporter fake;
    // The flag is set before the call, as when an earlier file of the same load was cancelled. The
    // parser returns false without an error and leaves the flag set.
    std::atomic<bool> abort{true};  // a load cancelled before the file starts
    ReaderContext ctx(nullptr, true, abort, nullptr, fake);
    DelimitedTextResult result;
    TempDir dir;
    EXPECT_FALSE(ParseDelimitedText(ctx, dir.Write("c.csv", rows), true, {}, false, 1, result));
    EXPECT_TRUE(fake.Errors().empty());
    EXPECT_TRUE(abort.load());

    // The abort flag is still set here, and the failure to open is reported all the same. The 2 in
    // the message is the system's error number for a file that does not exist.
    EXPECT_FALSE(ParseDelimitedText(ctx, "/nonexistent/x.csv", true, {}, false, 1, result));
    ASSERT_EQ(fake.Errors().size(), 1u);
    EXPECT_EQ(fake.Errors()[0], "Unable to open '/nonexistent/x.csv': 2.");
}

// Checks on a file of several blocks that values, point numbers and error counts come out in file
// order, wherever the work is divided.
TEST(DelimitedText, LargeFilesSplitAcrossBlocksAndThreadsKeepTheLineRules) {
    // About 12 MB: several read blocks, each parsed by several threads.
    std::string text = "X,Y,Z,N\n";
    const int rows = 600000;
    // The longest rows are 22 bytes, as in "599999,54.5,-1,599999" with its line feed, so 24 for
    // each row is enough to build the text without moving it.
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
    // Counts the rows i = 5000, 15007, 25014 and so on by a division rounded up: (600000 - 5000 +
    // 10006) / 10007 = 60, the last one being row 595413.
    const int bad = (rows - 5000 + 10006) / 10007;
    ASSERT_EQ(out.points.size(), static_cast<size_t>(rows - bad));
    EXPECT_EQ(out.errorLines, bad);
    auto* n = vtkDataArray::SafeDownCast(out.Column("N")->array);
    auto* ids = vtkDataArray::SafeDownCast(out.Column("ID")->array);
    int point = 0;
    for (int i = 0; i < rows; ++i) {
        if (i % 10007 == 5000) continue;
        // Row numbers up to 600000 are far below 2^24, so a float holds them exactly and a row
        // that is lost or out of place is seen at once.
        ASSERT_EQ(out.points[point][0], static_cast<float>(i)) << i;
        ASSERT_EQ(out.points[point][1], (i % 97) + 0.5) << i;
        ASSERT_EQ(n->GetTuple1(point), i);
        // The numbers run on without gaps across blocks and threads, and the bad rows take none.
        ASSERT_EQ(ids->GetTuple1(point), point + 1);
        ++point;
    }

    // The 100th error line is found in file order even when a later thread meets errors first.
    std::string errors = "X,Y\n";
    // The conditional binds weaker than the || before it, so a line is blank if either rule
    // applies. Row i stands on line i + 2 of the file, after the header.
    for (int i = 0; i < 400000; ++i) errors += (i >= 300000 && i < 300100) || i % 5000 == 1 ? "\n" : "1,2\n";
    Outcome fail = Parse("err.csv", errors);
    EXPECT_FALSE(fail.ok);
    // Errors at lines 3, 5003, ... (60 of them before 300000), then the blank run from line 300002.
    ASSERT_EQ(fail.errors.size(), 1u);
    EXPECT_EQ(fail.errors[0],
              "Too many errors using profile 'Test'.  300041 lines read.  First error: line 3 is empty.  "
              "Check your "
              "profile selection or profile field settings.");
}

// Follows a file through the full reader to a single scene object and checks its group, source,
// bounds, field table and data arrays, and then that a failing read clears the list.
TEST(ReadDelimitedTextFile, OneFlatPointCloudTypedByTheProfile) {
    auto profile = std::make_shared<Profile>();
    profile->name = "Lab";
    profile->DefaultFieldList = "X,Y,Temp";
    profile->AddField("Temp", "int", true, "_defaultScalarColors", "Other");
    profile->AddField("ID", "long", false, "_defaultScalarColors", "Other");
    TempDir dir;
    // The x in the integer column reads as 0 and is no error, as the closing log line confirms.
    // One word among three values is not enough for the column to be left out.
    std::string path = dir.Write("scan.txt", "1 2 30\n3 4 40\n5 6 x\n");
    FakeReaderReporter fake;
    std::atomic<bool> abort{false};
    ReaderContext ctx(nullptr, true, abort, profile, fake);
    // The list starts with three empty entries, so a size of one afterwards shows that the reader
    // replaces the content and does not append to it.
    SceneDataList objects(3);
    ASSERT_TRUE(ReadDelimitedTextFile(ctx, false, path, "G1", true, 1, objects));
    ASSERT_EQ(objects.size(), 1u);
    const auto& o = *objects[0];
    EXPECT_EQ(o.groupName, "G1");
    EXPECT_EQ(o.sourceFile.GetFullPath(), path);
    EXPECT_EQ(o.pointCount, 3);
    EXPECT_TRUE(o.isFlat);  // no Z column
    // The bounds are ordered as minimum and maximum per axis, so entry 1 is the largest X, that of
    // the third row.
    EXPECT_DOUBLE_EQ(o.bounds[1], 5.0);
    std::vector<std::string> names;
    for (const auto& [name, info] : *o.fieldTable) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"ID", "Temp", "X", "Y"}));
    EXPECT_EQ(o.fieldTable->at("Temp")->dataType, "int");
    EXPECT_TRUE(o.fieldTable->at("Temp")->isDiscrete);
    EXPECT_EQ(o.fieldTable->at("ID")->dataType, "long");  // the profile's definition, yet 32-bit ids
    auto* poly = vtkPolyData::SafeDownCast(o.dataSet);
    ASSERT_NE(poly, nullptr);
    // One vertex cell per point; VTK draws cells, so points without one would not appear.
    EXPECT_EQ(poly->GetNumberOfVerts(), 3);
    EXPECT_STREQ(poly->GetPointData()->GetArray("Temp")->GetClassName(), "vtkIntArray");
    EXPECT_STREQ(poly->GetPointData()->GetArray("ID")->GetClassName(), "vtkUnsignedIntArray");
    // The generated numbers start at 1, so the third point, at index 2, has 3.
    EXPECT_EQ(poly->GetPointData()->GetArray("ID")->GetTuple1(2), 3);
    ASSERT_EQ(fake.LogLines().size(), 2u);
    EXPECT_EQ(fake.LogLines()[0], "Loading " + path + ".");
    EXPECT_EQ(fake.LogLines()[1], "Loaded 3 points, 0 errors detected.");

    // A failure leaves the list empty.
    EXPECT_FALSE(ReadDelimitedTextFile(ctx, true, dir.Write("bad.csv", "X,Q\n1,2\n"), "", false, 1, objects));
    // The list still held the object of the successful read above, so an empty list shows that the
    // failure removed it.
    EXPECT_TRUE(objects.empty());
}
