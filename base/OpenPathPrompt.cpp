/*
 * Asks the installed prompt for a file or, without one, shows the toolkit's dialog and reads the
 * result through ChosenPath, which also covers names the toolkit cannot give as text.
 */
#include "base/OpenPathPrompt.h"

#include <utility>

#include <wx/filedlg.h>

#include "base/DialogPaths.h"

namespace {

// Empty until a prompt is set. No lock guards it, so asking and replacing belong on one thread.
OpenPathPrompt& InstalledOpenPrompt() {
    static OpenPathPrompt prompt;
    return prompt;
}

}  // namespace

wxString AskOpenPath(wxWindow* parent, const wxString& title, const wxString& wildcard,
                     const wxString& folder) {
    if (InstalledOpenPrompt()) return InstalledOpenPrompt()(parent, title, wildcard, folder);
    wxFileDialog dialog(parent, title, folder, wxString(), wildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    dialog.Centre(wxBOTH);
    if (dialog.ShowModal() != wxID_OK) return wxString();
    return ChosenPath(dialog);
}

OpenPathPrompt SetOpenPathPrompt(OpenPathPrompt prompt) {
    OpenPathPrompt previous = std::move(InstalledOpenPrompt());
    InstalledOpenPrompt() = std::move(prompt);
    return previous;
}
