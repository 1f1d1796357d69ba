#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zeblin::test {

// One time step of a database: the time, the global values and the per-node and per-element blocks
// (empty blocks are written as zeros of the size the control words give).
struct D3plotState {
    double time = 0;
    std::vector<float> globals;        // NGLBV values
    std::vector<float> coordinates;    // NUMNP x 3: the node positions of the step
    std::vector<float> velocities;     // NUMNP x 3 (written when velocities is set)
    std::vector<float> accelerations;  // NUMNP x 3 (written when accelerations is set)
    std::vector<float> solidValues;    // NEL8 x NV3D
    std::vector<float> shellValues;    // NEL4 x NV2D
};

// A small LS-DYNA result database in the plain layout: 64 control words, the node coordinates, the
// solid and shell connectivity, then the states. Only what the tests need is modelled.
struct D3plotDatabase {
    std::string title = "zeblin fixture";
    int wordSize = 4;                        // 4 or 8 bytes per word
    bool swapBytes = false;                  // words in the other byte order
    float version = 960.0f;                  // control word 14
    int ndim = 4;                            // 4: unpacked connectivity; 2 and 3 are the packed forms
    std::vector<float> nodes;                // NUMNP x 3 initial coordinates
    std::vector<int> solids;                 // NEL8 x 9: eight node numbers and the material, counted from 1
    std::vector<int> shells;                 // NEL4 x 5: four node numbers and the material, counted from 1
    int solidMaterials = 1;                  // NUMMAT8
    int shellMaterials = 0;                  // NUMMAT4
    int globalCount = 0;                     // NGLBV
    bool velocities = true;                  // IV
    bool accelerations = true;               // IA
    int solidValueCount = 7;                 // NV3D: six stresses and the plastic strain
    int shellValueCount = 0;                 // NV2D
    int shellOutputFlags[4] = {0, 0, 0, 0};  // IOSHL(1..4) as 0 or 1 (written as 999 or 1000)
    // SPH particles: the flag block after the control words (its first word its own length, the
    // others the values per particle of each quantity), NMSPH x 2 node numbers and materials after
    // the connectivity, NGPSPH, and per state and particle the material and the quantities (zeros).
    std::vector<int> sphFlags;
    std::vector<int> sphNodes;
    int sphMaterials = 0;
    // The arbitrary numbering after the connectivity, as its words; NARBS is their count.
    std::vector<int> numbering;

    // Control words (by index, from 15) written in place of the ones computed from the rest.
    std::map<int, int64_t> controlWords;

    int stateCount = 0;
    std::function<D3plotState(int)> state;  // the state of that index; unset: zeros

    // 0: every state follows the geometry in "d3plot"; n > 0: "d3plot" holds the geometry only and
    // the members "d3plot01", "d3plot02"... hold n states each.
    int statesPerMember = 0;
    bool endMarker = false;  // the end-of-data word -999999.0 after the last state

    int NodeCount() const { return static_cast<int>(nodes.size() / 3); }
    int SolidCount() const { return static_cast<int>(solids.size() / 9); }
    int ShellCount() const { return static_cast<int>(shells.size() / 5); }
    int SphCount() const { return static_cast<int>(sphNodes.size() / 2); }
};

// Writes the database into the folder (as "d3plot" and its members) and returns the paths written,
// the root file first. Throws std::runtime_error when a file cannot be written.
std::vector<std::string> WriteD3plot(const D3plotDatabase& database, const std::string& folder);

// The bytes of a one-file database ("d3plot" alone).
std::string D3plotBytes(D3plotDatabase database);

// nx x ny x nz unit hexahedra of material 1 with stateCount states: in state s every node is moved by
// s * 0.1 in x, has velocity (s, 2s, 3s) + node number / 1000 and acceleration (-s, 0, s), and every
// solid has the stresses (s, s + 1, ..., s + 5) and plastic strain s / 10.
D3plotDatabase HexBlockD3plot(int nx, int ny, int nz, int stateCount);

}  // namespace zeblin::test
