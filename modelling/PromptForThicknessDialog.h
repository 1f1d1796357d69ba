#pragma once

#include "modelling/PromptDialog.h"

// Asks for the wall thickness of a hollow solid: one "Wall &Thickness:" field starting at "1", read
// with "." as the decimal separator whatever the locale (a validator of the user's locale next to
// that rule would leave no way to type a fraction under a comma locale). OK is enabled only for a
// number above 0.
class PromptForThicknessDialog : public PromptDialog {
  public:
    PromptForThicknessDialog();
    PromptForThicknessDialog(wxWindow* parent, wxWindowID id, const wxString& title);
    ~PromptForThicknessDialog() override;

    void CreateControls() override;

    wxTextCtrl* thicknessText = nullptr;
    double thickness = 0;

  protected:
    bool ValuesAccepted() override;

  private:
    wxDECLARE_DYNAMIC_CLASS(PromptForThicknessDialog);
};
