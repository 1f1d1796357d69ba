#pragma once

#include <string>

// The mesh readers ReadObjFileAsMesh, ReadPlyFile and ReadStlFileAsMesh are declared with every other
// reader in import/Readers.h. Each hands its file to the matching VTK reader and makes one surface
// object of the poly data, offering only X, Y and Z as fields.

// The narrow path VTK readers take: the bytes of the file's name in the file system.
class wxString;
std::string VtkPath(const wxString& fileName);
