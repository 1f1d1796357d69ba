/*
 * Selects the points of a cloud that have enough neighbours within a radius, and copies points
 * chosen by id into a new poly data. The ids returned by the first function are in the form the
 * second takes.
 */
#include "modelling/RadiusOutliers.h"

#include <algorithm>
#include <climits>

#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkIdTypeArray.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include "base/WorkBeside.h"
#include "scene/NeighborCount.h"

std::vector<vtkIdType> FindPointsWithNeighbors(vtkPoints* points, double radius, int minNeighbors,
                                               WorkBeside* work, double first, double last) {
    const NeighborGrid grid(points, radius);
    // The grid counts a point among its own neighbours: one more than the others that are needed.
    const int limit = std::clamp(minNeighbors, 1, INT_MAX - 1) + 1;
    // One entry per input point, indexed by point id. An entry the grid never raises stays 0,
    // below the limit, which is at least 2.
    std::vector<int> counts(static_cast<size_t>(grid.PointCount()), 0);
    // Steps of some milliseconds each, spread over the cores by the grid.
    const vtkIdType total = grid.GridPointCount(), step = work ? 1 << 16 : std::max<vtkIdType>(total, 1);
    for (vtkIdType begin = 0; begin < total; begin += step) {
        // An empty result also means "stopped", so the caller has to ask work which of the two it
        // was.
        if (work && work->StopAsked()) return {};
        grid.Count(begin, std::min(total, begin + step), limit, counts.data());
        if (work) work->SetFraction(first + (last - first) * static_cast<double>(begin + step) / total);
    }
    // Walking the ids upwards gives the increasing order. With minNeighbors 3 the limit is 4: a
    // point with two others counts 3 and is left out.
    std::vector<vtkIdType> ids;
    for (vtkIdType p = 0; p < grid.PointCount(); ++p)
        if (counts[p] >= limit) ids.push_back(p);
    return ids;
}

// The ids must be valid point ids of the input, as GetTuples copies without a range check.
vtkSmartPointer<vtkPolyData> ExtractPointCloud(vtkPointSet* input, const std::vector<vtkIdType>& ids) {
    auto output = vtkSmartPointer<vtkPolyData>::New();
    const vtkIdType count = static_cast<vtkIdType>(ids.size());
    auto list = vtkSmartPointer<vtkIdList>::New();
    list->SetNumberOfIds(count);
    std::copy(ids.begin(), ids.end(), list->GetPointer(0));

    auto points = vtkSmartPointer<vtkPoints>::New();
    if (vtkPoints* from = input ? input->GetPoints() : nullptr) {
        // Keeps double coordinates from being rounded to the default float. It comes before the
        // sizing because a change of type replaces the array.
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
            // NewInstance hands over a reference; Take adopts it without adding another, which
            // would leak the array.
            vtkSmartPointer<vtkAbstractArray> kept =
                vtkSmartPointer<vtkAbstractArray>::Take(array->NewInstance());
            kept->SetName(array->GetName());
            kept->SetNumberOfComponents(array->GetNumberOfComponents());
            kept->CopyComponentNames(array);
            kept->SetNumberOfTuples(count);
            array->GetTuples(list, kept);
            to->AddArray(kept);
        }
        // Active arrays are matched by pointer, which also works for arrays without a name. Index
        // a fits both sides because the loop above added the arrays in the input's order.
        for (int attribute = 0; attribute < vtkDataSetAttributes::NUM_ATTRIBUTES; ++attribute) {
            vtkAbstractArray* active = from->GetAbstractAttribute(attribute);
            for (int a = 0; active && a < from->GetNumberOfArrays(); ++a)
                if (from->GetAbstractArray(a) == active) to->SetActiveAttribute(a, attribute);
        }
    }

    // Cell c spans offsets c to c + 1, hence one offset more than cells: three points give offsets
    // 0, 1, 2, 3 and connectivity 0, 1, 2.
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
