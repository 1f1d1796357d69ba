#pragma once

#include <cstdint>

#include "base/ModalChoiceDialog.h"

#include "import/FileOptionsData.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxTextCtrl;
class wxUpdateUIEvent;

// "File Processing Options": the options of an open request whose first file is not a 2-D image. The
// frame makes it once and keeps it, so the controls show the last answer at the next request.
// Answers: 5100 Load, 5102 Append (both only while the fields validate), 5101 Cancel; Escape and the
// title-bar close button cancel.
class OpenFileOptionsDialog : public ModalChoiceDialog {
  public:
    OpenFileOptionsDialog() = default;

    // Creates the dialog window on the parent (identifier 10000, name "dialog", caption "File Processing
    // Options") with its controls, sized to them and centred.
    void Build(wxWindow* parent);

    // Builds the controls into a dialog already created.
    void CreateControls();
    // Refills "Display Profile:" with the profiles of the data folder and selects the name (else the
    // first entry).
    void FillProfileChoice(const wxString& profileName);
    // Copies the controls into the record; the lithophane fields stay as they are.
    void GetOptions(FileOptionsData& options);

    void OnAppend(wxCommandEvent& event);
    void OnUpdateValidatedOK(wxUpdateUIEvent& event);

    wxButton* appendButton = nullptr;
    wxButton* cancelButton = nullptr;
    wxButton* loadButton = nullptr;
    wxCheckBox* generatePointIdsCheck = nullptr;
    wxCheckBox* singlePartCheck = nullptr;
    wxCheckBox* extendedReaderCheck = nullptr;
    wxCheckBox* backgroundImageCheck = nullptr;
    wxChoice* profileChoice = nullptr;
    wxRadioButton* assemblyRadio = nullptr;
    wxRadioButton* timeSeriesRadio = nullptr;
    int32_t everyNthValue = 1;
    wxTextCtrl* groupNameText = nullptr;
    wxTextCtrl* everyNthText = nullptr;

  private:
    wxDECLARE_DYNAMIC_CLASS(OpenFileOptionsDialog);
    wxDECLARE_EVENT_TABLE();
};
