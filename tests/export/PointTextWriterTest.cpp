/*
 * Writes small hand-made scene objects as text files of points and compares the result byte for
 * byte, then checks the number formatting underneath. An object gets its fields through AddField,
 * Write saves it into a temporary folder and hands back the file's bytes, and a test compares
 * those with the literal text. Failing cases call WritePointTextFile directly, because Write
 * itself expects success. Two tests also join the writer to the delimited text reader, one reading
 * a written file back and the other writing what was read. The locale and file size limit are
 * shared by the whole process, so tests that change them keep the change short.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <vtkFloatArray.h>
#include <vtkIntArray.h>
#include <vtkPointData.h>
#include <vtkStringArray.h>
#include <vtkUnsignedIntArray.h>

#include "ExportTestSupport.h"
#include "export/NumberFormat.h"
#include "export/PointTextWriter.h"
#include "import/DelimitedTextReader.h"
#include "import/Readers.h"
#include "scene/FilterExpression.h"
#include "scene/Profile.h"
#include "support/FakeReaderReporter.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using namespace zeblin::test;

namespace {

// A field has to be known in two places: the array on the points and an entry under the same name
// in the object's field table. The array must therefore have its name before it comes here.
void AddField(SceneData& object, vtkAbstractArray* array, const std::string& type) {
    object.dataSet->GetPointData()->AddArray(array);
    (*object.fieldTable)[array->GetName()] =
        std::make_unique<FieldInfo>(array->GetName(), type, false, "", "Other");
}

// Both types are spelled out at the calls, as neither can be deduced from a braced list. The
// values are flat, point after point: nine values with three components make three points, the
// first holding values 1 to 3.
template <class A, class T>
vtkSmartPointer<A> Array(const char* name, std::vector<T> values, int components = 1) {
    auto array = vtkSmartPointer<A>::New();
    array->SetName(name);
    // Set before the values go in, since InsertNextValue appends single components and this number
    // decides how they group into points.
    array->SetNumberOfComponents(components);
    for (T v : values) array->InsertNextValue(v);
    return array;
}

// The object of the format's example: two points with the fields T (float) and N (int).
std::shared_ptr<SceneData> Example() {
    // Starts without points, so the two inserted below are the only ones and match the two values
    // of each field.
    auto cloud = PointCloud(0);
    cloud->GetPoints()->InsertNextPoint(0.5, 1, 0);
    cloud->GetPoints()->InsertNextPoint(1.5, 1, 0);
    auto object = MakeObject(cloud, "Cloud");
    object->isFlat = false;  // flat along Z by its bounds, written as three-dimensional here
    // T is added before N, yet the expected files have N first: the column order does not follow
    // the order of adding.
    AddField(*object, Array<vtkFloatArray, float>("T", {20.5f, 21.f}), "float");
    AddField(*object, Array<vtkIntArray, int>("N", {7, 8}), "int");
    return object;
}

// Saves under one fixed name, so a second call in the same folder replaces the first file; the
// bytes are returned as a copy and stay valid. The expectations here are not fatal, so after a
// failed write the caller's comparison fails as well.
std::string Write(SceneData* object, const TempDir& dir, char separator, bool header, bool ids, int width,
                  const char* format) {
    const std::string path = dir.File("points.csv");
    FakeReaderReporter reporter;
    EXPECT_TRUE(WritePointTextFile(reporter, object, wxString::FromUTF8(path), separator, header, ids, width,
                                   format));
    EXPECT_TRUE(reporter.Errors().empty());
    return ReadFileBytes(path);
}

}  // namespace

TEST(PointText, WritesTheFormatsExample) {
    TempDir dir;
    auto object = Example();
    EXPECT_EQ(Write(object.get(), dir, ',', true, false, 0, "%g"),
              "X,Y,Z,N,T\n0.5,1,0,7,20.5\n1.5,1,0,8,21\n");
    // A null format is allowed and gives the same bytes as "%g".
    EXPECT_EQ(Write(object.get(), dir, ',', true, false, 0, nullptr),
              "X,Y,Z,N,T\n0.5,1,0,7,20.5\n1.5,1,0,8,21\n");
    // A flat object has no Z; without a header the lines start at once.
    object->isFlat = true;
    EXPECT_EQ(Write(object.get(), dir, '\t', true, false, 0, "%g"),
              "X\tY\tN\tT\n0.5\t1\t7\t20.5\n1.5\t1\t8\t21\n");
    // The real format reaches coordinates and float fields alike, 0.5 becoming 0.50 and 20.5
    // becoming 20.50, while the int field N stays a plain 7.
    EXPECT_EQ(Write(object.get(), dir, ' ', false, false, 0, "%.2f"),
              "0.50 1.00 7 20.50\n1.50 1.00 8 21.00\n");
}

TEST(PointText, WidthsNumbersFiltersAndComponents) {
    TempDir dir;
    // Point i of PointCloud lies at (i/2, 1, 0), so the last of twelve, i = 11, is at x = 5.5.
    auto cloud = PointCloud(12);
    auto object = MakeObject(cloud, "Cloud");
    object->isFlat = false;
    std::vector<int> values(12, 5);
    values[11] = -3;
    AddField(*object, Array<vtkIntArray, int>("N", values), "int");
    std::string text = Write(object.get(), dir, ',', false, true, 6, "%g");
    // Cuts out the last line. The search starts at size - 2 to step over the newline that ends the
    // text, finds the one before it, and + 1 moves to the line's first character.
    const std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
    // The width of 6 pads the ID and the int field on the left, four blanks before 12 and before
    // -3. The coordinates are not padded, because their width comes from the real format alone.
    EXPECT_EQ(last, "    12,5.5,1,0,    -3\n");

    // With a filter only its points, numbered without gaps; a field of three components gives the
    // first component of each point.
    auto object3 = MakeObject(PointCloud(3), "Cloud");
    object3->isFlat = false;
    // The tuples are (1,2,3), (4,5,6) and (7,8,9), so column V shows 1, 4 and 7.
    AddField(*object3, Array<vtkFloatArray, float>("V", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 3), "float");
    EXPECT_EQ(Write(object3.get(), dir, ',', true, false, 0, "%g"), "X,Y,Z,V\n0,1,0,1\n0.5,1,0,4\n1,1,0,7\n");
    auto filtered = PointCloud(0);
    filtered->GetPoints()->InsertNextPoint(0.5, 1, 0);
    filtered->GetPoints()->InsertNextPoint(1, 1, 0);
    filtered->GetPointData()->AddArray(Array<vtkFloatArray, float>("V", {4, 5, 6, 7, 8, 9}, 3));
    // Once this is set its points are written in place of the object's own, while the field table
    // stays as it was. The two points are the second and third of the object, but their IDs come
    // out as 1 and 2.
    object3->filteredDataSet = filtered;
    EXPECT_EQ(Write(object3.get(), dir, ',', true, true, 0, "%g"), "ID,X,Y,Z,V\n1,0.5,1,0,4\n2,1,1,0,7\n");

    // Points with IDs of their own (a field "ID", read or made when the file was opened) give those,
    // once, as the ID column: a filter keeps them, and no name is doubled.
    auto ided = MakeObject(PointCloud(3), "Cloud");
    ided->isFlat = false;
    AddField(*ided, Array<vtkUnsignedIntArray, unsigned>("ID", {7, 8, 9}), "uint");
    AddField(*ided, Array<vtkIntArray, int>("N", {1, 2, 3}), "int");
    auto kept = PointCloud(0);
    kept->GetPoints()->InsertNextPoint(0.5, 1, 0);
    kept->GetPoints()->InsertNextPoint(1, 1, 0);
    // The filtered set carries its own copy of the field's values, 8 and 9 for the two points
    // kept, and these are the ones expected in the file.
    kept->GetPointData()->AddArray(Array<vtkUnsignedIntArray, unsigned>("ID", {8, 9}));
    kept->GetPointData()->AddArray(Array<vtkIntArray, int>("N", {2, 3}));
    ided->filteredDataSet = kept;
    auto lower = MakeObject(PointCloud(1), "Cloud");
    lower->isFlat = false;
    // Two names that could both pass for an ID. Only "id" moves to the front, so the match ignores
    // case but wants the whole name; "Point ID" remains an ordinary column.
    for (const char* name : {"id", "Point ID"}) AddField(*lower, Array<vtkIntArray, int>(name, {42}), "int");
    // With ids false, a field named ID is not dropped: it is written after the coordinates like
    // other fields.
    struct IdCase {
        SceneData* object;
        bool ids;
        const char* text;
    } idCases[] = {
        {ided.get(), true, "ID,X,Y,Z,N\n8,0.5,1,0,2\n9,1,1,0,3\n"},
        {ided.get(), false, "X,Y,Z,ID,N\n0.5,1,0,8,2\n1,1,0,9,3\n"},
        {lower.get(), true, "id,X,Y,Z,Point ID\n42,0,1,0,42\n"},
    };
    for (const IdCase& c : idCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Write(c.object, dir, ',', true, c.ids, 0, "%g"), c.text);
    }

    // Numbers held as text are read as numbers; text that is none gives 0.
    auto named = MakeObject(PointCloud(3), "Cloud");
    named->isFlat = false;
    // A leading blank does no harm and an exponent is understood: " 2.5" gives 2.5 and "-1e3"
    // gives -1000.
    auto labels = Array<vtkStringArray, std::string>("L", {" 2.5", "x", "-1e3"});
    AddField(*named, labels, "string");
    EXPECT_EQ(Write(named.get(), dir, ',', false, false, 0, "%g"), "0,1,0,2.5\n0.5,1,0,0\n1,1,0,-1000\n");
}

TEST(PointText, EmptyObjectsAndFailures) {
    TempDir dir;
    auto empty = MakeObject(PointCloud(0), "Empty");
    // Without points the header is still written; with the header off as well, the write succeeds
    // and leaves a file of zero bytes.
    EXPECT_EQ(Write(empty.get(), dir, ',', true, false, 0, "%g"), "X,Y,Z\n");
    EXPECT_EQ(Write(empty.get(), dir, ',', false, false, 0, "%g"), "");

    auto object = Example();
    // Each case must fail with exactly one message. In the second the limit is 8 bytes, less than
    // the header "X,Y,Z,N,T" and its newline, which take 10, so the file cannot be completed.
    struct Case {
        std::string path;
        const char* format;
        wxString message;
        long long limit = 0;  // the most a file may grow to: a disk that fills up part-way
    } cases[] = {
        {dir.File("missing/points.csv"), "%g",
         "Unable to open '" + wxString::FromUTF8(dir.File("missing/points.csv")) +
             "': 2 (No such file or directory)."},
        {dir.File("full.csv"), "%g",
         "Unable to write '" + wxString::FromUTF8(dir.File("full.csv")) + "': 27 (File too large).", 8},
        // printf would read arguments that are not there.
        {dir.File("bad.csv"), "%g %s", "Unsupported real value format '%g %s'."},
    };
    // Taken after the successful writes above, so their points.csv belongs to the expected
    // listing.
    const std::vector<std::string> before = FolderEntries(dir.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FakeReaderReporter reporter;
        {
            // The limit lives only inside this block, and only for a case that asks for one, so it
            // covers the write but not the checks or the cases that follow.
            std::optional<ScopedFileSizeLimit> limit;
            if (c.limit) limit.emplace(c.limit);
            EXPECT_FALSE(WritePointTextFile(reporter, object.get(), wxString::FromUTF8(c.path), ',', true,
                                            false, 0, c.format));
        }
        EXPECT_EQ(reporter.Errors(), std::vector<wxString>{c.message});
        EXPECT_FALSE(fs::exists(c.path));
    }
    // Comparing the whole listing also catches a leftover under another name, which the check of
    // the target path alone would miss.
    EXPECT_EQ(FolderEntries(dir.Path()), before) << "no part of a new file is left";
    // An object without points of its own (an image) is refused before any file is made.
    auto image = MakeObject(nullptr, "Image");
    FakeReaderReporter reporter;
    EXPECT_FALSE(WritePointTextFile(reporter, image.get(), wxString::FromUTF8(dir.File("image.csv")), ',',
                                    true, false, 0, "%g"));
    EXPECT_EQ(reporter.Errors().size(), 1u);
    EXPECT_FALSE(fs::exists(dir.File("image.csv")));
}

TEST(PointText, ReadsBackThroughTheDelimitedTextReader) {
    TempDir dir;
    auto object = Example();
    AddField(*object, Array<vtkFloatArray, float>("P", {-1.25e-7f, 3.5e12f}), "float");
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // German writes a decimal comma, which would split numbers in a file separated by commas. A
    // null result means the locale is not installed and the current one stays in force.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    const std::string path = dir.File("back.csv");
    FakeReaderReporter writing;
    const bool written =
        WritePointTextFile(writing, object.get(), wxString::FromUTF8(path), ',', true, true, 0, "%15.7e");
    // Restored before the assertion below, which leaves the test when it fails and would otherwise
    // pass the German locale on to later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(written);
    if (!german) ADD_FAILURE() << "de_DE.UTF-8 not installed: written under the C locale only";
    // Seven columns on every line: no "," inside a number.
    const std::string bytes = ReadFileBytes(path);
    // Three lines, the header and two points, with six separators each.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), ','), 3 * 6);
    // "5.0000000e-01" has 13 characters, so the format's width of 15 puts two blanks before it.
    EXPECT_NE(bytes.find("  5.0000000e-01,"), std::string::npos);

    FakeReaderReporter fake;
    std::atomic<bool> abort{false};
    ReaderContext context(nullptr, false, abort, nullptr, fake);
    DelimitedTextResult result;
    ASSERT_TRUE(ParseDelimitedText(context, wxString::FromUTF8(path), true, {}, false, 1, result));
    EXPECT_TRUE(fake.Errors().empty());
    ASSERT_EQ(result.pointCount, 2);
    std::map<std::string, std::vector<double>> columns;
    // A column is either a coordinate, whose index 0 to 2 picks x, y or z from the points, or a
    // field with an array of its own; a negative index marks the field. Both end up as doubles
    // under the column's name.
    for (const auto& column : result.columns) {
        std::vector<double>& values = columns[column.name.utf8_string()];
        for (vtkIdType i = 0; i < 2; ++i) {
            double p[3];
            result.points->GetPoint(i, p);
            values.push_back(column.coordinate >= 0 ? p[column.coordinate]
                                                    : column.array->GetVariantValue(i).ToDouble());
        }
    }
    // The object has no ID field, so the ID column holds the running numbers 1 and 2.
    const std::map<std::string, std::vector<double>> expected{
        {"ID", {1, 2}},    {"X", {0.5, 1.5}},        {"Y", {1, 1}}, {"Z", {0, 0}}, {"N", {7, 8}},
        {"T", {20.5, 21}}, {"P", {-1.25e-7, 3.5e12}}};
    // Comparing the counts first rules out extra columns, which the loop over the expected names
    // would not notice.
    ASSERT_EQ(columns.size(), expected.size());
    for (const auto& [name, values] : expected) {
        SCOPED_TRACE(name);
        ASSERT_EQ(columns[name].size(), 2u);
        // The tolerance is relative, since T and P are floats written with eight digits: 3.5e12
        // may be off by 3.5e6, whereas an expected 0 must come back exactly.
        for (int i = 0; i < 2; ++i) EXPECT_NEAR(columns[name][i], values[i], std::abs(values[i]) * 1e-6);
    }
}

// The formats of the text writers give printf's bytes in the C locale.
TEST(NumberFormat, MatchesPrintf) {
    const char* formats[] = {"%g",   "%15.7e",    "%12.4e", "%e",      "%.0e",  "%-12.3f", "%f",
                             "%.3g", "%G",        "%10.2E", "%+g",     "% .3f", "%08.2f",  "%#g",
                             "%a",   "[%7.2f]%%", "%.20e",  "%20.20e", "%.0g",  "%lf"};
    // Chosen for edge cases: -0.0 keeps its sign, 99999.95 rounds up to a new power of ten (1e+05
    // under "%.3g"), and infinities and NaN have no digits at all.
    const double values[] = {0.0,
                             -0.0,
                             0.5,
                             1,
                             -3,
                             20.5,
                             1.0 / 3,
                             123456789.0,
                             1e-300,
                             1.7e308,
                             6.02e23,
                             -1.25e-7,
                             99999.95,
                             0.00001234,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::nan("")};
    for (const char* format : formats) {
        RealFormat real;
        ASSERT_TRUE(real.Parse(format)) << format;
        // MaxLength must cover the longest output of the format; under "%f", 1.7e308 alone has 309
        // digits before the point.
        std::vector<char> out(real.MaxLength());
        for (double value : values) {
            char expected[1024];
            std::snprintf(expected, sizeof expected, format, value);
            // Write returns the length, and the string is built from exactly that many characters,
            // so no terminating zero is needed.
            const std::string actual(out.data(), real.Write(out.data(), value));
            EXPECT_EQ(actual, expected) << format << " of " << value;
        }
    }
    // A format must hold exactly one conversion of a double. "%*g" would take its width from a
    // further argument, "%Lg" expects a long double, and the last numeric ones ask for an
    // excessive precision or width.
    for (const char* bad : {"", "text", "%d", "%s", "%g%g", "%*g", "%Lg", "%.101f", "%1000g", "%"}) {
        RealFormat real;
        EXPECT_FALSE(real.Parse(bad)) << bad;
    }
    // Width is a minimum: 123456 in width 3 is not cut, and -9 with the negative width -4 gets no
    // padding. The smallest long long has no positive counterpart in its type, so simply negating
    // it would overflow.
    struct Case {
        long long value;
        int width;
        const char* text;
    } integers[] = {
        {12, 6, "    12"},     {-3, 5, "   -3"},
        {123456, 3, "123456"}, {7, 0, "7"},
        {-9, -4, "-9"},        {std::numeric_limits<long long>::min(), 0, "-9223372036854775808"}};
    for (const Case& c : integers) {
        char out[kMaxNumberWidth + 22];
        EXPECT_EQ(std::string(out, WriteInteger(out, c.value, c.width)), c.text);
    }
    char out[kMaxNumberWidth + 22];
    // The largest unsigned 64-bit value; passed through a signed type it would come out as -1.
    EXPECT_EQ(std::string(out, WriteInteger(out, 18446744073709551615ull, 0)), "18446744073709551615");
}

// An empty cell of a file is the NaN that the text "NaN" reads: the colour range, a filter and the
// written point data come out the same for both files.
TEST(PointText, EmptyCellsActAsTheTextNaN) {
    TempDir dir;
    FakeReaderReporter fake;
    std::atomic<bool> abort{false};
    ReaderContext context(nullptr, true, abort, std::make_shared<Profile>(), fake);
    // The gaps are T of the second and fourth point and P of the third. With nothing filled in,
    // the second line reads "1,0,0,,2" and the third ends in a comma.
    const char* rows = "X,Y,Z,T,P\n0,0,0,20,1\n1,0,0,%s,2\n2,0,0,25,%s\n3,0,0,%s,4\n";
    std::vector<std::string> written;
    for (const char* missing : {"", "NaN"}) {
        SCOPED_TRACE(std::string("missing as '") + missing + "'");
        const std::string text = wxString::Format(rows, missing, missing, missing).ToStdString();
        SceneDataList objects;
        ASSERT_TRUE(ReadDelimitedTextFile(context, true, wxString::FromUTF8(dir.Write("in.csv", text)), "",
                                          false, 1, objects));
        SceneData& object = *objects[0];
        double range[2] = {0, 0};
        // T holds 20, NaN, 25, NaN, and the range passes over the NaNs to give 20 to 25.
        ASSERT_TRUE(object.GetFieldRange(object.FindField("T"), range, false, true));
        EXPECT_EQ(range[0], 20);
        EXPECT_EQ(range[1], 25);

        std::vector<std::string> tokens;
        TokenizeFilterExpression("T < 30", tokens);
        const FilterParseResult parsed = ParseFilterTokens(tokens, [](const std::string&) { return true; });
        ASSERT_EQ(parsed.error, FilterError::None);
        FilterOperand operand;
        operand.array = object.dataSet->GetPointData()->GetArray("T");
        // A comparison with NaN is false, so "T < 30" keeps the points with 20 and 25 and drops
        // the other two.
        EXPECT_EQ(ApplyParsedFilter(object.dataSet, parsed.filter, {operand})->GetNumberOfPoints(), 2);

        written.push_back(Write(&object, dir, ',', true, false, 0, "%g"));
    }
    EXPECT_EQ(written[0], written[1]);
    // Equal files alone would also result if both gaps were written as some number; this makes
    // sure that NaN itself is in the output.
    EXPECT_NE(written[0].find("nan"), std::string::npos) << written[0];
}
