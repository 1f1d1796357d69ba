#include <vtkAbstractArray.h>
#include <vtkDataArray.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkStringArray.h>

#include "scene/FieldArrays.h"
#include "scene/SceneData.h"

bool SceneData::AddMatchingField(const std::shared_ptr<SceneData>& other, const std::string& name,
                                 const FieldInfo* field) {
    if (!other || !other->dataSet || !dataSet) return false;
    vtkAbstractArray* source = FindFieldArray(other->dataSet->GetPointData(), name);
    if (!source) return false;
    vtkSmartPointer<vtkAbstractArray> array;
    array.TakeReference(source->NewInstance());
    // Under the other step's spelling, so that both steps name their arrays alike to VTK.
    array->SetName(source->GetName());
    array->SetNumberOfComponents(source->GetNumberOfComponents());
    array->SetNumberOfTuples(dataSet->GetNumberOfPoints());
    if (auto* numbers = vtkDataArray::SafeDownCast(array)) {
        numbers->Fill(0.0);
    } else if (auto* strings = vtkStringArray::SafeDownCast(array)) {
        for (vtkIdType i = 0; i < strings->GetNumberOfValues(); ++i) strings->SetValue(i, "");
    }
    dataSet->GetPointData()->AddArray(array);
    if (!fieldTable) fieldTable = std::make_unique<FieldInfoMap>();
    // An entry of that name (in any case) keeps its key and gets the new descriptor.
    (*fieldTable)[name] =
        field ? std::make_unique<FieldInfo>(*field)
              : std::make_unique<FieldInfo>(name, "float", false, "_defaultScalarColors", "Other");
    return true;
}
