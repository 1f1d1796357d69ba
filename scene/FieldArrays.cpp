/*
 * Looks up arrays by field name in VTK attribute data. The data-set lookup and the scalar
 * activation both go through the same search, so within one attribute set a name means the same
 * array to both.
 */
#include "scene/FieldArrays.h"

#include <vtkAbstractArray.h>
#include <vtkCellData.h>
#include <vtkDataSet.h>
#include <vtkPointData.h>

#include "scene/FieldInfo.h"

vtkAbstractArray* FindFieldArray(vtkFieldData* attributes, const std::string& name) {
    if (!attributes || name.empty()) return nullptr;
    // With arrays "temp" and "Temp" in that order, "Temp" finds the second and "TEMP" the first.
    if (vtkAbstractArray* exact = attributes->GetAbstractArray(name.c_str())) return exact;
    for (int i = 0; i < attributes->GetNumberOfArrays(); ++i) {
        vtkAbstractArray* array = attributes->GetAbstractArray(i);
        if (array && array->GetName() && CompareNoCase(array->GetName(), name) == 0) return array;
    }
    return nullptr;
}

FieldArray FindFieldArray(vtkDataSet* set, const std::string& name) {
    FieldArray found;
    if (!set) return found;
    // The assignment is the test. A point array that matches only without regard to case still
    // wins over a cell array spelled exactly.
    if ((found.array = FindFieldArray(set->GetPointData(), name))) {
        found.where = set->GetPointData();
    } else if ((found.array = FindFieldArray(set->GetCellData(), name))) {
        found.where = set->GetCellData();
        found.onCells = true;
    }
    return found;
}

bool ActivateFieldScalars(vtkDataSetAttributes* attributes, const std::string& name) {
    vtkAbstractArray* array = FindFieldArray(attributes, name);
    if (!array) return false;
    attributes->SetActiveScalars(array->GetName());
    return true;
}
