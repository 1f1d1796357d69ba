#pragma once

#include <wx/dialog.h>

class wxChoice;

// Asks for a display profile: one "Display Profile:" choice with OK and Cancel.
class PromptForProfileDialog : public wxDialog {
  public:
    PromptForProfileDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                           long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = "dialog");

    void CreateControls();
    // Fills the choice with the base names of the data folder's "*.profile" files and "Default",
    // sorted, and selects the name (the first entry when it is not there).
    void SetProfileChoices(const wxString& name);
    // The selected profile name, empty with none.
    wxString GetProfileName() const;

    wxChoice* profileChoice = nullptr;
};

// The entries of the choice for the files in a folder: base names of its "*.profile" files plus
// "Default" when missing, sorted.
wxArrayString ProfileChoicesInFolder(const wxString& folder);
