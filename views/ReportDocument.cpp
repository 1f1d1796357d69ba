/*
 * Writes an HTML report to a stream piece by piece, with the formatting of its times, values and
 * image names. The markup balances only in the right order: WriteHead opens the body, then for
 * each step WriteTable opens a div, WriteFigure adds to it and EndStep closes it, and End closes
 * the body. Texts passed in are escaped on the way out. The clock can be exchanged, so that the
 * date in a report can be fixed.
 */
#include "views/ReportDocument.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "views/HtmlText.h"

// Opposite views carry opposite vectors: Front has 0, 0, -1 and Back 0, 0, 1.
const ReportViewSpec ReportViews[6] = {
    {ReportFront, "Front", {0, 0, -1}},  {ReportBack, "Back", {0, 0, 1}}, {ReportTop, "Top", {0, -1, 0}},
    {ReportBottom, "Bottom", {0, 1, 0}}, {ReportLeft, "Left", {1, 0, 0}}, {ReportRight, "Right", {-1, 0, 0}},
};

namespace {
ReportClock& InstalledClock() {
    // Made at the first call, so the clock can be set even while other static objects are still
    // being constructed.
    static ReportClock clock;
    return clock;
}
}  // namespace

// Returns the clock that was installed before; passing it back in restores it.
ReportClock SetReportClock(ReportClock clock) {
    ReportClock previous = std::move(InstalledClock());
    InstalledClock() = std::move(clock);
    return previous;
}

// The reference is to the installed clock itself, so it shows the effect of a later
// SetReportClock.
const ReportClock& CurrentReportClock() {
    return InstalledClock();
}

std::string FormatReportTime(std::time_t time) {
    std::tm local{};
    // Fills the local struct instead of the static one that localtime shares between callers.
    localtime_r(&time, &local);
    char text[32];
    // When strftime returns 0 the contents of the buffer are unspecified, so they must not be
    // returned.
    if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) return std::string();
    return text;
}

std::string FormatReportValue(double value, bool isInteger) {
    char text[64];
    if (isInteger) {
        // 2^63 is exactly representable; everything at or above it would overflow the cast.
        constexpr double Limit = 9223372036854775808.0;
        // Cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
        const double cut = std::trunc(value);
        long long whole = 0;
        // Casting a NaN or an out-of-range double to long long is undefined, so NaN becomes 0 and
        // values too large, infinities included, stop at the nearest limit. The lower test is a
        // strict < because -2^63 itself still fits.
        if (std::isnan(cut))
            whole = 0;
        else if (cut >= Limit)
            whole = std::numeric_limits<long long>::max();
        else if (cut < -Limit)
            whole = std::numeric_limits<long long>::min();
        else
            whole = static_cast<long long>(cut);
        std::snprintf(text, sizeof text, "%lld", whole);
        return text;
    }
    // Five significant digits, padded with blanks on the left to six characters: 1234567 becomes
    // "1.2346e+06" and 1.5 becomes "   1.5".
    std::snprintf(text, sizeof text, "%6.5g", value);
    std::string out = text;
    // The process locale may write another decimal separator; the report always uses ".".
    const char* point = std::localeconv()->decimal_point;
    const std::string separator = point && *point ? point : ".";
    if (separator != ".") {
        // %g writes at most one separator and no digit grouping, so replacing the first is enough.
        // Values such as 100 or inf have none. The separator may be longer than one byte, hence
        // its size in the replacement.
        const size_t at = out.find(separator);
        if (at != std::string::npos) out.replace(at, separator.size(), ".");
    }
    return out;
}

// Base "run", field "a/b", view "Top" and extension "PNG" give "run-a_b-Top.png".
std::string ReportImageName(const std::string& base, const std::string& field, const std::string& view,
                            const std::string& extension) {
    std::string safeField = field;
    // A slash in a field name would otherwise name a directory. Only the field is changed; base
    // goes in as it is.
    for (char& c : safeField)
        if (c == '/' || c == '\\') c = '_';
    std::string ext = extension;
    // Lower case is what WriteImage matches its types against. Only ASCII letters change, whatever
    // the locale.
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return base + "-" + safeField + "-" + view + "." + ext;
}

void ReportDocument::WriteHead(const std::string& title) {
    const std::string name = EscapeHtml(title);
    // Without a clock of its own the document takes the system time.
    const std::string dateTime = FormatReportTime(clock_ ? clock_() : std::time(nullptr));
    out_ << "<!DOCTYPE html>\n"
            "<html>\n"
            "<head>\n"
            "<meta charset='utf-8' />\n"
         << "<title>" << name << "</title>\n"
         << "  <style>\n"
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
         << "  <div style='float:right;font-size:small'>" << EscapeHtml(dateTime) << "</div>\n"
         << "  <div style='font-size:xx-large'>" << name << "</div>\n"
         << "</div>\n";
}

void ReportDocument::WriteDescription(const std::string& description) {
    // Returns before the rules are written, so an empty description does not leave two bare lines.
    if (description.empty()) return;
    out_ << "<hr />\n<p>" << EscapeHtml(description) << "</p>\n<hr />\n";
}

void ReportDocument::WriteTable(const std::string& caption, const std::string& pointCount,
                                const std::string& filter, const std::vector<ReportRow>& rows) {
    // The caption line has no line end of its own: the first row follows it directly.
    out_ << "  <table class='blkctr center'>\n"
         << "    <caption>" << EscapeHtml(caption) << "</caption>"
         << "    <tr>\n"
            "      <th>Field</th>\n"
            "      <th>Minimum</th>\n"
            "      <th>Maximum</th>\n"
            "    </tr>\n"
            "    <tr>\n"
            "      <td>Particles</td>\n"
         << "      <td colspan='2'>" << EscapeHtml(pointCount) << "</td>\n"
         << "    </tr>\n";
    if (!filter.empty())
        out_ << "    <tr>\n"
                "      <td>Filter</td>\n"
             << "      <td colspan='2'>" << EscapeHtml(filter) << "</td>\n"
             << "    </tr>\n";
    for (const ReportRow& row : rows) {
        out_ << "    <tr>\n"
             << "      <td>" << EscapeHtml(row.name) << "</td>\n";
        // A row without a range still gets its two cells, left empty, so that the table keeps
        // three columns.
        for (double value : {row.minimum, row.maximum})
            out_ << "      <td>" << (row.hasRange ? FormatReportValue(value, row.isInteger) : std::string())
                 << "</td>\n";
        out_ << "    </tr>\n";
    }
    // The div opened here stays open for the step's figures until EndStep.
    out_ << "  </table>\n"
            "  <br />\n"
            "<div>\n";
}

// The image name is written in two forms: "a b.png" becomes "a%20b.png" in src and stays readable
// in alt. PercentEncode also encodes "/", so the name has to be a plain file name without a
// directory.
void ReportDocument::WriteFigure(const std::string& caption, const std::string& imageName) {
    out_ << "<figure class='center'>\n"
         << "  <figcaption><p class='center'>" << EscapeHtml(caption) << "</p></figcaption>\n"
         << "  <img src='" << PercentEncode(imageName) << "' alt='" << EscapeHtml(imageName)
         << "' width='800'>\n"
         << "</figure>\n";
}

// The div is closed in either case, so a step that ended early still leaves balanced markup; only
// a complete one gets the dividing rule.
void ReportDocument::EndStep(bool complete) {
    out_ << "</div>\n";
    if (complete) out_ << "<hr />\n";
}

void ReportDocument::End() {
    out_ << "</body>\n</html>\n";
    // Pushes out buffered text now, so that a failed write shows in the stream's state when End
    // returns.
    out_.flush();
}
