/*
 * Finds a folder in a proposed file name by the platform's path separator, then either reports it
 * or splits it off.
 */
#include "base/FileDialogStart.h"

#include <wx/debug.h>
#include <wx/filename.h>

namespace {

bool HoldsFolder(const wxString& name) {
    return name.find(wxFileName::GetPathSeparator()) != wxString::npos;
}

}  // namespace

void CheckProposedFileName(const wxString& name) {
    if (HoldsFolder(name)) wxFAIL_MSG("a file dialog proposes a name with a folder: " + name);
}

void SplitProposedFileName(wxString& folder, wxString& name) {
    if (!HoldsFolder(name)) return;
    const wxFileName file(name);
    // "/data/run.csv" gives "/data", replacing the caller's folder, and "run.csv".
    folder = file.GetPath(wxPATH_GET_VOLUME);
    name = file.GetFullName();
}
