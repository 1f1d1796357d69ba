#pragma once

#include "modelling/PromptDialog.h"

// Asks for the largest face area of a subdivision: one field bound to area in the user's locale,
// starting at 100. Any number is accepted; the caller does nothing with 0.
class PromptForAreaDialog : public PromptDialog {
  public:
    PromptForAreaDialog();
    PromptForAreaDialog(wxWindow* parent, wxWindowID id, const wxString& title);
    ~PromptForAreaDialog() override;

    void CreateControls() override;

    wxTextCtrl* areaText = nullptr;
    double area = 0;

  private:
    wxDECLARE_DYNAMIC_CLASS(PromptForAreaDialog);
};
