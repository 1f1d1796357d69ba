#include "base/SavePathPrompt.h"

#include <utility>

#include <wx/filedlg.h>

namespace {

SavePathPrompt& InstalledPrompt() {
    static SavePathPrompt prompt;
    return prompt;
}

}  // namespace

wxString AskSavePath(wxWindow* parent, const wxString& title, const wxString& wildcard,
                     const wxString& folder, const wxString& name) {
    if (InstalledPrompt()) return InstalledPrompt()(parent, title, wildcard, folder, name);
    wxFileDialog dialog(parent, title, folder, name, wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    dialog.Centre(wxBOTH);
    if (dialog.ShowModal() != wxID_OK) return wxString();
    return dialog.GetPath();
}

SavePathPrompt SetSavePathPrompt(SavePathPrompt prompt) {
    SavePathPrompt previous = std::move(InstalledPrompt());
    InstalledPrompt() = std::move(prompt);
    return previous;
}
