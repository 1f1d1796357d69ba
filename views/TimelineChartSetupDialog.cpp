#include "views/TimelineChartSetupDialog.h"

#include <limits>

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include "base/AppBase.h"
#include "views/ChartPage.h"

wxIMPLEMENT_DYNAMIC_CLASS(TimelineChartSetupDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(TimelineChartSetupDialog, wxDialog)
    EVT_BUTTON(wxID_OK, TimelineChartSetupDialog::OnOK)
    EVT_UPDATE_UI(wxID_OK, TimelineChartSetupDialog::OnUpdateOK)
    EVT_BUTTON(wxID_CANCEL, TimelineChartSetupDialog::OnCancelButton)
wxEND_EVENT_TABLE();
// clang-format on

bool TimelineChartSetupDialog::Create(wxWindow* parent) {
    return CreateChartSetupDialog(*this, parent, _("Timeline Chart Setup"), [this] { CreateControls(); });
}

void TimelineChartSetupDialog::CreateControls() {
    if (const wxIcon* icon = AppBase::AppIcon()) SetIcon(*icon);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto label = [this](const wxString& text) {
        return new wxStaticText(this, wxID_STATIC, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    };

    auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(titleRow, 0, 0, 0);
    titleRow->Add(label(_("&Title:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    titleText = new wxTextCtrl(this, 10004, "10", wxDefaultPosition, wxSize(400, -1), wxTE_MULTILINE,
                               wxDefaultValidator, "text");
    titleRow->Add(titleText, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* scaleGrid = new wxFlexGridSizer(2, 2, 0, 0);
    scaleGrid->AddGrowableCol(1, 1);
    top->Add(scaleGrid, 0, wxALL, 5);
    scaleGrid->Add(label(_("Time &Scale:")), 0, wxALL, 5);
    wxFloatingPointValidator<double> scaleValidator(9, &timeScale, wxNUM_VAL_NO_TRAILING_ZEROES);
    scaleValidator.SetRange(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    timeScaleText =
        new wxTextCtrl(this, 10003, "1.0", wxDefaultPosition, wxSize(100, -1), 0, scaleValidator, "text");
    scaleGrid->Add(timeScaleText, 1, wxLEFT | wxTOP | wxBOTTOM, 5);

    auto* fieldsGrid = new wxFlexGridSizer(2, 5, 0, 0);
    fieldsGrid->AddGrowableCol(1, 1);
    top->Add(fieldsGrid, 0, wxALL, 5);
    for (const wxString& heading : {_("Fields"), _("Average"), _("Maximum"), _("Minimum"), _("StdDev")})
        fieldsGrid->Add(label(heading), 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxTOP, 5);
    fieldsList = new wxCheckListBox(this, 10001, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE,
                                    wxDefaultValidator, "listBox");
    fieldsGrid->Add(fieldsList, 0, wxLEFT | wxTOP, 5);
    for (wxBoxSizer** column : {&averageColumn, &maximumColumn, &minimumColumn, &stdDevColumn}) {
        *column = new wxBoxSizer(wxVERTICAL);
        fieldsGrid->Add(*column, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    }

    yLogScaleCheck = new wxCheckBox(this, 10002, _("Y-Axis Log Scale"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "check");
    top->Add(yLogScaleCheck, 0, wxALL, 5);

    AddChartSetupButtons(*this, top);
}

void TimelineChartSetupDialog::SetFields(const wxArrayString& names) {
    if (!fieldsList) return;
    fieldsList->Clear();
    if (!names.empty()) fieldsList->Append(names);
    struct Column {
        std::vector<wxCheckBox*>& checks;
        wxBoxSizer* sizer;
    };
    const Column columns[] = {{averageChecks, averageColumn},
                              {maximumChecks, maximumColumn},
                              {minimumChecks, minimumColumn},
                              {stdDevChecks, stdDevColumn}};
    for (const Column& column : columns) {
        for (size_t i = 0; i < names.size(); ++i) {
            auto* check = new wxCheckBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                         wxDefaultValidator, "check");
            column.checks.push_back(check);
            // The first box lines up with the list's first line, the others follow its line height.
            column.sizer->Add(check, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, i == 0 ? 8 : 2);
        }
    }
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

wxCheckBox* TimelineChartSetupDialog::StatisticCheck(int field, int statistic) const {
    const std::vector<wxCheckBox*>* columns[] = {&averageChecks, &maximumChecks, &minimumChecks,
                                                 &stdDevChecks};
    if (statistic < 0 || statistic > 3 || field < 0) return nullptr;
    const std::vector<wxCheckBox*>& checks = *columns[statistic];
    return size_t(field) < checks.size() ? checks[size_t(field)] : nullptr;
}

bool TimelineChartSetupDialog::ChoicesComplete() {
    if (!TransferDataFromWindow() || !(timeScale > 0) || !fieldsList) return false;
    wxArrayInt checked;
    if (fieldsList->GetCheckedItems(checked) == 0) return false;
    for (int field : checked) {
        bool any = false;
        for (int statistic = 0; statistic < 4 && !any; ++statistic) {
            const wxCheckBox* box = StatisticCheck(field, statistic);
            any = box && box->IsChecked();
        }
        if (!any) return false;
    }
    return true;
}

void TimelineChartSetupDialog::OnUpdateOK(wxUpdateUIEvent& event) {
    event.Enable(ChoicesComplete());
}

void TimelineChartSetupDialog::OnOK(wxCommandEvent&) {
    if (ChoicesComplete()) EndModal(wxID_OK);
}
