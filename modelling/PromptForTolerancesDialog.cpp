/*
 * Builds the three-field prompt and reads its texts straight into tolerances, which starts from a
 * default AlgoPrecision.
 */
#include "modelling/PromptForTolerancesDialog.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "modelling/PromptNumbers.h"

wxIMPLEMENT_DYNAMIC_CLASS(PromptForTolerancesDialog, PromptDialog);

PromptForTolerancesDialog::PromptForTolerancesDialog() = default;

PromptForTolerancesDialog::PromptForTolerancesDialog(wxWindow* parent, wxWindowID id, const wxString& title) {
    Create(parent, id, title);
}

PromptForTolerancesDialog::~PromptForTolerancesDialog() = default;

void PromptForTolerancesDialog::CreateControls() {
    wxFlexGridSizer* grid = BeginLayout(3);
    // No validator is passed for these fields, so ValuesAccepted alone judges the text, including
    // the exponent in "1.0e-7".
    precisionText = AddTextField(grid, _("&Precision:"), wxID_ANY, "1.0e-7", wxDefaultValidator);
    maxToleranceText = AddTextField(grid, _("Maximum &Tolerance:"), wxID_ANY, "1.0e-3", wxDefaultValidator);
    minToleranceText = AddTextField(grid, _("&Minimum Tolerance:"), wxID_ANY, "1.0e-3", wxDefaultValidator);
    EndLayout();
    tolerances = AlgoPrecision();
}

// Only a true result makes tolerances usable as a set. With "1e-5" as the precision and "x" as the
// maximum, precision is already 1e-5 while the other two keep their earlier values. The signs are
// compared last, after all three texts have parsed.
bool PromptForTolerancesDialog::ValuesAccepted() {
    // Each number goes into the tolerances as it is read, the first that fails ends the check.
    return ParsePointNumber(precisionText->GetValue(), &tolerances.precision) &&
           ParsePointNumber(maxToleranceText->GetValue(), &tolerances.maxTolerance) &&
           ParsePointNumber(minToleranceText->GetValue(), &tolerances.minTolerance) &&
           tolerances.precision > 0 && tolerances.maxTolerance > 0 && tolerances.minTolerance > 0;
}
