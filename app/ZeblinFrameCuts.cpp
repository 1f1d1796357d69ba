// The frame's commands for cuts, the bounding box, undo and resetting the view of the current page.
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "app/FrameCutCommands.h"
#include "app/ZeblinFrame.h"
#include "scene/Scene3D.h"
#include "scene/ScenePanel.h"

namespace {

constexpr int kCameraMenu = 3;  // position in every menu bar
constexpr int kFirstCameraId = 10074, kLastCameraId = 10079;

Scene3D* CurrentScene(const ZeblinFrame& frame) {
    ScenePanel* page = frame.GetCurrentPage();
    return page && page->pageKind != ScenePanel::TextPage ? page->scene.get() : nullptr;
}

void StartCut(ZeblinFrame& frame, int axis) {
    Scene3D* scene = CurrentScene(frame);
    if (!scene) return;
    const std::array<double, 3> n = CutToolNormal(axis, wxGetKeyState(WXK_SHIFT));
    scene->StartPlaneCut(n[0], n[1], n[2]);
    if (ScenePanel* page = frame.GetCurrentPage()) page->SetFocus();
}

}  // namespace

std::array<double, 3> CutToolNormal(int axis, bool shift) {
    std::array<double, 3> n = {0, 0, 0};
    if (axis < 0 || axis > 2) return n;
    n[size_t(axis)] = (axis == 2) == shift ? 1.0 : -1.0;
    return n;
}

void ZeblinFrame::OnCutX(wxCommandEvent&) {
    StartCut(*this, 0);
}
void ZeblinFrame::OnCutY(wxCommandEvent&) {
    StartCut(*this, 1);
}
void ZeblinFrame::OnCutZ(wxCommandEvent&) {
    StartCut(*this, 2);
}

void ZeblinFrame::OnUndo(wxCommandEvent&) {
    Scene3D* scene = CurrentScene(*this);
    if (!scene) return;
    wxBusyCursor busy;
    scene->Undo(true);
    ShowSelectionInTree(scene);
}

void ZeblinFrame::OnBoundingBox(wxCommandEvent& event) {
    Scene3D* scene = CurrentScene(*this);
    if (!scene) return;
    wxBusyCursor busy;
    scene->ShowBoundingBox(event.IsChecked());
}

void ZeblinFrame::OnResetView(wxCommandEvent&) {
    wxBusyCursor busy;
    if (filterBox) {
        filterBox->SetSelection(wxNOT_FOUND);
        filterBox->ChangeValue(wxString());
    }
    // The emptied box is the filter the steps are shown with again.
    if (Scene3D* scene = CurrentScene(*this)) scene->RevertAll();
    // One camera mark: Front, where the reverted view looks from.
    wxMenuBar* bar = GetMenuBar();
    if (!bar || kCameraMenu >= int(bar->GetMenuCount())) return;
    wxMenu* camera = bar->GetMenu(kCameraMenu);
    for (int id = kFirstCameraId; id <= kLastCameraId; ++id) {
        wxMenuItem* item = camera->FindItem(id);
        if (item && item->IsCheckable()) item->Check(id == kFirstCameraId);
    }
}
