#pragma once

#include <functional>

#include <wx/colour.h>

class wxGrid;
class wxWindow;

// What the settings pages share of their grids; a colour grid's rows hold a colour as the background
// of the cell in column 0.

// The first row of the grid's whole-row selection, or -1.
int FirstSelectedRow(const wxGrid* grid);

// The colour dialog for `row`, started from its colour; -1 for a new row, which `append` inserts at
// the end (given the new row's index) only once the user chose a colour. On OK the row gets the
// colour, the selection is cleared and the grid repainted; true then, false on Cancel.
bool EditGridRowColour(wxWindow* parent, wxGrid* grid, int row, const std::function<void(int row)>& append);

// Deletes the first row of the whole-row selection; false when no row is selected.
bool DeleteFirstSelectedRow(wxGrid* grid);

// The grid cursor moved to (row, col): single cells selected elsewhere, in neither that row nor that
// column, are deselected.
void DeselectCellsAwayFrom(wxGrid* grid, int row, int col);

// The colour-scheme picker over `parent`; on OK every row is replaced by the scheme's colours, each
// inserted through `insert` (row index, colour), and the grid repainted. True on OK.
bool ReplaceWithPresetColours(wxWindow* parent, wxGrid* grid,
                              const std::function<void(int row, const wxColour& colour)>& insert);

// Deletes every row.
void ClearGridRows(wxGrid* grid);

// True when the grid has a row; else the error box "At least one color is needed." over `parent`.
bool HasColourRows(wxWindow* parent, const wxGrid* grid);
