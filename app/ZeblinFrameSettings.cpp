// Edit > Settings: the settings dialog on the current page's profile, kept for the next command on a
// profile of the same name; after OK the profile is saved and applied again to every page that uses it.
#include <wx/aui/auibook.h>
#include <wx/intl.h>

#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "base/PathText.h"
#include "base/ProfileCache.h"
#include "platform/KnownFolders.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/ScenePanel.h"
#include "settings/SetupDialog.h"

void ZeblinFrame::OnSettings(wxCommandEvent&) {
    ScenePanel* currentPage = GetCurrentPage();
    Scene3D* currentScene = currentPage ? currentPage->scene.get() : nullptr;
    // A page without a scene (a text page) edits the profile named by "/Activity/Profile".
    std::shared_ptr<Profile> profile =
        currentScene ? GetCurrentProfile() : ZeblinApp::GetProfile(GetActiveProfileName().utf8_string());
    if (!profile) return;

    auto* dialog = dynamic_cast<SetupDialog*>(setupDialog);
    if (setupDialog && (!dialog || dialog->GetProfile()->name != profile->name)) {
        setupDialog->Destroy();
        setupDialog = dialog = nullptr;
    }
    if (!dialog) {
        dialog = new SetupDialog(profile);
        dialog->Create(this, _("Setup"));
        setupDialog = dialog;
    }
    dialog->SetTitle(wxString::Format("%s - %s", _("Setup"), wxString::FromUTF8(profile->name)));
    dialog->Fit();
    dialog->Centre(wxBOTH);
    if (dialog->Run() != wxID_OK) return;

    const std::shared_ptr<Profile>& edited = dialog->GetProfile();
    const std::string path = ProfileFilePath(platform::DataFolder(), edited->name);
    if (path.empty()) {
        ZeblinApp::ShowError(
            this,
            wxString::Format(_("Profile name '%s' is not a file name; the profile was not saved."),
                             wxString::FromUTF8(edited->name)),
            _("Error"));
        return;
    }
    // A failed save has shown its message; the scenes stay as they are.
    if (!edited->SaveToFile(PathText(path)) || !currentScene || !currentScene->profile) return;

    const std::string name = currentScene->profile->name;
    for (size_t i = 0; i < notebook->GetPageCount(); ++i) {
        auto* page = dynamic_cast<ScenePanel*>(notebook->GetPage(i));
        Scene3D* scene = page ? page->scene.get() : nullptr;
        if (scene && scene->profile && scene->profile->name == name)
            scene->ApplyProfile(edited, page == currentPage);
    }
}
