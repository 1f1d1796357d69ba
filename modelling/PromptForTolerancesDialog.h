#pragma once

#include "modelling/AlgoPrecision.h"
#include "modelling/PromptDialog.h"

// Asks for the tolerances of the shape repair: precision ("1.0e-7"), largest and smallest tolerance
// ("1.0e-3" each), each read with "." whatever the locale so that exponents type the same everywhere.
// OK is enabled only while all three are numbers above 0; tolerances then holds them (its fuzzy value
// stays 0). The two tolerances are not compared with each other.
class PromptForTolerancesDialog : public PromptDialog {
  public:
    PromptForTolerancesDialog();
    PromptForTolerancesDialog(wxWindow* parent, wxWindowID id, const wxString& title);
    ~PromptForTolerancesDialog() override;

    void CreateControls() override;

    wxTextCtrl* maxToleranceText = nullptr;
    wxTextCtrl* minToleranceText = nullptr;
    wxTextCtrl* precisionText = nullptr;
    AlgoPrecision tolerances;

  protected:
    bool ValuesAccepted() override;

  private:
    wxDECLARE_DYNAMIC_CLASS(PromptForTolerancesDialog);
};
