// Object > Edit Part Properties and Object > Reset Part Properties.
#include "app/ZeblinFrame.h"
#include "scene/Scene3D.h"

void ZeblinFrame::OnEditPartProperties(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    // Picking off edits the selected part; a picking kind edits the picked sub-shapes.
    if (scene && scene->GetActiveSceneData())
        scene->EditPartProperties(scene->pickingKind == PickingKind::PickOff);
}

void ZeblinFrame::OnResetPartProperties(wxCommandEvent&) {
    if (Scene3D* scene = GetCurrentScene()) scene->ResetPartProperties();
}
