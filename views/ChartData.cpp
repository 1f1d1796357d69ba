/*
 * Turns one field of a time step into a table column that a chart can plot. ChartItems first
 * decides which point stands for each item, ChartValuesOf pairs the field's array with those
 * indices, and MakeChartColumn copies the values out. The copy runs in the array's own type where
 * its memory layout allows, and otherwise goes through ChartValueAt one value at a time.
 */
#include "views/ChartData.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkDoubleArray.h>
#include <vtkIdList.h>
#include <vtkLongLongArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkPolyData.h>
#include <vtkVariant.h>

#include "scene/FieldArrays.h"
#include "scene/FieldInfo.h"
#include "scene/FilterExpression.h"
#include "scene/SceneData.h"

ChartItems::ChartItems(vtkPointSet* data) {
    // Null data leaves a count of 0 and counts as point order.
    if (!data) return;
    const vtkIdType cells = data->GetNumberOfCells();
    if (cells == 0 || IsPointOrderVertexCloud(data)) {
        count_ = cells == 0 ? data->GetNumberOfPoints() : cells;
        return;
    }
    count_ = cells;
    firstPoints_.resize(static_cast<size_t>(cells));
    vtkNew<vtkIdList> points;
    for (vtkIdType c = 0; c < cells; ++c) {
        data->GetCellPoints(c, points);
        // The -1 keeps a cell without points in its row; the readers take a negative index as a
        // missing value.
        firstPoints_[static_cast<size_t>(c)] = points->GetNumberOfIds() > 0 ? points->GetId(0) : -1;
    }
}

vtkPointSet* ChartDataSet(SceneData& step) {
    return step.filteredDataSet ? static_cast<vtkPointSet*>(step.filteredDataSet) : step.dataSet.Get();
}

ChartFieldValues ChartValuesOf(SceneData& step, FieldInfo* field, const ChartItems& items) {
    ChartFieldValues values;
    values.array = step.GetFilteredArray(field);
    values.count = items.Count();
    vtkPointSet* data = ChartDataSet(step);
    const bool coordinate = field->isX || field->isY || field->isZ;
    // A cell array holds one value per cell: item i reads it at cell i, not at a point id.
    const bool onCells = !coordinate && FindFieldArray(data, field->name).onCells;
    // Borrows the vector inside items, so items must outlive the returned values and stay
    // unchanged while they are read. Coordinates are looked up by point, and a null at means that
    // item i reads tuple i.
    if (!onCells && !items.InPointOrder()) values.at = items.FirstPoints().data();
    return values;
}

namespace {

template <class Out, class In>
Out Convert(In v) {
    if constexpr (std::is_same_v<Out, long long> && std::is_floating_point_v<In>) {
        // Truncated toward zero inside the 64-bit range; not a number becomes 0.
        if (std::isnan(v)) return 0;
        // The limit lies just below 2^63 (about 9.223e18), because casting a floating-point value
        // outside the 64-bit range is undefined. Values from 9.2e18 up therefore become the
        // maximum.
        if (v >= 9.2e18) return std::numeric_limits<long long>::max();
        if (v <= -9.2e18) return std::numeric_limits<long long>::min();
    }
    return static_cast<Out>(v);
}

template <class Out, class T>
void FillTyped(const T* data, int stride, vtkIdType tuples, const vtkIdType* at, vtkIdType n, Out missing,
               Out* out) {
    for (vtkIdType i = 0; i < n; ++i) {
        const vtkIdType t = at ? at[i] : i;
        // The range test comes before the read, so -1 or an index past the end gives missing. With
        // three components, tuple 2 is read at data[6].
        out[i] = t >= 0 && t < tuples ? Convert<Out>(data[t * stride]) : missing;
    }
}

template <class Out>
void Fill(vtkAbstractArray* source, const vtkIdType* at, vtkIdType n, Out missing, Out* out) {
    // The generic lambda is instantiated for each value type, so the type is chosen once per array
    // and not once per value. A null array returns false here and ends in the slower loop below,
    // where each row reads as missing.
    const bool typed = VisitTypedValues(source, [&](const auto* data, int stride, vtkIdType tuples) {
        FillTyped(data, stride, tuples, at, n, missing, out);
    });
    if (typed) return;
    // Text and other non-numeric arrays, and arrays of another memory layout: value by value. A
    // missing value reads as NaN, which the conversion turns into the integer column's 0.
    for (vtkIdType i = 0; i < n; ++i) out[i] = Convert<Out>(ChartValueAt(source, at ? at[i] : i));
}

}  // namespace

double ChartValueAt(vtkAbstractArray* array, vtkIdType tuple) {
    const double missing = std::numeric_limits<double>::quiet_NaN();
    if (!array || tuple < 0 || tuple >= array->GetNumberOfTuples()) return missing;
    if (auto* numeric = vtkDataArray::SafeDownCast(array)) return numeric->GetComponent(tuple, 0);
    bool ok = false;
    // Variants are indexed by value and not by tuple: tuple 4 of a three-component array starts at
    // value 12.
    const double v = array->GetVariantValue(tuple * array->GetNumberOfComponents()).ToDouble(&ok);
    return ok ? v : missing;
}

vtkSmartPointer<vtkDoubleArray> MakeTimeLabels(size_t steps, double timeScale) {
    auto labels = vtkSmartPointer<vtkDoubleArray>::New();
    labels->SetName("_Time Labels");
    labels->SetNumberOfTuples(static_cast<vtkIdType>(steps));
    // With 3 steps and a scale of 0.5 the labels are 0, 0.5 and 1.
    for (size_t i = 0; i < steps; ++i) labels->SetValue(static_cast<vtkIdType>(i), double(i) * timeScale);
    return labels;
}

vtkSmartPointer<vtkDataArray> MakeChartColumn(const ChartFieldValues& values, bool integer,
                                              const std::string& name) {
    // A negative count gives an empty column.
    const vtkIdType n = values.count > 0 ? values.count : 0;
    if (integer) {
        auto column = vtkSmartPointer<vtkLongLongArray>::New();
        column->SetName(name.c_str());
        // The tuples must be allocated before Fill, which writes through the raw pointer and does
        // not grow the column.
        column->SetNumberOfTuples(n);
        Fill<long long>(values.array, values.at, n, 0, column->GetPointer(0));
        return column;
    }
    auto column = vtkSmartPointer<vtkDoubleArray>::New();
    column->SetName(name.c_str());
    column->SetNumberOfTuples(n);
    Fill<double>(values.array, values.at, n, std::numeric_limits<double>::quiet_NaN(), column->GetPointer(0));
    return column;
}
