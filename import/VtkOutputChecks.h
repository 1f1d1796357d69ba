#pragma once

#include <string>

class vtkDataObject;

// Checks what a VTK reader handed back before anything else touches it. VTK's readers pass on cells
// that name points the file does not hold, and the filters and renderers after them read past the
// point arrays on such cells.

// The reason text of a data object with a cell that names a missing point.
extern const char* const kMissingPointReason;

// True when every cell of the data object names only points it holds (ids 0 to points - 1), the cell
// arrays are well formed, cells of a fixed kind have their number of points, and every polyhedron's
// face stream stays inside the face array and names only points it holds. Composite data sets are
// walked block by block; structured data sets have implicit cells and always pass. On failure,
// reason is kMissingPointReason.
bool CheckCellPointIds(vtkDataObject* data, std::string& reason);
