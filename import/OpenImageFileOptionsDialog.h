#pragma once

#include <cstdint>

#include "base/ModalChoiceDialog.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxTextCtrl;
class wxUpdateUIEvent;

// "Image Processing Options": the profile and lithophane options of an open request whose first file is
// a 2-D image. Made once by the frame and kept; the frame reads the controls back itself.
// Answers: 5100 OK (only while the scale validates), 5101 Cancel, Escape and the close button.
class OpenImageFileOptionsDialog : public ModalChoiceDialog {
  public:
    OpenImageFileOptionsDialog() = default;

    // Creates the dialog window on the parent (identifier 10000, name "dialog", caption "Image Processing
    // Options") with its controls, sized to them and centred.
    void Build(wxWindow* parent);

    void CreateControls();
    void FillProfileChoice(const wxString& profileName);

    void OnUpdateValidatedOK(wxUpdateUIEvent& event);

    wxButton* cancelButton = nullptr;
    wxButton* okButton = nullptr;
    wxCheckBox* lithophaneCheck = nullptr;
    wxCheckBox* invertLithophaneCheck = nullptr;
    int32_t lithophaneScaleValue = 100;
    wxChoice* profileChoice = nullptr;
    wxTextCtrl* lithophaneScaleText = nullptr;

  private:
    wxDECLARE_DYNAMIC_CLASS(OpenImageFileOptionsDialog);
    wxDECLARE_EVENT_TABLE();
};
