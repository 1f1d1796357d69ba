/*
 * Lets the user choose one X field, one or more Y fields, log scales and a title for a chart.
 * Create hands CreateControls to the shared dialog creation, which runs it once the window exists.
 * The event table then ties the control ids to the handlers: OnXAxisChecked keeps the X choice
 * single, while OnUpdateOK holds back the OK button until both lists have a checked entry.
 */
#include "views/ChartSetupDialog.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "base/AppBase.h"
#include "views/ChartPage.h"

wxIMPLEMENT_DYNAMIC_CLASS(ChartSetupDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(ChartSetupDialog, wxDialog)
    EVT_BUTTON(wxID_OK, ChartSetupDialog::OnOKButton)
    EVT_UPDATE_UI(wxID_OK, ChartSetupDialog::OnUpdateOK)
    EVT_BUTTON(wxID_CANCEL, ChartSetupDialog::OnCancelButton)
    EVT_CHECKLISTBOX(10001, ChartSetupDialog::OnXAxisChecked)
wxEND_EVENT_TABLE();
// clang-format on

bool ChartSetupDialog::Create(wxWindow* parent) {
    return CreateChartSetupDialog(*this, parent, _("Chart Setup"), [this] { CreateControls(); });
}

void ChartSetupDialog::CreateControls() {
    if (const wxIcon* icon = AppBase::AppIcon()) SetIcon(*icon);
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The dialog owns the sizer from here on, and the shared creation code reads it back to fit
    // the window.
    SetSizer(top);

    auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(titleRow, 0, 0, 0);
    titleRow->Add(
        new wxStaticText(this, wxID_STATIC, _("&Title:"), wxDefaultPosition, wxDefaultSize, 0, "staticText"),
        0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // The initial text is only a filler: AskChartSetup overwrites it when it is given this
    // control.
    titleText = new wxTextCtrl(this, 10005, "10", wxDefaultPosition, wxSize(400, -1), wxTE_MULTILINE,
                               wxDefaultValidator, "text");
    titleRow->Add(titleText, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);

    // Cells fill row by row, so the order of the additions below puts each log-scale box under the
    // list of its axis.
    auto* grid = new wxFlexGridSizer(4, 2, 0, 0);
    grid->AddGrowableCol(1, 1);
    top->Add(grid, 0, wxALL, 0);
    auto addList = [&](const wxString& label, int id) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        grid->Add(row, 0, 0, 0);
        row->Add(
            new wxStaticText(this, wxID_STATIC, label, wxDefaultPosition, wxDefaultSize, 0, "staticText"), 0,
            wxALL, 5);
        // wxLB_SINGLE limits the highlighted row and not the check marks, so several boxes can be
        // checked at once. The list starts empty.
        auto* list = new wxCheckListBox(this, id, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE,
                                        wxDefaultValidator, "listBox");
        row->Add(list, 0, wxALL | wxALIGN_CENTRE, 5);
        return list;
    };
    // The id must match the EVT_CHECKLISTBOX entry in the event table.
    xAxisList = addList(_("&X-Axis:"), 10001);
    yAxisList = addList(_("&Y-Axis:"), 10002);
    xLogScaleCheck = new wxCheckBox(this, 10003, _("X-Axis Log Scale"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "check");
    grid->Add(xLogScaleCheck, 0, wxALL, 5);
    yLogScaleCheck = new wxCheckBox(this, 10004, _("Y-Axis Log Scale"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "check");
    grid->Add(yLogScaleCheck, 0, wxALL, 5);

    AddChartSetupButtons(*this, top);
}

void ChartSetupDialog::OnUpdateOK(wxUpdateUIEvent& event) {
    wxArrayInt x, y;
    // The pointers are tested before the lists are asked for their checked entries.
    event.Enable(xAxisList && yAxisList && xAxisList->GetCheckedItems(x) > 0 &&
                 yAxisList->GetCheckedItems(y) > 0);
}

void ChartSetupDialog::OnXAxisChecked(wxCommandEvent& event) {
    const int toggled = event.GetInt();
    // Clearing a box needs no action, so X may be left with nothing checked, which disables OK.
    if (!xAxisList || toggled < 0 || !xAxisList->IsChecked(toggled)) return;
    wxArrayInt checked;
    xAxisList->GetCheckedItems(checked);
    for (int index : checked) {
        if (index == toggled) continue;
        // With 2 checked and 5 just added, the list holds 2 and 5, and 2 is cleared. One removal
        // is enough, as each user check passes through here. Check called from code raises no
        // event, so the handler does not run again.
        xAxisList->Check(index, false);
        break;
    }
}
