#include "scene/NeighborCount.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <utility>

#include <vtkAOSDataArrayTemplate.h>
#include <vtkDataArray.h>
#include <vtkDoubleArray.h>
#include <vtkPoints.h>
#include <vtkSMPThreadLocal.h>
#include <vtkSMPTools.h>
#include <vtkSmartPointer.h>

namespace {

// Keys of points left off the grid (a coordinate that is not finite); they sort last.
constexpr uint64_t NoCell = ~uint64_t(0);
// Cells per axis stay below 2^20, so that a key (i + nx (j + ny k)) fits in 60 bits.
constexpr double MaxCellsPerAxis = 1 << 20;

template <typename T>
bool IsFinite(const T* x) {
    return std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]);
}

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
            if (!IsFinite(x)) continue;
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

// Cubic cells of side h over the bounds. Every pair of points within radius of each other lies in
// the same or in neighbouring cells: h exceeds the radius by a margin far above the rounding of the
// cell arithmetic.
struct Grid {
    double origin[3] = {0, 0, 0};
    double inverse = 1;
    uint64_t dims[3] = {1, 1, 1};

    Grid() = default;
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

// An open-addressing table from the key of an occupied cell to its number.
struct CellTable {
    std::vector<uint64_t> slotKeys;
    std::vector<vtkIdType> slotCells;
    uint64_t mask = 0;
    int shift = 64;

    static uint64_t Hash(uint64_t key) { return key * 0x9E3779B97F4A7C15ull; }

    void Build(const std::vector<uint64_t>& keys) {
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

// The grid points' coordinates in cell order, one array per axis, in the source's own precision.
template <typename T>
struct Coordinates {
    std::vector<T> x, y, z;
};

}  // namespace

struct NeighborGrid::Cells {
    Grid grid;
    double radius2 = 0;
    std::vector<uint64_t> keys;     // of the occupied cells, increasing
    std::vector<vtkIdType> starts;  // where each cell's points begin; one more than keys
    CellTable table;
    std::vector<vtkIdType> ids;  // point id at each place
    Coordinates<float> floats;
    Coordinates<double> doubles;

    template <typename T>
    void Bin(const T* xyz, vtkIdType n, double radius, Coordinates<T>& sorted);

    template <typename T>
    void CountCells(const Coordinates<T>& sorted, vtkIdType firstCell, vtkIdType lastCell, vtkIdType begin,
                    vtkIdType end, int limit, int* counts) const;
};

template <typename T>
void NeighborGrid::Cells::Bin(const T* xyz, vtkIdType n, double radius, Coordinates<T>& sorted) {
    FiniteBounds<T> bounding{xyz, {}};
    vtkSMPTools::For(0, n, bounding);
    if (bounding.bounds[0] > bounding.bounds[1]) {  // no finite point
        starts.push_back(0);
        return;
    }
    grid = Grid(bounding.bounds, radius);

    // Each point's cell key beside its id, sorted: points of one cell become neighbours in memory.
    std::vector<std::pair<uint64_t, vtkIdType>> order(static_cast<size_t>(n));
    vtkSMPTools::For(0, n, [&](vtkIdType begin, vtkIdType end) {
        for (vtkIdType p = begin; p < end; ++p) {
            const T* x = xyz + 3 * p;
            order[p] = {IsFinite(x) ? grid.Key(grid.Index(x[0], 0), grid.Index(x[1], 1), grid.Index(x[2], 2))
                                    : NoCell,
                        p};
        }
    });
    vtkSMPTools::Sort(order.begin(), order.end());
    const vtkIdType inGrid =
        std::lower_bound(order.begin(), order.end(), std::make_pair(NoCell, vtkIdType(0))) - order.begin();

    ids.resize(static_cast<size_t>(inGrid));
    sorted.x.resize(ids.size());
    sorted.y.resize(ids.size());
    sorted.z.resize(ids.size());
    vtkSMPTools::For(0, inGrid, [&](vtkIdType begin, vtkIdType end) {
        for (vtkIdType s = begin; s < end; ++s) {
            const vtkIdType p = order[s].second;
            ids[s] = p;
            sorted.x[s] = xyz[3 * p];
            sorted.y[s] = xyz[3 * p + 1];
            sorted.z[s] = xyz[3 * p + 2];
        }
    });
    for (vtkIdType s = 0; s < inGrid; ++s)
        if (s == 0 || order[s].first != order[s - 1].first) {
            keys.push_back(order[s].first);
            starts.push_back(s);
        }
    starts.push_back(inGrid);
    table.Build(keys);
}

namespace {

// The points at [first, last) of the sorted coordinates within radius of (px, py, pz).
template <typename T>
vtkIdType CountInRange(const Coordinates<T>& sorted, vtkIdType first, vtkIdType last, double px, double py,
                       double pz, double radius2) {
    const T* x = sorted.x.data();
    const T* y = sorted.y.data();
    const T* z = sorted.z.data();
    vtkIdType found = 0;
    for (vtkIdType q = first; q < last; ++q) {
        const double dx = px - static_cast<double>(x[q]);
        const double dy = py - static_cast<double>(y[q]);
        const double dz = pz - static_cast<double>(z[q]);
        found += dx * dx + dy * dy + dz * dz <= radius2;
    }
    return found;
}

}  // namespace

template <typename T>
void NeighborGrid::Cells::CountCells(const Coordinates<T>& sorted, vtkIdType firstCell, vtkIdType lastCell,
                                     vtkIdType begin, vtkIdType end, int limit, int* counts) const {
    // The nine rows of three cells around a cell, its own row first: along x the keys of a row follow
    // each other, so the points of its occupied cells lie side by side in one range.
    std::array<std::pair<vtkIdType, vtkIdType>, 9> rows;
    for (vtkIdType c = firstCell; c < lastCell; ++c) {
        const uint64_t key = keys[c];
        const uint64_t i = key % grid.dims[0], j = key / grid.dims[0] % grid.dims[1],
                       k = key / grid.dims[0] / grid.dims[1];
        size_t count = 0;
        for (int step = 0; step < 9; ++step) {
            // 0, -1, +1 in each of z and y, so that the cell's own row comes first.
            const int dj = step % 3 == 0 ? 0 : (step % 3 == 1 ? -1 : 1);
            const int dk = step / 3 == 0 ? 0 : (step / 3 == 1 ? -1 : 1);
            if ((dk < 0 && k == 0) || (dk > 0 && k + 1 >= grid.dims[2])) continue;
            if ((dj < 0 && j == 0) || (dj > 0 && j + 1 >= grid.dims[1])) continue;
            const uint64_t middle = grid.Key(i, j + dj, k + dk);
            vtkIdType low = -1, high = -1;  // the first and last occupied cell of the row
            for (int di = -1; di <= 1; ++di) {
                if ((di < 0 && i == 0) || (di > 0 && i + 1 >= grid.dims[0])) continue;
                const vtkIdType cell = dj == 0 && dk == 0 && di == 0 ? c : table.Find(middle + di);
                if (cell < 0) continue;
                if (low < 0) low = cell;
                high = cell;
            }
            if (low >= 0) rows[count++] = {starts[low], starts[high + 1]};
        }
        const vtkIdType from = std::max(starts[c], begin), to = std::min(starts[c + 1], end);
        for (vtkIdType p = from; p < to; ++p) {
            const double px = sorted.x[p], py = sorted.y[p], pz = sorted.z[p];
            vtkIdType found = 0;
            for (size_t r = 0; r < count && found < limit; ++r)
                found += CountInRange(sorted, rows[r].first, rows[r].second, px, py, pz, radius2);
            counts[ids[p]] = static_cast<int>(std::min<vtkIdType>(found, limit));
        }
    }
}

NeighborGrid::NeighborGrid(vtkPoints* points, double radius) : cells_(std::make_unique<Cells>()) {
    pointCount_ = points ? points->GetNumberOfPoints() : 0;
    radius = std::isnan(radius) ? 0.0 : std::clamp(radius, 0.0, static_cast<double>(FLT_MAX));
    cells_->radius2 = radius * radius;
    if (pointCount_ == 0) {
        cells_->starts.push_back(0);
        return;
    }
    vtkDataArray* data = points->GetData();
    if (auto* floats = vtkAOSDataArrayTemplate<float>::FastDownCast(data)) {
        cells_->Bin(floats->GetPointer(0), pointCount_, radius, cells_->floats);
    } else if (auto* doubles = vtkAOSDataArrayTemplate<double>::FastDownCast(data)) {
        cells_->Bin(doubles->GetPointer(0), pointCount_, radius, cells_->doubles);
    } else {
        // Other coordinate types are binned as doubles, as every distance is compared.
        auto copy = vtkSmartPointer<vtkDoubleArray>::New();
        copy->DeepCopy(data);
        cells_->Bin(copy->GetPointer(0), pointCount_, radius, cells_->doubles);
    }
}

NeighborGrid::~NeighborGrid() = default;

vtkIdType NeighborGrid::GridPointCount() const {
    return static_cast<vtkIdType>(cells_->ids.size());
}

vtkIdType NeighborGrid::PointAt(vtkIdType place) const {
    return cells_->ids[static_cast<size_t>(place)];
}

void NeighborGrid::Count(vtkIdType begin, vtkIdType end, int limit, int* counts) const {
    begin = std::max<vtkIdType>(begin, 0);
    end = std::min(end, GridPointCount());
    if (begin >= end || limit <= 0) return;
    const Cells& cells = *cells_;
    // The cells that hold the places begin to end - 1.
    const vtkIdType firstCell =
        std::upper_bound(cells.starts.begin(), cells.starts.end(), begin) - cells.starts.begin() - 1;
    const vtkIdType lastCell =
        std::lower_bound(cells.starts.begin(), cells.starts.end(), end) - cells.starts.begin();
    vtkSMPTools::For(firstCell, lastCell, [&](vtkIdType first, vtkIdType last) {
        if (cells.floats.x.empty())
            cells.CountCells(cells.doubles, first, last, begin, end, limit, counts);
        else
            cells.CountCells(cells.floats, first, last, begin, end, limit, counts);
    });
}
