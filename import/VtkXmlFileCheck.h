#pragma once

#include <string>

// Checks an XML VTK file (".vtp", ".vtu", ".vti", ".vtr", ".vts" and the multi-block ".vtm" with the
// files it names) before VTK's reader sees it: every data array of every piece against the counts and
// extents of its piece, and against the bytes that hold it, inline (ASCII or base64), appended (raw or
// base64) and compressed (by the sizes of the compression header and the largest ratio of the
// compressor); and the names of the arrays of each point-data and cell-data section, compared as
// VTK's XML parser hands them over: each at most once, as VTK reads a section's arrays into the
// arrays it made, one per name. False with a reason when any of this fails. Files that cannot be
// opened, and files whose first element is no "VTKFile", are left to VTK's reader.
//
// When type is given it receives the type of the root element ("PolyData", "UnstructuredGrid", ...),
// empty for a file whose root was not reached.
bool CheckVtkXmlFile(const std::string& path, std::string& reason, std::string* type = nullptr);
