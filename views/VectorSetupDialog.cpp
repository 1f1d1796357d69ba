/*
 * Asks for a vector definition and a scale factor, and lets OK through only when both are usable.
 * CreateControls fills the choice from the caller's list and ties the scale field to scaleFactor.
 * ReadChoices moves the typed text into that member and judges the result, for the button's state
 * and again when OK is pressed. The caller can then read the selection and the scale from the
 * members.
 */
#include "views/VectorSetupDialog.h"

#include <limits>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include "base/AppBase.h"

namespace {
constexpr int ID_VECTOR = 10001;
constexpr int ID_SCALE = 10002;
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(VectorSetupDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(VectorSetupDialog, wxDialog)
    EVT_UPDATE_UI(wxID_OK, VectorSetupDialog::OnUpdateOK)
    EVT_BUTTON(wxID_OK, VectorSetupDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, VectorSetupDialog::OnCancelButton)
wxEND_EVENT_TABLE();
// clang-format on

void VectorSetupDialog::CreateControls() {
    if (const wxIcon* icon = AppBase::AppIcon()) SetIcon(*icon);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
    grid->AddGrowableCol(1, 1);
    top->Add(grid, 0, wxALL, 5);
    grid->Add(
        new wxStaticText(this, wxID_STATIC, _("&Vector:"), wxDefaultPosition, wxDefaultSize, 0, "staticText"),
        0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // A null list gives an empty choice; nothing can then be selected, and ReadChoices keeps OK
    // disabled.
    vectorChoice = new wxChoice(this, ID_VECTOR, wxDefaultPosition, wxSize(200, -1),
                                vectorDefinitions ? *vectorDefinitions : wxArrayString(), 0,
                                wxDefaultValidator, "choice");
    // A new wxChoice has no selection, so the first definition is chosen to make the dialog
    // answerable at once.
    if (vectorChoice->GetCount() > 0) vectorChoice->SetSelection(0);
    grid->Add(vectorChoice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("&Scale factor:"), wxDefaultPosition, wxDefaultSize, 0,
                               "staticText"),
              0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The control keeps its own copy of the validator, but that copy still points at scaleFactor.
    // The range lets 0 and negative numbers through to ReadChoices, which refuses them.
    wxFloatingPointValidator<double> validator(9, &scaleFactor, wxNUM_VAL_NO_TRAILING_ZEROES);
    validator.SetRange(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    scaleFactorText =
        new wxTextCtrl(this, ID_SCALE, "1.0", wxDefaultPosition, wxDefaultSize, 0, validator, "text");
    grid->Add(scaleFactorText, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 8);
    auto* ok = new wxButton(this, wxID_OK, _("&OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            "button");
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    // Puts the added buttons in the platform's order, so it must come after the last AddButton.
    buttons->Realize();
}

// The transfer runs first, so scaleFactor can change even when the answer is false: typing 0
// stores 0 and is then refused.
bool VectorSetupDialog::ReadChoices() {
    if (!TransferDataFromWindow()) return false;
    if (!vectorChoice || vectorChoice->GetSelection() < 0) return false;
    return scaleFactor > 0;  // a NaN is not
}

void VectorSetupDialog::OnUpdateOK(wxUpdateUIEvent& event) {
    event.Enable(ReadChoices());
}

void VectorSetupDialog::OnOK(wxCommandEvent&) {
    // Read once more: a scale typed and confirmed at once (Enter) has seen no update since.
    if (ReadChoices()) EndModal(wxID_OK);
}
