#pragma once

// What a chart reads of a time step: its data items and one field's values at them, read in the
// array's own type.

#include <string>
#include <vector>

#include <vtkSmartPointer.h>
#include <vtkType.h>

class FieldInfo;
class SceneData;
class vtkAbstractArray;
class vtkDataArray;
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
