#pragma once

#include "base/ModalChoiceDialog.h"

class wxCheckBox;
class wxCheckListBox;
class wxTextCtrl;
class wxUpdateUIEvent;

// Asks what a particle history chart draws: the point ids, the time scale, a title, the fields and a
// logarithmic vertical axis. Made anew for each command, filled and read by it through the members;
// the command checks the ids itself.
class HistoryChartSetupDialog : public ModalChoiceDialog {
  public:
    // Builds no controls; Create does.
    HistoryChartSetupDialog() = default;
    // As ChartSetupDialog::Create, with the caption "Particle History Chart Setup".
    bool Create(wxWindow* parent);
    void CreateControls();

    wxTextCtrl* pointsText = nullptr;
    wxTextCtrl* timeScaleText = nullptr;  // a number of the current locale, no validator
    wxTextCtrl* titleText = nullptr;
    wxCheckListBox* yAxisList = nullptr;  // any number of items checked
    wxCheckBox* yLogScaleCheck = nullptr;

    // OK only with a Points text, a time scale that is a number as a whole and a checked field.
    void OnUpdateOK(wxUpdateUIEvent& event);

  private:
    wxDECLARE_DYNAMIC_CLASS(HistoryChartSetupDialog);
    wxDECLARE_EVENT_TABLE();
};
