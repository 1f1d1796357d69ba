#include "views/DistributionBinning.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <type_traits>

#include <vtkDataArray.h>
#include <vtkDoubleArray.h>
#include <vtkIntArray.h>
#include <vtkLongLongArray.h>
#include <vtkNew.h>
#include <vtkTable.h>

namespace {

// Reads component 0 of tuple t through a raw pointer of the array's own type (contiguous memory), or
// through the array's virtual access where its memory has another layout.
template <class T>
struct RawValues {
    const T* data;
    int stride;
    T operator()(vtkIdType t) const { return data[t * stride]; }
};

struct VirtualValues {
    vtkDataArray* array;
    double operator()(vtkIdType t) const { return array->GetComponent(t, 0); }
};

// One visit of every item that reads a value: the bin of the value (or -1 to skip it) is counted.
template <class Values, class BinOf>
void CountBins(const Values& values, const vtkIdType* at, vtkIdType n, vtkIdType tuples, BinOf binOf,
               std::vector<long long>& counts, long long& counted) {
    long long* c = counts.data();
    if (!at) {
        const vtkIdType end = n < tuples ? n : tuples;
        for (vtkIdType i = 0; i < end; ++i) {
            const long long b = binOf(values(i));
            if (b < 0) continue;
            ++c[b];
            ++counted;
        }
        return;
    }
    for (vtkIdType i = 0; i < n; ++i) {
        const vtkIdType t = at[i];
        if (t < 0 || t >= tuples) continue;
        const long long b = binOf(values(t));
        if (b < 0) continue;
        ++c[b];
        ++counted;
    }
}

// Bin of an integer field: value - m, kept inside the bins. Integer values are subtracted in 128 bits,
// so that no 64-bit value wraps; floating values of a field typed integer are truncated first.
template <class T>
struct IntegerBin {
    long long m;
    long long last;
    long long operator()(T v) const {
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isnan(v)) return -1;
            const double d = std::trunc(static_cast<double>(v)) - static_cast<double>(m);
            if (!(d > 0)) return 0;
            return d >= static_cast<double>(last) ? last : static_cast<long long>(d);
        } else {
            const __int128 d = static_cast<__int128>(v) - m;
            if (d <= 0) return 0;
            return d >= last ? last : static_cast<long long>(d);
        }
    }
};

// Bin of another field: floor((v - min) / w), kept inside the bins.
template <class T>
struct RealBin {
    double min, width;
    long long last;
    long long operator()(T value) const {
        const double q = std::floor((static_cast<double>(value) - min) / width);
        if (q >= 0) return q >= static_cast<double>(last) ? last : static_cast<long long>(q);
        return std::isnan(q) ? -1 : 0;
    }
};

template <class Values, class T>
void CountWith(const Values& values, const vtkIdType* at, vtkIdType n, vtkIdType tuples,
               const DistributionSpec& spec, long long m, DistributionBins& out) {
    const long long last = spec.bins - 1;
    if (spec.integer)
        CountBins(values, at, n, tuples, IntegerBin<T>{m, last}, out.counts, out.counted);
    else
        CountBins(values, at, n, tuples, RealBin<T>{spec.min, (spec.max - spec.min) / spec.bins, last},
                  out.counts, out.counted);
}

template <class T>
void CountRaw(const T* data, int stride, const vtkIdType* at, vtkIdType n, vtkIdType tuples,
              const DistributionSpec& spec, long long m, DistributionBins& out) {
    CountWith<RawValues<T>, T>(RawValues<T>{data, stride}, at, n, tuples, spec, m, out);
}

// The integer the bins start from: the minimum truncated toward zero, inside the 64-bit range.
long long IntegerStart(double min) {
    const double t = std::trunc(min);
    if (!(t > -9.2e18)) return std::numeric_limits<long long>::min() / 2;
    if (t > 9.2e18) return std::numeric_limits<long long>::max() / 2;
    return static_cast<long long>(t);
}

}  // namespace

DistributionBins BinDistribution(vtkDataArray* values, const vtkIdType* at, vtkIdType n,
                                 const DistributionSpec& spec) {
    DistributionBins out;
    const int bins = spec.bins > 0 ? spec.bins : 1;
    DistributionSpec s = spec;
    s.bins = bins;
    out.counts.assign(static_cast<size_t>(bins), 0);
    const long long m = IntegerStart(spec.min);
    if (spec.integer) {
        out.integerLabels.resize(static_cast<size_t>(bins));
        for (int k = 0; k < bins; ++k) out.integerLabels[static_cast<size_t>(k)] = m + k;
    } else {
        // Each edge is the previous one plus the width, as the labels are meant to read.
        const double width = (spec.max - spec.min) / bins;
        out.edges.resize(static_cast<size_t>(bins));
        double edge = spec.min;
        for (int k = 0; k < bins; ++k) {
            out.edges[static_cast<size_t>(k)] = edge;
            edge += width;
        }
    }
    if (!values || n <= 0 || !(spec.max - spec.min > 0)) return out;

    const vtkIdType tuples = values->GetNumberOfTuples();
    const int stride = values->GetNumberOfComponents();
    if (values->HasStandardMemoryLayout() && stride > 0) {
        void* raw = values->GetVoidPointer(0);
        switch (values->GetDataType()) {
            vtkTemplateMacro(CountRaw(static_cast<const VTK_TT*>(raw), stride, at, n, tuples, s, m, out));
            default:
                CountWith<VirtualValues, double>(VirtualValues{values}, at, n, tuples, s, m, out);
        }
    } else {
        CountWith<VirtualValues, double>(VirtualValues{values}, at, n, tuples, s, m, out);
    }

    if (spec.percent && out.counted > 0) {
        for (long long& c : out.counts) {
            // 64-bit products: a bin of more than 21 million items must not wrap.
            if (spec.integer)
                c = c * 100 / out.counted;
            else
                c = static_cast<long long>(static_cast<double>(c) * 100.0 / static_cast<double>(out.counted));
        }
    }
    return out;
}

vtkSmartPointer<vtkTable> MakeDistributionTable(const DistributionBins& bins, const std::string& countsName,
                                                const std::string& valuesName) {
    auto table = vtkSmartPointer<vtkTable>::New();
    const vtkIdType n = static_cast<vtkIdType>(bins.counts.size());
    vtkNew<vtkIntArray> counts;
    counts->SetName(countsName.c_str());
    counts->SetNumberOfTuples(n);
    for (vtkIdType k = 0; k < n; ++k)
        counts->SetValue(k, static_cast<int>(std::min<long long>(bins.counts[size_t(k)], INT_MAX)));
    table->AddColumn(counts);
    if (!bins.integerLabels.empty()) {
        vtkNew<vtkLongLongArray> values;
        values->SetName(valuesName.c_str());
        values->SetNumberOfTuples(n);
        for (vtkIdType k = 0; k < n; ++k) values->SetValue(k, bins.integerLabels[size_t(k)]);
        table->AddColumn(values);
    } else {
        vtkNew<vtkDoubleArray> values;
        values->SetName(valuesName.c_str());
        values->SetNumberOfTuples(n);
        for (vtkIdType k = 0; k < n; ++k) values->SetValue(k, bins.edges[size_t(k)]);
        table->AddColumn(values);
    }
    return table;
}

DistributionExtent DistributionExtentOf(const DistributionSpec& spec) {
    const int bins = spec.bins > 0 ? spec.bins : 1;
    DistributionExtent e;
    if (spec.integer) {
        e.low = static_cast<double>(IntegerStart(spec.min));
        e.binWidth = 1;
    } else {
        e.low = spec.min;
        e.binWidth = (spec.max - spec.min) / bins;
    }
    e.high = e.low + e.binWidth * bins;
    return e;
}

std::vector<int> DistributionAxisGroups(const std::vector<DistributionExtent>& extents) {
    constexpr double kLeastShare = 0.2;
    std::vector<int> groups;
    double low[2] = {0, 0}, high[2] = {0, 0};
    bool used[2] = {false, false};
    // The smaller of the two spans as a share of the axis both would take together.
    auto share = [&](int g, const DistributionExtent& e) {
        const double width = std::max(high[g], e.high) - std::min(low[g], e.low);
        if (!(width > 0)) return 1.0;
        return std::min(high[g] - low[g], e.high - e.low) / width;
    };
    for (const DistributionExtent& e : extents) {
        int g = 0;
        if (used[0] && share(0, e) < kLeastShare) g = !used[1] || share(1, e) > share(0, e) ? 1 : 0;
        if (!used[g]) {
            low[g] = e.low;
            high[g] = e.high;
            used[g] = true;
        } else {
            low[g] = std::min(low[g], e.low);
            high[g] = std::max(high[g], e.high);
        }
        groups.push_back(g);
    }
    return groups;
}
