#include "modelling/RadiusOutliers.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <utility>

#include <vtkAOSDataArrayTemplate.h>
#include <vtkCellArray.h>
#include <vtkDoubleArray.h>
#include <vtkIdList.h>
#include <vtkIdTypeArray.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSMPThreadLocal.h>
#include <vtkSMPTools.h>

namespace {

// Keys of points left out of the grid (a coordinate that is not finite); they sort last.
constexpr uint64_t NoCell = ~uint64_t(0);
// Cells per axis stay below 2^20, so that a key (i + nx (j + ny k)) fits in 60 bits.
constexpr double MaxCellsPerAxis = 1 << 20;

// The bounds of the finite points, over the SMP threads.
template <typename T>
struct FiniteBounds {
    const T* xyz;
    vtkSMPThreadLocal<std::array<double, 6>> local;
    std::array<double, 6> bounds{DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX};

    void Initialize() { local.Local() = {DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX}; }
    void operator()(vtkIdType begin, vtkIdType end) {
        std::array<double, 6>& b = local.Local();
        for (vtkIdType p = begin; p < end; ++p) {
            const T* x = xyz + 3 * p;
            if (!std::isfinite(x[0]) || !std::isfinite(x[1]) || !std::isfinite(x[2])) continue;
            for (int a = 0; a < 3; ++a) {
                b[2 * a] = std::min(b[2 * a], static_cast<double>(x[a]));
                b[2 * a + 1] = std::max(b[2 * a + 1], static_cast<double>(x[a]));
            }
        }
    }
    void Reduce() {
        for (const std::array<double, 6>& b : local)
            for (int a = 0; a < 3; ++a) {
                bounds[2 * a] = std::min(bounds[2 * a], b[2 * a]);
                bounds[2 * a + 1] = std::max(bounds[2 * a + 1], b[2 * a + 1]);
            }
    }
};

// A grid of cubic cells of side h over the bounds. Every pair of points within radius of each
// other lies in the same or in neighbouring cells: h exceeds the radius by a margin far above the
// rounding of the cell arithmetic.
struct Grid {
    double origin[3] = {0, 0, 0};
    double inverse = 1;
    uint64_t dims[3] = {1, 1, 1};

    Grid(const std::array<double, 6>& bounds, double radius) {
        double largest = 0;
        for (int a = 0; a < 3; ++a) {
            origin[a] = bounds[2 * a];
            largest = std::max(largest, bounds[2 * a + 1] - bounds[2 * a]);
        }
        double h = std::max(radius * (1 + 1e-6), largest / (MaxCellsPerAxis - 2));
        if (!(h > 0) || !std::isfinite(1.0 / h)) h = largest > 0 ? largest : 1.0;
        inverse = 1.0 / h;
        for (int a = 0; a < 3; ++a) {
            const double cells = std::floor((bounds[2 * a + 1] - bounds[2 * a]) * inverse) + 1;
            dims[a] = static_cast<uint64_t>(std::clamp(cells, 1.0, MaxCellsPerAxis - 1));
        }
    }

    uint64_t Index(double x, int a) const {
        const double f = (x - origin[a]) * inverse;
        if (!(f > 0)) return 0;
        const uint64_t i = static_cast<uint64_t>(std::min(f, MaxCellsPerAxis));
        return std::min(i, dims[a] - 1);
    }
    uint64_t Key(uint64_t i, uint64_t j, uint64_t k) const { return i + dims[0] * (j + dims[1] * k); }
};

// The occupied cells: their keys in increasing order, where their points start in the sorted
// points, and an open-addressing table from key to cell.
struct CellTable {
    std::vector<uint64_t> keys;
    std::vector<vtkIdType> starts;  // one more than keys
    std::vector<uint64_t> slotKeys;
    std::vector<vtkIdType> slotCells;
    uint64_t mask = 0;
    int shift = 64;

    static uint64_t Hash(uint64_t key) { return key * 0x9E3779B97F4A7C15ull; }

    void BuildTable() {
        uint64_t capacity = 16;
        int bits = 4;
        while (capacity < 2 * keys.size()) {
            capacity <<= 1;
            ++bits;
        }
        mask = capacity - 1;
        shift = 64 - bits;
        slotKeys.assign(capacity, NoCell);
        slotCells.assign(capacity, -1);
        for (size_t c = 0; c < keys.size(); ++c) {
            uint64_t slot = Hash(keys[c]) >> shift;
            while (slotKeys[slot] != NoCell) slot = (slot + 1) & mask;
            slotKeys[slot] = keys[c];
            slotCells[slot] = static_cast<vtkIdType>(c);
        }
    }
    vtkIdType Find(uint64_t key) const {
        for (uint64_t slot = Hash(key) >> shift;; slot = (slot + 1) & mask) {
            if (slotKeys[slot] == key) return slotCells[slot];
            if (slotKeys[slot] == NoCell) return -1;
        }
    }
};

// Counts, cell by cell, the neighbours of each point of the cell among the points of its own and its
// 26 neighbouring cells (its own first, where most are), and stops at the minimum.
template <typename T>
struct CountInCells {
    const Grid& grid;
    const CellTable& cells;
    const T* sorted;  // coordinates in cell order
    double radius2;
    vtkIdType need;
    uint8_t* keep;  // in cell order

    void operator()(vtkIdType begin, vtkIdType end) const {
        std::array<std::pair<vtkIdType, vtkIdType>, 27> ranges;
        for (vtkIdType c = begin; c < end; ++c) {
            const uint64_t key = cells.keys[c];
            const uint64_t i = key % grid.dims[0], j = key / grid.dims[0] % grid.dims[1],
                           k = key / grid.dims[0] / grid.dims[1];
            size_t count = 0;
            ranges[count++] = {cells.starts[c], cells.starts[c + 1]};
            for (int dk = -1; dk <= 1; ++dk) {
                if ((dk < 0 && k == 0) || (dk > 0 && k + 1 >= grid.dims[2])) continue;
                for (int dj = -1; dj <= 1; ++dj) {
                    if ((dj < 0 && j == 0) || (dj > 0 && j + 1 >= grid.dims[1])) continue;
                    for (int di = -1; di <= 1; ++di) {
                        if ((di < 0 && i == 0) || (di > 0 && i + 1 >= grid.dims[0])) continue;
                        if (di == 0 && dj == 0 && dk == 0) continue;
                        const vtkIdType other = cells.Find(grid.Key(i + di, j + dj, k + dk));
                        if (other >= 0) ranges[count++] = {cells.starts[other], cells.starts[other + 1]};
                    }
                }
            }
            for (vtkIdType p = ranges[0].first; p < ranges[0].second; ++p) {
                const double x0 = sorted[3 * p], x1 = sorted[3 * p + 1], x2 = sorted[3 * p + 2];
                vtkIdType found = 0;
                for (size_t r = 0; r < count && found < need; ++r) {
                    for (vtkIdType q = ranges[r].first; q < ranges[r].second; ++q) {
                        const double d0 = x0 - static_cast<double>(sorted[3 * q]);
                        const double d1 = x1 - static_cast<double>(sorted[3 * q + 1]);
                        const double d2 = x2 - static_cast<double>(sorted[3 * q + 2]);
                        if (d0 * d0 + d1 * d1 + d2 * d2 <= radius2 && q != p && ++found >= need) break;
                    }
                }
                keep[p] = found >= need;
            }
        }
    }
};

template <typename T>
std::vector<vtkIdType> FindInCloud(const T* xyz, vtkIdType n, double radius, vtkIdType need) {
    FiniteBounds<T> bounding{xyz, {}};
    vtkSMPTools::For(0, n, bounding);
    if (bounding.bounds[0] > bounding.bounds[1]) return {};  // no finite point
    const Grid grid(bounding.bounds, radius);

    // Each point's cell key beside its id, sorted: points of one cell become neighbours in memory.
    std::vector<std::pair<uint64_t, vtkIdType>> order(static_cast<size_t>(n));
    vtkSMPTools::For(0, n, [&](vtkIdType begin, vtkIdType end) {
        for (vtkIdType p = begin; p < end; ++p) {
            const T* x = xyz + 3 * p;
            const bool finite = std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]);
            order[p] = {
                finite ? grid.Key(grid.Index(x[0], 0), grid.Index(x[1], 1), grid.Index(x[2], 2)) : NoCell, p};
        }
    });
    vtkSMPTools::Sort(order.begin(), order.end());
    const vtkIdType inGrid =
        std::lower_bound(order.begin(), order.end(), std::make_pair(NoCell, vtkIdType(0))) - order.begin();

    std::vector<T> sorted(static_cast<size_t>(inGrid) * 3);
    vtkSMPTools::For(0, inGrid, [&](vtkIdType begin, vtkIdType end) {
        for (vtkIdType s = begin; s < end; ++s) std::copy_n(xyz + 3 * order[s].second, 3, &sorted[3 * s]);
    });
    CellTable cells;
    for (vtkIdType s = 0; s < inGrid; ++s)
        if (s == 0 || order[s].first != order[s - 1].first) {
            cells.keys.push_back(order[s].first);
            cells.starts.push_back(s);
        }
    cells.starts.push_back(inGrid);
    cells.BuildTable();

    std::vector<uint8_t> keepSorted(static_cast<size_t>(inGrid), 0);
    const CountInCells<T> counting{grid, cells, sorted.data(), radius * radius, need, keepSorted.data()};
    vtkSMPTools::For(0, static_cast<vtkIdType>(cells.keys.size()), counting);

    std::vector<uint8_t> keep(static_cast<size_t>(n), 0);
    vtkSMPTools::For(0, inGrid, [&](vtkIdType begin, vtkIdType end) {
        for (vtkIdType s = begin; s < end; ++s) keep[order[s].second] = keepSorted[s];
    });
    std::vector<vtkIdType> ids;
    for (vtkIdType p = 0; p < n; ++p)
        if (keep[p]) ids.push_back(p);
    return ids;
}

}  // namespace

std::vector<vtkIdType> FindPointsWithNeighbors(vtkPoints* points, double radius, int minNeighbors) {
    const vtkIdType n = points ? points->GetNumberOfPoints() : 0;
    if (n == 0) return {};
    radius = std::isnan(radius) ? 0.0 : std::clamp(radius, 0.0, static_cast<double>(FLT_MAX));
    const vtkIdType need = std::max(1, minNeighbors);
    vtkDataArray* data = points->GetData();
    if (auto* floats = vtkAOSDataArrayTemplate<float>::FastDownCast(data))
        return FindInCloud(floats->GetPointer(0), n, radius, need);
    if (auto* doubles = vtkAOSDataArrayTemplate<double>::FastDownCast(data))
        return FindInCloud(doubles->GetPointer(0), n, radius, need);
    // Other coordinate types are searched as doubles, as every distance is.
    auto copy = vtkSmartPointer<vtkDoubleArray>::New();
    copy->DeepCopy(data);
    return FindInCloud(copy->GetPointer(0), n, radius, need);
}

vtkSmartPointer<vtkPolyData> ExtractPointCloud(vtkPointSet* input, const std::vector<vtkIdType>& ids) {
    auto output = vtkSmartPointer<vtkPolyData>::New();
    const vtkIdType count = static_cast<vtkIdType>(ids.size());
    auto list = vtkSmartPointer<vtkIdList>::New();
    list->SetNumberOfIds(count);
    std::copy(ids.begin(), ids.end(), list->GetPointer(0));

    auto points = vtkSmartPointer<vtkPoints>::New();
    if (vtkPoints* from = input ? input->GetPoints() : nullptr) {
        points->SetDataType(from->GetDataType());
        points->SetNumberOfPoints(count);
        from->GetData()->GetTuples(list, points->GetData());
    }
    output->SetPoints(points);

    if (input) {
        vtkPointData* from = input->GetPointData();
        vtkPointData* to = output->GetPointData();
        for (int a = 0; a < from->GetNumberOfArrays(); ++a) {
            vtkAbstractArray* array = from->GetAbstractArray(a);
            vtkSmartPointer<vtkAbstractArray> kept =
                vtkSmartPointer<vtkAbstractArray>::Take(array->NewInstance());
            kept->SetName(array->GetName());
            kept->SetNumberOfComponents(array->GetNumberOfComponents());
            kept->CopyComponentNames(array);
            kept->SetNumberOfTuples(count);
            array->GetTuples(list, kept);
            to->AddArray(kept);
        }
        for (int attribute = 0; attribute < vtkDataSetAttributes::NUM_ATTRIBUTES; ++attribute) {
            vtkAbstractArray* active = from->GetAbstractAttribute(attribute);
            for (int a = 0; active && a < from->GetNumberOfArrays(); ++a)
                if (from->GetAbstractArray(a) == active) to->SetActiveAttribute(a, attribute);
        }
    }

    auto offsets = vtkSmartPointer<vtkIdTypeArray>::New();
    offsets->SetNumberOfValues(count + 1);
    auto connectivity = vtkSmartPointer<vtkIdTypeArray>::New();
    connectivity->SetNumberOfValues(count);
    for (vtkIdType c = 0; c < count; ++c) {
        offsets->SetValue(c, c);
        connectivity->SetValue(c, c);
    }
    offsets->SetValue(count, count);
    auto verts = vtkSmartPointer<vtkCellArray>::New();
    verts->SetData(offsets, connectivity);
    output->SetVerts(verts);
    return output;
}
