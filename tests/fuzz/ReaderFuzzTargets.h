#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class vtkPointSet;

namespace zeblin::fuzz {

// What one input did to a reader.
struct FuzzOutcome {
    bool read = false;                // the reader accepted the file (a profile or rules came back)
    std::vector<std::string> errors;  // the messages it reported, in order
    std::string violation;            // empty when the reader kept its contract on this input
};

// One reader under fuzzing: the bytes become a file with the reader's extension, the reader runs on
// it through a recording reporter, and what it hands back is checked: a refusal comes with a message
// and without objects, an accepted file gives objects whose cells name existing points.
struct FuzzTarget {
    const char* name;  // the folder of its inputs under seeds/ and corpus/
    FuzzOutcome (*run)(const uint8_t* data, size_t size);
};

// The targets the readers' table names (import/ReaderFormats.h), in its order, then those of the
// files that are no data files (OtherFuzzTargetNames). A name without a run here is left out.
const std::vector<FuzzTarget>& FuzzTargets();
// The targets that try readers outside the table: display profiles, "ProfileMap.dat", export templates.
const std::vector<const char*>& OtherFuzzTargetNames();
// Every name this file has a run for, so that a test finds runs no table names and names without runs.
std::vector<std::string> FuzzRunNames();
// Null for an unknown name.
const FuzzTarget* FindFuzzTarget(const std::string& name);

// What is wrong with a data set a reader handed back: a cell that names a point outside the set (or a
// negative one), offsets or a polyhedron face stream that run past their arrays, an attribute array
// shorter or longer than its points or cells. Empty when nothing is.
std::string DataSetProblem(vtkPointSet* set);

// Called once by the libFuzzer entry: the mesh shape readers (objshape, stlshape) run the kernel, and
// the VTK-format readers (vtk, vtp, vtppoly, obj, ply, stl) VTK's readers, in this process rather than
// in their reader programs, so that the campaign's coverage reaches the libraries' parsing and what
// our side checks of the programs' replies. The replay test leaves them the programs, as the program
// runs them.
void RunReadersInThisProcess();

// Called once before the first input: VTK's own error printing is switched off, so that a campaign
// does not spend its time writing each refusal to the terminal (the readers still collect them).
void QuietVtkOutput();

}  // namespace zeblin::fuzz
