#pragma once

#include <functional>
#include <vector>

#include <vtkColorSeries.h>
#include <vtkSmartPointer.h>
#include <wx/colour.h>
#include <wx/dialog.h>

class wxGrid;
class wxGridEvent;
class wxListBox;

// Picks one of VTK's colour schemes. The list names every scheme of vtkColorSeries in the series'
// order; the grid beside it shows the chosen scheme's colours, one cell a row, and is what the callers
// read after OK.
class SelectPresetColorsDialog : public wxDialog {
  public:
    SelectPresetColorsDialog() = default;
    SelectPresetColorsDialog(wxWindow* parent, const wxString& title);

    void CreateControls();
    void OnSchemeSelected(wxCommandEvent& event);
    void OnGridSelectCell(wxGridEvent& event);

    // The grid's colours from the first row, opaque.
    std::vector<wxColour> GetColours() const;

    // ShowModal, or the installed prompt, which gets the dialog and returns the button (tests choose a
    // scheme and press OK or Cancel). Returns the previous prompt.
    int Run();
    using ShowPrompt = std::function<int(SelectPresetColorsDialog& dialog)>;
    static ShowPrompt SetShowPrompt(ShowPrompt prompt);

    wxListBox* schemeList = nullptr;
    wxGrid* colourGrid = nullptr;

  private:
    vtkSmartPointer<vtkColorSeries> series = vtkSmartPointer<vtkColorSeries>::New();

    wxDECLARE_DYNAMIC_CLASS(SelectPresetColorsDialog);
    wxDECLARE_EVENT_TABLE();
};

// The picker titled "Select Color Scheme" over `parent`; true and the scheme's colours in `colours`
// on OK, false (and `colours` untouched) on Cancel.
bool AskPresetColours(wxWindow* parent, std::vector<wxColour>& colours);
