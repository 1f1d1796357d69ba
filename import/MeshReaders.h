#pragma once

#include <string>

// The mesh readers ReadObjFileAsMesh, ReadPlyFile and ReadStlFileAsMesh are declared with every other
// reader in import/Readers.h. Each hands its file to the matching VTK reader and makes one surface
// object of the poly data, offering only X, Y and Z as fields; a file of points without cells (a PLY
// or OBJ file of vertices only) makes a cloud of points instead, each with a vertex cell, whose
// point arrays (normals, colours) are its fields as well.

// The narrow path VTK readers take: the bytes of the file's name in the file system.
class wxString;
std::string VtkPath(const wxString& fileName);
