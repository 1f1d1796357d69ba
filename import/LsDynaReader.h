#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Profile;
class Scene3D;
class SceneData;
class vtkDataObject;
class vtkMultiBlockDataSet;

// LS-DYNA result databases ("d3plot" and its family members "d3plot01", "d3plot02"...) are read by
// VTK's reader; ReadLsDynaD3plot (import/Readers.h) turns every state into one object. VTK's reader
// brings the process down on several kinds of damaged database, so what it would trip over is
// checked first against the files themselves.

// How the words of a database are stored, from its control words.
struct LsDynaWordLayout {
    int wordSize = 4;      // 4 or 8 bytes
    bool swapped = false;  // the other byte order than this machine's
};

// Checks the 64 control words that open every database before VTK reads them: VTK aborts the process
// on a file cut inside them. The version in control word 14 (a float between 900 and 1000) tells the
// word size and byte order, as VTK finds them. False with a reason for a file that cannot be opened,
// is too short for its control words, or has no version there.
bool CheckLsDynaControlWords(const std::string& path, LsDynaWordLayout& layout, std::string& reason);

// The material id of a part block: the first value of its int array "Material Id" in the field data,
// 0 without one.
int LsDynaMaterialId(vtkDataObject* block);

// Makes the object of one state from the reader's output: every unstructured block gets an int cell
// array "Material" holding its material id, the surfaces of all blocks become the data set, the
// point arrays "Deflected Coordinates" and "Deflection" go, "Acceleration" and "Velocity" are split
// into A and V fields of the model's dimensionality (at most their own components), and the numeric
// cell arrays become fields (split when they have several components). Bounds and point count are
// set.
std::shared_ptr<SceneData> MakeLsDynaState(Scene3D* scene, vtkMultiBlockDataSet* output, int dimensionality,
                                           const std::shared_ptr<Profile>& profile);
