// The report's text as its writer makes it: head, description, tables and figures, and the two
// functions that keep user text and image names from breaking the document.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>

#include "views/HtmlText.h"
#include "views/ReportDocument.h"

namespace {

// 2026-03-04 05:06:07 local time.
std::time_t FixedTime() {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 126 is 2026 and 2 is March.
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_hour = 5;
    t.tm_min = 6;
    t.tm_sec = 7;
    // A negative value lets mktime work out whether daylight saving applies. A fixed 0 or 1 could
    // shift the hour in some time zones.
    t.tm_isdst = -1;
    // mktime reads the fields as local time, so the header shows the same text in whatever zone
    // the test runs.
    return std::mktime(&t);
}

// The exact text from the doctype to the end of the header block. The title run_0001 appears in it
// twice and the date is the one from FixedTime, so it fits only a document made with both.
const char* const Head =
    "<!DOCTYPE html>\n"
    "<html>\n"
    "<head>\n"
    "<meta charset='utf-8' />\n"
    "<title>run_0001</title>\n"
    "  <style>\n"
    "    @media all {\n"
    "      .page-break { display:none; }\n"
    "    }\n"
    "    @media print {\n"
    "      .page-break { display:block; page-break-before:always; }\n"
    "    }\n"
    "    .blkctr { margin:0 auto }\n"
    "    .center { text-align:center}\n"
    "     body {\n"
    "       margin:0 auto;\n"
    "       width:900px;\n"
    "     }\n"
    "     figure {\n"
    "       border:1px solid black;\n"
    "       width:100%;\n"
    "       box-sizing:border-box;\n"
    "       margin:1em 0;\n"
    "     }\n"
    "     figure img {\n"
    "       max-width:100%;\n"
    "       height:auto;\n"
    "     }\n"
    "     figcaption {\n"
    "       font-size:large;\n"
    "     }\n"
    "     table {\n"
    "       border:solid 1px black;\n"
    "       border-collapse:collapse;\n"
    "     }\n"
    "     table caption {\n"
    "       font-size:large;\n"
    "     }\n"
    "     table td {\n"
    "       border:solid 1px black;\n"
    "       padding:4px;\n"
    "     }\n"
    "  </style>\n"
    "</head>\n"
    "<body>\n"
    "<div style='background-color:#e0e0e0;border-radius:8px;padding:4px'>\n"
    "  <div style='float:right;font-size:small'>2026-03-04 05:06:07</div>\n"
    "  <div style='font-size:xx-large'>run_0001</div>\n"
    "</div>\n";

}  // namespace

TEST(HtmlText, EscapesTheFiveSpecialCharactersAndEncodesImageNames) {
    // EscapeHtml changes just the five markup characters and passes UTF-8 through. The apostrophe
    // matters because the document puts its attributes in single quotes. PercentEncode works byte
    // by byte, so the two bytes C3 BC become %C3%BC, and it encodes slashes as well, so a name
    // stays a single path segment. The literal is split after \xbc because the c that follows is a
    // hex digit and would be read as part of the escape.
    const struct {
        const char* text;
        const char* escaped;
        const char* encoded;
    } cases[] = {
        {"plain-name_1.png", "plain-name_1.png", "plain-name_1.png"},
        {"<b>&'\"", "&lt;b&gt;&amp;&apos;&quot;", "%3Cb%3E%26%27%22"},
        {"a b#c?d%e", "a b#c?d%e", "a%20b%23c%3Fd%25e"},
        {"Dr\xc3\xbc"
         "ck.png",
         "Dr\xc3\xbc"
         "ck.png",
         "Dr%C3%BCck.png"},
        {"x/y\\z", "x/y\\z", "x%2Fy%5Cz"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EscapeHtml(c.text), c.escaped);
        EXPECT_EQ(PercentEncode(c.text), c.encoded);
    }
}

// Runs the calls in document order: head, description, table, figures, then the two closing calls.
// WriteTable leaves a div open after the table for the figures, and it is closed only once they
// are written, so the order matters.
TEST(ReportDocument, OneFieldThreeViewsIsTheFormatByteForByte) {
    std::ostringstream out;
    ReportDocument document(out, FixedTime);
    document.WriteHead("run_0001");
    // An empty description writes nothing: in the expected text the table follows the header
    // directly.
    document.WriteDescription("");
    // A row reads as field name, integer or not, has a range or not, minimum, maximum.
    document.WriteTable("run_0001: P", "1,234", "", {{"P", false, true, 0.5, 2.25}});
    for (const char* view : {"Front", "Top", "Right"})
        document.WriteFigure(view, std::string("run_0001-P-") + view + ".png");
    document.EndStep(true);
    document.End();
    // Real values are padded on the left to six characters, which is why 0.5 has three spaces
    // before it and 2.25 has two. The caption's line has no line break before the first row.
    const std::string expected = std::string(Head) +
                                 "  <table class='blkctr center'>\n"
                                 "    <caption>run_0001: P</caption>    <tr>\n"
                                 "      <th>Field</th>\n"
                                 "      <th>Minimum</th>\n"
                                 "      <th>Maximum</th>\n"
                                 "    </tr>\n"
                                 "    <tr>\n"
                                 "      <td>Particles</td>\n"
                                 "      <td colspan='2'>1,234</td>\n"
                                 "    </tr>\n"
                                 "    <tr>\n"
                                 "      <td>P</td>\n"
                                 "      <td>   0.5</td>\n"
                                 "      <td>  2.25</td>\n"
                                 "    </tr>\n"
                                 "  </table>\n"
                                 "  <br />\n"
                                 "<div>\n"
                                 "<figure class='center'>\n"
                                 "  <figcaption><p class='center'>Front</p></figcaption>\n"
                                 "  <img src='run_0001-P-Front.png' alt='run_0001-P-Front.png' width='800'>\n"
                                 "</figure>\n"
                                 "<figure class='center'>\n"
                                 "  <figcaption><p class='center'>Top</p></figcaption>\n"
                                 "  <img src='run_0001-P-Top.png' alt='run_0001-P-Top.png' width='800'>\n"
                                 "</figure>\n"
                                 "<figure class='center'>\n"
                                 "  <figcaption><p class='center'>Right</p></figcaption>\n"
                                 "  <img src='run_0001-P-Right.png' alt='run_0001-P-Right.png' width='800'>\n"
                                 "</figure>\n"
                                 "</div>\n"
                                 "<hr />\n"
                                 "</body>\n"
                                 "</html>\n";
    EXPECT_EQ(out.str(), expected);
    // Checked after End, so it covers the whole run of writes.
    EXPECT_TRUE(document.Good());
}

TEST(ReportDocument, FilterRowAndDescriptionComeOnlyWithTheirText) {
    for (bool withText : {false, true}) {
        std::ostringstream out;
        ReportDocument document(out, FixedTime);
        document.WriteHead("r");
        document.WriteDescription(withText ? "Run of <script>x</script>" : "");
        // The empty row list leaves the table with only its heading, the particle count and, when
        // there is one, the filter row.
        document.WriteTable("r: T", "3", withText ? "VX<VY" : "", {});
        // The text is taken before EndStep and End, so a rule found in it can only come from the
        // description. The search string below is 8 characters long, hence the + 8; the two inner
        // divs close in mid-line and do not match it.
        const std::string text = out.str();
        // The header block ends with the first "</div>" at the start of a line.
        const size_t tail = text.find("\n</div>\n") + 8;
        if (withText) {
            const std::string block = "<hr />\n<p>Run of &lt;script&gt;x&lt;/script&gt;</p>\n<hr />\n";
            // Comparing from tail pins the place as well as the text: the description comes right
            // after the header block, with its markup escaped.
            EXPECT_EQ(text.substr(tail, block.size()), block);
            EXPECT_NE(
                text.find(
                    "    <tr>\n      <td>Filter</td>\n      <td colspan='2'>VX&lt;VY</td>\n    </tr>\n"),
                std::string::npos);
        } else {
            // The expected text is 30 characters long. Finding it at tail shows that nothing
            // stands between the header and the table.
            EXPECT_EQ(text.substr(tail, 30), "  <table class='blkctr center'");
            EXPECT_EQ(text.find("Filter"), std::string::npos);
            EXPECT_EQ(text.find("<hr />"), std::string::npos);
        }
        // Without field rows the table ends after the point count (and filter) row.
        const std::string end = "    </tr>\n  </table>\n  <br />\n<div>\n";
        // The open div at the end is the one that the figures go into.
        EXPECT_EQ(text.substr(text.size() - end.size()), end);
    }
}

TEST(ReportDocument, RangeCellsByFieldKind) {
    const double big = 5e9, huge = 1e30;
    // Integer fields are cut toward zero, so -2.9 gives -2 and not -3. A value past the 64-bit
    // range is held at the largest 64-bit integer, and a NaN becomes 0. Reals keep five
    // significant digits in at least six characters: 0.000123456 becomes 0.00012346, which is
    // already wider than six and gets no padding. A row without a range keeps its two cells but
    // leaves them empty, whatever its numbers are.
    const struct {
        ReportRow row;
        const char* minimum;
        const char* maximum;
    } cases[] = {
        {{"I", true, true, 3, 7}, "3", "7"},
        {{"I", true, true, -2.9, 2.9}, "-2", "2"},                    // cut toward zero
        {{"L", true, true, -big, big}, "-5000000000", "5000000000"},  // no 32-bit wrap
        {{"U", true, true, 0, huge}, "0", "9223372036854775807"},
        {{"N", true, true, std::numeric_limits<double>::quiet_NaN(), 1}, "0", "1"},
        {{"R", false, true, 0.000123456, 123456789}, "0.00012346", "1.2346e+08"},
        {{"R", false, true, -1.5, 42}, "  -1.5", "    42"},
        {{"E", false, false, 1, 2}, "", ""},  // no point passes the filter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.name + " " + c.minimum);
        std::ostringstream out;
        // The table can be written without a head. The document is a temporary that is gone after
        // this statement; the text stays in the stream.
        ReportDocument(out, FixedTime).WriteTable("x", "1", "", {c.row});
        // The closing table tag is part of the text, so the row must also be the last one.
        const std::string expected = "    <tr>\n      <td>" + c.row.name + "</td>\n      <td>" + c.minimum +
                                     "</td>\n      <td>" + c.maximum + "</td>\n    </tr>\n  </table>\n";
        EXPECT_NE(out.str().find(expected), std::string::npos) << out.str();
    }
}

TEST(ReportDocument, RealsUseAPointUnderACommaLocale) {
    // A null locale only asks for the current one. The string it returns may be overwritten by the
    // next setlocale call, so it is copied before the locale is changed.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // The second name is tried only when the first is not installed. A failed setlocale leaves the
    // locale as it was, so the skip has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma";
    const std::string value = FormatReportValue(2.25, false);
    // The locale belongs to the whole process. It is put back before the check, so later tests and
    // the failure message do not run under it.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(value, "  2.25");
}

TEST(ReportDocument, ImageNamesStayInTheirFolderAndTakeTheLowerCaseExtension) {
    // The name is base-field-view.extension. Both kinds of slash in a field name turn into
    // underscores, so ../a/b\c becomes .._a_b_c; the dots may stay because without a separator
    // they no longer lead to a parent folder. A hyphen in the base is kept.
    const struct {
        const char* base;
        const char* field;
        const char* view;
        const char* ext;
        const char* name;
    } cases[] = {
        {"run", "P", "Front", "PNG", "run-P-Front.png"},
        {"run-3", "P", "Top", "JPEG", "run-3-P-Top.jpeg"},
        {"run", "../a/b\\c", "Left", "BMP", "run-.._a_b_c-Left.bmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReportImageName(c.base, c.field, c.view, c.ext), c.name);
}

TEST(ReportDocument, ViewsComeInFigureOrderWithTheirNormals) {
    const char* names[] = {"Front", "Back", "Top", "Bottom", "Left", "Right"};
    // The bits are six different powers of two, so a set of views fits in one integer. Their order
    // is not the figure order: Bottom has bit 1 but comes fourth.
    const int bits[] = {2, 8, 32, 1, 4, 16};
    // Opposite views have opposite normals. Front looks along negative z, Top along negative y and
    // Right along negative x.
    const double normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(ReportViews[i].name, names[i]);
        EXPECT_EQ(ReportViews[i].bit, bits[i]);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(ReportViews[i].normal[k], normals[i][k]);
    }
}
