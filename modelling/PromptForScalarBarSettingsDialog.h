#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

// Asks for the fixed range of a field's scalar bar. OK is enabled only while both fields hold
// numbers; after OK, minimum and maximum hold them.
class PromptForScalarBarSettingsDialog : public wxDialog {
  public:
    PromptForScalarBarSettingsDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                     const wxPoint& pos = wxDefaultPosition,
                                     const wxSize& size = wxDefaultSize,
                                     long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL,
                                     const wxString& name = wxT("dialog"));

    void CreateControls();
    // Shows the values with "%g".
    void SetValues(double minimumValue, double maximumValue);

    // Both fields as numbers (the user's decimal separator or "."); false when one does not parse.
    bool ReadValues(double* minimumValue, double* maximumValue) const;
    bool TransferDataFromWindow() override;

    double minimum = 0;
    double maximum = 0;
    wxTextCtrl* minimumText = nullptr;
    wxTextCtrl* maximumText = nullptr;

  private:
    void OnUpdateOk(wxUpdateUIEvent& event);
};
