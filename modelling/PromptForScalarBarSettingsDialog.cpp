/*
 * Asks for the two limits of a scalar bar. The numbers go out to the fields through SetValues and
 * come back through ReadValues, which the rule of the OK button uses to fill the members.
 */
#include "modelling/PromptForScalarBarSettingsDialog.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "base/TextEntryPrompt.h"

wxIMPLEMENT_DYNAMIC_CLASS(PromptForScalarBarSettingsDialog, PromptDialog);

PromptForScalarBarSettingsDialog::PromptForScalarBarSettingsDialog() = default;

PromptForScalarBarSettingsDialog::PromptForScalarBarSettingsDialog(wxWindow* parent, wxWindowID id,
                                                                   const wxString& title) {
    Create(parent, id, title);
}

PromptForScalarBarSettingsDialog::~PromptForScalarBarSettingsDialog() = default;

void PromptForScalarBarSettingsDialog::CreateControls() {
    wxFlexGridSizer* grid = BeginLayout(2);
    minimumText = AddTextField(grid, _("Scalar Bar &Minimum:"), wxID_ANY, "0", wxDefaultValidator);
    maximumText = AddTextField(grid, _("Scalar Bar Ma&ximum:"), wxID_ANY, "0", wxDefaultValidator);
    EndLayout();
    // Creation puts both limits back to 0, so SetValues has to be called after Create.
    minimum = maximum = 0;
}

void PromptForScalarBarSettingsDialog::SetValues(double minimumValue, double maximumValue) {
    minimum = minimumValue;
    maximum = maximumValue;
    // %g gives up to six significant digits, so 0.5 appears as "0.5". ChangeValue sends no text
    // event, unlike SetValue.
    if (minimumText) minimumText->ChangeValue(wxString::Format("%g", minimumValue));
    if (maximumText) maximumText->ChangeValue(wxString::Format("%g", maximumValue));
}

bool PromptForScalarBarSettingsDialog::ReadValues(double* minimumValue, double* maximumValue) const {
    double low = 0, high = 0;
    // Both texts must parse before either output is written, so a failure leaves the caller's
    // values as they were.
    if (!maximumText || !ReadTypedNumber(maximumText->GetValue(), &high) || !minimumText ||
        !ReadTypedNumber(minimumText->GetValue(), &low))
        return false;
    *minimumValue = low;
    *maximumValue = high;
    return true;
}

bool PromptForScalarBarSettingsDialog::ValuesAccepted() {
    return ReadValues(&minimum, &maximum);
}
