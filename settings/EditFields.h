#pragma once

#include <memory>
#include <vector>

#include <vtkLookupTable.h>
#include <vtkSmartPointer.h>
#include <wx/arrstr.h>

#include "settings/SetupDialogPanel.h"

class wxCheckBox;
class wxChoice;
class wxGrid;
class wxGridEvent;
class wxSpinCtrl;
class wxTextCtrl;

// The "Fields" page: the profile's field definitions, one at a time, with their texts, types,
// scalar-bar settings, colour table and, for a discrete field on one of the user's indexed tables, a
// grid with a label for each value. Add Field makes a name that the next Apply defines; Delete Field
// removes a definition from the profile at once.
class EditFields : public SetupDialogPanel {
  public:
    EditFields() = default;
    explicit EditFields(std::shared_ptr<Profile> profile) : SetupDialogPanel(std::move(profile)) {}

    // Entering rebuilds the colour-table lists from the profile and shows the field again; leaving
    // applies silently. Always true.
    bool PageActivated(bool entering) override;

    void OnFieldSelected(wxCommandEvent& event);
    void OnDiscreteChecked(wxCommandEvent& event);
    void OnColorTableSelected(wxCommandEvent& event);
    void OnAddField(wxCommandEvent& event);
    void OnDeleteField(wxCommandEvent& event);
    void OnGridSelectCell(wxGridEvent& event);
    void OnGridCellChanged(wxGridEvent& event);
    void OnUpdateDeleteField(wxUpdateUIEvent& event);
    void OnUpdateAddField(wxUpdateUIEvent& event);

    wxButton* addFieldButton = nullptr;
    wxGrid* labelGrid = nullptr;
    wxTextCtrl* contentDetailText = nullptr;
    wxChoice* contentTypeChoice = nullptr;
    // The field the controls show; Apply writes under this name.
    wxString currentField;
    // The colour table remembered for the field; empty for "(Default)".
    wxString currentTable;
    wxChoice* dataTypeChoice = nullptr;
    wxButton* deleteFieldButton = nullptr;
    wxTextCtrl* descriptionText = nullptr;
    wxTextCtrl* displayText = nullptr;
    wxChoice* fieldChoice = nullptr;
    wxArrayString fieldNames;
    // "(Default)", then the profile's tables of each kind that do not begin with "_"; filled when the
    // page is entered.
    wxArrayString indexedTableNames;
    wxChoice* colorTableChoice = nullptr;
    // The table last looked up for the label grid; the profile's.
    vtkSmartPointer<vtkLookupTable> selectedTable;
    wxArrayString scalarTableNames;
    wxSpinCtrl* labelCountSpin = nullptr;
    wxTextCtrl* labelFormatText = nullptr;
    wxTextCtrl* maximumText = nullptr;
    wxTextCtrl* minimumText = nullptr;
    wxCheckBox* discreteCheck = nullptr;
    wxTextCtrl* unitsText = nullptr;

  protected:
    void CreateControls() override;
    void WriteToProfile() override;

  private:
    // The selected field's definition into the controls (none: they keep what they show).
    void LoadSelectedField();

    // The values whose labels the grid was filled with: Apply replaces those by the grid's rows and
    // keeps every other label of the definition.
    std::vector<double> shownLabelValues;

    wxDECLARE_DYNAMIC_CLASS(EditFields);
    wxDECLARE_EVENT_TABLE();
};
