#pragma once

#include <string>

class vtkDataObject;

// Checks that keep VTK's legacy and XML readers safe on damaged files. VTK allocates what a header
// declares before it reads any data, dereferences null on a legacy file cut after a section keyword
// and hands on data sets whose arrays are shorter than their points; these checks refuse such files
// before VTK sees them and such data sets before anything uses them. They read the headers, the
// section keywords and the sizes of the data blocks only: the values are VTK's to parse.

// The reason given for a file whose data is shorter than its header counts.
extern const char* const kFileShorterThanHeader;
// The reason given for a cell list whose counts, offsets or polyhedron face streams run outside it, or
// whose values are not whole numbers: VTK's reader walks them unchecked.
extern const char* const kCellListsDamaged;

// Checks a legacy ".vtk" file: every count of its sections (POINTS, cells, CELL_TYPES, POINT_DATA,
// CELL_DATA, DIMENSIONS, coordinates, attribute and field arrays) against the bytes that follow it,
// ASCII or binary. False with a reason when the file holds less data than its header declares or a
// count is out of range. Files that cannot be opened, and sections this check does not know, are left
// to VTK's reader.
bool CheckVtkLegacyFile(const std::string& path, std::string& reason);

// Checks an XML VTK file (".vtp", ".vtu", ".vti", ".vtr", ".vts" and the multi-block ".vtm" with the
// files it names): every data array of every piece against the counts and extents of its piece, and
// against the bytes that hold it, inline (ASCII or base64), appended (raw or base64) and compressed
// (by the sizes of the compression header and the largest ratio of the compressor). False with a
// reason as CheckVtkLegacyFile.
bool CheckVtkXmlFile(const std::string& path, std::string& reason);

// Checks what a VTK reader returned, before any filter walks it: point and cell arrays as long as the
// data set's points and cells, coordinates of rectilinear grids and points of structured grids as
// their dimensions, cell arrays with offsets that stay inside their connectivity, cell types for every
// cell. Composite data sets are checked block by block. False with a reason when any of this fails.
bool CheckVtkDataObject(vtkDataObject* data, std::string& reason);
