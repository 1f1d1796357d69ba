// File > Export > Model as Point Cloud: the solid parts of the current page as a point-cloud file.
#include <algorithm>
#include <memory>
#include <vector>

#include <wx/checkbox.h>
#include <wx/filename.h>

#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "base/SavePathPrompt.h"
#include "modelling/CreatePointCloudDialog.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

void ZeblinFrame::OnModelAsPointCloud(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene) return;
    std::vector<std::shared_ptr<SceneData>> parts;
    double bounds[6];
    if (!scene->CollectSolidParts(parts, bounds)) {
        ZeblinApp::ShowError(this, _("Scene input must contain a CAD Solid Model."), _("Error"));
        return;
    }

    CreatePointCloudDialog dialog;
    std::copy(bounds, bounds + 6, dialog.modelBounds);
    dialog.Create(this, _("Point Cloud Settings"));
    if (dialog.ShowModal() != wxID_OK) return;

    // The dialog starts in the export folder and proposes the active part's name; the dialog takes a
    // file name there, not a path. Before the first export the part's own folder stands in.
    wxString folder = ZeblinApp::GetExportFolder(), proposed;
    if (const std::shared_ptr<SceneData> active = scene->GetActiveSceneData()) {
        wxFileName name(active->sourceFile);
        name.SetName(name.GetName() + "_Points");
        name.SetExt("csv");
        proposed = name.GetFullName();
        if (folder.empty()) folder = name.GetPath(wxPATH_GET_VOLUME);
    }
    const wxString answer = AskSavePath(this, _("Save Point Cloud"),
                                        _("CSV Files (*.csv)|*.csv|All files (*.*)|*.*"), folder, proposed);
    if (answer.empty()) return;
    // GTK's save dialog does not add the filter's extension.
    wxFileName chosen(answer);
    if (!chosen.HasExt()) chosen.SetExt("csv");

    scene->CreatePointCloudFile(chosen.GetFullPath(), dialog.pointSize, dialog.meshScannerCheck->GetValue(),
                                dialog.interiorPointsCheck->GetValue(), bounds, dialog.outsideSpacing,
                                dialog.minWallThickness, dialog.maxWallThickness,
                                dialog.scanXCheck->GetValue(), dialog.scanYCheck->GetValue(),
                                dialog.scanZCheck->GetValue(), parts, dialog.groupEntries,
                                dialog.singleParticleCheck->GetValue(), dialog.seed);
    ZeblinApp::SetExportFolder(chosen.GetPath());
}
