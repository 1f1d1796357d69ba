// Movies of the recorded frames: the movie script in the data folder turns them into a movie file on
// its own; the program only starts it.
#include <wx/intl.h>
#include <wx/window.h>

#include "base/AppBase.h"
#include "base/PathText.h"
#include "base/ReaderReporter.h"
#include "platform/Processes.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneHost.h"
#include "views/AnimationNames.h"

void Scene3D::CreateMovie(const wxString& moviePath) {
    {
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        if (objects.size() < 2) return;
    }
    const double rate = MovieFrameRate(profile ? profile->AnimationTime : 0);
    const std::string folder = PathBytes(frameFolder);
    const std::string movie = PathBytes(moviePath);
    if (platform::StartMovieScript(folder, rate, movie)) return;
    // The box shows the command as a shell would read it; it never ran through one.
    const std::vector<std::string> argv =
        platform::MovieScriptArguments(platform::MovieScriptPath(), folder, rate, movie);
    const wxString command = wxString::Format("%s \"%s\" %s \"%s\"", PathText(argv[0]), PathText(argv[1]),
                                              wxString::FromUTF8(argv[2]), PathText(argv[3]));
    reporter->Error(wxString::Format(_("Unable to execute command '%s'"), command));
}
