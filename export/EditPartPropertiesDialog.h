#pragma once

#include <memory>

#include <wx/dialog.h>

class ExportTemplate;
class SceneData;
class ExportField;
class wxPropertyGrid;

// The property dialog of one part or one picked sub-shape: a grid of the prompted fields of the
// template's values lines, named by the bare field names. The dialog lives, hidden between showings,
// until the part properties are reset, so its grid holds the values the export reads.
class EditPartPropertiesDialog : public wxDialog {
  public:
    // Every member empty or false; no window.
    EditPartPropertiesDialog();
    EditPartPropertiesDialog(std::shared_ptr<SceneData> part, std::shared_ptr<ExportTemplate> exportTemplate,
                             wxWindow* parent, wxWindowID id, const wxString& caption);
    ~EditPartPropertiesDialog() override;

    void CreateControls();
    // The field's property under its bare name (no client text here).
    void AddFieldProperty(const ExportField& field);

    // Shared, so that a dialog that outlives its page never reads a freed template.
    std::shared_ptr<ExportTemplate> exportTemplate;
    wxPropertyGrid* propertyGrid = nullptr;  // a child of the dialog
    std::shared_ptr<SceneData> part;
    bool loaded = false;     // the saved values were loaded automatically
    bool okPressed = false;  // closed with OK at least once

    enum { ID_RESET = 6001 };

    // For an OpenFOAM template, every value the case writer must read does: otherwise the first that
    // does not is selected and an error box over the dialog names it; false then.
    bool CheckValues();

  private:
    // Ends the modal showing with the code, or hides the dialog with it when it is not modal.
    void Finish(int code);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnLoad(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(EditPartPropertiesDialog);
    wxDECLARE_EVENT_TABLE();
};
