#pragma once

#include <memory>
#include <string>

#include <vtkLookupTable.h>
#include <vtkSmartPointer.h>
#include <wx/arrstr.h>

#include "settings/SetupDialogPanel.h"

class wxButton;
class wxChoice;
class wxSizer;
class wxStaticText;
class wxUpdateUIEvent;

// What the Scalar Colors and Discrete Colors pages share: the table choice, "(Default)" first for the
// page's built-in table and then the profile's tables of the page's kind that do not begin with "_";
// Add Table and Delete Table; and the cycle of showing a selection (profile to controls) and storing
// it (controls to profile). Both kinds of table share the profile's one map, so a name is unique
// across them, compared without regard to case.
//
// A profile file never holds a table whose name begins with "_": the built-in tables are made afresh
// at every start. So "(Default)" is shown read-only, with a line that says so, and Add Table refuses
// such names; an edit OK accepted would otherwise be gone after the next start.
class ColorTablePage : public SetupDialogPanel {
  public:
    ColorTablePage() = default;
    explicit ColorTablePage(std::shared_ptr<Profile> profile) : SetupDialogPanel(std::move(profile)) {}

    void OnTableSelected(wxCommandEvent& event);
    void OnAddTable(wxCommandEvent& event);
    void OnDeleteTable(wxCommandEvent& event);
    // Delete Table: only for a named table, never for "(Default)".
    void OnUpdateDeleteTable(wxUpdateUIEvent& event);
    // Controls that edit the table's colours: enabled while a named table (not "(Default)") is shown.
    void OnUpdateEditsColors(wxUpdateUIEvent& event);
    // True while "(Default)", the built-in table, is shown.
    bool ShowsBuiltInTable() const { return currentTableName.empty(); }

    wxButton* addTableButton = nullptr;
    wxButton* deleteTableButton = nullptr;
    wxChoice* tableChoice = nullptr;
    // "The built-in table cannot be changed...", shown while "(Default)" is.
    wxStaticText* builtInNote = nullptr;
    // The shown table's name as typed; empty while "(Default)" is shown.
    wxString currentTableName;
    // The choice's items in its order, the translated "(Default)" first.
    wxArrayString tableNames;

  protected:
    // Indexed tables (true) or gradient tables (false).
    virtual bool IsIndexedPage() const = 0;
    // The built-in table shown as "(Default)".
    virtual std::string DefaultTableName() const = 0;
    // Shows `table` (null: a name not stored yet, the controls keep what they show); `selection` is the
    // choice's.
    virtual void ShowTable(vtkLookupTable* table, int selection) = 0;
    // The controls of a table just added, before it is shown.
    virtual void PrepareNewTable() = 0;
    // After a table just added has been shown.
    virtual void NewTableShown() {}
    // A new table from the controls.
    virtual vtkSmartPointer<vtkLookupTable> MakeTable() const = 0;
    // What a page stores beside the table, while "(Default)" is shown.
    virtual void WriteDefaultExtras() {}

    // The line shown with "(Default)", below the page's controls in the sizer.
    void AddBuiltInNote(wxSizer* sizer);
    // Fills the names and the choice, and shows "(Default)"; the end of a page's CreateControls.
    void ShowDefaultTable();
    void WriteToProfile() override;

  private:
    // The choice back on the shown table (after Cancel in the save question).
    void SelectCurrentTable();
    void ShowSelection();

    wxDECLARE_ABSTRACT_CLASS(ColorTablePage);
};
