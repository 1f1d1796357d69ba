/*
 * Ends a modal dialog with the wxID_OK or wxID_CANCEL that its ShowModal call returns.
 */
#include "base/ModalChoiceDialog.h"

void ModalChoiceDialog::OnOKButton(wxCommandEvent&) {
    EndModal(wxID_OK);
}

void ModalChoiceDialog::OnValidatedOK(wxCommandEvent&) {
    if (TransferDataFromWindow()) EndModal(wxID_OK);
}

void ModalChoiceDialog::OnCancelButton(wxCommandEvent&) {
    EndModal(wxID_CANCEL);
}
