#pragma once

#include <vector>

#include <wx/arrstr.h>
#include <wx/timer.h>

#include "base/ModalChoiceDialog.h"

class wxBoxSizer;
class wxCheckBox;
class wxCheckListBox;
class wxFlexGridSizer;
class wxScrolledWindow;
class wxTextCtrl;
class wxUpdateUIEvent;

// Asks what a timeline chart draws: a title, the time scale, the fields with the statistics of each
// (a row of four boxes beside each field's line) and a logarithmic vertical axis. Made anew for each
// command, filled and read by it through the members.
class TimelineChartSetupDialog : public ModalChoiceDialog {
  public:
    // Builds no controls; Create does.
    TimelineChartSetupDialog() = default;
    // As ChartSetupDialog::Create, with the caption "Timeline Chart Setup".
    bool Create(wxWindow* parent);
    void CreateControls();
    // The field lines and, beside each, its Average, Maximum, Minimum and StdDev boxes (unchecked).
    void SetFields(const wxArrayString& names);

    // Element i of each vector belongs to line i of fieldsList.
    std::vector<wxCheckBox*> averageChecks;
    wxBoxSizer* averageColumn = nullptr;
    std::vector<wxCheckBox*> maximumChecks;
    wxBoxSizer* maximumColumn = nullptr;
    std::vector<wxCheckBox*> minimumChecks;
    wxBoxSizer* minimumColumn = nullptr;
    std::vector<wxCheckBox*> stdDevChecks;
    wxBoxSizer* stdDevColumn = nullptr;
    wxTextCtrl* timeScaleText = nullptr;
    wxTextCtrl* titleText = nullptr;
    wxCheckListBox* fieldsList = nullptr;
    wxCheckBox* yLogScaleCheck = nullptr;
    // The headings, fieldsList and the four columns, in a grid that scrolls when it is taller than
    // the screen leaves room for.
    wxScrolledWindow* fieldsArea = nullptr;
    wxFlexGridSizer* fieldsGrid = nullptr;
    double timeScale = 1.0;  // bound to timeScaleText

    // The four boxes of field i, in statistic order (null past the fields).
    wxCheckBox* StatisticCheck(int field, int statistic) const;
    // True when the time scale is a number above 0 (stored in timeScale), a field is checked and every
    // checked field has a checked statistic.
    bool ChoicesComplete();

    void OnUpdateOK(wxUpdateUIEvent& event);
    // Ends with OK only when the choices are complete as they stand now: a time scale typed and
    // confirmed at once with Enter has had no update of the interface yet.
    void OnOK(wxCommandEvent& event);

    // Puts each field's boxes on the field's line of the list, which is made tall enough to show all
    // its lines (the boxes cannot scroll with it). The lines' places are known only once the list is
    // drawn: false until then.
    bool AlignStatisticBoxes();

  private:
    // The scrolled area as tall as its grid, or as the screen leaves room for.
    void FitFieldsArea();
    void OnShow(wxShowEvent& event);
    void OnAlignTimer(wxTimerEvent& event);

    wxTimer alignTimer_;
    int alignTries_ = 0;

    wxDECLARE_DYNAMIC_CLASS(TimelineChartSetupDialog);
    wxDECLARE_EVENT_TABLE();
};
