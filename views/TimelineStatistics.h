#pragma once

// What the timeline chart computes: the four statistics of a field in one time step, and which
// (field, statistic) pairs become its series.

#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

struct ChartFieldValues;

enum TimelineStatistic {
    TimelineAverage = 0,
    TimelineMaximum = 1,
    TimelineMinimum = 2,
    TimelineStdDev = 3,
    TimelineStatisticCount = 4
};

// "Average", "Maximum", "Minimum", "StdDev", translated once per run.
const wxString& TimelineStatisticName(int statistic);

// One step's statistics over the values of its items. A NaN value enters the sum (the average and
// the standard deviation are then NaN) but is neither maximum nor minimum; the standard deviation is
// the population form, worked out only when asked for (0 otherwise). A step without items has no statistics:
// all four are NaN, gaps in the chart's lines.
struct StepStatistics {
    double value[TimelineStatisticCount] = {0, 0, 0, 0};
};
StepStatistics ComputeStepStatistics(const ChartFieldValues& values, bool withStdDev);

// A field line of the setup dialog: its check mark and its four statistic boxes.
struct TimelineFieldChoice {
    bool checked = false;
    bool statistic[TimelineStatisticCount] = {false, false, false, false};
};
// The series: (field number, statistic) for each checked box of a checked field, by field, then by
// statistic.
std::vector<std::pair<int, int>> SelectTimelineSeries(const std::vector<TimelineFieldChoice>& fields);

// A series' column name: the field's name and the statistic's name in parentheses.
std::string TimelineColumnName(const std::string& fieldName, int statistic);
