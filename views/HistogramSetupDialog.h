#pragma once

#include "base/ModalChoiceDialog.h"

class wxCheckListBox;
class wxRadioBox;
class wxTextCtrl;
class wxUpdateUIEvent;

// Asks what a distribution chart draws: a title, the fields, the number of bins and one of four chart
// types (bars or lines, counts or percentages). Made anew for each command, filled and read by it
// through the members.
class HistogramSetupDialog : public ModalChoiceDialog {
  public:
    // Builds no controls; Create does.
    HistogramSetupDialog() = default;
    // As ChartSetupDialog::Create, with the caption "Distribution Chart Setup".
    bool Create(wxWindow* parent);
    void CreateControls();

    wxRadioBox* chartTypeRadio = nullptr;
    wxTextCtrl* binsText = nullptr;
    wxTextCtrl* titleText = nullptr;
    wxCheckListBox* xAxisList = nullptr;  // any number of items checked

    // OK only with a checked field and a bins text that starts with an integer greater than 1.
    void OnUpdateOK(wxUpdateUIEvent& event);

  private:
    wxDECLARE_DYNAMIC_CLASS(HistogramSetupDialog);
    wxDECLARE_EVENT_TABLE();
};
