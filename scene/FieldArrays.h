#pragma once

// The arrays that hold the values of fields. A field table matches names without regard to ASCII
// letter case, and so does every lookup of a field's array: a column "temperature" is the array of the
// profile's field "Temperature". The array keeps the spelling its source gave it; whoever names it to
// VTK again (active scalars, a mapper's colour array, a glyph scale) takes that spelling from the array.

#include <string>

class vtkAbstractArray;
class vtkDataSet;
class vtkDataSetAttributes;
class vtkFieldData;

// The array of that name among the attributes: the one spelled exactly so, else the first whose name
// equals it without regard to ASCII letter case. Null for an empty name, null attributes or no such
// array.
vtkAbstractArray* FindFieldArray(vtkFieldData* attributes, const std::string& name);

// Where a field's array was found in a data set.
struct FieldArray {
    vtkAbstractArray* array = nullptr;
    vtkDataSetAttributes* where = nullptr;  // the point or cell data that holds it
    bool onCells = false;
};

// The field's array in the set's point data, else in its cell data; empty when neither holds it.
FieldArray FindFieldArray(vtkDataSet* set, const std::string& name);

// Makes the field's array among the attributes their active scalars, under the array's own name; false,
// changing nothing, when they hold no such array.
bool ActivateFieldScalars(vtkDataSetAttributes* attributes, const std::string& name);
