/*
 * Moves colour tables between the profile's map and a page's controls, with currentTableName
 * saying which table the controls belong to. Picking another entry first runs SaveChanges while
 * that name is still the old one; then ShowSelection takes the new name, looks the table up and
 * hands it to the derived page's ShowTable. Adding a table puts just its name in the choice, and
 * the map gets it when WriteToProfile runs. Deleting changes the map at once, under the profile's
 * edit lock.
 */
#include "settings/ColorTablePage.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "base/AppBase.h"
#include "base/Helpers.h"
#include "settings/SettingsPrompts.h"

wxIMPLEMENT_ABSTRACT_CLASS(ColorTablePage, SetupDialogPanel);

void ColorTablePage::AddBuiltInNote(wxSizer* sizer) {
    builtInNote = new wxStaticText(this, wxID_STATIC,
                                   _("The built-in table cannot be changed. To use other colors, add a "
                                     "table and choose it for the fields on the Fields page."));
    builtInNote->Wrap(440);
    sizer->Add(builtInNote, 0, wxALL, 5);
}

void ColorTablePage::ShowDefaultTable() {
    tableNames.clear();
    tableNames.Add(_("(Default)"));
    for (const auto& [name, table] : profile->colorTables) {
        // A null entry has no kind to test. The others are sorted by kind: a table with indexed
        // lookup on is left out of a gradient page, where IsIndexedPage() is false.
        if (name.empty() || name[0] == '_' || !table) continue;
        if (bool(table->GetIndexedLookup()) == IsIndexedPage()) tableNames.Add(wxString::FromUTF8(name));
    }
    RefillChoice(tableChoice, tableNames, wxString(), true);
    PrepareNewTable();
    tableChoice->SetSelection(0);
    currentTableName.clear();
    ShowSelection();
    modified = false;
}

void ColorTablePage::SelectCurrentTable() {
    if (currentTableName.empty()) {
        tableChoice->SetSelection(0);
        return;
    }
    const int index = tableNames.Index(currentTableName, false);
    if (index != wxNOT_FOUND) tableChoice->SetSelection(index);
}

void ColorTablePage::OnTableSelected(wxCommandEvent&) {
    // The choice has already moved when this runs, so a refused save has to move it back to the
    // table still in the controls.
    if (!SaveChanges(false)) {
        SelectCurrentTable();
        return;
    }
    ShowSelection();
}

void ColorTablePage::ShowSelection() {
    const int selection = tableChoice->GetSelection();
    if (selection == wxNOT_FOUND) return;
    vtkSmartPointer<vtkLookupTable> table;
    if (selection == 0) {
        currentTableName.clear();
        table = profile->GetColorTable(DefaultTableName());
    } else {
        currentTableName = tableChoice->GetString(selection);
        table = profile->GetColorTable(currentTableName.utf8_string());
    }
    ShowTable(table, selection);
    if (builtInNote && builtInNote->IsShown() != ShowsBuiltInTable()) {
        builtInNote->Show(ShowsBuiltInTable());
        Layout();
    }
    // Cleared last, because filling the controls can raise change events that mark the page
    // modified.
    modified = false;
}

void ColorTablePage::OnAddTable(wxCommandEvent&) {
    if (!SaveChanges(false)) {
        SelectCurrentTable();
        return;
    }
    wxString name;
    if (!AskName(this, _("Table Name:"), _("Add Color Table"), name) || name.empty()) return;
    if (name[0] == '_') {
        AppBase::ShowError(this,
                           wxString::Format(_("The name '%s' cannot be used: names that begin with \"_\" "
                                              "belong to the built-in tables."),
                                            name),
                           _("Error"));
        return;
    }
    if (profile->GetColorTable(name.utf8_string())) {
        AppBase::ShowError(this, wxString::Format(_("There is already a table named '%s'."), name),
                           _("Error"));
        return;
    }
    // A name added before and not stored yet is selected again rather than listed twice.
    const int index = RefillChoice(tableChoice, tableNames, name, false);
    tableChoice->SetSelection(index);
    currentTableName = name;
    PrepareNewTable();
    tableChoice->SetSelection(index);
    // Reads the name back from the choice and clears modified, so anything NewTableShown marks has
    // to come after it.
    ShowSelection();
    NewTableShown();
}

void ColorTablePage::OnDeleteTable(wxCommandEvent&) {
    const int selection = tableChoice->GetSelection();
    // Covers both 0, the "(Default)" entry, and -1, no selection.
    if (selection <= 0) return;
    const wxString name = tableChoice->GetString(selection);
    const int answer = AskSettingsQuestion(
        this, wxString::Format(_("This cannot be undone.  Are you sure you want to delete '%s'?"), name),
        _("Delete Color Table"), wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION);
    if (answer != wxID_YES) return;
    {
        // The inner block ends the lock before the controls are refilled and the default table is
        // looked up.
        std::unique_lock<std::mutex> lock = profile->LockForEdit();
        profile->colorTables.erase(name.utf8_string());
        profile->changed = true;
    }
    // The names and the choice share one order, so the selection index fits both: deleting entry 2
    // removes tableNames[2].
    tableNames.RemoveAt(size_t(selection));
    RefillChoice(tableChoice, tableNames, wxString(), true);
    // Unapplied edits of the deleted table go with it: nothing is asked, nothing stored.
    modified = false;
    currentTableName.clear();
    tableChoice->SetSelection(0);
    ShowSelection();
}

void ColorTablePage::OnUpdateDeleteTable(wxUpdateUIEvent& event) {
    event.Enable(tableChoice && tableChoice->GetSelection() > 0);
}

void ColorTablePage::OnUpdateEditsColors(wxUpdateUIEvent& event) {
    event.Enable(tableChoice && tableChoice->GetSelection() > 0);
}

void ColorTablePage::WriteToProfile() {
    // The built-in table stays as built; what "(Default)" edits besides it is kept in the file.
    if (ShowsBuiltInTable()) {
        WriteDefaultExtras();
        return;
    }
    // Stored under currentTableName and not the choice's text, which is already the next table's
    // when the save comes from picking another entry.
    profile->AddColorTable(currentTableName.utf8_string(), MakeTable());
}
