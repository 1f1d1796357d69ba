#pragma once

#include "base/ModalChoiceDialog.h"

class wxCheckBox;
class wxCheckListBox;
class wxChoice;
class wxFilePickerCtrl;
class wxTextCtrl;
class wxCommandEvent;
class wxString;
class wxUpdateUIEvent;

// A report path as the dialog completes it: the default name when it names no file, the extension
// "html" when it has none, the folder when it has none.
wxString CompleteReportPath(const wxString& path, const wxString& defaultName, const wxString& folder);

// "Report Settings": the report file, a description, the fields, the image type, the views and
// whether all time steps count. The frame makes it once and keeps it, so everything but the field
// list keeps its value from one report to the next; the frame reads the controls directly.
class CreateReportSettingsDialog : public ModalChoiceDialog {
  public:
    CreateReportSettingsDialog() = default;
    void CreateControls();

    // The ReportView bits of the checked view boxes ("All Scenes" is no view).
    int CheckedViews() const;
    // True when OK may end the dialog: a file name, a view and a field.
    bool CanAccept() const;

    wxCheckBox* allScenesCheck = nullptr;
    wxCheckBox* bottomCheck = nullptr;
    wxCheckBox* frontCheck = nullptr;
    wxCheckBox* leftCheck = nullptr;
    wxCheckBox* backCheck = nullptr;
    wxCheckBox* rightCheck = nullptr;
    wxCheckBox* topCheck = nullptr;
    wxCheckListBox* fieldsList = nullptr;
    wxFilePickerCtrl* reportFilePicker = nullptr;
    wxChoice* imageTypeChoice = nullptr;
    wxTextCtrl* descriptionText = nullptr;

  private:
    void OnUpdateOK(wxUpdateUIEvent& event);
    // The picker's Browse button asks through the save-path prompt (a file dialog in save mode).
    void OnBrowse(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CreateReportSettingsDialog);
    wxDECLARE_EVENT_TABLE();
};
