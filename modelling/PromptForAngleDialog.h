#pragma once

#include "modelling/PromptDialog.h"

// Asks for the largest angle in degrees between the normals of one surface of a subdivision: one field
// bound to angle in the user's locale, starting at 10. Any number is accepted; the caller does
// nothing with 0.
class PromptForAngleDialog : public PromptDialog {
  public:
    PromptForAngleDialog();
    PromptForAngleDialog(wxWindow* parent, wxWindowID id, const wxString& title);
    ~PromptForAngleDialog() override;

    void CreateControls() override;

    wxTextCtrl* angleText = nullptr;
    double angle = 0;

  private:
    wxDECLARE_DYNAMIC_CLASS(PromptForAngleDialog);
};
