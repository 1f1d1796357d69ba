#pragma once

#include "modelling/PromptDialog.h"

// Asks for the search radius of the point density: one "Search &Radius:" field that starts at "1.0".
// OK is enabled only while the field holds a number above 0 written with "."; pressing it takes the
// number in the field at that moment.
class PromptForRadiusDialog : public PromptDialog {
  public:
    PromptForRadiusDialog();
    PromptForRadiusDialog(wxWindow* parent, wxWindowID id, const wxString& title);
    ~PromptForRadiusDialog() override;

    void CreateControls() override;

    // The field's number when it is one above 0.
    bool ReadRadius(double* value) const;

    wxTextCtrl* radiusText = nullptr;
    double radius = 0;

  protected:
    bool ValuesAccepted() override;

  private:
    wxDECLARE_DYNAMIC_CLASS(PromptForRadiusDialog);
};
