/*
 * Asks for one number through a field whose validator copies it to and from angle.
 */
#include "modelling/PromptForAngleDialog.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(PromptForAngleDialog, PromptDialog);

PromptForAngleDialog::PromptForAngleDialog() = default;

PromptForAngleDialog::PromptForAngleDialog(wxWindow* parent, wxWindowID id, const wxString& title) {
    Create(parent, id, title);
}

PromptForAngleDialog::~PromptForAngleDialog() = default;

void PromptForAngleDialog::CreateControls() {
    wxFlexGridSizer* grid = BeginLayout(1);
    angleText = AddNumberField(grid, _("Maximum &Angle (degrees):"), 10001, &angle);
    EndLayout();
    // Set before the transfer, which copies angle into the field; in the reverse order it would
    // copy 0.
    angle = 10.0;
    TransferDataToWindow();
}
