#pragma once

#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// The HTML report of a time series as text: its head, the optional description, one table per field
// and step with the figures after it, and the closing lines. Kept apart from the scene so that the
// document is the same whatever writes the figures, and can be checked without a window. Every text
// that comes from the user or the data is escaped; image names are percent-encoded in src.

// The views a report draws, as bits.
enum ReportView {
    ReportBottom = 1,
    ReportFront = 2,
    ReportLeft = 4,
    ReportBack = 8,
    ReportRight = 16,
    ReportTop = 32
};

// One view: its bit, its untranslated name (used in image names) and the normal of its cut plane;
// the camera looks from the negated normal.
struct ReportViewSpec {
    int bit;
    const char* name;
    double normal[3];
};

// The six views in the order in which each step's figures are made: Front, Back, Top, Bottom, Left, Right.
extern const ReportViewSpec ReportViews[6];

// One field's row: its name and the range over the step's points that pass the filter; hasRange is
// false when no point passes (the cells stay empty).
struct ReportRow {
    std::string name;  // UTF-8
    bool isInteger = false;
    bool hasRange = false;
    double minimum = 0;
    double maximum = 0;
};

// Where the report takes its time stamp from; tests fix it.
using ReportClock = std::function<std::time_t()>;

// The clock of the page's reports (empty: the system's clock). Replacing it returns the previous one.
ReportClock SetReportClock(ReportClock clock);
const ReportClock& CurrentReportClock();

// Local date and time as "YYYY-MM-DD HH:MM:SS".
std::string FormatReportTime(std::time_t time);

// A range value of an integer field: cut toward zero to a 64-bit integer (NaN gives 0, values beyond
// the 64-bit range give its ends). Of any other field: "%6.5g" with "." as the decimal separator.
std::string FormatReportValue(double value, bool isInteger);

// The file name of a figure: base, field and view joined by "-", then "." and the extension in lower
// case. Path separators in the field name become "_", so a figure never lands outside its folder.
std::string ReportImageName(const std::string& base, const std::string& field, const std::string& view,
                            const std::string& extension);

class ReportDocument {
  public:
    // The clock gives the time stamp of the head; an empty one reads the system's clock.
    ReportDocument(std::ostream& out, ReportClock clock) : out_(out), clock_(std::move(clock)) {}

    // From the doctype to the header block with the title (the report's base name) and the local
    // time the clock gives now.
    void WriteHead(const std::string& title);
    // The description between two rules; nothing for an empty one.
    void WriteDescription(const std::string& description);
    // A step's table: caption, point count (already grouped), the filter row (only for a filter),
    // a row per field, then the opening of the figures' block.
    void WriteTable(const std::string& caption, const std::string& pointCount, const std::string& filter,
                    const std::vector<ReportRow>& rows);
    // One figure: the caption (translated view name) and the image's file name (no folder).
    void WriteFigure(const std::string& caption, const std::string& imageName);
    // Closes the figures' block; a complete step also gets its rule.
    void EndStep(bool complete);
    void End();

    bool Good() const { return out_.good(); }

  private:
    std::ostream& out_;
    ReportClock clock_;
};
