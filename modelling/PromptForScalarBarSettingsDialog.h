#pragma once

#include "modelling/PromptDialog.h"

// Asks for the fixed range of a field's scalar bar: "Scalar Bar &Minimum:" and "Scalar Bar Ma&ximum:",
// both starting at "0" until SetValues shows a range. OK is enabled only while both fields hold
// numbers (the user's decimal separator or "."); a minimum above the maximum is taken as typed. After
// OK, minimum and maximum hold them.
class PromptForScalarBarSettingsDialog : public PromptDialog {
  public:
    PromptForScalarBarSettingsDialog();
    PromptForScalarBarSettingsDialog(wxWindow* parent, wxWindowID id, const wxString& title);
    ~PromptForScalarBarSettingsDialog() override;

    void CreateControls() override;
    // Stores the values and shows them with "%g".
    void SetValues(double minimumValue, double maximumValue);

    // Both fields as numbers; false when one does not parse.
    bool ReadValues(double* minimumValue, double* maximumValue) const;

    double minimum = 0;
    double maximum = 0;
    wxTextCtrl* minimumText = nullptr;
    wxTextCtrl* maximumText = nullptr;

  protected:
    bool ValuesAccepted() override;

  private:
    wxDECLARE_DYNAMIC_CLASS(PromptForScalarBarSettingsDialog);
};
