#include "base/FolderPathPrompt.h"

#include <utility>

#include <wx/dirdlg.h>

namespace {

FolderPathPrompt& InstalledFolderPrompt() {
    static FolderPathPrompt prompt;
    return prompt;
}

}  // namespace

wxString AskFolderPath(wxWindow* parent, const wxString& message, const wxString& folder) {
    if (InstalledFolderPrompt()) return InstalledFolderPrompt()(parent, message, folder);
    wxDirDialog dialog(parent, message, folder, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST | wxDD_CHANGE_DIR);
    if (dialog.ShowModal() != wxID_OK) return wxString();
    return dialog.GetPath();
}

FolderPathPrompt SetFolderPathPrompt(FolderPathPrompt prompt) {
    FolderPathPrompt previous = std::move(InstalledFolderPrompt());
    InstalledFolderPrompt() = std::move(prompt);
    return previous;
}
