#pragma once

#include <memory>

// ReadVtkFile and ReadVtpFile are declared with every other reader in import/Readers.h.

class Profile;
class SceneData;
class vtkFieldData;
class vtkPolyData;

// Turns the usable arrays of attributes (point or cell data of the object's poly data) into fields of
// the object: one-component arrays are renamed to their field name (first character upper case),
// multi-component arrays split into one field per component (SceneData::SplitAttributes). Arrays
// without a name, non-numeric arrays and one-component arrays named X, Y or Z (either case) stay as
// they are without a field. splitInPlace false keeps the split from growing the arrays' memory (see
// SceneData::SplitAttributes).
void AddArrayFields(SceneData& object, const std::shared_ptr<Profile>& profile, vtkFieldData* attributes,
                    bool splitInPlace = true);

// What the reader does with VTK's output once VTK's reader has returned: the object takes the poly
// data, its surface flag and the fields of its point and cell arrays. splitInPlace false for arrays
// mapped from the reader program's memory files.
void AdoptVtkPolyData(SceneData& object, const std::shared_ptr<Profile>& profile, vtkPolyData* polyData,
                      bool splitInPlace = true);
