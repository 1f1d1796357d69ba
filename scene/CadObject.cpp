#include "scene/CadObject.h"

#include <TopoDS_Shape.hxx>
#include <vtkCleanPolyData.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "scene/CadDisplayModeFilter.h"
#include "scene/CadShape.h"
#include "scene/CadShapeSource.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

namespace {

// Gives object cadShape with a fresh source, feeds the source to its display-mode filter (made in
// the owner's mode when the object has none) and returns a copy of the filter's output: updating the
// pipeline again must not change the data set under the scene.
vtkSmartPointer<vtkPolyData> ShowShape(SceneData& object, const std::shared_ptr<CadShape>& cadShape) {
    auto source = vtkSmartPointer<CadShapeSource>::New();
    source->SetShape(cadShape);
    source->Update();
    if (!object.displayModeFilter) {
        auto filter = vtkSmartPointer<CadDisplayModeFilter>::New();
        filter->SetDisplayMode(object.owner ? object.owner->shapeDisplayMode.load() : CadShaded);
        object.displayModeFilter = filter;
    }
    object.displayModeFilter->SetInputData(source->GetOutput());
    object.displayModeFilter->Update();

    object.shape = cadShape->GetShape();
    object.cadShape = cadShape;
    object.shapeSource = source;

    auto data = vtkSmartPointer<vtkPolyData>::New();
    data->ShallowCopy(object.displayModeFilter->GetOutput());
    return data;
}

}  // namespace

void MakeCadObject(SceneData& object, const TopoDS_Shape& shape, CadObjectCleaning cleaning) {
    // A new object starts its own display in the scene's mode, whatever filter it held before.
    object.displayModeFilter = nullptr;
    vtkSmartPointer<vtkPolyData> data = ShowShape(object, std::make_shared<CadShape>(shape));
    if (cleaning == CadObjectCleaning::MergePoints) {
        data->GetPointData()->RemoveArray("Normals");
        auto cleaner = vtkSmartPointer<vtkCleanPolyData>::New();
        cleaner->SetInputData(data);
        cleaner->Update();
        data = cleaner->GetOutput();
    }
    object.InitFromPointSet(data);
    object.isShape = true;
    object.shapeKind = "Object";
}

void ReplaceCadShape(SceneData& object, const std::shared_ptr<CadShape>& cadShape) {
    object.SetDataSet(ShowShape(object, cadShape));
    object.UpdateBounds();
    object.dataSet->Modified();
    if (object.owner) cadShape->SetId(++object.owner->shapeIdCounter);
}
