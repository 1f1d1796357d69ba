#include "modelling/PromptForRadiusDialog.h"

#include <wx/button.h>
#include <wx/icon.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "base/AppBase.h"
#include "modelling/PromptNumbers.h"

wxIMPLEMENT_DYNAMIC_CLASS(PromptForRadiusDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(PromptForRadiusDialog, wxDialog)
    EVT_UPDATE_UI(wxID_OK, PromptForRadiusDialog::OnUpdateOK)
    EVT_BUTTON(wxID_CANCEL, PromptForRadiusDialog::OnCancel)
    EVT_BUTTON(wxID_OK, PromptForRadiusDialog::OnOK)
wxEND_EVENT_TABLE();
// clang-format on

PromptForRadiusDialog::PromptForRadiusDialog() = default;

PromptForRadiusDialog::PromptForRadiusDialog(wxWindow* parent, wxWindowID id, const wxString& title) {
    Create(parent, id, title);
}

PromptForRadiusDialog::~PromptForRadiusDialog() = default;

bool PromptForRadiusDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title) {
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, title, wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL, "dialog"))
        return false;
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void PromptForRadiusDialog::CreateControls() {
    if (const wxIcon* icon = AppBase::AppIcon()) SetIcon(*icon);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(1, 2, 0, 0);
    grid->AddGrowableCol(1, 1);
    top->Add(grid, 0, wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Search &Radius:"), wxDefaultPosition, wxDefaultSize, 0,
                               "staticText"),
              0, wxALL, 5);
    radiusText =
        new wxTextCtrl(this, 10001, "1.0", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "text");
    grid->Add(radiusText, 0, wxALL, 5);
    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK, _("&OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            "button");
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    ok->SetDefault();
    buttons->Realize();
    top->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 8);
}

bool PromptForRadiusDialog::ReadRadius(double* value) const {
    double parsed = 0;
    if (!radiusText || !ParsePointNumber(radiusText->GetValue(), &parsed) || !(parsed > 0)) return false;
    *value = parsed;
    return true;
}

void PromptForRadiusDialog::OnUpdateOK(wxUpdateUIEvent& event) {
    event.Enable(TransferDataFromWindow() && ReadRadius(&radius));
}

void PromptForRadiusDialog::OnOK(wxCommandEvent&) {
    // The field may have changed since the last idle check: OK takes what it holds now.
    if (!ReadRadius(&radius)) return;
    EndModal(wxID_OK);
}

void PromptForRadiusDialog::OnCancel(wxCommandEvent&) {
    EndModal(wxID_CANCEL);
}
