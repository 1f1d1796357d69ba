/*
 * Reduces one field's values in one time step to four statistics, and turns the dialog's check
 * marks into an ordered list of series with names. ComputeStepStatistics picks the quickest way to
 * read the values and hands it as a function to Passes, which does the arithmetic.
 * TimelineStatistic's numbers index the values, the names and the check marks alike, so their
 * orders must agree.
 */
#include "views/TimelineStatistics.h"

#include <cmath>
#include <limits>

#include <wx/intl.h>

#include "views/ChartData.h"

const wxString& TimelineStatisticName(int statistic) {
    // Filled on the first call rather than at program start, so the translation in force at that
    // moment is the one kept.
    static const wxString names[TimelineStatisticCount] = {_("Average"), _("Maximum"), _("Minimum"),
                                                           _("StdDev")};
    static const wxString none;
    return statistic >= 0 && statistic < TimelineStatisticCount ? names[statistic] : none;
}

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The two passes over the values that valueAt(i) gives for i in 0 .. n - 1. The sums run in four
// independent parts so that the additions overlap.
template <class ValueAt>
StepStatistics Passes(vtkIdType n, bool withStdDev, ValueAt valueAt) {
    StepStatistics s;
    double sum[4] = {0, 0, 0, 0};
    // Each starts at the opposite extreme, so the first ordinary value replaces both. lowest() is
    // needed for the maximum: min() is positive and would beat data that is all negative.
    double maximum = std::numeric_limits<double>::lowest(), minimum = std::numeric_limits<double>::max();
    auto take = [&](double v, int part) {
        sum[part] += v;
        // Comparisons with a NaN are false: it changes neither.
        if (v > maximum) maximum = v;
        if (v < minimum) minimum = v;
    };
    vtkIdType i = 0;
    // With n = 10, two rounds take items 0 to 7 and the loop after them adds 8 and 9 to part 0.
    for (; i + 4 <= n; i += 4) {
        take(valueAt(i), 0);
        take(valueAt(i + 1), 1);
        take(valueAt(i + 2), 2);
        take(valueAt(i + 3), 3);
    }
    for (; i < n; ++i) take(valueAt(i), 0);
    const double average = ((sum[0] + sum[1]) + (sum[2] + sum[3])) / double(n);
    s.value[TimelineAverage] = average;
    s.value[TimelineMaximum] = maximum;
    s.value[TimelineMinimum] = minimum;
    if (withStdDev) {
        double squares[4] = {0, 0, 0, 0};
        auto deviation = [&](double v, int part) { squares[part] += (v - average) * (v - average); };
        // Needs the finished average, so every item is read a second time; valueAt must return the
        // same value in both passes.
        for (i = 0; i + 4 <= n; i += 4) {
            deviation(valueAt(i), 0);
            deviation(valueAt(i + 1), 1);
            deviation(valueAt(i + 2), 2);
            deviation(valueAt(i + 3), 3);
        }
        for (; i < n; ++i) deviation(valueAt(i), 0);
        s.value[TimelineStdDev] =
            std::sqrt(((squares[0] + squares[1]) + (squares[2] + squares[3])) / double(n));
    }
    return s;
}

}  // namespace

StepStatistics ComputeStepStatistics(const ChartFieldValues& values, bool withStdDev) {
    const vtkIdType n = values.count;
    if (n <= 0) {
        StepStatistics gaps;
        for (double& v : gaps.value) v = NaN;
        return gaps;
    }
    const vtkIdType* at = values.at;
    StepStatistics result;
    const bool typed = VisitTypedValues(values.array, [&](const auto* data, int stride, vtkIdType tuples) {
        // Without an item list, with one component per tuple and enough tuples, item i is simply
        // data[i] and needs no bounds test.
        if (!at && stride == 1 && n <= tuples) {
            result = Passes(n, withStdDev, [data](vtkIdType i) { return double(data[i]); });
        } else {
            // An item outside the array reads as NaN. Otherwise tuple t starts at t * stride:
            // tuple 5 of a three-component array gives data[15], its first component.
            result = Passes(n, withStdDev, [&](vtkIdType i) {
                const vtkIdType t = at ? at[i] : i;
                return t >= 0 && t < tuples ? double(data[t * stride]) : NaN;
            });
        }
    });
    if (!typed)
        result =
            Passes(n, withStdDev, [&](vtkIdType i) { return ChartValueAt(values.array, at ? at[i] : i); });
    return result;
}

// Field 0 checked with average and standard deviation, and field 1 unchecked but with boxes
// ticked, give (0, 0) and (0, 3).
std::vector<std::pair<int, int>> SelectTimelineSeries(const std::vector<TimelineFieldChoice>& fields) {
    std::vector<std::pair<int, int>> series;
    for (size_t f = 0; f < fields.size(); ++f) {
        if (!fields[f].checked) continue;
        for (int s = 0; s < TimelineStatisticCount; ++s)
            if (fields[f].statistic[s]) series.emplace_back(static_cast<int>(f), s);
    }
    return series;
}

std::string TimelineColumnName(const std::string& fieldName, int statistic) {
    return fieldName + " (" + TimelineStatisticName(statistic).utf8_string() + ")";
}
