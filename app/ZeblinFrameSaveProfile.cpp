// File > Save Profile: the current profile written to a file the user picks. Saved as a profile file
// of the data folder it takes that file's name, in the profile cache and as the active profile too,
// so that the next Settings OK writes the same file; a copy saved anywhere else renames nothing.
#include <filesystem>
#include <system_error>

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "base/PathText.h"
#include "base/ProfileCache.h"
#include "base/SavePathPrompt.h"
#include "platform/KnownFolders.h"
#include "scene/Profile.h"

namespace {

// The same folder, however its path is written (links, "..", a trailing separator); the file system
// decides, so two folders whose names differ only in case stay two folders.
bool SameFolder(const wxString& a, const wxString& b) {
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::path(PathBytes(a)),
                                       std::filesystem::path(PathBytes(b)), error) &&
           !error;
}

}  // namespace

void ZeblinFrame::OnSaveProfile(wxCommandEvent&) {
    std::shared_ptr<Profile> profile = GetCurrentProfile();
    if (!profile) return;
    const wxString dataFolder = PathText(platform::DataFolder());
    const wxString path = AskSavePath(this, wxString::Format(_("Save %s As"), _("Profile")),
                                      _("Profile Files (*.profile)|*.profile|All files (*.*)|*.*"),
                                      dataFolder, wxString::FromUTF8(profile->name) + ".profile");
    if (path.empty() || !profile->SaveToFile(path)) return;  // a failed save has shown why

    // Only a file the cache would read under the new name: one of the data folder's profile files.
    const wxFileName saved(path);
    const std::string newName = saved.GetName().utf8_string();
    if (saved.GetExt() != "profile" || !SameFolder(saved.GetPath(), dataFolder) ||
        ProfileFilePath(platform::DataFolder(), newName).empty())
        return;
    ZeblinApp::RenameProfile(profile->name, newName);
    {
        auto lock = profile->LockForEdit();  // a loader may be taking a snapshot
        profile->name = newName;
    }
    if (wxGetApp().settings) wxGetApp().settings->Write("/Activity/Profile", wxString::FromUTF8(newName));
}
