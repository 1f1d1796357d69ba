#pragma once

// What the particle history chart makes of its setup: the point ids typed in the Points field, the
// field's preset from the picked points, the time scale and the number of series it may draw.

#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

// Ids low to high, both one-based and inside the step's points.
struct PointRange {
    long long low = 0;
    long long high = 0;
    bool operator==(const PointRange& other) const { return low == other.low && high == other.high; }
};

// The ranges of a Points text, sorted by low, then high (a repeated id stays repeated); several is set
// when a range holds more than one id. valid is false when a range leaves 1 .. pointCount, and the
// ranges are then empty.
struct PointList {
    std::vector<PointRange> ranges;
    bool several = false;
    bool valid = true;
};

// Tokens between commas (empty ones skipped), each a number or two numbers around its first hyphen,
// in either order; a number is what C reads at the start of its text (blanks, a sign, digits; text
// behind the digits ignored; no digits reads 0).
PointList ParsePointList(const std::string& text, long long pointCount);

// The number of ids the ranges name, repeats counted; held at the largest long long.
long long CountPointIds(const PointList& points);

// The Points field's preset: the picked zero-based points as one-based ids, oldest first, joined by
// commas.
std::string PointHistoryText(const std::vector<int64_t>& history);

// The Time Scale text as a number of the current locale; 1 when the whole text is not one or when it
// is not above 0.
double HistoryTimeScale(const wxString& text);

// A chart of more series than this would take minutes to draw and could not be read.
constexpr long long MaxChartSeries = 1000;
// The error for a chart of count series (above MaxChartSeries); empty when it may be drawn.
wxString TooManySeriesMessage(long long count);

// The name of the column of a field at a one-based id: the display name and the id with the user's
// digit grouping.
std::string HistoryColumnName(const std::string& displayName, long long id);
