#include "modelling/PromptForScalarBarSettingsDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "base/TextEntryPrompt.h"

namespace {

bool ParseNumber(const wxTextCtrl* text, double* value) {
    return text && ReadTypedNumber(text->GetValue(), value);
}

}  // namespace

PromptForScalarBarSettingsDialog::PromptForScalarBarSettingsDialog(wxWindow* parent, wxWindowID id,
                                                                   const wxString& title, const wxPoint& pos,
                                                                   const wxSize& size, long style,
                                                                   const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name) {}

void PromptForScalarBarSettingsDialog::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Scalar Bar &Minimum:")), 0, wxALIGN_CENTER_VERTICAL);
    minimumText = new wxTextCtrl(this, wxID_ANY);
    grid->Add(minimumText, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Scalar Bar Ma&ximum:")), 0, wxALIGN_CENTER_VERTICAL);
    maximumText = new wxTextCtrl(this, wxID_ANY);
    grid->Add(maximumText, 1, wxEXPAND);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizer(top);
    Bind(wxEVT_UPDATE_UI, &PromptForScalarBarSettingsDialog::OnUpdateOk, this, wxID_OK);
}

void PromptForScalarBarSettingsDialog::SetValues(double minimumValue, double maximumValue) {
    minimum = minimumValue;
    maximum = maximumValue;
    if (minimumText) minimumText->ChangeValue(wxString::Format("%g", minimumValue));
    if (maximumText) maximumText->ChangeValue(wxString::Format("%g", maximumValue));
}

bool PromptForScalarBarSettingsDialog::ReadValues(double* minimumValue, double* maximumValue) const {
    double a, b;
    if (!ParseNumber(minimumText, &a) || !ParseNumber(maximumText, &b)) return false;
    *minimumValue = a;
    *maximumValue = b;
    return true;
}

bool PromptForScalarBarSettingsDialog::TransferDataFromWindow() {
    return wxDialog::TransferDataFromWindow() && ReadValues(&minimum, &maximum);
}

void PromptForScalarBarSettingsDialog::OnUpdateOk(wxUpdateUIEvent& event) {
    double a, b;
    event.Enable(ReadValues(&a, &b));
}
