/*
 * Builds the setup dialog of a distribution chart and keeps its OK button in step with what has
 * been entered. Create hands CreateControls to the shared chart setup helper as a callback, and
 * that fills the public control members. From then on the event table routes each update of the OK
 * button to OnUpdateOK, which judges the current state of the controls afresh and stores nothing.
 * The choices stay in the controls, where the caller reads them.
 */
#include "views/HistogramSetupDialog.h"

#include <wx/checklst.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "base/AppBase.h"
#include "views/ChartPage.h"

// The event table below chains to wxDialog and not to ModalChoiceDialog, so a table of that class
// would not be searched; the inherited OK and Cancel handlers have to be listed here.
wxIMPLEMENT_DYNAMIC_CLASS(HistogramSetupDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(HistogramSetupDialog, wxDialog)
    EVT_UPDATE_UI(wxID_OK, HistogramSetupDialog::OnUpdateOK)
    EVT_BUTTON(wxID_OK, HistogramSetupDialog::OnOKButton)
    EVT_BUTTON(wxID_CANCEL, HistogramSetupDialog::OnCancelButton)
wxEND_EVENT_TABLE();
// clang-format on

bool HistogramSetupDialog::Create(wxWindow* parent) {
    return CreateChartSetupDialog(*this, parent, _("Distribution Chart Setup"), [this] { CreateControls(); });
}

void HistogramSetupDialog::CreateControls() {
    if (const wxIcon* icon = AppBase::AppIcon()) SetIcon(*icon);
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The dialog owns the sizer from here on, and the controls are its children, so none of them
    // is deleted by hand.
    SetSizer(top);

    auto* grid = new wxFlexGridSizer(3, 2, 0, 0);
    grid->AddGrowableCol(1, 1);
    top->Add(grid, 0, wxALL, 5);
    // Each call fills one row, label first, since the grid takes its cells from left to right;
    // three calls fill the 3 by 2 grid.
    auto addRow = [&](const wxString& label, wxWindow* control) {
        grid->Add(
            new wxStaticText(this, wxID_STATIC, label, wxDefaultPosition, wxDefaultSize, 0, "staticText"), 0,
            wxALL | wxALIGN_CENTER_VERTICAL, 5);
        grid->Add(control, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    };
    titleText = new wxTextCtrl(this, 10004, "10", wxDefaultPosition, wxSize(400, -1), wxTE_MULTILINE,
                               wxDefaultValidator, "text");
    addRow(_("&Title:"), titleText);
    // Starts without items. wxLB_SINGLE limits only the highlighted row, not how many boxes can be
    // checked.
    xAxisList = new wxCheckListBox(this, 10001, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE,
                                   wxDefaultValidator, "listBox");
    addRow(_("&X-Axis:"), xAxisList);
    binsText =
        new wxTextCtrl(this, 10002, "10", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "text");
    addRow(_("&Number of Bins:"), binsText);

    // The order is the meaning of the selection index: 0 and 1 are bars, 2 and 3 lines, and the
    // odd ones show percentages. Reordering the labels changes what a reader of the index gets.
    const wxString types[] = {_("&Bar Chart"), _("B&ar Chart (%)"), _("&Line Chart"), _("L&ine Chart (%)")};
    chartTypeRadio = new wxRadioBox(this, 10003, _("Chart Type"), wxDefaultPosition, wxDefaultSize, 4, types,
                                    0, wxRA_SPECIFY_COLS, wxDefaultValidator, "radioBox");
    chartTypeRadio->SetSelection(0);
    top->Add(chartTypeRadio, 0, wxEXPAND | wxALL, 8);

    AddChartSetupButtons(*this, top);
}

void HistogramSetupDialog::OnUpdateOK(wxUpdateUIEvent& event) {
    wxArrayInt checked;
    // The members are null until CreateControls has run, so both tests check the pointer before
    // they use the control. A bins text of "1" keeps OK disabled, "2" enables it.
    const bool binsOk = binsText && LeadingInteger(binsText->GetValue()) > 1;
    event.Enable(xAxisList && xAxisList->GetCheckedItems(checked) > 0 && binsOk);
}
