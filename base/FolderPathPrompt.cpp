#include "base/FolderPathPrompt.h"

#include <utility>

#include <wx/dirdlg.h>
#include <wx/filefn.h>
#include <wx/intl.h>

#include "base/AppBase.h"
#include "base/DialogPaths.h"

namespace {

FolderPathPrompt& InstalledFolderPrompt() {
    static FolderPathPrompt prompt;
    return prompt;
}

}  // namespace

wxString AskFolderPath(wxWindow* parent, const wxString& message, const wxString& folder) {
    if (InstalledFolderPrompt()) return InstalledFolderPrompt()(parent, message, folder);
    // GTK's chooser makes a new folder typed into its location field, but hands back one typed under a
    // folder that is not there either without making it, and the toolkit's change into that fails
    // with a box of its own: the folder is checked here, and the change made once it is there.
    wxDirDialog dialog(parent, message, folder, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return wxString();
    const wxString path = ChosenPath(dialog);
    if (!wxDirExists(path)) {
        AppBase::ShowError(parent, wxString::Format(_("The folder '%s' does not exist."), path), _("Error"));
        return wxString();
    }
    wxSetWorkingDirectory(path);
    return path;
}

FolderPathPrompt SetFolderPathPrompt(FolderPathPrompt prompt) {
    FolderPathPrompt previous = std::move(InstalledFolderPrompt());
    InstalledFolderPrompt() = std::move(prompt);
    return previous;
}
