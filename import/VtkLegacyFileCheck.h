#pragma once

#include <string>

// Checks a legacy ".vtk" file before VTK's reader sees it: the header as VTK reads it (its version
// decides the layout of the cell lists), the kind of data set (only those the program reads pass),
// and every count of its sections (POINTS, cells, CELL_TYPES, POINT_DATA, CELL_DATA, DIMENSIONS,
// coordinates, attribute and field arrays) against the bytes that follow it, ASCII or binary. False
// with a reason when the file holds less data than its header declares, a count is out of range, a
// word would move VTK's reading elsewhere than this check's, or the data set is of a kind the program
// does not read. Files that cannot be opened, and files VTK refuses by their first line, are left to
// VTK's reader. `dataSetType`, when given, gets the kind the file's DATASET line names, in lower case
// ("structured_grid"...; empty when it names none or the check stopped before it).
bool CheckVtkLegacyFile(const std::string& path, std::string& reason, std::string* dataSetType = nullptr);
