/*
 * Asks for one number through a field whose validator copies it to and from area.
 */
#include "modelling/PromptForAreaDialog.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(PromptForAreaDialog, PromptDialog);

PromptForAreaDialog::PromptForAreaDialog() = default;

PromptForAreaDialog::PromptForAreaDialog(wxWindow* parent, wxWindowID id, const wxString& title) {
    Create(parent, id, title);
}

PromptForAreaDialog::~PromptForAreaDialog() = default;

void PromptForAreaDialog::CreateControls() {
    wxFlexGridSizer* grid = BeginLayout(1);
    areaText = AddNumberField(grid, _("Maximum &Area:"), 10001, &area);
    EndLayout();
    // Set before the transfer, which copies area into the field; in the reverse order it would
    // copy 0.
    area = 100.0;
    TransferDataToWindow();
}
