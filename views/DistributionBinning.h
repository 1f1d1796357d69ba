#pragma once

// Frequency distribution of one field's values over a number of bins: the counting behind the
// distribution chart, free of any window, so that tests and the benchmark call it alone.

#include <string>
#include <vector>

#include <vtkSmartPointer.h>
#include <vtkType.h>

class vtkDataArray;
class vtkTable;

struct DistributionSpec {
    double min = 0, max = 0;  // the field's range; max - min must be positive
    int bins = 10;            // at least 1
    // Integer fields get one bin per integer value from the minimum (truncated toward zero); the
    // other fields bins of width (max - min) / bins from the minimum.
    bool integer = false;
    bool percent = false;  // counts become truncated percentages of the counted values
};

struct DistributionBins {
    std::vector<long long> integerLabels;  // integer fields: the value of each bin
    std::vector<double> edges;             // other fields: the left edge of each bin
    std::vector<long long> counts;         // per bin, or percentages
    long long counted = 0;                 // values that fell in a bin
};

// Counts component 0 of the array's tuples: tuple at[i] for i below n (tuple i when at is null);
// indexes outside the array are skipped. A value at or past the last bin counts in the last, one below
// the first in the first; a value that is not a number is not counted. Reads the array in its own type.
DistributionBins BinDistribution(vtkDataArray* values, const vtkIdType* at, vtkIdType n,
                                 const DistributionSpec& spec);

// The chart table of one series: the counts (vtkIntArray named countsName) and then the bin labels
// (a vtkLongLongArray of the integer values, else a vtkDoubleArray of the left edges, named
// valuesName).
vtkSmartPointer<vtkTable> MakeDistributionTable(const DistributionBins& bins, const std::string& countsName,
                                                const std::string& valuesName);

// The span a series' bins take on the horizontal axis: from the first bin's label to the end of the
// last bin (integer bins are one wide), and the width of one bin.
struct DistributionExtent {
    double low = 0, high = 0;
    double binWidth = 0;
};
DistributionExtent DistributionExtentOf(const DistributionSpec& spec);

// Which horizontal axis each series of a distribution chart is drawn against: 0 the bottom axis,
// 1 the top axis. The first series takes the bottom one; a series whose span would take less than
// a fifth of the axis it shares (or squeeze the others' to less) goes to the top axis, so that a
// field of a much narrower or wider range than the first keeps its bins apart. With both axes
// taken, a series joins the one it squeezes least.
std::vector<int> DistributionAxisGroups(const std::vector<DistributionExtent>& extents);
