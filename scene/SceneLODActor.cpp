#include "scene/SceneLODActor.h"

#include <vtkMapperCollection.h>
#include <vtkMaskPoints.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkOutlineFilter.h>

vtkStandardNewMacro(SceneLODMapper);
vtkStandardNewMacro(SceneLODActor);

void SceneLODMapper::ShallowCopy(vtkAbstractMapper* mapper) {
    if (auto* source = vtkOpenGLPolyDataMapper::SafeDownCast(mapper)) {
        SetPointIdArrayName(source->GetPointIdArrayName());
        SetCellIdArrayName(source->GetCellIdArrayName());
        SetProcessIdArrayName(source->GetProcessIdArrayName());
        SetCompositeIdArrayName(source->GetCompositeIdArrayName());
        SetVBOShiftScaleMethod(source->GetVBOShiftScaleMethod());
    }
    // Colouring, lookup table, scalar range, clipping planes and the rest.
    vtkPolyDataMapper::ShallowCopy(mapper);
}

void SceneLODActor::CreateOwnLODs() {
    if (MediumMapper || !Mapper) {
        Superclass::CreateOwnLODs();  // already made, or VTK's own message about the missing mapper
        return;
    }
    if (!MediumResFilter) {
        vtkNew<vtkMaskPoints> mask;
        mask->RandomModeOn();
        mask->GenerateVerticesOn();
        SetMediumResFilter(mask);
    }
    if (!LowResFilter) {
        vtkNew<vtkOutlineFilter> outline;
        SetLowResFilter(outline);
    }
    // Owned as VTK's own levels are: the base class deletes them with the actor.
    MediumMapper = SceneLODMapper::New();
    LowMapper = SceneLODMapper::New();
    LODMappers->AddItem(MediumMapper);
    LODMappers->AddItem(LowMapper);
    UpdateOwnLODs();
}
