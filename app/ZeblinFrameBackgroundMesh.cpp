// Tools > Background Mesh: Add, Replace and Remove on a time series.
#include <wx/arrstr.h>
#include <wx/intl.h>

#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "scene/Scene3D.h"

namespace {

// Only what a background mesh can be read from; "*.x3d" and "*.x3db" have no reader.
const char* const kBackgroundMeshFilter =
    "Assembly Files (*.step,*.stp,*.fe,*.iges,*.igs,*.stl,*.vtk,*.vtp)|*.step;*.stp;*.fe;*.iges;*.igs;*.stl;"
    "*.vtk;*.vtp|All files (*.*)|*.*";

Scene3D* TimeSeriesScene(const ZeblinFrame& frame) {
    Scene3D* scene = frame.GetCurrentScene();
    return scene && scene->sceneKind == SceneKind::TimeSeries ? scene : nullptr;
}

// The current step again, with its new mesh, and the camera fitted along the kept view direction.
void ShowCurrentStep(Scene3D& scene) {
    scene.SelectStep(scene.currentIndex, true, 0);
    scene.SetViewDirection(scene.viewDirection[0], scene.viewDirection[1], scene.viewDirection[2], true);
}

}  // namespace

void ZeblinFrame::OnBackgroundMeshAdd(wxCommandEvent& event) {
    Scene3D* scene = TimeSeriesScene(*this);
    if (!scene) return;
    int filterIndex = 0;
    wxArrayString paths;
    if (!PromptForFiles(this, ZeblinApp::GetMostRecentFolder(), wxString::FromUTF8(kBackgroundMeshFilter),
                        &filterIndex, &paths) ||
        paths.empty())
        return;
    if (scene->LoadBackgroundMeshes(event.GetId() == ID_BACKGROUND_MESH_ADD, paths)) ShowCurrentStep(*scene);
}

void ZeblinFrame::OnRemoveBackgroundMesh(wxCommandEvent&) {
    Scene3D* scene = TimeSeriesScene(*this);
    if (!scene || !scene->backgroundMeshActor) return;
    scene->RemoveBackgroundMeshes();
    ShowCurrentStep(*scene);
}
