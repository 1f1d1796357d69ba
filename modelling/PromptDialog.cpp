/*
 * Builds and runs small modal prompts. Create makes the window and calls the subclass's
 * CreateControls, which calls BeginLayout, adds its fields and finishes with EndLayout. While the
 * dialog is open, each update of the OK button runs InputAccepted, and pressing OK runs it again
 * before the dialog ends. The bound members are therefore written during typing as well, and a
 * caller should read them only after wxID_OK.
 */
#include "modelling/PromptDialog.h"

#include <wx/button.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include "base/AppBase.h"
#include "base/DialogKeys.h"

wxIMPLEMENT_ABSTRACT_CLASS(PromptDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(PromptDialog, ModalChoiceDialog)
    EVT_UPDATE_UI(wxID_OK, PromptDialog::OnUpdateOK)
    EVT_BUTTON(wxID_CANCEL, PromptDialog::OnCancelButton)
    EVT_BUTTON(wxID_OK, PromptDialog::OnOK)
wxEND_EVENT_TABLE();
// clang-format on

bool PromptDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title) {
    // Keeps command events of the controls from travelling on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, title, wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL, "dialog"))
        return false;
    // The window must exist before it can be the parent of controls. When a subclass constructor
    // calls Create, the override of that class runs, not one from a class derived further.
    CreateControls();
    // The sizer sets the final and smallest size, which Centre needs to place the window
    // correctly.
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

// The transfer goes first so that the rule sees fresh members. A field without a validator passes
// the transfer untouched, so its rule has to parse the text itself.
bool PromptDialog::InputAccepted() {
    // wx's number validators never fail Validate() here; the transfer is what refuses a text that is
    // no number.
    return TransferDataFromWindow() && ValuesAccepted();
}

wxFlexGridSizer* PromptDialog::BeginLayout(int rows) {
    if (const wxIcon* icon = AppBase::AppIcon()) SetIcon(*icon);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(rows, 2, 0, 0);
    grid->AddGrowableCol(1, 1);
    top->Add(grid, 0, wxALL, 5);
    return grid;
}

void PromptDialog::AddLabel(wxFlexGridSizer* grid, const wxString& label) {
    grid->Add(new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "staticText"), 0,
              wxALL, 5);
}

wxTextCtrl* PromptDialog::AddTextField(wxFlexGridSizer* grid, const wxString& label, wxWindowID id,
                                       const wxString& startText, const wxValidator& validator) {
    // The label is created just before its field so that the label's & shortcut leads to that
    // field.
    AddLabel(grid, label);
    auto* field = new wxTextCtrl(this, id, startText, wxDefaultPosition, wxDefaultSize, 0, validator, "text");
    grid->Add(field, 0, wxALL, 5);
    return field;
}

wxTextCtrl* PromptDialog::AddNumberField(wxFlexGridSizer* grid, const wxString& label, wxWindowID id,
                                         double* value) {
    // The control keeps a clone of this temporary validator, and the clone holds the pointer, so
    // value must live as long as the field.
    return AddTextField(grid, label, id, wxEmptyString,
                        wxFloatingPointValidator<double>(9, value, wxNUM_VAL_NO_TRAILING_ZEROES));
}

wxTextCtrl* PromptDialog::AddWholeNumberField(wxFlexGridSizer* grid, const wxString& label, wxWindowID id,
                                              int* value) {
    return AddTextField(grid, label, id, wxEmptyString, wxIntegerValidator<int>(value));
}

void PromptDialog::EndLayout() {
    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK, _("&OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            "button");
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    ok->SetDefault();
    // A drop-down list (the profile prompt's) would open on Enter instead.
    LetEnterPressTheDefaultButton(*this);
    // Realize puts the buttons in the platform's order, so both must have been added by now.
    buttons->Realize();
    GetSizer()->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 8);
}

void PromptDialog::OnUpdateOK(wxUpdateUIEvent& event) {
    event.Enable(InputAccepted());
}

void PromptDialog::OnOK(wxCommandEvent&) {
    // The fields may have changed since the last idle check (Enter right after typing): OK takes what
    // they hold now, or nothing.
    if (InputAccepted()) EndModal(wxID_OK);
}
