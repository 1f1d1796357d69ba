#pragma once

#include <wx/dialog.h>

class wxTextCtrl;

// Asks for the search radius of the point density: one "Search &Radius:" field that starts at "1.0".
// OK is enabled only while the field holds a number above 0 written with "."; pressing it takes the
// number in the field at that moment.
class PromptForRadiusDialog : public wxDialog {
  public:
    PromptForRadiusDialog();
    PromptForRadiusDialog(wxWindow* parent, wxWindowID id, const wxString& title);
    ~PromptForRadiusDialog() override;

    // Block events, the dialog itself, its controls, its size from the layout, centred.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title);
    void CreateControls();

    // The field's number when it is one above 0.
    bool ReadRadius(double* value) const;

    wxTextCtrl* radiusText = nullptr;
    double radius = 0;

  private:
    void OnUpdateOK(wxUpdateUIEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(PromptForRadiusDialog);
    wxDECLARE_EVENT_TABLE();
};
