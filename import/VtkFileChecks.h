#pragma once

#include <string>

class vtkDataObject;

// Checks that keep VTK's legacy and XML readers safe on damaged files. VTK allocates what a header
// declares before it reads any data, dereferences null on a legacy file cut after a section keyword
// and hands on data sets whose arrays do not match their points; the checks of each format
// (import/VtkLegacyFileCheck.h, import/VtkXmlFileCheck.h) refuse such files before VTK sees them, and
// CheckVtkDataObject such data sets before anything uses them. They read the headers, the section
// keywords and the sizes of the data blocks only: the values are VTK's to parse.

// The reason given for a file whose data is shorter than its header counts.
extern const char* const kFileShorterThanHeader;
// The reason given for a cell list whose counts, offsets or polyhedron face streams run outside it, or
// whose values are not whole numbers: VTK's reader walks them unchecked.
extern const char* const kCellListsDamaged;
// The reason given for a file that holds no data set the program shows (a table, a graph, a tree).
extern const char* const kUnsupportedStructure;
// The reason given for a data set with a point or cell array longer than its points or cells.
extern const char* const kArraysLongerThanData;

// Checks what a VTK reader returned, before any filter walks it: point and cell arrays exactly as
// long as the data set's points and cells, coordinates of rectilinear grids and points of structured
// grids as their dimensions, cell arrays with offsets that stay inside their connectivity, cell types
// for every cell. Composite data sets are checked block by block. False with a reason when any of
// this fails.
bool CheckVtkDataObject(vtkDataObject* data, std::string& reason);
