#pragma once

#include <wx/dialog.h>

// The setup dialogs of the charts, the vectors and the file options end from their OK and Cancel
// buttons without transferring or validating: their update-UI rules keep OK disabled until the
// choices are complete. Dialogs derive from this and name these handlers in their event tables.
class ModalChoiceDialog : public wxDialog {
  public:
    using wxDialog::wxDialog;

    // OK of the dialogs whose fields have validators: the values are taken from the window, and only
    // when every validator accepts its field does the dialog end with wxID_OK.
    void OnValidatedOK(wxCommandEvent& event);

  protected:
    void OnOKButton(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);
};
