/*
 * Checks byte for byte what the analysis writer makes of a template. A test parses template XML,
 * takes from AnalysisDialogs the grids that hold the prompted values, sorts a made-up cloud by
 * part with AnalysisPoints, and captures what WriteAnalysisData sends to an AnalysisOutput. The
 * grids' order matters, since a grid's position is the part index its points are looked up by.
 * Failures are judged by three things together: the result, the bytes written before the stop and
 * the messages given to a reporter. WriteExportLines, CheckExportFormats and AnalysisPoints are
 * also tested on their own.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "AnalysisTestSupport.h"
#include "export/AnalysisDataFile.h"
#include "export/ExportTemplate.h"
#include "support/FakeReaderReporter.h"

using namespace zeblin::test;
using namespace zeblin::test::exporting;
using namespace zeblin::test::analysis;

namespace {

// Header, one section and trailer; the values line holds the point's number and coordinates and three
// part properties, the header line a constant, the three computed values and a prompted int.
const char* kGoldenTemplate = R"(<ExportTemplate format="Particles" autoLoad="no">
  <General><Field name="PointSize" type="real" value="0.5" prompt="y"/></General>
  <Header><Line>
    <Field value="PARTICLES"/>
    <Field name="nobj" propvalue="NObjects" type="int"/>
    <Field name="npts" propvalue="NPoints" type="int" format=" %d"/>
    <Field name="size" propvalue="PointSize" type="real" format=" %f"/>
    <Field name="Steps" type="int" value="7" prompt="y"/>
  </Line></Header>
  <Model><Section>
    <Header><Line><Field value="BEGIN"/></Line></Header>
    <Values><Line>
      <Field name="ID" type="int"/>
      <Field name="X" type="real"/><Field name="Y" type="real"/><Field name="Z" type="real"/>
      <Field name="mat" type="int" value="3" prompt="y"/>
      <Field name="fixed" type="bool" value="0" prompt="y"/>
      <Field name="bc" type="choice" value="wall;0;inlet;2;outlet;5" prompt="y"/>
    </Line></Values>
    <Trailer><Line><Field value="END" format="%s"/></Line></Trailer>
  </Section></Model>
  <Trailer><Line><Field value="DONE" format="%s"/></Line></Trailer>
</ExportTemplate>)";

const char* kGoldenFile =
    " PARTICLES 2 5 0.500000 12\n"
    " BEGIN\n"
    " 1   1.0000000e+00   2.0000000e+00   1.2500000e-01 3 1 2\n"
    " 2   2.5000000e+00   2.5000000e+00  -2.5000000e+00 3 1 2\n"
    " 3   2.5000000e-01  -1.5000000e+00   3.0000000e+00 8 0 0\n"
    " 4  -6.2500000e-02   0.0000000e+00   1.0245000e+03 8 0 0\n"
    " 5   0.0000000e+00   0.0000000e+00   0.0000000e+00 8 0 0\n"
    "END\n"
    "DONE\n";

class AnalysisDataFileTest : public ::testing::Test {
  protected:
    void SetUp() override { ZEBLIN_REQUIRE_DISPLAY(); }

    std::shared_ptr<ExportTemplate> Template(const std::string& xml) {
        return ReadTemplate(dir, "t.export", xml);
    }

    // File fields look up relative names below this object's data home, so the tests supply their
    // own files there.
    ScopedXdgDirs xdg;
    TempDir dir;
    FakeReaderReporter reporter;  // where the writers report when a test does not look
};

TEST_F(AnalysisDataFileTest, GoldenFileInEveryLanguage) {
    // German writes a decimal comma, so the second round proves that the numbers in the file keep
    // their point whatever the locale is.
    for (const char* language : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(language);
        ScopedNumericLocale numbers(language);
        // A skip leaves the whole test, not just this round. "C" comes first, so it has been
        // compared by the time a missing German locale is noticed.
        if (!numbers.Ok()) GTEST_SKIP() << "no " << language << " locale on this machine";
        // Made anew in each round, so the values set below start from the template's defaults
        // again.
        AnalysisDialogs dialogs;
        const auto t = Template(kGoldenTemplate);
        wxPropertyGrid* exportGrid = dialogs.ExportGrid(t);
        // A field outside the sections is found in the export grid under its list's name and its
        // own, while the part grids below use the bare field name.
        ASSERT_TRUE(exportGrid->GetPropertyByName("Header.Steps"));
        exportGrid->SetPropertyValue("Header.Steps", 12);
        std::vector<wxPropertyGrid*> grids{dialogs.PartGrid(t), dialogs.PartGrid(t)};
        grids[0]->SetPropertyValue("fixed", true);
        // The choice is set by its label, and the file gets the number paired with it in the
        // template: inlet gives 2. The second grid keeps the first choice, wall, and writes 0.
        grids[0]->SetPropertyValueString("bc", "inlet");
        grids[1]->SetPropertyValue("mat", 8);
        // Five points over two parts; the kind bits above the part index do not matter.
        const AnalysisPoints points(MakeCloud({{0.25, -1.5, 3, Label(6, 1)},
                                               {1, 2, 0.125, Label(6, 0)},
                                               {-0.0625, 0, 1024.5, Label(7, 1)},
                                               {2.5, 2.5, -2.5, Label(4, 0)},
                                               {0, 0, 0, Label(6, 1)}}),
                                    grids.size());
        // Starts as a result the test does not expect, so a call that never assigned it would fail
        // the check.
        AnalysisWriteResult result = AnalysisWriteResult::Stopped;
        const std::string bytes = Captured([&](AnalysisOutput& out) {
            // The 2 and the 0.5 are what the header prints for NObjects and PointSize. The null
            // argument is the progress callback, which may be left out.
            result = WriteAnalysisData(out, *t, exportGrid, 2, 0.5, points, grids, nullptr, reporter);
        });
        EXPECT_EQ(result, AnalysisWriteResult::Written);
        EXPECT_EQ(bytes, kGoldenFile);
    }
}

// Small templates over one cloud: points of parts 0, 2 and 5 of three part grids named a, b and c.
TEST_F(AnalysisDataFileTest, SmallTemplates) {
    const char* row =
        "<Field name=\"ID\" type=\"int\" format=\"%d\"/><Field name=\"X\" type=\"real\" format=\" %g\"/>";
    // Without a type the field is text and prints with a leading space, hence "1 1 a".
    const char* name = "<Field name=\"name\" prompt=\"y\"/>";
    // The cloud's points have x 1, 2 and 3. The third belongs to part 5, for which there is no
    // grid, so two rows are expected wherever a Values line exists. The case of lines without
    // fields shows the count: one line for the header, two rows and one for the trailer make four
    // line ends.
    const struct Case {
        const char* what;
        std::string xml;
        std::string expected;
        bool lastGridEmpty = false;
    } cases[] = {
        {"two sections restart the numbers",
         std::string("<Model><Section><Values><Line>") + row +
             "</Line></Values></Section><Section><Values><Line>" + row + "</Line></Values></Section></Model>",
         "1 1\n2 2\n1 1\n2 2\n"},
        {"a part without points writes no rows; a point of no part none",
         std::string("<Model><Section><Values><Line>") + row + name + "</Line></Values></Section></Model>",
         "1 1 a\n2 2 c\n"},
        {"a part without the property writes nothing for it",
         std::string("<Model><Section><Values><Line>") + row + name + "</Line></Values></Section></Model>",
         "1 1 a\n2 2\n", true},
        {"id and x in lower case are properties",
         "<Model><Section><Values><Line><Field name=\"id\" type=\"int\" value=\"9\" prompt=\"y\"/>"
         "<Field name=\"x\" type=\"real\" value=\"0.5\" format=\" %g\" "
         "prompt=\"y\"/></Line></Values></Section></Model>",
         " 9 0.5\n 9 0.5\n"},
        {"a fixed int with an empty value writes 0",
         "<Header><Line><Field type=\"int\" format=\"%d\"/></Line></Header><Model><Section><Values><Line>"
         "<Field type=\"int\"/></Line></Values></Section></Model>",
         "0\n 0\n 0\n"},
        {"a line without fields writes an empty line",
         "<Header><Line/></Header><Model><Section><Values><Line/></Values></Section></Model><Trailer><Line/"
         "></Trailer>",
         "\n\n\n\n"},
        {"a list without lines writes nothing",
         "<Header/><Model><Section><Header/><Values/><Trailer/></Section></Model><Trailer/>", ""},
        {"a template without sections writes header and trailer",
         "<Header><Line><Field value=\"H\" format=\"%s\"/></Line></Header><Trailer><Line>"
         "<Field value=\"T\" format=\"%s\"/></Line></Trailer>",
         "H\nT\n"},
        {"constants keep their text; a fixed negative int widens for %ld",
         "<Model><Section><Values><Line><Field value=\"p\" format=\"%s\"/><Field type=\"int\" value=\"-3\"/>"
         "<Field type=\"real\" value=\"2.5\" format=\" %.2f\"/></Line></Values></Section></Model>",
         "p -3 2.50\np -3 2.50\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnalysisDialogs dialogs;
        const auto t = Template("<ExportTemplate>" + c.xml + "</ExportTemplate>");
        ASSERT_TRUE(t);
        std::vector<wxPropertyGrid*> grids;
        for (const char* value : {"a", "b", "c"}) {
            wxPropertyGrid* grid = dialogs.PartGrid(t);
            // Templates without a prompted name field have no such property to set.
            if (grid->GetPropertyByName("name")) grid->SetPropertyValueString("name", value);
            grids.push_back(grid);
        }
        // Declared outside the condition so that its grid is still alive when the writer reads it.
        GridFrame empty;
        // The third grid serves part 2, whose point is the second row. That row then loses its
        // name and reads "2 2", while the first keeps its "a".
        if (c.lastGridEmpty) grids.back() = empty.grid;
        // The last argument of MakeCloud stores the labels in an int array, so these cases also
        // cover that type.
        const AnalysisPoints points(
            MakeCloud({{1, 0, 0, Label(6, 0)}, {2, 0, 0, Label(6, 2)}, {3, 0, 0, Label(7, 5)}}, true),
            grids.size());
        AnalysisWriteResult result = AnalysisWriteResult::Stopped;
        const std::string bytes = Captured([&](AnalysisOutput& out) {
            result =
                WriteAnalysisData(out, *t, dialogs.ExportGrid(t), 3, 1, points, grids, nullptr, reporter);
        });
        EXPECT_EQ(result, AnalysisWriteResult::Written);
        EXPECT_EQ(bytes, c.expected);
    }
}

// A field whose text cannot be found writes 0 by its type; the rest of its list is empty lines, and
// nothing after the list is written.
TEST_F(AnalysisDataFileTest, AFailedFieldStopsTheExport) {
    // Each template puts the failing field after a constant "A" on the first of three header
    // lines. " 0" takes the failed field's place, the "B" after it is dropped, and the lines of
    // "C" and "D" shrink to their line ends: "A 0\n\n\n". A file field has no value to replace, so
    // its case starts with a bare "A".
    const struct Case {
        const char* field;
        const char* message;
        const char* expected;
    } cases[] = {
        {"<Field name=\"n\" propvalue=\"NCells\" type=\"int\" format=\" %d\"/>",
         "Unknown propvalue name 'NCells' in export template.", "A 0\n\n\n"},
        {"<Field name=\"speed\" type=\"real\" format=\" %g\"/>", "Export Property 'Header.speed' not found'.",
         "A 0\n\n\n"},
        {"<Field name=\"label\" propvalue=\"Name\"/>", "Unknown propvalue name 'Name' in export template.",
         "A 0\n\n\n"},
        {"<Field name=\"inc\" type=\"file\"/>", "Export Property 'Header.inc' not found'.", "A\n\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        AnalysisDialogs dialogs;
        const auto t = Template(
            std::string("<ExportTemplate><Header><Line><Field value=\"A\" format=\"%s\"/>") + c.field +
            "<Field value=\"B\"/></Line><Line><Field value=\"C\"/></Line>"
            "<Line><Field value=\"D\"/></Line></Header><Model><Section><Values><Line>"
            "<Field name=\"ID\" format=\"%d\"/></Line></Values></Section></Model>"
            "<Trailer><Line><Field value=\"T\"/></Line></Trailer></ExportTemplate>");
        std::vector<wxPropertyGrid*> grids{dialogs.PartGrid(t)};
        const AnalysisPoints points(MakeCloud({{1, 0, 0, Label(6, 0)}}), 1);
        // A reporter for each case, so that the comparison below proves exactly one message: the
        // fields passed over after the failure must not add their own.
        FakeReaderReporter failing;
        AnalysisWriteResult result = AnalysisWriteResult::Written;
        const std::string bytes = Captured([&](AnalysisOutput& out) {
            result = WriteAnalysisData(out, *t, dialogs.ExportGrid(t), 1, 1, points, grids, nullptr, failing);
        });
        // The missing rows and trailer in the expected bytes belong to this result: the failed
        // header ends the export before any section starts.
        EXPECT_EQ(result, AnalysisWriteResult::Stopped);
        EXPECT_EQ(bytes, c.expected);
        EXPECT_EQ(failing.Errors(), std::vector<wxString>{wxString::FromUTF8(c.message)});
    }
}

// A file field copies its file (names relative to the data folder) with no line end of its own; an
// empty name copies nothing and the line keeps its end; a file that cannot be copied stops the export.
TEST_F(AnalysisDataFileTest, FileFieldsCopyTheirFile) {
    const std::string data = xdg.DataHome() + "/Zeblin";
    // The full flag also creates the missing parent folders.
    wxFileName::Mkdir(wxString::FromUTF8(data), 0777, wxPATH_MKDIR_FULL);
    // Used only for its path: a folder given as the file to include.
    TempDir files;
    // Mixed line ends, a tab, a two-byte UTF-8 letter and no final line end: a copy that went
    // through text conversion or added an ending would differ.
    const std::string included = "line1\nline2 \xc3\xa4\r\n\tend";
    dir.Write("abs.txt", included);
    std::FILE* relative = std::fopen((data + "/inc.txt").c_str(), "wb");
    ASSERT_NE(relative, nullptr);
    std::fputs("relative\n", relative);
    std::fclose(relative);
    // Opening a pipe for reading normally waits for a writer, and nobody writes to this one. The
    // case expects error 22 at once instead of an export that hangs.
    ASSERT_EQ(::mkfifo((data + "/pipe").c_str(), 0600), 0);
    const std::string absolute = dir.File("abs.txt");
    // The template has a line with the file field between "<" and ">", then an empty line. After a
    // copied file the first line gets no end, so the one "\n" behind ">" is the empty line's. With
    // an empty name both lines end, giving "<>\n\n". When the copy fails the ">" is dropped but
    // both line ends remain. The numbers in the messages are errno values: 2 for a missing file,
    // 22 for an invalid argument, 21 for a folder.
    const struct Case {
        std::string value;
        std::string expected;
        std::string message;
    } cases[] = {
        {"inc.txt", "<relative\n>\n", ""},
        {absolute, "<" + included + ">\n", ""},
        {"", "<>\n\n", ""},
        {"missing.txt", "<\n\n", "Unable to open '" + data + "/missing.txt': 2."},
        {"pipe", "<\n\n", "Unable to open '" + data + "/pipe': 22."},
        {files.Path(), "<\n\n", "Unable to open '" + files.Path() + "': 21."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        AnalysisDialogs dialogs;
        const auto t = Template(
            "<ExportTemplate><Header><Line><Field value=\"&lt;\" format=\"%s\"/>"
            "<Field name=\"f\" type=\"file\" prompt=\"y\"/><Field value=\"&gt;\" format=\"%s\"/>"
            "</Line><Line/></Header></ExportTemplate>");
        wxPropertyGrid* grid = dialogs.ExportGrid(t);
        grid->SetPropertyValueString("Header.f", wxString::FromUTF8(c.value));
        FakeReaderReporter failing;
        bool ok = false;
        // Writes the header list alone, so these cases need no cloud and no part grids.
        const std::string bytes = Captured([&](AnalysisOutput& out) {
            ok = WriteExportLines(out, grid, "Header", t->headerLines, 0, 1, 1, failing);
        });
        // A case without a message is one that must succeed.
        EXPECT_EQ(ok, c.message.empty());
        EXPECT_EQ(bytes, c.expected);
        if (c.message.empty()) {
            EXPECT_TRUE(failing.Errors().empty());
        } else {
            ASSERT_EQ(failing.Errors().size(), 1u);
            EXPECT_EQ(failing.Errors()[0].utf8_string(), c.message);
        }
    }
}

// Every format is checked against the value it receives before anything is written.
TEST_F(AnalysisDataFileTest, FormatsThatCannotPrintTheirValueAreRefused) {
    // The refused formats differ in kind: a text conversion for a number, "%n", which stores
    // through a pointer, two conversions for one value, a width taken from a further argument, a
    // lone percent sign, and a long double length for a double. The ID field without type or
    // format fails as well, because the default " %s" cannot print its number. A field without a
    // name is called by its value in the message, as in '7'.
    const struct Case {
        const char* place;  // Header line, Values row or Trailer line
        const char* field;
        const char* message;
    } cases[] = {
        {"Header", "<Field name=\"n\" propvalue=\"NObjects\" type=\"int\" format=\" %s\"/>",
         "Invalid format ' %s' for the field 'n' in export template."},
        {"Values", "<Field name=\"ID\" format=\"%n\"/>",
         "Invalid format '%n' for the field 'ID' in export template."},
        {"Values", "<Field name=\"X\" type=\"real\" format=\"%d %d\"/>",
         "Invalid format '%d %d' for the field 'X' in export template."},
        {"Values", "<Field name=\"mat\" type=\"int\" prompt=\"y\" format=\"%*d\"/>",
         "Invalid format '%*d' for the field 'mat' in export template."},
        {"Values", "<Field value=\"7\" type=\"int\" format=\"%\"/>",
         "Invalid format '%' for the field '7' in export template."},
        {"Values", "<Field name=\"ID\"/>", "Invalid format ' %s' for the field 'ID' in export template."},
        {"Trailer", "<Field value=\"x\" format=\"%d\"/>",
         "Invalid format '%d' for the field 'x' in export template."},
        {"Trailer", "<Field value=\"1.5\" type=\"real\" format=\"%Lf\"/>",
         "Invalid format '%Lf' for the field '1.5' in export template."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const std::string place = c.place;
        std::string xml = "<ExportTemplate>";
        if (place == "Header") xml += std::string("<Header><Line>") + c.field + "</Line></Header>";
        // The Values line is present in every case, left empty when the field under test sits in
        // the header or trailer, so the writer has a row to pass on its way to the trailer.
        xml += "<Model><Section><Values><Line>";
        if (place == "Values") xml += c.field;
        xml += "</Line></Values></Section></Model>";
        if (place == "Trailer") xml += std::string("<Trailer><Line>") + c.field + "</Line></Trailer>";
        const auto t = Template(xml + "</ExportTemplate>");
        ASSERT_TRUE(t);
        FakeReaderReporter checking;
        EXPECT_FALSE(CheckExportFormats(*t, checking));
        // Plain string equality is enough here, as the messages are ASCII.
        EXPECT_EQ(checking.Errors(), std::vector<wxString>{c.message});

        // Without the check the writer refuses the format all the same and prints nothing through it.
        FakeReaderReporter writing;
        AnalysisDialogs dialogs;
        std::vector<wxPropertyGrid*> grids{dialogs.PartGrid(t)};
        const AnalysisPoints points(MakeCloud({{1, 0, 0, Label(6, 0)}}), 1);
        AnalysisWriteResult result = AnalysisWriteResult::Written;
        const std::string bytes = Captured([&](AnalysisOutput& out) {
            result = WriteAnalysisData(out, *t, dialogs.ExportGrid(t), 1, 1, points, grids, nullptr, writing);
        });
        EXPECT_EQ(result, AnalysisWriteResult::Stopped);
        // The object count, the point's number and its x are 1, and the trailer's 1.5 starts with
        // that digit, so a value printed through one of those formats would show up. The output is
        // added to the failure message.
        EXPECT_EQ(bytes.find('1'), std::string::npos) << bytes;
        EXPECT_EQ(writing.Errors(), std::vector<wxString>{c.message});
    }
    // The accepted counterpart: "%n" is allowed on the header's file field, " %lu" suits the
    // point's number, and the file field in the row has the default text format.
    const auto good = Template(
        "<ExportTemplate><Header><Line><Field name=\"f\" type=\"file\" format=\"%n\"/>"
        "</Line></Header><Model><Section><Values><Line><Field name=\"ID\" format=\" %lu\"/>"
        "<Field name=\"f\" type=\"file\" prompt=\"y\"/></Line></Values></Section></Model>"
        "</ExportTemplate>");
    // A file field of a line prints nothing through its format; in a row it prints its name as text.
    EXPECT_TRUE(CheckExportFormats(*good, reporter));
    EXPECT_TRUE(reporter.Errors().empty());
}

// The progress hears of every 100000th point of a section, 0 included; a cancel at the first update
// writes exactly that point's rows and nothing after them.
TEST_F(AnalysisDataFileTest, ProgressAndCancel) {
    // A point of the first section takes two lines, its number and a dash, which shows whether a
    // cancel finishes the point it came at. The "end" and "T" trailers mark how far the writing
    // went.
    const auto t = Template(
        "<ExportTemplate><Model><Section><Values><Line><Field name=\"ID\" format=\"%d\"/></Line>"
        "<Line><Field value=\"-\" format=\"%s\"/></Line></Values><Trailer><Line>"
        "<Field value=\"end\"/></Line></Trailer></Section><Section><Values><Line>"
        "<Field name=\"ID\" format=\"%d\"/></Line></Values></Section></Model><Trailer><Line>"
        "<Field value=\"T\"/></Line></Trailer></ExportTemplate>");
    AnalysisDialogs dialogs;
    std::vector<wxPropertyGrid*> grids{dialogs.PartGrid(t), dialogs.PartGrid(t)};
    std::vector<CloudPoint> many;
    // The points alternate between the two parts. 250001 of them pass 100000 twice, so a section
    // reports at 0, 100000 and 200000, and the last point lies beyond the last report.
    for (int i = 0; i < 250001; ++i) many.push_back({double(i), 0, 0, Label(6, i % 2)});
    const AnalysisPoints points(MakeCloud(many), grids.size());

    std::vector<std::pair<uint64_t, uint64_t>> calls;
    const std::string all = Captured([&](AnalysisOutput& out) {
        // No export grid is passed: outside the rows this template has constants only, so no
        // prompted value is looked up.
        EXPECT_EQ(WriteAnalysisData(
                      out, *t, nullptr, 1, 1, points, grids,
                      [&calls](uint64_t written, uint64_t total) {
                          calls.emplace_back(written, total);
                          return true;
                      },
                      reporter),
                  AnalysisWriteResult::Written);
    });
    // The same three reports come twice, because the count starts again with the second section
    // while the total stays that of one section.
    const std::vector<std::pair<uint64_t, uint64_t>> expected{
        {0, 250001}, {100000, 250001}, {200000, 250001}, {0, 250001}, {100000, 250001}, {200000, 250001}};
    EXPECT_EQ(calls, expected);
    // The first section's last rows and trailer, the second section numbered from 1 again.
    EXPECT_NE(all.find("250001\n-\n end\n1\n2\n"), std::string::npos);
    // The second section has no trailer, so the template's own follows its last number directly.
    const std::string tail = "250001\n T\n";
    EXPECT_EQ(all.substr(all.size() - tail.size()), tail);

    // Cancels once at the very first report and once in the middle of the first section, when
    // 100000 points are already written.
    for (uint64_t cancelAt : {uint64_t(0), uint64_t(100000)}) {
        SCOPED_TRACE(cancelAt);
        AnalysisWriteResult result = AnalysisWriteResult::Written;
        const std::string bytes = Captured([&](AnalysisOutput& out) {
            // The callback returns false to cancel. For 100000 it lets the report at 0 pass and
            // stops at the next.
            result = WriteAnalysisData(
                out, *t, nullptr, 1, 1, points, grids,
                [cancelAt](uint64_t written, uint64_t) { return written != cancelAt; }, reporter);
        });
        EXPECT_EQ(result, AnalysisWriteResult::Cancelled);
        // With so little output the whole text can be compared; the later cancel is checked by its
        // ending below.
        if (cancelAt == 0) {
            EXPECT_EQ(bytes, "1\n-\n");
        }
        // The point whose update said cancel is the last one written.
        const std::string last = std::to_string(cancelAt + 1) + "\n-\n";
        // A report comes before its point is written, so cancelling at 100000 still ends with
        // number 100001 and its dash.
        EXPECT_EQ(bytes.substr(bytes.size() - last.size()), last);
        EXPECT_EQ(bytes.find("end"), std::string::npos);
    }
}

// Points are found by the low 16 bits of their label, whatever the array type; a cloud without labels
// has no part's points.
TEST_F(AnalysisDataFileTest, PointsSortByPartOnce) {
    // The points must come out the same whether the labels are in the default array type or in an
    // int array.
    for (bool intLabels : {false, true}) {
        const AnalysisPoints points(MakeCloud({{0, 0, 0, Label(6, 2)},
                                               {1, 0, 0, Label(7, 0)},
                                               {2, 0, 0, Label(6, 2)},
                                               {3, 0, 0, Label(4, 65535)},
                                               {4, 0, 0, Label(5, 1)}},
                                              intLabels),
                                    3);
        // The total includes the point labelled 65535, which belongs to none of the three parts
        // and appears in none of the ranges below.
        EXPECT_EQ(points.PointCount(), 5u);
        EXPECT_EQ(std::vector<vtkIdType>(points.Begin(0), points.End(0)), std::vector<vtkIdType>{1});
        EXPECT_EQ(std::vector<vtkIdType>(points.Begin(1), points.End(1)), std::vector<vtkIdType>{4});
        // Within a part the points keep their cloud order. The extra parentheses stop the macro
        // from splitting the list at its comma.
        EXPECT_EQ(std::vector<vtkIdType>(points.Begin(2), points.End(2)), (std::vector<vtkIdType>{0, 2}));
        double xyz[3];
        // The index is the point's id in the cloud, as the ranges give it, not its place within a
        // part: id 2 is the point with x 2.
        points.Coordinates(2, xyz);
        EXPECT_EQ(xyz[0], 2);
    }
    auto unlabelled = MakeCloud({{0, 0, 0, 0}});
    // SceneIndex is the array that holds the labels. Removing it leaves the point itself in the
    // cloud, so it is still counted below but has no part.
    unlabelled->GetPointData()->RemoveArray("SceneIndex");
    const AnalysisPoints none(unlabelled, 1);
    EXPECT_EQ(none.PointCount(), 1u);
    // Equal ends make an empty range, so a loop over the part simply does nothing.
    EXPECT_EQ(none.Begin(0), none.End(0));
}
}  // namespace
