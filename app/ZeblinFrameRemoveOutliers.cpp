// Tools > Remove Outliers: the isolated points of the current time series are dropped.
#include <wx/checkbox.h>
#include <wx/utils.h>

#include "app/ZeblinFrame.h"
#include "modelling/PromptForRemoveOutliersDialog.h"
#include "scene/Scene3D.h"

// Removes isolated points by the dialog's neighbour count and radius, for the current step or all
// of them. On success the current step is selected again at its slice, and zoom and view direction
// are reset.
void ZeblinFrame::OnRemoveOutliers(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene) return;
    PromptForRemoveOutliersDialog dialog(this, 10000, _("Remove Outliers"));
    if (dialog.ShowModal() != wxID_OK) return;
    wxBusyCursor busy;
    if (!scene->RemoveOutliers(dialog.allScenesCheck->GetValue(), dialog.minNeighbors, dialog.radius)) return;
    scene->SelectStep(scene->currentIndex, true, scene->currentSlice);
    scene->zoomFactor = 1.0;
    scene->SetViewDirection(0, 0, 1, true);
}
