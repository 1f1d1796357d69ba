// Copies of scene objects, moved beside their source.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <BRepBuilderAPI_Transform.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>
#include <vtkPointSet.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>
#include <wx/intl.h>

#include "base/AppBase.h"
#include "modelling/ShapeCreation.h"
#include "scene/CadObject.h"
#include "scene/FieldInfo.h"
#include "scene/SceneData.h"

namespace {

// The source's points moved, with copies of its point and cell arrays: a copy that shares arrays
// with its source would change with it.
vtkSmartPointer<vtkPointSet> MovedCopy(vtkPointSet* source, double dx, double dy, double dz) {
    if (!source) throw std::runtime_error("Transform failed");
    vtkNew<vtkTransform> translation;
    translation->Translate(dx, dy, dz);
    vtkNew<vtkTransformFilter> filter;
    filter->SetInputData(source);
    filter->SetTransform(translation);
    filter->Update();
    vtkPointSet* moved = vtkPointSet::SafeDownCast(filter->GetOutput());
    if (!moved) throw std::runtime_error("Transform failed");
    vtkSmartPointer<vtkPointSet> copy = vtkSmartPointer<vtkPointSet>::Take(moved->NewInstance());
    copy->DeepCopy(moved);
    return copy;
}

}  // namespace

bool SceneData::Clone(const std::shared_ptr<SceneData>& source, double dx, double dy, double dz,
                      std::vector<std::shared_ptr<SceneData>>& outputs) {
    outputs.clear();
    std::string failure;
    try {
        if (!source) throw std::runtime_error("Transform failed");
        auto copy = std::make_shared<SceneData>(source->owner);
        if (source->cadShape && !source->shape.IsNull()) {
            gp_Trsf translation;
            translation.SetTranslation(gp_Vec(dx, dy, dz));
            BRepBuilderAPI_Transform moved(source->shape, translation, true);
            const TopoDS_Shape shape = moved.Shape();
            if (shape.IsNull()) throw std::runtime_error("Transform failed");
            // Its own shape and display, in the scene's mode, with the fields X, Y and Z.
            MakeCadObject(*copy, shape);
        } else {
            copy->SetDataSet(MovedCopy(source->dataSet, dx, dy, dz));
            // The arrays came along: so do their descriptors, or they could not be coloured by.
            copy->fieldTable = std::make_unique<FieldInfoMap>(
                source->fieldTable ? CopyFieldInfoMap(*source->fieldTable) : FieldInfoMap());
        }
        copy->isShape = source->isShape;
        copy->isFlat = source->isFlat;
        copy->shapeKind = source->shapeKind;
        copy->UpdateBounds();
        outputs.push_back(copy);
        return true;
    } catch (...) {
        failure = CurrentFailureText();
    }
    outputs.clear();
    AppBase::ShowError(nullptr, wxString::Format(_("Clone failed: %s."), wxString::FromUTF8(failure)),
                       _("Error"));
    return false;
}
