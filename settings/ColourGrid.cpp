/*
 * Works on grids whose colours live in cell backgrounds, so a row must exist before its colour can
 * be set. The dialogs are asked first and the grid changed afterwards, which leaves it untouched
 * on Cancel. Inserting a row is left to the caller's function, and so is marking a page modified,
 * for which the returned bool tells whether anything changed.
 */
#include "settings/ColourGrid.h"

#include <vector>

#include <wx/grid.h>
#include <wx/intl.h>

#include "base/AppBase.h"
#include "settings/SelectPresetColorsDialog.h"
#include "settings/SettingsPrompts.h"

int FirstSelectedRow(const wxGrid* grid) {
    const wxArrayInt rows = grid->GetSelectedRows();
    return rows.empty() ? -1 : rows[0];
}

bool EditGridRowColour(wxWindow* parent, wxGrid* grid, int row, const std::function<void(int row)>& append) {
    wxColour colour = row >= 0 ? grid->GetCellBackgroundColour(row, 0) : wxColour(0, 0, 0);
    if (!AskColour(parent, colour)) return false;
    if (row < 0) {
        grid->ClearSelection();
        // The new index is the old row count: with 3 rows the new one is row 3. append has to
        // insert it, since the colour is set on that row below.
        row = grid->GetNumberRows();
        append(row);
    }
    grid->ClearSelection();
    grid->SetCellBackgroundColour(row, 0, colour);
    grid->ForceRefresh();
    return true;
}

bool DeleteFirstSelectedRow(wxGrid* grid) {
    const int row = FirstSelectedRow(grid);
    if (row < 0) return false;
    grid->DeleteRows(row, 1);
    return true;
}

void ClearGridRows(wxGrid* grid) {
    if (grid->GetNumberRows() > 0) grid->DeleteRows(0, grid->GetNumberRows());
}

void DeselectCellsAwayFrom(wxGrid* grid, int row, int col) {
    if (row < 0) return;
    // A cell sharing the row or the column stays: for (2, 1), cell (4, 0) is deselected and (2, 0)
    // is kept.
    const wxGridCellCoordsArray cells = grid->GetSelectedCells();
    for (size_t i = 0; i < cells.GetCount(); ++i)
        if (cells[i].GetRow() != row && cells[i].GetCol() != col)
            grid->DeselectCell(cells[i].GetRow(), cells[i].GetCol());
}

bool ReplaceWithPresetColours(wxWindow* parent, wxGrid* grid,
                              const std::function<void(int row, const wxColour& colour)>& insert) {
    std::vector<wxColour> colours;
    if (!AskPresetColours(parent, colours)) return false;
    ClearGridRows(grid);
    for (size_t i = 0; i < colours.size(); ++i) insert(int(i), colours[i]);
    grid->ForceRefresh();
    return true;
}

bool HasColourRows(wxWindow* parent, const wxGrid* grid) {
    if (grid->GetNumberRows() > 0) return true;
    AppBase::ShowError(parent, _("At least one color is needed."), _("Error"));
    return false;
}
