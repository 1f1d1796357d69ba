#include "scene/CadObject.h"

#include <memory>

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

void MakeCadObject(SceneData& object, const TopoDS_Shape& shape, CadObjectCleaning cleaning) {
    auto cadShape = std::make_shared<CadShape>(shape);
    auto source = vtkSmartPointer<CadShapeSource>::New();
    source->SetShape(cadShape);
    source->Update();
    auto filter = vtkSmartPointer<CadDisplayModeFilter>::New();
    filter->SetInputConnection(source->GetOutputPort());
    filter->SetDisplayMode(object.owner ? object.owner->shapeDisplayMode.load() : CadShaded);
    filter->Update();

    object.shape = shape;
    object.cadShape = cadShape;
    object.shapeSource = source;
    object.displayModeFilter = filter;

    // The data set is a copy: updating the pipeline again must not change it under the scene.
    auto data = vtkSmartPointer<vtkPolyData>::New();
    data->ShallowCopy(filter->GetOutput());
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
