// The pieces of the particle history and timeline charts that need no window: the Points grammar,
// its preset, the time scale, the series limit, the statistics of a step and the series selection.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkIntArray.h>
#include <vtkNew.h>
#include <vtkStringArray.h>

#include "support/TestSupport.h"
#include "views/ChartData.h"
#include "views/ParticleHistoryData.h"
#include "views/TimelineStatistics.h"

using namespace zeblin::test;

namespace {

// NaN compares unequal even to itself, so expected values that may hold it are compared with
// ExpectSame and not with EXPECT_EQ.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// Every row is read against a step of 10 points, so ids 1 to 10 are in range. Ranges come back
// with the lower id first and sorted, and repeats are kept rather than merged.
TEST(PointListGrammar, ReadsRangesOfTenPoints) {
    struct Case {
        const char* text;
        std::vector<PointRange> ranges;
        bool several;
        bool valid;
    };
    // Text after a number is dropped ("7x" gives 7, "3-5-9" gives 3 to 5) and empty items are
    // skipped, so a lone comma is valid and names nothing. One bad id discards the whole list:
    // "3,11" keeps no range for the 3. The several flag is set where a range spans more than one
    // id, and "2,2" leaves it unset.
    const Case cases[] = {
        {"5", {{5, 5}}, false, true},
        {"7-3", {{3, 7}}, true, true},
        {"2,2", {{2, 2}, {2, 2}}, false, true},
        {"4,1-2", {{1, 2}, {4, 4}}, true, true},
        {" 7 ", {{7, 7}}, false, true},
        {"7x", {{7, 7}}, false, true},
        {"3-5-9", {{3, 5}}, true, true},
        {",", {}, false, true},
        {",,3,,", {{3, 3}}, false, true},
        {"+4", {{4, 4}}, false, true},
        {"10-1", {{1, 10}}, true, true},
        {"5,2-3,1", {{1, 1}, {2, 3}, {5, 5}}, true, true},
        {"0", {}, false, false},
        {"-4", {}, false, false},
        {"abc", {}, false, false},
        {"11", {}, false, false},
        {"3,11", {}, false, false},
        {"3-0", {}, false, false},
        {"99999999999999999999999", {}, false, false},
    };
    for (const Case& c : cases) {
        const PointList list = ParsePointList(c.text, 10);
        EXPECT_EQ(list.valid, c.valid) << c.text;
        EXPECT_EQ(list.ranges, c.ranges) << c.text;
        EXPECT_EQ(list.several, c.several) << c.text;
    }
    EXPECT_FALSE(ParsePointList("1", 0).valid) << "a step without points takes no id";
}

TEST(PointListGrammar, CountsIdsWithRepeatsAndHoldsHugeRangesInRange) {
    // 7-3 covers the five ids 3 to 7 and the two 2s count separately, which makes 7.
    EXPECT_EQ(CountPointIds(ParsePointList("7-3,2,2", 10)), 7);
    EXPECT_EQ(CountPointIds(ParsePointList(",", 10)), 0);
    // The range from 1 to the largest long long already counts that many ids. Naming it twice
    // would overflow a plain sum, so the count has to stop at the maximum.
    const long long most = std::numeric_limits<long long>::max();
    const std::string all = "1-" + std::to_string(most);
    EXPECT_EQ(CountPointIds(ParsePointList(all + "," + all, most)), most);
}

// The history holds zero-based indices and the text one-based ids, so 0, 9 and 41 become 1, 10 and
// 42. Digit grouping would add commas, which the Points grammar reads as separators.
TEST(PointListGrammar, ThePresetNamesThePickedPointsOneBased) {
    EXPECT_EQ(PointHistoryText({0, 9, 41}), "1,10,42");
    EXPECT_EQ(PointHistoryText({1233}), "1234") << "no digit grouping";
    EXPECT_EQ(PointHistoryText({}), "");
}

// The entire text must be a number above zero, fractions included; everything else falls back to
// 1. Unlike a point id, "2x" is not cut down to its leading number.
TEST(HistoryTimeScale, TakesAWholeNumberAboveZeroOfTheCurrentLocale) {
    const std::vector<std::pair<const char*, double>> cases = {
        {"0.5", 0.5}, {"2", 2}, {"1e1", 10}, {"0", 1}, {"-2", 1}, {"abc", 1}, {"", 1}, {"1,5", 1}, {"2x", 1}};
    for (const auto& [text, scale] : cases) EXPECT_DOUBLE_EQ(HistoryTimeScale(text), scale) << text;
    // The string returned by setlocale may be overwritten by a later call, so it is copied before
    // the locale changes.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns null and changes nothing where this locale is not installed; the comma
    // checks are then skipped.
    if (std::setlocale(LC_NUMERIC, "de_DE.utf8")) {
        EXPECT_DOUBLE_EQ(HistoryTimeScale("1,5"), 1.5);
        EXPECT_DOUBLE_EQ(HistoryTimeScale("1.5"), 1.0);
    }
    // The locale belongs to the whole process, so leaving the comma in force would change how
    // later tests read numbers.
    std::setlocale(LC_NUMERIC, previous.c_str());
}

// The limit is inclusive: 1000 series give an empty message, 1001 the first error. The count in
// the message is grouped by the locale, while the limit is written without grouping.
TEST(ChartSeriesLimit, AllowsAThousandSeries) {
    ScopedLcAll lc("en_US.UTF-8");
    EXPECT_TRUE(TooManySeriesMessage(0).empty());
    EXPECT_TRUE(TooManySeriesMessage(1000).empty());
    EXPECT_EQ(TooManySeriesMessage(1001), "Too many series: 1,001.  At most 1000 can be charted.");
    EXPECT_EQ(TooManySeriesMessage(5000000), "Too many series: 5,000,000.  At most 1000 can be charted.");
}

// The id passed in is already one-based and appears unchanged apart from its grouping.
TEST(ChartColumnNames, NameTheIdWithDigitGroupingAndTheStatisticInParentheses) {
    ScopedLcAll lc("en_US.UTF-8");
    EXPECT_EQ(HistoryColumnName("T", 1234), "T #1,234");
    EXPECT_EQ(HistoryColumnName("Temperature", 3), "Temperature #3");
    EXPECT_EQ(TimelineColumnName("A", TimelineAverage), "A (Average)");
    EXPECT_EQ(TimelineColumnName("B", TimelineStdDev), "B (StdDev)");
    const std::vector<std::string> names = {TimelineStatisticName(TimelineAverage).utf8_string(),
                                            TimelineStatisticName(TimelineMaximum).utf8_string(),
                                            TimelineStatisticName(TimelineMinimum).utf8_string(),
                                            TimelineStatisticName(TimelineStdDev).utf8_string()};
    EXPECT_EQ(names, (std::vector<std::string>{"Average", "Maximum", "Minimum", "StdDev"}));
}

// Each label is the step index times the scale, here 0, 1 and 2 times 2.0. Zero steps give an
// empty array, not a null one.
TEST(ChartTimeLabels, CountStepsTimesTheScale) {
    vtkSmartPointer<vtkDoubleArray> labels = MakeTimeLabels(3, 2.0);
    EXPECT_STREQ(labels->GetName(), "_Time Labels");
    ASSERT_EQ(labels->GetNumberOfTuples(), 3);
    EXPECT_EQ(std::vector<double>(labels->GetPointer(0), labels->GetPointer(0) + 3),
              (std::vector<double>{0, 2, 4}));
    EXPECT_EQ(MakeTimeLabels(0, 1.0)->GetNumberOfTuples(), 0);
}

namespace {

// Component 0 holds the values and the others hold 1000 more, so a statistic that mixed in a
// second component would be far off the expected one.
template <class Array>
vtkSmartPointer<vtkAbstractArray> ArrayOf(const std::vector<double>& values, int components = 1) {
    auto array = vtkSmartPointer<Array>::New();
    // The number of components comes first because the tuple count allocates tuples times
    // components.
    array->SetNumberOfComponents(components);
    array->SetNumberOfTuples(static_cast<vtkIdType>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        for (int c = 0; c < components; ++c)
            array->SetComponent(static_cast<vtkIdType>(i), c, c == 0 ? values[i] : 1000 + values[i]);
    return array;
}

vtkSmartPointer<vtkAbstractArray> TextArrayOf(const std::vector<const char*>& values) {
    auto array = vtkSmartPointer<vtkStringArray>::New();
    for (const char* v : values) array->InsertNextValue(v);
    return array;
}

// Both NaN, or equal within a rounding step.
void ExpectSame(double actual, double expected, const std::string& what) {
    // A NaN needs its own branch because EXPECT_NEAR fails on it. Otherwise the tolerance grows
    // with the expected value, from 1e-12 at 0 to 1e-11 at 9.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << what << ": " << actual;
    else
        EXPECT_NEAR(actual, expected, 1e-12 * (1 + std::fabs(expected))) << what;
}

}  // namespace

// For 1 to 4 the mean is 2.5 and the squared deviations sum to 5; divided by 4, not by 3, that
// gives the root of 1.25. The seven values have mean 5 and squared deviations of 58.
TEST(StepStatistics, AverageMaximumMinimumAndPopulationStdDev) {
    const std::vector<vtkIdType> reversed = {3, 2, 1, 0};
    // Indices 7 and -1 lie outside the two-value array and count as NaN: the average is lost,
    // while maximum 2 and minimum 1 come from the valid items.
    const std::vector<vtkIdType> pastTheEnd = {0, 1, 7, -1};
    struct Case {
        const char* what;
        vtkSmartPointer<vtkAbstractArray> array;
        const std::vector<vtkIdType>* at;
        vtkIdType count;
        bool withStdDev;
        double average, maximum, minimum, stdDev;
    };
    // A NaN carries into the average and deviation but is passed over by maximum and minimum. A
    // deviation not asked for stays 0, unless there are no values at all: then all four results
    // are NaN.
    const Case cases[] = {
        {"floats", ArrayOf<vtkFloatArray>({1, 2, 3, 4}), nullptr, 4, true, 2.5, 4, 1, std::sqrt(1.25)},
        {"ints", ArrayOf<vtkIntArray>({4, 1, 3, 2}), nullptr, 4, true, 2.5, 4, 1, std::sqrt(1.25)},
        {"three components", ArrayOf<vtkDoubleArray>({1, 2, 3, 4}, 3), nullptr, 4, true, 2.5, 4, 1,
         std::sqrt(1.25)},
        {"through the items' points", ArrayOf<vtkDoubleArray>({1, 2, 3, 4}), &reversed, 4, true, 2.5, 4, 1,
         std::sqrt(1.25)},
        {"text", TextArrayOf({"1", "2", "3", "4"}), nullptr, 4, true, 2.5, 4, 1, std::sqrt(1.25)},
        {"not asked for", ArrayOf<vtkFloatArray>({1, 2, 3, 4}), nullptr, 4, false, 2.5, 4, 1, 0},
        {"one value", ArrayOf<vtkFloatArray>({-7}), nullptr, 1, true, -7, -7, -7, 0},
        {"seven values", ArrayOf<vtkDoubleArray>({5, 1, 9, 3, 7, 2, 8}), nullptr, 7, true, 5, 9, 1,
         std::sqrt(58.0 / 7)},
        {"a NaN", ArrayOf<vtkDoubleArray>({1, NaN, 3}), nullptr, 3, true, NaN, 3, 1, NaN},
        {"text that is no number", TextArrayOf({"1", "x", "3"}), nullptr, 3, false, NaN, 3, 1, 0},
        {"items past the array", ArrayOf<vtkDoubleArray>({1, 2}), &pastTheEnd, 4, false, NaN, 2, 1, 0},
        {"no items", ArrayOf<vtkFloatArray>({1, 2}), nullptr, 0, true, NaN, NaN, NaN, NaN},
        {"no array", nullptr, nullptr, 0, false, NaN, NaN, NaN, NaN},
    };
    for (const Case& c : cases) {
        ChartFieldValues values;
        values.array = c.array;
        values.at = c.at ? c.at->data() : nullptr;
        values.count = c.count;
        const StepStatistics s = ComputeStepStatistics(values, c.withStdDev);
        ExpectSame(s.value[TimelineAverage], c.average, std::string(c.what) + " average");
        ExpectSame(s.value[TimelineMaximum], c.maximum, std::string(c.what) + " maximum");
        ExpectSame(s.value[TimelineMinimum], c.minimum, std::string(c.what) + " minimum");
        ExpectSame(s.value[TimelineStdDev], c.stdDev, std::string(c.what) + " stddev");
    }
}

// Pairs are field index and statistic, ordered by field and then by statistic number, not by the
// order of ticking: StdDev is set first here, yet Average leads.
TEST(TimelineSelection, PairsTheCheckedBoxesOfCheckedFieldsInOrder) {
    std::vector<TimelineFieldChoice> fields(3);
    fields[0].checked = true;
    fields[0].statistic[TimelineStdDev] = true;
    fields[0].statistic[TimelineAverage] = true;
    fields[1].statistic[TimelineMinimum] = true;  // a box on an unchecked field
    fields[2].checked = true;
    fields[2].statistic[TimelineMaximum] = true;
    EXPECT_EQ(
        SelectTimelineSeries(fields),
        (std::vector<std::pair<int, int>>{{0, TimelineAverage}, {0, TimelineStdDev}, {2, TimelineMaximum}}));
    EXPECT_TRUE(SelectTimelineSeries({}).empty());
}
