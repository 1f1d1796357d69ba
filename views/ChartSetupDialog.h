#pragma once

#include "base/ModalChoiceDialog.h"

class wxCheckBox;
class wxCheckListBox;
class wxTextCtrl;
class wxUpdateUIEvent;

// Asks what a line chart or scatter diagram draws: a title, one field for the horizontal axis, one or
// more for the vertical axis, and a logarithmic scale for either axis. Made anew for each command,
// filled and read by it through the members.
class ChartSetupDialog : public ModalChoiceDialog {
  public:
    // Builds no controls; Create does.
    ChartSetupDialog() = default;
    // The two-phase creation the chart commands use: the dialog (caption "Chart Setup"), its controls,
    // its size and its place in the middle of the parent.
    bool Create(wxWindow* parent);
    void CreateControls();

    wxTextCtrl* titleText = nullptr;
    wxCheckBox* xLogScaleCheck = nullptr;
    wxCheckListBox* xAxisList = nullptr;  // at most one item checked
    wxCheckListBox* yAxisList = nullptr;
    wxCheckBox* yLogScaleCheck = nullptr;

    // OK only with an X field and at least one Y field checked.
    void OnUpdateOK(wxUpdateUIEvent& event);
    // Checking an X field unchecks the one checked before.
    void OnXAxisChecked(wxCommandEvent& event);

  private:
    wxDECLARE_DYNAMIC_CLASS(ChartSetupDialog);
    wxDECLARE_EVENT_TABLE();
};
