/*
 * Lays out a modal parameter dialog whose number fields write straight into double members. Create
 * makes the window first and then calls the derived CreateControls, because child controls need an
 * existing parent. The layout helpers build on one another: BeginLayout sets the sizer and returns
 * the grid that AddNumberField fills, and EndLayout needs that sizer and shows the values of the
 * fields added so far. From then on OnUpdateOK keeps the members and the OK button in step with
 * the text.
 */
#include "modelling/CreateShapeDialog.h"

#include <wx/button.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include "base/AppBase.h"

// clang-format off
wxBEGIN_EVENT_TABLE(CreateShapeDialog, ModalChoiceDialog)
    EVT_BUTTON(wxID_OK, CreateShapeDialog::OnOKButton)
    EVT_BUTTON(wxID_CANCEL, CreateShapeDialog::OnCancelButton)
    EVT_UPDATE_UI(wxID_OK, CreateShapeDialog::OnUpdateOK)
wxEND_EVENT_TABLE();
// clang-format on

bool CreateShapeDialog::Create(wxWindow* parent, const wxString& title) {
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, 10000, title, wxDefaultPosition, wxDefaultSize,
                          wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL,
                          "dialog"))
        return false;
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

wxFlexGridSizer* CreateShapeDialog::BeginLayout(int gridFlags) {
    if (const wxIcon* icon = AppBase::AppIcon()) SetIcon(*icon);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1, 1);
    top->Add(grid, 0, gridFlags, 5);
    return grid;
}

wxTextCtrl* CreateShapeDialog::AddNumberField(wxFlexGridSizer* grid, const wxString& label, wxWindowID id,
                                              double* value) {
    grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALL, 5);
    // The control clones the validator, so the local may go out of scope, but the clone keeps the
    // pointer: the double behind value must outlive the field.
    wxFloatingPointValidator<double> validator(9, value, wxNUM_VAL_NO_TRAILING_ZEROES);
    auto* field = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, validator);
    grid->Add(field, 0, wxALL, 5);
    return field;
}

void CreateShapeDialog::EndLayout() {
    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    ok->SetDefault();
    buttons->Realize();
    GetSizer()->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 8);
    TransferDataToWindow();
}

void CreateShapeDialog::OnUpdateOK(wxUpdateUIEvent& event) {
    // wx's number validators never fail Validate(); the transfer is what refuses a text that is no
    // number.
    const bool transferred = Validate() && TransferDataFromWindow();
    // A refused text can leave earlier fields already stored, so the rule is asked only after a
    // complete transfer.
    event.Enable(transferred && ValuesAccepted());
}
