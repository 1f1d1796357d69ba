/*
 * Asks where to save, through an installed function if there is one and otherwise through a modal
 * file dialog. Both public functions work on one shared prompt, which is created empty at its
 * first use.
 */
#include "base/SavePathPrompt.h"

#include <utility>

#include <wx/filedlg.h>

#include "base/DialogPaths.h"
#include "base/FileDialogStart.h"

namespace {

SavePathPrompt& InstalledPrompt() {
    static SavePathPrompt prompt;
    return prompt;
}

}  // namespace

wxString AskSavePath(wxWindow* parent, const wxString& title, const wxString& wildcard,
                     const wxString& folder, const wxString& name) {
    if (InstalledPrompt()) {
        CheckProposedFileName(name);
        return InstalledPrompt()(parent, title, wildcard, folder, name);
    }
    wxString start = folder, proposed = name;
    SplitProposedFileName(start, proposed);
    wxFileDialog dialog(parent, title, start, proposed, wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    dialog.Centre(wxBOTH);
    if (dialog.ShowModal() != wxID_OK) return wxString();
    return ChosenPath(dialog);
}

SavePathPrompt SetSavePathPrompt(SavePathPrompt prompt) {
    // A moved-from std::function has no specified content, so the assignment that follows is
    // needed even when the new prompt is empty.
    SavePathPrompt previous = std::move(InstalledPrompt());
    InstalledPrompt() = std::move(prompt);
    return previous;
}
