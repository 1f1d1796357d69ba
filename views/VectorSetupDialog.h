#pragma once

#include <wx/arrstr.h>

#include "base/ModalChoiceDialog.h"

class wxChoice;
class wxCommandEvent;
class wxTextCtrl;
class wxUpdateUIEvent;

// Asks which of the display profile's vector definitions a time-series page draws, and how long.
// Made on the caller's stack for one question; nothing is kept between openings.
class VectorSetupDialog : public ModalChoiceDialog {
  public:
    // Builds no controls: the caller sets vectorDefinitions, creates the window, then CreateControls.
    VectorSetupDialog() = default;
    ~VectorSetupDialog() override = default;

    void CreateControls();
    // What OK asks for: the scale field holds a number (then stored in scaleFactor), a definition is
    // selected and the scale is above 0.
    bool ReadChoices();

    wxChoice* vectorChoice = nullptr;
    wxTextCtrl* scaleFactorText = nullptr;
    const wxArrayString* vectorDefinitions = nullptr;  // not owned; must outlive CreateControls
    double scaleFactor = 1.0;

  private:
    void OnUpdateOK(wxUpdateUIEvent& event);
    void OnOK(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(VectorSetupDialog);
    wxDECLARE_EVENT_TABLE();
};
