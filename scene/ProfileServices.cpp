// The profile cache over the real profile files of the data folder: the cache is the base layer's,
// the profiles it makes are the scene's.
#include <memory>
#include <string>

#include <wx/filename.h>
#include <wx/intl.h>

#include "base/LogMessages.h"
#include "base/PathText.h"
#include "base/ProfileCache.h"
#include "base/AppBase.h"
#include "platform/KnownFolders.h"
#include "scene/Profile.h"

namespace {

// Runs under the cache's mutex; the reader's own boxes are deferred by GetProfile.
std::shared_ptr<Profile> LoadProfile(const std::string& name) {
    std::string path = ProfileFilePath(platform::DataFolder(), name);
    std::shared_ptr<Profile> profile;
    if (path.empty()) {
        PostLogMessage(wxString::Format(_("Profile name '%s' is not a file name; using the default profile."),
                                        wxString::FromUTF8(name)),
                       "YELLOW");
    } else {
        wxString file = PathText(path);
        if (wxFileName::FileExists(file)) profile = Profile::CreateFromFile(file);
    }
    if (!profile) {
        // The built-in settings stand in, under the name asked for: saving them later writes that
        // name's file, never the user's "Default.profile".
        profile = std::make_shared<Profile>();
        profile->name = name;
    }
    return profile;
}

WeakCache<Profile>& Cache() {
    static WeakCache<Profile> cache(LoadProfile);
    return cache;
}

}  // namespace

std::shared_ptr<Profile> AppBase::GetProfile(const std::string& name) {
    // Declared first, so it ends last: a box from the profile reader shows after the mutex is released.
    DeferredMessages deferred;
    return Cache().Get(name);
}

bool AppBase::RenameProfile(const std::string& oldName, const std::string& newName) {
    return Cache().Rename(oldName, newName);
}
