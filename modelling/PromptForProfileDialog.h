#pragma once

#include "modelling/PromptDialog.h"

class wxChoice;

// Asks for a display profile: one "Display Profile:" choice with OK and Cancel; OK is always enabled.
class PromptForProfileDialog : public PromptDialog {
  public:
    PromptForProfileDialog();
    PromptForProfileDialog(wxWindow* parent, wxWindowID id, const wxString& title);
    ~PromptForProfileDialog() override;

    void CreateControls() override;
    // Fills the choice with the base names of the data folder's "*.profile" files and "Default",
    // sorted, and selects the name (the first entry when it is not there).
    void SetProfileChoices(const wxString& name);
    // The selected profile name, empty with none.
    wxString GetProfileName() const;

    wxChoice* profileChoice = nullptr;

  private:
    wxDECLARE_DYNAMIC_CLASS(PromptForProfileDialog);
};

// The entries of the choice for the files in a folder: base names of its "*.profile" files plus
// "Default" when missing, sorted.
wxArrayString ProfileChoicesInFolder(const wxString& folder);
