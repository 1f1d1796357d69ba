// Moving and turning scene objects, and the vector fields derived from their scalar fields.
#include <cmath>
#include <stdexcept>

#include <BRepBuilderAPI_Transform.hxx>
#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>
#include <vtkAbstractArray.h>
#include <vtkDataArray.h>
#include <vtkDoubleArray.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>
#include <wx/intl.h>

#include "base/AppBase.h"
#include "scene/CadObject.h"
#include "scene/CadShape.h"
#include "scene/ObjectScaling.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

namespace {

// Runs the object's points through a VTK transform; the output keeps the data set's own type.
void TransformPoints(SceneData& object, vtkTransform* transform) {
    if (!object.dataSet) return;
    vtkNew<vtkTransformFilter> filter;
    filter->SetInputData(object.dataSet);
    filter->SetTransform(transform);
    filter->Update();
    vtkPointSet* out = vtkPointSet::SafeDownCast(filter->GetOutput());
    if (!out) return;
    vtkSmartPointer<vtkPointSet> moved = vtkSmartPointer<vtkPointSet>::Take(out->NewInstance());
    moved->ShallowCopy(out);
    object.SetDataSet(moved);
    object.dataSet->Modified();
}

}  // namespace

void SceneData::Translate(double dx, double dy, double dz) {
    if (!shape.IsNull()) {
        gp_Trsf t;
        t.SetTranslation(gp_Vec(dx, dy, dz));
        ApplyTransform(t);
    } else {
        vtkNew<vtkTransform> t;
        t->Translate(dx, dy, dz);
        TransformPoints(*this, t);
    }
    UpdateBounds();
    isModified = true;
}

void ScaleObject(SceneData& object, double ratio) {
    if (!object.shape.IsNull()) {
        gp_Trsf t;
        t.SetScale(gp_Pnt(0, 0, 0), ratio);
        object.ApplyTransform(t);
    } else {
        vtkNew<vtkTransform> t;
        t->Scale(ratio, ratio, ratio);
        TransformPoints(object, t);
    }
    object.UpdateBounds();
    object.isModified = true;
}

void SceneData::Rotate(double x, double y, double z, bool aboutCenter, double angle) {
    if (!shape.IsNull()) {
        const double length = std::sqrt(x * x + y * y + z * z);
        gp_Pnt origin = aboutCenter ? gp_Pnt(center[0], center[1], center[2]) : gp_Pnt(0, 0, 0);
        // gp_Dir throws for a zero direction, which the caller sees.
        gp_Ax1 axis(origin, gp_Dir(x / length, y / length, z / length));
        gp_Trsf t;
        t.SetRotation(axis, angle * 3.141592653589793 / 180.0);
        ApplyTransform(t);
    } else {
        // Point sets and meshes turn about their centre too when asked: turning them about the origin
        // would throw an object far from the origin out of view.
        vtkNew<vtkTransform> t;
        t->PostMultiply();
        if (aboutCenter) t->Translate(-center[0], -center[1], -center[2]);
        t->RotateWXYZ(angle, x, y, z);
        if (aboutCenter) t->Translate(center[0], center[1], center[2]);
        TransformPoints(*this, t);
    }
    UpdateBounds();
    isModified = true;
}

void SceneData::ApplyTransform(const gp_Trsf& transformation) {
    BRepBuilderAPI_Transform builder(shape, transformation, true);
    TopoDS_Shape moved = builder.Shape();

    ReplaceCadShape(*this, std::make_shared<CadShape>(moved));
}

vtkDataArray* SceneData::DefineVector(const std::vector<FieldInfo*>& components, const std::string& name) {
    if (components.size() < 2 || components.size() > 4) return nullptr;
    if (FindField(name)) {
        AppBase::ShowError(nullptr,
                           wxString::Format(_("Vector '%s' is already defined."), wxString::FromUTF8(name)),
                           _("Error"));
        return nullptr;
    }
    std::vector<vtkSmartPointer<vtkDataArray>> arrays;
    for (FieldInfo* f : components) {
        vtkSmartPointer<vtkAbstractArray> a = GetUnfilteredArray(f);
        vtkDataArray* d = vtkDataArray::SafeDownCast(a);
        if (!d) throw std::runtime_error("Vector component '" + f->name + "' is not numeric.");
        arrays.emplace_back(d);
    }
    const int nc = static_cast<int>(arrays.size());
    const vtkIdType n = arrays[0]->GetNumberOfValues() / std::max(1, arrays[0]->GetNumberOfComponents());
    vtkNew<vtkDoubleArray> vectors;
    vectors->SetName(name.c_str());
    vectors->SetNumberOfComponents(nc);
    vectors->SetNumberOfTuples(n);
    double* v = vectors->GetPointer(0);
    double longest = 0;
    for (vtkIdType i = 0; i < n; ++i) {
        double sum = 0;
        for (int j = 0; j < nc; ++j) {
            vtkDataArray* a = arrays[j];
            const double value =
                i * a->GetNumberOfComponents() < a->GetNumberOfValues() ? a->GetComponent(i, 0) : 0.0;
            v[i * nc + j] = value;
            sum += value * value;
        }
        longest = std::max(longest, sum);
    }
    if (longest > 0) {
        const double scale = 1.0 / std::sqrt(longest);
        for (vtkIdType k = 0; k < n * nc; ++k) v[k] *= scale;
    }
    // VTK takes only three-component arrays as vectors: the array is added by name first so that a
    // two- or four-component field still lives in the point data (and the pointer stays valid).
    vtkPointData* pd = dataSet->GetPointData();
    pd->AddArray(vectors);
    if (nc == 3) {
        pd->SetVectors(vectors);
        pd->SetActiveVectors(name.c_str());
    }
    return vectors;
}
