// Counting a field's values into the bins of a distribution chart, free of any window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkIntArray.h>
#include <vtkLongLongArray.h>
#include <vtkNew.h>
#include <vtkTable.h>
#include <vtkUnsignedLongArray.h>

#include "views/DistributionBinning.h"

namespace {

// Only the array class is named at the call; T comes from the vector. SetNumberOfTuples runs first
// because SetValue writes into existing storage and does not grow the array. With one component,
// tuple index and value index are the same.
template <class Array, class T>
vtkSmartPointer<Array> ArrayOf(const std::vector<T>& values) {
    auto array = vtkSmartPointer<Array>::New();
    array->SetNumberOfTuples(static_cast<vtkIdType>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) array->SetValue(static_cast<vtkIdType>(i), values[i]);
    return array;
}

// Both ends are included, so Range(3, 7) gives five values and Range(0, 99) a hundred. A from
// above to gives an empty vector.
std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}

// One row of the table below. A row fills labels or edges and leaves the other empty; both are
// compared, so the result must leave the unused kind empty too. The spec reads as low end, high
// end, number of bins, integer labels, percentages.
struct BinCase {
    const char* name;
    vtkSmartPointer<vtkDataArray> values;
    DistributionSpec spec;
    std::vector<long long> labels;  // integer labels
    std::vector<double> edges;      // or edges
    std::vector<long long> counts;
};

}  // namespace

TEST(DistributionBinning, CountsAndLabelsOfTheChartsCases) {
    // The bins labelled 0 to 8 take one value each. The last bin takes the rest, 9 to 99, which is
    // 91 values, so the counts still add up to 100.
    std::vector<long long> zeroTo8(9, 1);
    std::vector<long long> last91 = zeroTo8;
    last91.push_back(91);
    // With more bins than integers the labels run on past the maximum: 3..7 over 10 bins is
    // labelled up to 12, with zeros at the end. Real bins here are 10 / 4 = 2.5 wide; 2.5 and 5
    // lie on an edge and go to the bin that starts there, while the maximum, 10, joins 9.99 in the
    // last bin. Percentages are cut, not rounded up to fill: one item of three is 33, and the
    // three bins add up to 99.
    const std::vector<BinCase> cases = {
        {"int 3..7 over 10 bins",
         ArrayOf<vtkIntArray>(Range(3, 7)),
         {3, 7, 10, true, false},
         {3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {},
         {1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
        {"int 0..99 over 10 bins",
         ArrayOf<vtkIntArray>(Range(0, 99)),
         {0, 99, 10, true, false},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         {},
         last91},
        {"real 0..10 over 4 bins",
         ArrayOf<vtkDoubleArray>(std::vector<double>{0, 2.5, 2.5, 10, 9.99, 5}),
         {0, 10, 4, false, false},
         {},
         {0, 2.5, 5, 7.5},
         {1, 2, 1, 2}},
        {"bar percentages of three single items",
         ArrayOf<vtkFloatArray>(std::vector<float>{0, 1, 2}),
         {0, 2, 3, false, true},
         {},
         {0, 2.0 / 3, 4.0 / 3},
         {33, 33, 33}},
        {"integer percentages of three single items",
         ArrayOf<vtkIntArray>(std::vector<int>{0, 1, 2}),
         {0, 2, 3, true, true},
         {0, 1, 2},
         {},
         {33, 33, 33}},
    };
    for (const BinCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A null index means that item i reads tuple i.
        const DistributionBins bins =
            BinDistribution(c.values, nullptr, c.values->GetNumberOfTuples(), c.spec);
        EXPECT_EQ(bins.counts, c.counts);
        EXPECT_EQ(bins.integerLabels, c.labels);
        // The loop below indexes bins.edges, so a wrong size has to end the test here.
        ASSERT_EQ(bins.edges.size(), c.edges.size());
        for (size_t k = 0; k < c.edges.size(); ++k) EXPECT_DOUBLE_EQ(bins.edges[k], c.edges[k]) << k;
    }
}

TEST(DistributionBinning, PercentagesOfLargeBinsDoNotWrap) {
    // 30 million items: count x 100 passes the 32-bit range in every bin.
    const vtkIdType n = 30000000;
    vtkNew<vtkFloatArray> values;
    values->SetNumberOfTuples(n);
    float* v = values->GetPointer(0);
    // The raw pointer is usable because the tuples were allocated above. Half the items are 0 and
    // half are 1, so each bin holds 15 million and both kinds of bins give 50 percent.
    for (vtkIdType i = 0; i < n; ++i) v[i] = i < n / 2 ? 0.f : 1.f;
    for (bool integer : {false, true}) {
        const DistributionBins bins = BinDistribution(values, nullptr, n, {0, 1, 2, integer, true});
        EXPECT_EQ(bins.counts, (std::vector<long long>{50, 50})) << integer;
    }
}

TEST(DistributionBinning, SixtyFourBitValuesKeepTheirBinsAndLabels) {
    const unsigned long big = 5000000000UL;  // past every 32-bit type
    auto values = ArrayOf<vtkUnsignedLongArray>(std::vector<unsigned long>{big, big + 1, big + 3, big + 3});
    // The bounds pass through double, which holds integers of this size exactly. Five bins over a
    // span of 3 add an empty fifth label, and the gap at big + 2 gives the zero in the middle.
    const DistributionBins bins =
        BinDistribution(values, nullptr, 4, {double(big), double(big + 3), 5, true, false});
    EXPECT_EQ(bins.integerLabels,
              (std::vector<long long>{5000000000LL, 5000000001LL, 5000000002LL, 5000000003LL, 5000000004LL}));
    EXPECT_EQ(bins.counts, (std::vector<long long>{1, 1, 0, 2, 0}));

    vtkSmartPointer<vtkTable> table = MakeDistributionTable(bins, "Id", "ID Values");
    ASSERT_EQ(table->GetNumberOfColumns(), 2);
    EXPECT_STREQ(table->GetColumn(0)->GetName(), "Id");
    EXPECT_STREQ(table->GetColumn(0)->GetClassName(), "vtkIntArray");
    EXPECT_STREQ(table->GetColumn(1)->GetName(), "ID Values");
    auto* labels = vtkLongLongArray::SafeDownCast(table->GetColumn(1));
    // SafeDownCast gives null for another array class. The labels need a 64-bit column because
    // 5000000004 does not fit an int.
    ASSERT_TRUE(labels);
    EXPECT_EQ(labels->GetValue(4), 5000000004LL);
}

TEST(DistributionBinning, NotANumberIsNotCountedAndPercentagesAreOfTheCountedValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto values = ArrayOf<vtkDoubleArray>(std::vector<double>{0, nan, 1, nan, 1, nan});
    for (bool integer : {false, true}) {
        // One of the three counted values is 0 and two are 1: 33 and 66 after cutting. Taken of
        // all six items they would be 16 and 33.
        const DistributionBins bins = BinDistribution(values, nullptr, 6, {0, 1, 2, integer, true});
        EXPECT_EQ(bins.counted, 3) << integer;
        EXPECT_EQ(bins.counts, (std::vector<long long>{33, 66})) << integer;
    }
}

TEST(DistributionBinning, ItemsReadTheirTuplesAndIndexesOutsideTheArrayAreSkipped) {
    // Three components: only the first is binned. Items at tuples 2, 2, 0, then -1 and 9 (no tuple).
    vtkNew<vtkDoubleArray> values;
    // The component count must be set before the first insert, since it decides how the values are
    // grouped into tuples.
    values->SetNumberOfComponents(3);
    values->InsertNextTuple3(0, 100, 100);
    values->InsertNextTuple3(5, 100, 100);
    values->InsertNextTuple3(10, -100, -100);
    const vtkIdType at[] = {2, 2, 0, -1, 9};
    // The items read 10, 10 and 0, so the lower bin gets one and the upper two; a repeated index
    // counts each time.
    const DistributionBins bins = BinDistribution(values, at, 5, {0, 10, 2, false, false});
    EXPECT_EQ(bins.counts, (std::vector<long long>{1, 2}));
    EXPECT_EQ(bins.counted, 3);
    // Fewer tuples than items without an index: only the tuples there are.
    EXPECT_EQ(BinDistribution(values, nullptr, 50, {0, 10, 2, false, false}).counted, 3);
    // Values below the range (which the range rules out) stay inside the bins.
    EXPECT_EQ(BinDistribution(values, nullptr, 3, {4, 10, 2, true, false}).counts,
              (std::vector<long long>{1, 2}));
}
