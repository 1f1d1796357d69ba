// Frame services that act on the current page: UI synchronisation, redraw, camera and profile.
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/weakref.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "base/FrameEvents.h"
#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"

namespace {

constexpr int kCameraMenu = 3, kViewMenu = 2;  // positions in every menu bar
constexpr int kFirstCameraId = 10074, kLastCameraId = 10079;
constexpr int kFirstViewModeId = 10069, kLastViewModeId = 10073;
constexpr int kBoundingBoxId = 10080, kShowFileBrowserId = 10056, kLightingId = 10081, kScalarBarId = 10082;

Scene3D* SceneOf(ScenePanel* page) {
    return page && page->pageKind != ScenePanel::TextPage ? page->scene.get() : nullptr;
}

void CheckItem(wxMenuItem* item, bool check) {
    if (item && item->IsCheckable()) item->Check(check);
}

// Checks exactly `checked` among the ids first..last of the menu at the position of the bar.
void CheckOneOf(wxMenuBar* bar, int menuIndex, int first, int last, int checked) {
    if (!bar || menuIndex >= int(bar->GetMenuCount())) return;
    wxMenu* menu = bar->GetMenu(menuIndex);
    for (int id = first; id <= last; ++id) CheckItem(menu->FindItem(id), id == checked);
}

}  // namespace

void ZeblinFrame::OnSyncUI(wxCommandEvent&) {
    // A frame that is closing (its deletion pending) has nothing to mirror any more. One destroyed
    // without a close is only scheduled for deletion: yielding inside it crashes the toolkit.
    if (closing || IsBeingDeleted() || (wxTheApp && wxTheApp->IsScheduledForDestruction(this))) return;
    ScenePanel* page = GetCurrentPage();
    std::vector<std::shared_ptr<SceneData>> objects;
    {
        // Only the copy needs the lock: the loader adds objects under it. The rest runs without it,
        // since the scene calls below may show error boxes.
        std::lock_guard<std::recursive_mutex> lock(ZeblinApp::AppLock());
        if (page && page->pageKind != ScenePanel::TextPage && page->scene) objects = page->scene->objects;
    }
    if (page) SyncPage(page, objects);

    // Events queued meanwhile run once; the page may be gone afterwards.
    wxWeakRef<wxFrame> self(this);
    wxSafeYield(nullptr, true);
    // The yield may have closed the frame, and the toolkit's idle work may have deleted it.
    if (!self || closing) return;
    Raise();
    if (ScenePanel* current = GetCurrentPage()) current->SetFocus();
}

void ZeblinFrame::SyncPage(ScenePanel* page, const std::vector<std::shared_ptr<SceneData>>& objects) {
    wxMenuBar* wanted = page->IsKind(SceneKind::Assembly)        ? assemblyMenuBar
                        : page->pageKind == ScenePanel::TextPage ? textMenuBar
                                                                 : sceneMenuBar;
    if (wanted && GetMenuBar() != wanted) SetMenuBar(wanted);
    if (page->pageKind == ScenePanel::TextPage) {
        if (statusBar) statusBar->SetStatusText(wxString(), 1);
        return;
    }
    if (objects.empty()) return;  // an empty assembly only switches the menu bar

    const std::shared_ptr<SceneData> first = objects.front();
    wxBusyCursor busy;
    Scene3D* scene = SceneOf(page);
    const bool firstSync = page->firstSyncPending;

    if (scene) {
        if (first->fieldTable) FillFieldChoice(*first->fieldTable);
        if (firstSync && page->profile) {
            const Profile& profile = *page->profile;
            if (scene->sceneKind == SceneKind::TimeSeries)
                page->fieldName = wxString::FromUTF8(profile.DefaultField);
            if (filterBox) {
                filterBox->SetSelection(wxNOT_FOUND);
                filterBox->ChangeValue(wxString());
            }
            page->cameraView = 0;
            page->displayModeIndex =
                int(ZeblinApp::GetDisplayModeIndex(first->isShape ? "Solid" : profile.ViewType));
            page->pointSize = int(profile.PointSize);
        }
    }

    wxMenuBar* bar = GetMenuBar();
    if (bar) {
        CheckItem(bar->FindItem(kBoundingBoxId), page->boundingBoxShown);
        CheckItem(bar->FindItem(kShowFileBrowserId), wxGetApp().showFileBrowser);
        if (scene) CheckItem(bar->FindItem(kLightingId), scene->lightingOn);
        // The item says whether a time series shows its bar while a field colours it.
        CheckItem(bar->FindItem(kScalarBarId),
                  scene && scene->sceneKind == SceneKind::TimeSeries && scene->showScalarBar);
    }
    SetAnimationButton(false);
    CheckOneOf(bar, kCameraMenu, kFirstCameraId, kLastCameraId, kFirstCameraId + page->cameraView);
    CheckOneOf(bar, kViewMenu, kFirstViewModeId, kLastViewModeId, kFirstViewModeId + page->displayModeIndex);
    if (pointSizeControl) pointSizeControl->SetValue(page->pointSize);
    page->SetFocus();

    if (scene && firstSync) {
        const Profile* profile = page->profile.get();
        switch (scene->sceneKind) {
            case SceneKind::TimeSeries:
                // Only the name is recorded here; the step selection below colours and filters.
                scene->ColorByField(profile ? profile->DefaultField : std::string(), true);
                if (page->useBackgroundImage && profile && !profile->BackgroundImage.empty())
                    scene->SetBackgroundImage(wxString::FromUTF8(profile->BackgroundImage));
                scene->SelectStep(0, true, 0);
                scene->zoomFactor = 1.0;
                scene->SetViewDirection(0, 0, 1, true);
                break;
            case SceneKind::Assembly: {
                {
                    std::lock_guard<std::recursive_mutex> lock(ZeblinApp::AppLock());
                    scene->selectedPart = 0;
                }
                scene->zoomFactor = 1.0;
                scene->SetViewDirection(0, 0, 1, true);
                break;
            }
            case SceneKind::ImageStack:
                scene->SelectStep(0, true, 0);
                scene->Render();
                break;
            default:
                break;  // charts keep their own view
        }
    } else if (!firstSync) {
        if (filterBox) {
            const int entry = page->filterExpression.empty()
                                  ? wxNOT_FOUND
                                  : filterBox->FindString(page->filterExpression, false);
            filterBox->SetSelection(entry);
            if (entry == wxNOT_FOUND) filterBox->ChangeValue(wxString());
        }
        if (statusBar) statusBar->SetStatusText(page->statusText, 1);
    }

    if (fieldChoice) {
        const int entry =
            page->fieldName.empty() ? wxNOT_FOUND : fieldChoice->FindString(page->fieldName, false);
        if (entry != wxNOT_FOUND)
            fieldChoice->SetSelection(entry);
        else if (fieldChoice->GetCount() > 0)
            fieldChoice->SetSelection(0);
    }

    if (!firstSync && scene && scene->sceneKind == SceneKind::TimeSeries)
        scene->SelectStep(scene->currentIndex, true, 0);  // the current step is shown again
    page->firstSyncPending = false;
}

void ZeblinFrame::SetAnimationButton(bool playing) {
    if (!toolBar || !playTool) return;
    const int id = playTool->GetId();
    const wxBitmap* bitmap = playing ? stopBitmap : playBitmap;
    if (bitmap) toolBar->SetToolBitmap(id, *bitmap);
    toolBar->SetToolLabel(id, playing ? _("Stop Animation") : _("Play Animation"));
    toolBar->SetToolShortHelp(id, playing ? _("Stop animation.") : _("Play back a series of scenes."));
    toolBar->Realize();
}

void ZeblinFrame::OnLoadFinished(wxCommandEvent&) {
    // A series whose later steps widened its bounds is fitted again once all its steps are in; so is
    // an assembly that got parts from its loader (the later files of an open, appended files), which
    // the camera would otherwise leave out of view.
    Scene3D* scene = SceneOf(GetCurrentPage());
    if (!scene) return;
    const bool refit = (scene->sceneKind == SceneKind::TimeSeries && scene->boundsChanged) ||
                       (scene->sceneKind == SceneKind::Assembly && !scene->objects.empty());
    if (refit)
        scene->SetViewDirection(scene->viewDirection[0], scene->viewDirection[1], scene->viewDirection[2],
                                true);
}

void ZeblinFrame::OnRedrawScene(wxCommandEvent&) {
    if (Scene3D* scene = SceneOf(GetCurrentPage())) scene->Render();
}

void ZeblinFrame::SetCameraView(int menuId, double dx, double dy, double dz) {
    Scene3D* scene = SceneOf(GetCurrentPage());
    if (!scene) return;
    wxBusyCursor busy;
    scene->SetViewDirection(dx, dy, dz, true);
    CheckOneOf(GetMenuBar(), kCameraMenu, kFirstCameraId, kLastCameraId, menuId);
}

void ZeblinFrame::SetDisplayMode(int menuId, const std::string& mode) {
    if (Scene3D* scene = SceneOf(GetCurrentPage())) {
        wxBusyCursor busy;
        scene->SetDisplayMode(-1, mode, false, true);
    }
    // Also without a scene the menu shows the one mode chosen.
    CheckOneOf(GetMenuBar(), kViewMenu, kFirstViewModeId, kLastViewModeId, menuId);
}

void ZeblinFrame::EndSceneInteraction() {
    Scene3D* scene = SceneOf(GetCurrentPage());
    if (!scene) return;
    if (scene->interactionState == InteractionState::EditingGeometry && editGeometryDialog)
        editGeometryDialog->Hide();
    const bool wasPlaying = scene->interactionState == InteractionState::Animating;
    scene->CancelInteraction();
    // The tool would otherwise offer Stop for a play that has ended, and start a new one when pressed.
    if (wasPlaying) SetAnimationButton(false);
}

std::shared_ptr<Profile> ZeblinFrame::GetCurrentProfile() {
    // A page's own profile, even an empty one (a new text page has none).
    if (ScenePanel* page = GetCurrentPage()) return page->profile;
    return ZeblinApp::GetProfile(GetActiveProfileName().utf8_string());
}
