// File > Save Animation as Movie: one movie of the recorded frames, or all three kinds at once.
#include <wx/filename.h>
#include <wx/utils.h>

#include "app/ZeblinFrame.h"
#include "base/AppBase.h"
#include "base/SavePathPrompt.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

void ZeblinFrame::OnSaveMovie(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene) return;
    wxFileName first;
    {
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        if (scene->objects.empty()) return;
        first = scene->objects.front()->sourceFile;
    }
    const wxString path = AskSavePath(
        this, wxString::Format(_("Save %s As"), _("Movie")),
        _("Movie Files (*.avi,*.mp4,*.ogg)|*.avi;*.mp4;*.ogg|All files (*.*)|*.*"),
        first.GetPath(wxPATH_GET_VOLUME), first.GetName().empty() ? wxString() : first.GetName() + ".avi");
    if (path.empty()) return;
    wxBusyCursor busy;
    wxFileName movie(path);
    // "all" (exactly so) asks for every movie kind the script makes.
    if (movie.GetExt() != "all") {
        scene->CreateMovie(path);
        return;
    }
    for (const char* kind : {"avi", "mp4", "ogg"}) {
        movie.SetExt(kind);
        scene->CreateMovie(movie.GetFullPath());
    }
}
