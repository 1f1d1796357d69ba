// Frame services that act on the current page: UI synchronisation, redraw, camera and profile.
#include <wx/menu.h>
#include <wx/statusbr.h>

#include "app/FrameEvents.h"
#include "scene/ScenePanel.h"
#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"

void ZeblinFrame::OnSyncUI(wxCommandEvent&) {
    std::unique_lock<std::recursive_mutex> lock(ZeblinApp::AppLock());
    ScenePanel* page = GetCurrentPage();
    if (page) {
        wxMenuBar* wanted = page->pageKind == 1   ? assemblyMenuBar
                            : page->pageKind == 4 ? textMenuBar
                                                  : sceneMenuBar;
        if (wanted && GetMenuBar() != wanted) SetMenuBar(wanted);
        if (page->pageKind == 4 && statusBar) statusBar->SetStatusText(wxString(), 1);
    }
    lock.unlock();
    if (page) page->SetFocus();
}

void ZeblinFrame::OnLoadFinished(wxCommandEvent&) {}

void ZeblinFrame::OnRedrawScene(wxCommandEvent&) {}

void ZeblinFrame::OnOpenDroppedFiles(wxCommandEvent& event) {
    // The handler owns the posted list.
    std::unique_ptr<wxArrayString> files(static_cast<wxArrayString*>(event.GetClientData()));
}

void ZeblinFrame::SetCameraView(int, double, double, double) {}

void ZeblinFrame::EndSceneInteraction() {}

std::shared_ptr<Profile> ZeblinFrame::GetCurrentProfile() {
    ScenePanel* page = GetCurrentPage();
    return page ? page->profile : std::shared_ptr<Profile>();
}
