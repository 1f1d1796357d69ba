#pragma once

#include <functional>
#include <string>

#include <vtkSmartPointer.h>

#include "import/VtkChannel.h"

class vtkDataObject;
class vtkMultiBlockDataSet;
class vtkPolyData;

// LS-DYNA result databases ("d3plot" and its family members "d3plot01", "d3plot02"...) are read by
// VTK's reader in the VTK reader program (program/VtkReadMain.cpp), one reply for each state. VTK's
// reader brings its process down on several kinds of damaged database, so what it would trip over is
// checked first against the files themselves; what no check foresaw ends only the program.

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

// The surface of one state as the reader's output holds it: every unstructured block gets an int cell
// array "Material" holding its material id, and the surfaces of all blocks become one poly data.
vtkSmartPointer<vtkPolyData> MakeLsDynaSurface(vtkMultiBlockDataSet* output);

// What the replies of a database read say besides the states' surfaces, in their field data. The
// first reply (no points) holds kLsDynaDatabaseArray: the states that follow, the model's
// dimensionality, the index of the first state cut short or -1, and LsDynaNotes. The first state
// holds kLsDynaPartsArray (for each block of the output: its index, material id and part status) and
// kLsDynaPartNamesArray (the parts' names, in the same order).
constexpr const char* kLsDynaDatabaseArray = "LS-DYNA Database";
constexpr const char* kLsDynaPartsArray = "LS-DYNA Parts";
constexpr const char* kLsDynaPartNamesArray = "LS-DYNA Part Names";
enum LsDynaNotes : int {
    kSphParticlesLeftOut = 1,        // materials of SPH particles alone are not read
    kIncompleteLastStateLeftOut = 2  // a run still being written: its last state is not there yet
};

// Reads the database of `request` (format D3plot), its control words checked, and hands `reply` the
// first reply, then the surface of each state in order, all but the last with `more` set; a failure
// is the last reply. Only the first state when `request.firstStateOnly`. Stops when `reply` answers
// false.
void ReadLsDynaStates(const VtkReadRequest& request, const std::function<bool(VtkReadResult&)>& reply);
