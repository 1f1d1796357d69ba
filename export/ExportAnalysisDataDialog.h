#pragma once

#include <wx/dialog.h>

#include "export/ExportTemplate.h"

class Scene3D;
class wxPropertyGrid;
class wxUpdateUIEvent;

// The values the analysis export asks for before it writes: one property for each prompted field of
// the template's General fields, Header lines and Trailer lines (and, with showParts, of every part's
// values lines), named "<category>.<field>". The grid is the store; the writers read it by name.
class ExportAnalysisDataDialog : public wxDialog {
  public:
    // No template and no scene, both flags set; Create makes the window.
    ExportAnalysisDataDialog();
    // The export command's dialog: the general categories without the per-part ones.
    ExportAnalysisDataDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                             ExportTemplate* exportTemplate, Scene3D* scene);
    ~ExportAnalysisDataDialog() override;

    // Makes the window and its controls for the members as they are, centred on the parent.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption);
    void CreateControls();
    // A category of the caption, then a property for each prompted field of the lines, in order.
    void AddLinesCategory(const wxString& prefix, const wxString& caption, const ExportLines& lines);
    // The field's property named "<prefix>.<name>"; its data-extra text goes along as client text.
    void AddFieldProperty(const wxString& prefix, const ExportField& field);

    ExportTemplate* exportTemplate = nullptr;  // not owned
    bool showParts = true;
    bool showGeneral = true;
    wxPropertyGrid* propertyGrid = nullptr;  // a child of the dialog
    Scene3D* scene = nullptr;                // source of the parts, not owned

  private:
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(ExportAnalysisDataDialog);
    wxDECLARE_EVENT_TABLE();
};

// The OK buttons of the property dialogs are always enabled.
void OnUpdateEnableOK(wxUpdateUIEvent& event);

// The grid both property dialogs show, in the sizer.
wxPropertyGrid* CreatePropertyDialogGrid(wxWindow* parent, wxSizer* sizer);
