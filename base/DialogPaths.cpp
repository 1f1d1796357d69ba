/*
 * Takes the paths from the toolkit and asks the platform layer for the chooser's own names only
 * when a path is missing or empty. The single-path functions put their path into a list first, so
 * that all three share one repair.
 */
#include "base/DialogPaths.h"

#include <string>
#include <vector>

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

#include "base/PathText.h"
#include "platform/FileChooserNames.h"

namespace {

// The toolkit's paths with each that it could not give as text taken from the chooser's names; the
// chooser's names alone when the toolkit gave none.
wxArrayString WithChooserNames(wxArrayString paths, const wxWindow& dialog) {
    bool missing = paths.empty();
    for (const wxString& path : paths) missing = missing || path.empty();
    if (!missing) return paths;
    const std::vector<std::string> names = platform::FileChooserNames(dialog.GetHandle());
    if (paths.empty()) {
        for (const std::string& name : names) paths.Add(PathText(name));
    } else if (names.size() == paths.size()) {
        // Position is the only link between the two lists, so with unequal counts nothing is
        // filled in. Given paths "/a" and "" with two names, only the second path is replaced.
        for (size_t i = 0; i < paths.size(); ++i)
            if (paths[i].empty()) paths[i] = PathText(names[i]);
    }
    return paths;
}

wxString First(const wxArrayString& paths) {
    return paths.empty() ? wxString() : paths[0];
}

}  // namespace

wxString ChosenPath(const wxFileDialog& dialog) {
    wxArrayString paths;
    // An empty path is left out, so the list is empty and the chooser's first name is taken.
    if (const wxString path = dialog.GetPath(); !path.empty()) paths.Add(path);
    return First(WithChooserNames(paths, dialog));
}

wxArrayString ChosenPaths(const wxFileDialog& dialog) {
    wxArrayString paths;
    dialog.GetPaths(paths);
    return WithChooserNames(paths, dialog);
}

wxString ChosenPath(const wxDirDialog& dialog) {
    wxArrayString paths;
    if (const wxString path = dialog.GetPath(); !path.empty()) paths.Add(path);
    return First(WithChooserNames(paths, dialog));
}
