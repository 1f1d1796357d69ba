/*
 * Asks for one positive number, which the prompt's own rule parses from the text and stores in
 * radius.
 */
#include "modelling/PromptForRadiusDialog.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "modelling/PromptNumbers.h"

wxIMPLEMENT_DYNAMIC_CLASS(PromptForRadiusDialog, PromptDialog);

PromptForRadiusDialog::PromptForRadiusDialog() = default;

PromptForRadiusDialog::PromptForRadiusDialog(wxWindow* parent, wxWindowID id, const wxString& title) {
    Create(parent, id, title);
}

PromptForRadiusDialog::~PromptForRadiusDialog() = default;

void PromptForRadiusDialog::CreateControls() {
    wxFlexGridSizer* grid = BeginLayout(1);
    // No validator is attached, so the transfer leaves radius alone and ValuesAccepted sets it.
    radiusText = AddTextField(grid, _("Search &Radius:"), 10001, "1.0", wxDefaultValidator);
    EndLayout();
}

bool PromptForRadiusDialog::ReadRadius(double* value) const {
    double parsed = 0;
    // The negated test refuses 0, negative numbers and NaN alike; value is not written on a
    // refusal.
    if (!radiusText || !ParsePointNumber(radiusText->GetValue(), &parsed) || !(parsed > 0)) return false;
    *value = parsed;
    return true;
}

bool PromptForRadiusDialog::ValuesAccepted() {
    return ReadRadius(&radius);
}
