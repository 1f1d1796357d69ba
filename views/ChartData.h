#pragma once

// What a chart reads of a time step: its data items and one field's values at them, read in the
// array's own type.

#include <string>
#include <vector>

#include <vtkDataArray.h>
#include <vtkSetGet.h>
#include <vtkSmartPointer.h>
#include <vtkType.h>

class FieldInfo;
class SceneData;
class vtkAbstractArray;
class vtkDoubleArray;
class vtkPointSet;

// The data items of a set are its cells, each at its first point. A cloud whose cells are one vertex
// per point in point order (and a set without cells, as the filter reads it) has item i at point i
// with no walk over the cells.
class ChartItems {
  public:
    explicit ChartItems(vtkPointSet* data);

    vtkIdType Count() const { return count_; }
    // Item i is point i and cell i.
    bool InPointOrder() const { return firstPoints_.empty(); }
    // The first point of each item (-1 for a cell without points); empty in point order.
    const std::vector<vtkIdType>& FirstPoints() const { return firstPoints_; }

  private:
    vtkIdType count_ = 0;
    std::vector<vtkIdType> firstPoints_;
};

// One field's values at the items: item i reads tuple at[i] of the array (tuple i when at is null),
// component 0; an index outside the array, or negative, reads no value.
struct ChartFieldValues {
    vtkSmartPointer<vtkAbstractArray> array;
    const vtkIdType* at = nullptr;
    vtkIdType count = 0;
};

// The field's array of the step's filtered set (its full set without one) read at the items of that
// set: point arrays at each item's first point, cell arrays at the item's own cell. Throws
// std::runtime_error where the step has no array for the field, as SceneData::GetFilteredArray does.
ChartFieldValues ChartValuesOf(SceneData& step, FieldInfo* field, const ChartItems& items);

// The set whose cells are the step's chart items: its filtered set, else its full set.
vtkPointSet* ChartDataSet(SceneData& step);

// A chart column of the values: a vtkLongLongArray for an integer field (64-bit, so uint, long and
// ulong values keep theirs), else a vtkDoubleArray, named name, one tuple per item. An item without
// a value holds 0 (integer) or NaN.
vtkSmartPointer<vtkDataArray> MakeChartColumn(const ChartFieldValues& values, bool integer,
                                              const std::string& name);

// Calls visit(data, stride, tuples) with the values of a numeric array of the standard memory layout in
// their own type (component 0 of tuple t is data[t * stride]) and returns true; false for any other
// array, which is to be read value by value (ChartValueAt).
template <class Visit>
bool VisitTypedValues(vtkAbstractArray* array, Visit&& visit) {
    auto* numeric = vtkDataArray::SafeDownCast(array);
    if (!numeric || !numeric->HasStandardMemoryLayout() || numeric->GetNumberOfComponents() < 1) return false;
    void* raw = numeric->GetVoidPointer(0);
    const int stride = numeric->GetNumberOfComponents();
    const vtkIdType tuples = numeric->GetNumberOfTuples();
    switch (numeric->GetDataType()) {
        vtkTemplateMacro(visit(static_cast<const VTK_TT*>(raw), stride, tuples); return true);
        default:
            return false;
    }
}

// Component 0 of one tuple as a double: NaN for a tuple outside the array (or negative) and for a
// value that is not a number.
double ChartValueAt(vtkAbstractArray* array, vtkIdType tuple);

// The X column of the time-series charts, "_Time Labels": row i holds i times the time scale.
vtkSmartPointer<vtkDoubleArray> MakeTimeLabels(size_t steps, double timeScale);
