#pragma once

#include <cstdint>
#include <string>

#include <wx/string.h>

#include "base/ModalChoiceDialog.h"

class wxCheckBox;
class wxChoice;
class wxFilePickerCtrl;
class wxTextCtrl;
class wxUpdateUIEvent;

// The file picker's wildcard, translated: every type of the writers' table's Save Point Data rows.
wxString SavePointDataWildcard();

// "Save Point Data": the output file of the active object and the options of its writer (text or
// binary mesh, and the header, point numbers, separator and number widths of point text). OK is
// enabled only while the three number fields validate and the path has a file name. The dialog keeps
// nothing between uses: every one starts from the defaults.
class SavePointDataDialog : public ModalChoiceDialog {
  public:
    SavePointDataDialog() = default;

    // Creates the dialog window (identifier 10000, name "dialog") with its controls, sized to them and
    // centred.
    void Build(wxWindow* parent, const wxString& title);
    // Builds the controls into a dialog already created and shows the defaults 0, 15 and 7.
    void CreateControls();

    void OnUpdateOK(wxUpdateUIEvent& event);

    // The answer, read after wxID_OK.
    wxString GetPath() const;
    // "Comma" ',', "Space" ' ', "Tab" '\t'.
    char GetSeparator() const;
    // "%<width>.<precision>e" while the real width is above 0, else "%g".
    std::string GetRealFormat() const;

    wxFilePickerCtrl* filePicker = nullptr;
    wxCheckBox* pointIdsCheck = nullptr;
    wxCheckBox* headerCheck = nullptr;
    wxCheckBox* textCheck = nullptr;
    wxChoice* separatorChoice = nullptr;
    wxTextCtrl* integerWidthText = nullptr;
    wxTextCtrl* realPrecisionText = nullptr;
    wxTextCtrl* realWidthText = nullptr;
    int32_t integerWidth = 0;
    int32_t realPrecision = 7;
    int32_t realWidth = 15;

  private:
    wxDECLARE_DYNAMIC_CLASS(SavePointDataDialog);
    wxDECLARE_EVENT_TABLE();
};
