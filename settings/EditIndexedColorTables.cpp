/*
 * Turns an indexed lookup table into grid rows and the rows back into a table. ShowTable fills the
 * grid through InsertColorRow, the handlers change rows and call MarkModified, and CanApply and
 * MakeTable read the result. The grid is the only store of the colours being edited, so the swatch
 * background and the opacity text must stay readable by MakeTable. Handlers that change rows on a
 * click do nothing while the built-in table is shown.
 */
#include "settings/EditIndexedColorTables.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "settings/ColourGrid.h"
#include "settings/SettingsNumbers.h"

wxIMPLEMENT_DYNAMIC_CLASS(EditIndexedColorTables, ColorTablePage);

// Add Color is 10001 here, the identifier the base page gives Apply: these entries come first.
wxBEGIN_EVENT_TABLE(EditIndexedColorTables,
                    ColorTablePage) EVT_CHOICE(10008, EditIndexedColorTables::OnTableSelected)
    EVT_BUTTON(10003, EditIndexedColorTables::OnApply) EVT_BUTTON(10002, EditIndexedColorTables::OnAddTable)
        EVT_BUTTON(10006, EditIndexedColorTables::OnDeleteTable)
            EVT_BUTTON(10001, EditIndexedColorTables::OnAddColor)
                EVT_BUTTON(10005, EditIndexedColorTables::OnDeleteColor)
                    EVT_BUTTON(10007, EditIndexedColorTables::OnPresets)
                        EVT_GRID_CMD_CELL_LEFT_DCLICK(10004, EditIndexedColorTables::OnGridCellDClick)
                            EVT_GRID_CMD_SELECT_CELL(10004, EditIndexedColorTables::OnGridSelectCell)
                                EVT_GRID_CELL_CHANGED(EditIndexedColorTables::OnGridCellChanged)
                                    EVT_UPDATE_UI(10003, EditIndexedColorTables::OnUpdateApply)
                                        EVT_UPDATE_UI(10005, EditIndexedColorTables::OnUpdateDeleteColor)
                                            EVT_UPDATE_UI(10006, EditIndexedColorTables::OnUpdateDeleteTable)
                                                EVT_UPDATE_UI(10001,
                                                              EditIndexedColorTables::OnUpdateEditsColors)
                                                    EVT_UPDATE_UI(10007,
                                                                  EditIndexedColorTables::OnUpdateEditsColors)
                                                        wxEND_EVENT_TABLE();

namespace {

// Three decimals, the precision the column's format and editor also use: 0.5 becomes 0.500 where
// the decimal sign is a point. MakeTable reads this text back with ParseUserNumber, which takes
// the user's decimal sign as well as a point.
wxString OpacityText(double opacity) {
    return wxString::Format("%4.3f", opacity);
}

}  // namespace

void EditIndexedColorTables::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(2, 3, 0, 0);
    grid->AddGrowableCol(1, 1);
    top->Add(grid, 0, wxEXPAND, 0);

    auto button = [&](wxSizer* box, int id, const wxString& text) {
        auto* b = new wxButton(this, id, text, wxDefaultPosition, wxSize(120, -1));
        box->Add(b, 0, wxALL, 5);
        return b;
    };

    grid->Add(new wxStaticText(this, wxID_STATIC, _("&Table:")), 0, wxALL, 5);
    tableChoice = new wxChoice(this, 10008, wxDefaultPosition, wxSize(335, -1));
    grid->Add(tableChoice, 1, wxALL, 5);
    auto* tableButtons = new wxBoxSizer(wxVERTICAL);
    grid->Add(tableButtons, 0, 0, 0);
    addTableButton = button(tableButtons, 10002, _("Add Table"));
    deleteTableButton = button(tableButtons, 10006, _("Delete Table"));
    applyButton = button(tableButtons, 10003, _("&Apply"));

    // An empty cell under the table label, so that the colour grid lands in the growable middle
    // column and its buttons in the third.
    grid->Add(0, 0);
    colorGrid = new wxGrid(this, 10004, wxDefaultPosition, wxSize(340, 400), wxWANTS_CHARS);
    colorGrid->CreateGrid(0, 2, wxGrid::wxGridSelectCells);
    colorGrid->SetRowLabelSize(32);
    colorGrid->EnableGridLines(true);
    colorGrid->SetColLabelValue(0, _("Color"));
    colorGrid->SetColLabelValue(1, _("Opacity"));
    colorGrid->SetColSize(0, 150);
    colorGrid->SetColSize(1, 150);
    colorGrid->SetColFormatFloat(1, 4, 3);
    grid->Add(colorGrid, 1, wxALL, 5);
    auto* colourButtons = new wxBoxSizer(wxVERTICAL);
    grid->Add(colourButtons, 0, wxALL, 5);
    presetsButton = button(colourButtons, 10007, _("&Presets..."));
    addColorButton = button(colourButtons, 10001, _("Add Color"));
    deleteColorButton = button(colourButtons, 10005, _("Delete Color"));
    AddBuiltInNote(top);

    // Comes after the controls are made: ShowTable works on colorGrid, which is null until then.
    ShowDefaultTable();
    Fit();
}

// Expects a row from 0 to the current row count; the count itself appends. It does not mark the
// page as modified, because ShowTable uses it to fill the grid too, so a caller acting for the
// user has to do that. The colour cell is read-only because its value is its background, which
// typing cannot change.
void EditIndexedColorTables::InsertColorRow(int row, const ProfileColor& c) {
    colorGrid->InsertRows(row, 1);
    colorGrid->SetReadOnly(row, 0);
    // The swatch is opaque: the opacity is the text beside it.
    colorGrid->SetCellBackgroundColour(row, 0, ToSampleColour({c[0], c[1], c[2], 1.0}));
    colorGrid->SetCellValue(row, 1, OpacityText(c[3]));
    // The grid takes over the editor's reference, hence a new editor for each row.
    colorGrid->SetCellEditor(row, 1, new wxGridCellFloatEditor(4, 3));
}

// Lets InsertColorRow set up the row with the opacity 1.000, then paints the swatch again.
void EditIndexedColorTables::InsertOpaqueColorRow(int row, const wxColour& colour) {
    InsertColorRow(row, {colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0, 1.0});
    // Exact bytes: the division and the truncation back could lose one.
    colorGrid->SetCellBackgroundColour(row, 0, wxColour(colour.Red(), colour.Green(), colour.Blue()));
}

// The function passed in supplies the row when a colour is added: it starts black and opaque. The
// page counts as modified only if EditGridRowColour reports true.
void EditIndexedColorTables::EditRowColor(int row) {
    if (ShowsBuiltInTable()) return;
    if (EditGridRowColour(this, colorGrid, row, [this](int added) { InsertColorRow(added, {0, 0, 0, 1}); }))
        MarkModified();
}

// Selection 0 is the built-in table. Editing is switched before the null check, so it follows the
// selection even when there is no table to show; the rows then stay as they were.
void EditIndexedColorTables::ShowTable(vtkLookupTable* table, int selection) {
    // The built-in table's opacities are shown, not edited.
    colorGrid->EnableEditing(selection != 0);
    if (!table) return;
    ClearGridRows(colorGrid);
    // Both counts bound the loop, so the smaller one decides: 3 colours in a table of 8 values
    // give 3 rows.
    for (vtkIdType i = 0; i < table->GetNumberOfColors() && i < table->GetNumberOfTableValues(); ++i) {
        ProfileColor c;
        table->GetTableValue(i, c.data());
        InsertColorRow(int(i), c);
    }
}

// A new table starts without rows, and CanApply asks for colours before it can be applied.
void EditIndexedColorTables::PrepareNewTable() {
    ClearGridRows(colorGrid);
}

// The built-in table passes without a look at the grid, since its rows cannot be edited here.
bool EditIndexedColorTables::CanApply() {
    return ShowsBuiltInTable() || HasColourRows(this, colorGrid);
}

// Row i becomes table value i, so the row order decides which category gets which colour. The
// swatch gives red, green and blue, and the text beside it gives the opacity.
vtkSmartPointer<vtkLookupTable> EditIndexedColorTables::MakeTable() const {
    auto table = vtkSmartPointer<vtkLookupTable>::New();
    table->IndexedLookupOn();
    // Sized before the loop, so that each index written below exists.
    table->SetNumberOfTableValues(colorGrid->GetNumberRows());
    for (int i = 0; i < colorGrid->GetNumberRows(); ++i) {
        const wxColour c = colorGrid->GetCellBackgroundColour(i, 0);
        double opacity = 1;
        // Numbers are clamped to 0 to 1, and text that is not wholly a number counts as opaque. So
        // 0.25 stays, 1.7 becomes 1, -0.2 becomes 0, and an empty cell or 50% gives 1.
        if (ParseUserNumber(colorGrid->GetCellValue(i, 1), opacity))
            opacity = opacity < 0 ? 0 : opacity > 1 ? 1 : opacity;
        else
            opacity = 1;
        table->SetTableValue(i, c.Red() / 255.0, c.Green() / 255.0, c.Blue() / 255.0, opacity);
    }
    return table;
}

void EditIndexedColorTables::OnAddColor(wxCommandEvent&) {
    EditRowColor(-1);
}

// Without a deleted row the page is not marked as modified.
void EditIndexedColorTables::OnDeleteColor(wxCommandEvent&) {
    if (ShowsBuiltInTable()) return;
    if (DeleteFirstSelectedRow(colorGrid)) MarkModified();
}

void EditIndexedColorTables::OnPresets(wxCommandEvent&) {
    if (ShowsBuiltInTable()) return;
    // The schemes carry no opacity, so their rows go in through InsertOpaqueColorRow, which also
    // keeps the exact colour bytes.
    if (ReplaceWithPresetColours(
            this, colorGrid, [this](int row, const wxColour& colour) { InsertOpaqueColorRow(row, colour); }))
        MarkModified();
}

// The two columns are edited differently: the colour through the dialog, the opacity in place.
void EditIndexedColorTables::OnGridCellDClick(wxGridEvent& event) {
    if (ShowsBuiltInTable()) return;
    if (event.GetCol() == 0) {
        EditRowColor(event.GetRow());
    } else if (event.GetCol() == 1) {
        // EnableCellEditControl opens the editor at the grid cursor, so the cursor has to move to
        // the clicked cell first.
        colorGrid->SetGridCursor(event.GetRow(), 1);
        colorGrid->EnableCellEditControl();
    }
}

void EditIndexedColorTables::OnGridSelectCell(wxGridEvent& event) {
    DeselectCellsAwayFrom(colorGrid, event.GetRow(), event.GetCol());
    // Skipped, so that the grid still carries out its own handling of the selection.
    event.Skip();
}

// Reached when the user changes an opacity in the grid. SetCellValue sends no such event, so
// filling the rows from a table does not mark the page as modified.
void EditIndexedColorTables::OnGridCellChanged(wxGridEvent& event) {
    MarkModified();
    event.Skip();
}

void EditIndexedColorTables::OnUpdateDeleteColor(wxUpdateUIEvent& event) {
    // A negative row means that nothing is selected, and so there is nothing to delete.
    event.Enable(!ShowsBuiltInTable() && FirstSelectedRow(colorGrid) >= 0);
}
