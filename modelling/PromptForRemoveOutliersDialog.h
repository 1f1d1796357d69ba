#pragma once

#include "modelling/PromptDialog.h"

class wxCheckBox;

// Asks for the limits of the outlier removal: the fewest neighbours a kept point has ("4"), the search
// radius ("1.0", read with "." whatever the locale) and whether every scene is cleaned ("All Scenes",
// checked). OK is enabled only for a whole count above 0 and a radius above 0; minNeighbors and radius
// then hold them, and the caller reads the check box.
class PromptForRemoveOutliersDialog : public PromptDialog {
  public:
    PromptForRemoveOutliersDialog();
    PromptForRemoveOutliersDialog(wxWindow* parent, wxWindowID id, const wxString& title);
    ~PromptForRemoveOutliersDialog() override;

    void CreateControls() override;

    wxCheckBox* allScenesCheck = nullptr;
    wxTextCtrl* neighborsText = nullptr;
    wxTextCtrl* radiusText = nullptr;
    int minNeighbors = 0;
    double radius = 0;

  protected:
    bool ValuesAccepted() override;

  private:
    wxDECLARE_DYNAMIC_CLASS(PromptForRemoveOutliersDialog);
};
