/*
 * Builds the one-field prompt and reads its text into thickness, which is overwritten only by a
 * number above 0.
 */
#include "modelling/PromptForThicknessDialog.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "modelling/PromptNumbers.h"

wxIMPLEMENT_DYNAMIC_CLASS(PromptForThicknessDialog, PromptDialog);

PromptForThicknessDialog::PromptForThicknessDialog() = default;

PromptForThicknessDialog::PromptForThicknessDialog(wxWindow* parent, wxWindowID id, const wxString& title) {
    Create(parent, id, title);
}

PromptForThicknessDialog::~PromptForThicknessDialog() = default;

void PromptForThicknessDialog::CreateControls() {
    wxFlexGridSizer* grid = BeginLayout(1);
    thicknessText = AddTextField(grid, _("Wall &Thickness:"), 10001, "1", wxDefaultValidator);
    EndLayout();
    // Matches the "1" the field starts with, in place of the 0 the member is declared with.
    thickness = 1.0;
}

bool PromptForThicknessDialog::ValuesAccepted() {
    double value = 0;
    // "0" and "-2" parse but are refused here; "1,5" already fails to parse.
    if (!ParsePointNumber(thicknessText->GetValue(), &value) || !(value > 0)) return false;
    thickness = value;
    return true;
}
