/*
 * Sorts points along a Hilbert curve and triangulates them in the X-Y plane with vtkDelaunay2D.
 * HilbertOrderXY gives each point the curve position of its grid cell as a key and sorts by it,
 * which yields a list from sorted position to input id. TriangulateXY hands the filter a copy of
 * the points in that order, then uses the same list to turn the ids in the filter's cells back
 * into input ids, so one list has to serve both steps.
 */
#include "modelling/PlanarTriangulation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include <vtkCellArray.h>
#include <vtkCommand.h>
#include <vtkDelaunay2D.h>
#include <vtkIdList.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSMPTools.h>
#include <vtkTypeInt32Array.h>
#include <vtkTypeInt64Array.h>

namespace {

// Position of cell (x, y) of a 2^level x 2^level grid along the Hilbert curve.
uint64_t HilbertIndex(uint32_t x, uint32_t y, int level) {
    // Reads the bits of x and y from the highest down: each pair picks a quadrant and adds the
    // cells of the quadrants that the curve passes before it. At level 1 the cells (0,0), (0,1),
    // (1,1), (1,0) get 0, 1, 2, 3.
    const uint32_t n = 1u << level;
    uint64_t d = 0;
    for (uint32_t s = n >> 1; s > 0; s >>= 1) {
        const uint32_t rx = (x & s) ? 1 : 0;
        const uint32_t ry = (y & s) ? 1 : 0;
        d += static_cast<uint64_t>(s) * s * ((3 * rx) ^ ry);
        // In the quadrants with ry 0 the curve runs turned, so the axes are swapped, after
        // mirroring where rx is 1. Mirroring flips the higher bits too, which does not matter
        // because only lower ones are read afterwards.
        if (ry == 0) {
            if (rx == 1) {
                x = n - 1 - x;
                y = n - 1 - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

// The cell of a coordinate on an axis of the grid; what is not finite goes to cell 0.
uint32_t Cell(double value, double low, double scale, uint32_t cells) {
    const double f = (value - low) * scale;
    // Negated so that NaN is caught here, before the cast to an integer.
    if (!(f > 0)) return 0;
    // The upper bound itself falls one past the last cell: with bounds 0 to 10 and 4 cells, 10
    // gives 4 and is held at 3.
    return static_cast<uint32_t>(std::min(f, static_cast<double>(cells - 1)));
}

template <typename ArrayT>
void MapIds(ArrayT* connectivity, const std::vector<vtkIdType>& order) {
    using Value = typename ArrayT::ValueType;
    Value* values = connectivity->GetPointer(0);
    // Each id is replaced from its own old value alone, so the ranges can run in parallel.
    vtkSMPTools::For(0, connectivity->GetNumberOfValues(), [&](vtkIdType begin, vtkIdType end) {
        for (vtkIdType v = begin; v < end; ++v) values[v] = static_cast<Value>(order[values[v]]);
    });
}

// A copy of the cells whose point ids are order[id].
vtkSmartPointer<vtkCellArray> MappedCells(vtkCellArray* cells, const std::vector<vtkIdType>& order) {
    auto mapped = vtkSmartPointer<vtkCellArray>::New();
    if (!cells) return mapped;
    // The ids are rewritten in place, so this has to be a deep copy or the filter's output would
    // change too.
    mapped->DeepCopy(cells);
    if (mapped->IsStorage64Bit())
        MapIds(mapped->GetConnectivityArray64(), order);
    else
        MapIds(mapped->GetConnectivityArray32(), order);
    return mapped;
}

}  // namespace

std::vector<vtkIdType> HilbertOrderXY(vtkPoints* points) {
    const vtkIdType n = points ? points->GetNumberOfPoints() : 0;
    std::vector<vtkIdType> order(static_cast<size_t>(n));
    if (n == 0) return order;
    double bounds[6];
    points->GetBounds(bounds);
    // About eight points a cell: finer cells would not walk shorter, and points that are (nearly)
    // the same keep their input order within one cell.
    int level = 1;
    while (level < 16 && (uint64_t(1) << (2 * level)) * 8 < static_cast<uint64_t>(n)) ++level;
    // For 1000 points the loop stops at level 4, since the 64 cells of level 3 account for only
    // 512 points.
    const uint32_t cells = 1u << level;
    double scale[2];
    for (int a = 0; a < 2; ++a) {
        const double extent = bounds[2 * a + 1] - bounds[2 * a];
        // An axis without a finite extent gets scale 0, which puts all points in cell 0 of that
        // axis.
        scale[a] = extent > 0 && std::isfinite(extent) ? cells / extent : 0.0;
    }
    std::vector<std::pair<uint64_t, vtkIdType>> keys(static_cast<size_t>(n));
    vtkSMPTools::For(0, n, [&](vtkIdType begin, vtkIdType end) {
        double x[3];
        for (vtkIdType p = begin; p < end; ++p) {
            points->GetPoint(p, x);
            keys[p] = {HilbertIndex(Cell(x[0], bounds[0], scale[0], cells),
                                    Cell(x[1], bounds[2], scale[1], cells), level),
                       p};
        }
    });
    // Equal keys compare by id, which keeps the input order within a cell and makes the result
    // independent of the threads.
    vtkSMPTools::Sort(keys.begin(), keys.end());
    for (vtkIdType p = 0; p < n; ++p) order[p] = keys[p].second;
    return order;
}

vtkSmartPointer<vtkPolyData> TriangulateXY(vtkPointSet* input, double alpha, vtkCommand* progressObserver) {
    auto result = vtkSmartPointer<vtkPolyData>::New();
    vtkPoints* points = input ? input->GetPoints() : nullptr;
    const std::vector<vtkIdType> order = HilbertOrderXY(points);

    auto ordered = vtkSmartPointer<vtkPolyData>::New();
    auto orderedPoints = vtkSmartPointer<vtkPoints>::New();
    if (points) {
        orderedPoints->SetDataType(points->GetDataType());
        orderedPoints->SetNumberOfPoints(static_cast<vtkIdType>(order.size()));
        auto ids = vtkSmartPointer<vtkIdList>::New();
        ids->SetNumberOfIds(static_cast<vtkIdType>(order.size()));
        std::copy(order.begin(), order.end(), ids->GetPointer(0));
        // Tuple i of the copy is tuple order[i] of the input, in the input's own data type.
        points->GetData()->GetTuples(ids, orderedPoints->GetData());
    }
    ordered->SetPoints(orderedPoints);

    auto delaunay = vtkSmartPointer<vtkDelaunay2D>::New();
    delaunay->SetInputData(ordered);
    delaunay->SetAlpha(alpha);
    unsigned long tag = 0;
    if (progressObserver) tag = delaunay->AddObserver(vtkCommand::ProgressEvent, progressObserver);
    delaunay->Update();
    if (progressObserver) delaunay->RemoveObserver(tag);

    vtkPolyData* triangulation = delaunay->GetOutput();
    if (points) result->SetPoints(points);
    if (input) result->GetPointData()->PassData(input->GetPointData());
    // The filter's ids are positions in the sorted copy. With the order 2, 0, 1 its triangle (0,
    // 1, 2) becomes (2, 0, 1) on the input's points.
    result->SetVerts(MappedCells(triangulation->GetVerts(), order));
    result->SetLines(MappedCells(triangulation->GetLines(), order));
    result->SetPolys(MappedCells(triangulation->GetPolys(), order));
    result->SetStrips(MappedCells(triangulation->GetStrips(), order));
    return result;
}
