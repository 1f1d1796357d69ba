// Tools > Points to Surface: a triangulation of one object's points written as a mesh file.
#include <vector>

#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/filepicker.h>

#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "modelling/PointsToSurfaceSettingsDialog.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

// Chooses one object of the current scene, asks for the mesh settings, and hands the work to the
// scene's 3D or 2D triangulation. The object's index is settled first, since the proposed file
// name comes from it and the scene's methods take it. A missing scene or object, or a cancelled
// dialog, ends the command before anything is written.
void ZeblinFrame::OnPointsToSurface(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene) return;
    // An assembly meshes its part selected last; a time series its step shown.
    int index = 0;
    if (scene->sceneKind == SceneKind::Assembly) {
        std::vector<int> selected;
        scene->GetSelectedIndicesInSelectionOrder(selected, true);
        if (selected.empty()) {
            ZeblinApp::ShowWarning(this, _("No objects selected."), _("Warning"));
            return;
        }
        index = selected.front();
    } else if (scene->sceneKind == SceneKind::TimeSeries) {
        index = scene->currentIndex;
    }
    std::shared_ptr<SceneData> object;
    // For other scene kinds the index is still 0, the first object. The bounds test covers an
    // empty scene and an index that no longer fits.
    if (index >= 0 && index < static_cast<int>(scene->objects.size())) object = scene->objects[index];
    if (!object) return;

    PointsToSurfaceSettingsDialog dialog;
    dialog.Create(this, 10000, _("Points to Surface Settings"));
    wxFileName proposed(object->sourceFile);
    // The mesh is proposed next to its source: scan.xyz becomes scan_Mesh.stl in the same folder.
    proposed.SetName(wxString::Format("%s_Mesh", object->sourceFile.GetName()));
    proposed.SetExt("stl");
    dialog.filePicker->SetPath(proposed.GetFullPath());
    if (dialog.ShowModal() != wxID_OK) return;

    wxFileName file(dialog.filePicker->GetPath());
    // A name typed without an extension gets stl, so "hull" is written as hull.stl; an extension
    // the user gave is kept.
    if (!file.HasExt()) file.SetExt("stl");
    if (dialog.mesh3DCheck->GetValue())
        scene->PointsToSurface3D(file, dialog.saveAsTextCheck->GetValue(),
                                 dialog.allPolygonsCheck->GetValue(), index, dialog.searchRadius,
                                 dialog.alignment, dialog.maxHoleSize);
    else
        scene->PointsToSurface2D(file, dialog.saveAsTextCheck->GetValue(), index, dialog.searchRadius,
                                 dialog.alignment, dialog.maxHoleSize);
}
