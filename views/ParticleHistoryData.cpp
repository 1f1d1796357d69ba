/*
 * Turns the texts of the history chart's setup into numbers and its results back into text.
 * ParsePointList yields sorted one-based ranges, CountPointIds adds up their sizes without
 * expanding them, and TooManySeriesMessage judges a series count before a chart is drawn.
 * PointHistoryText works the other way and writes a list that ParsePointList can read.
 */
#include "views/ParticleHistoryData.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include <wx/intl.h>

#include "base/Helpers.h"

namespace {

// strtoll stops at the largest or smallest long long on overflow, so an overlong number fails the
// range check instead of wrapping to a valid id.
long long LeadingNumber(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace

PointList ParsePointList(const std::string& text, long long pointCount) {
    PointList list;
    size_t start = 0;
    // Uses <= so that a text ending in a comma gets one more, empty token; after the last token
    // start is size + 1 and the loop ends.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string token = text.substr(start, comma - start);
        start = comma + 1;
        if (token.empty()) continue;
        // With 20 points, "7-3,12" gives the ranges 3 to 7 and 12 to 12 and sets several. A
        // leading hyphen is a separator too: "-5" reads as 0 to 5 and makes the list invalid.
        const size_t hyphen = token.find('-');
        PointRange range;
        if (hyphen == std::string::npos) {
            range.low = range.high = LeadingNumber(token);
        } else {
            range.low = LeadingNumber(token.substr(0, hyphen));
            range.high = LeadingNumber(token.substr(hyphen + 1));
        }
        if (range.low > range.high) std::swap(range.low, range.high);
        // One bad range discards those already read, so a caller gets the whole list or none of
        // it.
        if (range.low < 1 || range.high > pointCount) return PointList{{}, false, false};
        list.ranges.push_back(range);
        if (range.low != range.high) list.several = true;
    }
    std::sort(list.ranges.begin(), list.ranges.end(), [](const PointRange& a, const PointRange& b) {
        return a.low != b.low ? a.low < b.low : a.high < b.high;
    });
    return list;
}

long long CountPointIds(const PointList& points) {
    long long count = 0;
    for (const PointRange& range : points.ranges) {
        // high - low cannot overflow: both are at least 1.
        const long long ids = range.high - range.low + 1;
        // Compares by subtracting, because count + ids could itself overflow.
        if (ids <= 0 || count > LLONG_MAX - ids) return LLONG_MAX;
        count += ids;
    }
    return count;
}

std::string PointHistoryText(const std::vector<int64_t>& history) {
    std::string text;
    for (int64_t point : history) {
        if (!text.empty()) text += ',';
        // Zero-based 0 and 4 become "1,5".
        text += std::to_string(static_cast<long long>(point) + 1);
    }
    return text;
}

double HistoryTimeScale(const wxString& text) {
    double scale = 0;
    // Written as !(scale > 0) so that a NaN also falls back to 1.
    if (!text.ToDouble(&scale) || !(scale > 0)) return 1.0;
    return scale;
}

wxString TooManySeriesMessage(long long count) {
    if (count <= MaxChartSeries) return wxString();
    // The translated message spells out the limit, so changing the constant must fail the build
    // until the text is changed as well.
    static_assert(MaxChartSeries == 1000, "the message names the limit");
    return wxString::Format(_("Too many series: %s.  At most 1000 can be charted."),
                            wxString::FromUTF8(FormatCount(count)));
}

std::string HistoryColumnName(const std::string& displayName, long long id) {
    return displayName + " #" + FormatCount(id);
}
