/*
 * Builds the setup dialog of a particle history chart and allows OK only when the entries could
 * make a chart. Create passes CreateControls to the shared helper as a callback; the control
 * members stay null until it has run, and hold the user's entries afterwards. OnUpdateOK makes
 * only cheap checks, as it runs again on each update event. The Points text is tested there just
 * for being present, while ParsePointList does the checking of its ids and ranges.
 */
#include "views/HistoryChartSetupDialog.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "base/AppBase.h"
#include "views/ChartPage.h"

// As the event table names wxDialog as its base, handlers inherited from ModalChoiceDialog take
// effect only through the entries listed here.
wxIMPLEMENT_DYNAMIC_CLASS(HistoryChartSetupDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(HistoryChartSetupDialog, wxDialog)
    EVT_BUTTON(wxID_OK, HistoryChartSetupDialog::OnOKButton)
    EVT_UPDATE_UI(wxID_OK, HistoryChartSetupDialog::OnUpdateOK)
    EVT_BUTTON(wxID_CANCEL, HistoryChartSetupDialog::OnCancelButton)
wxEND_EVENT_TABLE();
// clang-format on

bool HistoryChartSetupDialog::Create(wxWindow* parent) {
    return CreateChartSetupDialog(*this, parent, _("Particle History Chart Setup"),
                                  [this] { CreateControls(); });
}

void HistoryChartSetupDialog::CreateControls() {
    if (const wxIcon* icon = AppBase::AppIcon()) SetIcon(*icon);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    // Ten cells, filled from left to right in the order of the Add calls: four pairs of label and
    // control, then the check box and an empty cell.
    auto* grid = new wxFlexGridSizer(5, 2, 0, 0);
    // The second column takes up spare width; the Points text, added with wxEXPAND, widens with
    // it.
    grid->AddGrowableCol(1, 1);
    top->Add(grid, 0, wxEXPAND, 0);
    auto label = [this](const wxString& text) {
        return new wxStaticText(this, wxID_STATIC, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    };

    grid->Add(label(_("&Title:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    titleText = new wxTextCtrl(this, 10005, "10", wxDefaultPosition, wxSize(400, -1), wxTE_MULTILINE,
                               wxDefaultValidator, "text");
    grid->Add(titleText, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    grid->Add(label(_("&Points:")), 0, wxLEFT | wxTOP | wxBOTTOM, 5);
    // Starts empty, which keeps OK disabled until ids are typed or preset.
    pointsText = new wxTextCtrl(this, 10003, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "text");
    pointsText->SetToolTip(
        _("Comma-separated list of Particle IDs or Particle ID ranges.  A range is of the form "
          "lowID-highID."));
    grid->Add(pointsText, 1, wxEXPAND | wxALL, 5);

    grid->Add(label(_("Time &Scale:")), 0, wxALL, 5);
    timeScaleText =
        new wxTextCtrl(this, 10004, "1.0", wxDefaultPosition, wxSize(100, -1), 0, wxDefaultValidator, "text");
    grid->Add(timeScaleText, 1, wxLEFT | wxTOP | wxBOTTOM, 5);

    grid->Add(label(_("&Y-Axis:")), 0, wxALL, 5);
    yAxisList = new wxCheckListBox(this, 10001, wxDefaultPosition, wxSize(200, -1), 0, nullptr, wxLB_SINGLE,
                                   wxDefaultValidator, "listBox");
    grid->Add(yAxisList, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    yLogScaleCheck = new wxCheckBox(this, 10002, _("Y-Axis Log Scale"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "check");
    grid->Add(yLogScaleCheck, 1, wxALL, 5);
    // Fills the cell beside the check box, so that the last row has both its columns.
    grid->Add(0, 0);

    AddChartSetupButtons(*this, top);
}

void HistoryChartSetupDialog::OnUpdateOK(wxUpdateUIEvent& event) {
    double scale = 0;
    wxArrayInt checked;
    event.Enable(pointsText && timeScaleText && yAxisList && !pointsText->GetValue().empty() &&
                 timeScaleText->GetValue().ToDouble(&scale) && yAxisList->GetCheckedItems(checked) > 0);
}
