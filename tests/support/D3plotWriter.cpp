/*
 * Writes a small d3plot database from a description in memory. WriteD3plot sends the control words
 * and the geometry to the root file, then the states either to the same file or to numbered
 * members, and D3plotBytes wraps it to return the bytes of a single file. All output goes through
 * WordFile, which applies the word size and byte order. The blocks carry no markers, so their
 * order and the counts in the control words are all a reader has to find them by. HexBlockD3plot
 * builds a ready description whose values can be worked out from the state and node number.
 */
#include "support/D3plotWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace zeblin::test {

namespace {

// Words of one file, buffered, in the database's size and byte order.
class WordFile {
  public:
    // Keeps a reference to the database, which must outlive this object.
    WordFile(const std::string& path, const D3plotDatabase& database)
        : out_(path, std::ios::binary | std::ios::trunc), path_(path), database_(database) {
        if (!out_) throw std::runtime_error("cannot write " + path);
    }
    ~WordFile() { Flush(); }

    void Int(int64_t value) {
        if (database_.wordSize == 8) {
            Raw(&value, 8);
        } else {
            const auto narrow = static_cast<int32_t>(value);
            Raw(&narrow, 4);
        }
    }
    void Float(double value) {
        if (database_.wordSize == 8) {
            Raw(&value, 8);
        } else {
            const auto narrow = static_cast<float>(value);
            Raw(&narrow, 4);
        }
    }
    // Values of a block, zeros where the block has fewer.
    void Floats(const std::vector<float>& values, size_t count) {
        // The block takes exactly count words: a longer vector is cut, so the blocks after it stay
        // in place.
        for (size_t i = 0; i < count; ++i) Float(i < values.size() ? values[i] : 0.0f);
    }
    // Text in whole words, unswapped as the database writes characters.
    void Chars(const std::string& text, int words) {
        // The title's 10 words are 40 bytes with 4-byte words and 80 with 8-byte words; longer
        // text is cut, shorter text filled with spaces.
        const size_t size = static_cast<size_t>(words) * database_.wordSize;
        std::string padded = text.substr(0, size);
        padded.resize(size, ' ');
        buffer_.insert(buffer_.end(), padded.begin(), padded.end());
    }
    void Flush() {
        if (buffer_.empty()) return;
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
        if (!out_) throw std::runtime_error("cannot write " + path_);
    }

  private:
    void Raw(const void* value, int size) {
        char bytes[8];
        std::memcpy(bytes, value, size);
        if (database_.swapBytes) std::reverse(bytes, bytes + size);
        buffer_.insert(buffer_.end(), bytes, bytes + size);
        // Keeps the memory in use near 4 MiB however many states are written.
        if (buffer_.size() >= (1u << 22)) Flush();
    }

    std::ofstream out_;
    std::string path_;
    const D3plotDatabase& database_;
    std::vector<char> buffer_;
};

void WriteControlWords(WordFile& file, const D3plotDatabase& d) {
    file.Chars(d.title, 10);  // words 0-9
    // Indexed by control word number; words not set below go out as zero. Entries 0 to 9 stay
    // unused, since the title has already filled those words.
    int64_t words[64] = {};
    words[15] = d.ndim;
    words[16] = d.NodeCount();
    words[17] = 6;  // ICODE: a three-dimensional code
    words[18] = d.globalCount;
    words[19] = 0;  // IT: no temperatures
    words[20] = 1;  // IU: current coordinates
    words[21] = d.velocities ? 1 : 0;
    words[22] = d.accelerations ? 1 : 0;
    words[23] = d.SolidCount();
    words[24] = d.solidMaterials;
    words[27] = d.solidValueCount;
    words[31] = d.ShellCount();
    words[32] = d.shellMaterials;
    words[33] = d.shellValueCount;
    for (int i = 0; i < 4; ++i) words[43 + i] = d.shellOutputFlags[i] ? 1000 : 999;
    words[37] = d.SphCount();
    words[38] = d.sphMaterials;
    words[39] = static_cast<int64_t>(d.numbering.size());
    // Comes after the computed values so that it wins. Only the header changes: the blocks keep
    // the sizes of the description, so the two can be made to disagree. Indexes outside 15 to 63
    // are ignored.
    for (const auto& [index, value] : d.controlWords)
        if (index >= 15 && index < 64) words[index] = value;
    for (int i = 10; i < 64; ++i) {
        // Word 14 is the one control word written as a floating-point number.
        if (i == 14)
            file.Float(d.version);
        else
            file.Int(words[i]);
    }
}

void WriteGeometry(WordFile& file, const D3plotDatabase& d) {
    for (int value : d.sphFlags) file.Int(value);
    file.Floats(d.nodes, d.nodes.size());
    for (int value : d.solids) file.Int(value);
    for (int value : d.shells) file.Int(value);
    for (int value : d.numbering) file.Int(value);
    for (int value : d.sphNodes) file.Int(value);
}

// The words of one particle in a state: its material and the quantities the flags count.
size_t SphStateWords(const D3plotDatabase& d) {
    // The first flag is the block's own length and is not counted. Flags {3, 1, 6} give 1 + 1 + 6
    // = 8 words per particle; negative flags count as none.
    if (d.sphFlags.size() < 2) return 0;
    size_t words = 1;
    for (size_t i = 1; i < d.sphFlags.size(); ++i) words += static_cast<size_t>(std::max(0, d.sphFlags[i]));
    return words;
}

// Block sizes come from the database and not from the state's vectors, so all states of a file are
// equally long. For one hexahedron with the defaults that is 1 time + 3 x 24 nodal values + 7
// solid values = 80 words. A state without coordinates repeats the initial ones.
void WriteState(WordFile& file, const D3plotDatabase& d, int index) {
    const D3plotState s = d.state ? d.state(index) : D3plotState{};
    const size_t nodeValues = static_cast<size_t>(d.NodeCount()) * 3;
    file.Float(s.time);
    file.Floats(s.globals, static_cast<size_t>(d.globalCount));
    file.Floats(s.coordinates.empty() ? d.nodes : s.coordinates, nodeValues);
    if (d.velocities) file.Floats(s.velocities, nodeValues);
    if (d.accelerations) file.Floats(s.accelerations, nodeValues);
    file.Floats(s.solidValues, static_cast<size_t>(d.SolidCount()) * d.solidValueCount);
    file.Floats(s.shellValues, static_cast<size_t>(d.ShellCount()) * d.shellValueCount);
    file.Floats({}, static_cast<size_t>(d.SphCount()) * SphStateWords(d));
}

std::string MemberName(int member) {
    // Two digits at least: member 1 is "d3plot01", member 100 is "d3plot100".
    char name[32];
    std::snprintf(name, sizeof name, "d3plot%02d", member);
    return name;
}

}  // namespace

std::vector<std::string> WriteD3plot(const D3plotDatabase& database, const std::string& folder) {
    std::vector<std::string> paths{folder + "/d3plot"};
    {
        WordFile root(paths[0], database);
        WriteControlWords(root, database);
        WriteGeometry(root, database);
        if (database.statesPerMember <= 0) {
            for (int s = 0; s < database.stateCount; ++s) WriteState(root, database, s);
            if (database.endMarker) root.Float(-999999.0);
            return paths;
        }
    }
    // Five states at two per member give members with states 0-1, 2-3 and 4, and only the last one
    // gets the end marker. Without states no member is written.
    for (int first = 0, member = 1; first < database.stateCount;
         first += database.statesPerMember, ++member) {
        paths.push_back(folder + "/" + MemberName(member));
        WordFile file(paths.back(), database);
        const int last = std::min(database.stateCount, first + database.statesPerMember);
        for (int s = first; s < last; ++s) WriteState(file, database, s);
        if (database.endMarker && last == database.stateCount) file.Float(-999999.0);
    }
    return paths;
}

std::string D3plotBytes(D3plotDatabase database) {
    // The database is a copy, so the caller's keeps its setting; one file is forced because only
    // the first path is read back.
    database.statesPerMember = 0;
    char pattern[] = "/tmp/zeblin-d3plot-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot create a temporary folder");
    const std::string folder = pattern;
    const std::string path = WriteD3plot(database, folder)[0];
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file goes first, as a folder must be empty to be removed.
    std::remove(path.c_str());
    std::remove(folder.c_str());
    return bytes;
}

D3plotDatabase HexBlockD3plot(int nx, int ny, int nz, int stateCount) {
    D3plotDatabase d;
    // Node numbers count from 1 with i running fastest, the order in which the loops below add the
    // coordinates. For nx = 2 and ny = 1, node(1, 1, 0) is 1 + 1 + 3 x 1 = 5 and node(0, 0, 1) is
    // 7.
    const auto node = [&](int i, int j, int k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };
    d.nodes.reserve(static_cast<size_t>(nx + 1) * (ny + 1) * (nz + 1) * 3);
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) d.nodes.insert(d.nodes.end(), {float(i), float(j), float(k)});
    d.solids.reserve(static_cast<size_t>(nx) * ny * nz * 9);
    // Each solid lists its lower face round the edge, then the upper one the same way, then the
    // material: a single block gives 1 2 4 3 5 6 8 7 and 1.
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                d.solids.insert(d.solids.end(), {node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k),
                                                 node(i, j + 1, k), node(i, j, k + 1), node(i + 1, j, k + 1),
                                                 node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1), 1});
    d.stateCount = stateCount;
    const std::vector<float> nodes = d.nodes;
    const int solidCount = d.SolidCount();
    // Captures copies, because the function outlives this call and d itself.
    d.state = [nodes, solidCount](int index) {
        D3plotState s;
        const auto f = static_cast<float>(index);
        s.time = 0.001 * index;
        s.coordinates = nodes;
        for (size_t n = 0; n < nodes.size(); n += 3) s.coordinates[n] += 0.1f * f;
        s.velocities.resize(nodes.size());
        s.accelerations.resize(nodes.size());
        for (size_t n = 0; n < nodes.size() / 3; ++n) {
            // Tells the nodes apart: in state 2, node 5 has velocity (2.005, 4.005, 6.005) and
            // acceleration (-2, 0, 2).
            const float extra = static_cast<float>(n + 1) / 1000.0f;
            for (int c = 0; c < 3; ++c) {
                s.velocities[3 * n + c] = f * static_cast<float>(c + 1) + extra;
                s.accelerations[3 * n + c] = f * static_cast<float>(c - 1);
            }
        }
        // Laid out for seven values per solid, the default solidValueCount. With another count the
        // flat list would shift: at 8, the first solid's last value would be the second solid's
        // first stress.
        s.solidValues.reserve(static_cast<size_t>(solidCount) * 7);
        for (int e = 0; e < solidCount; ++e)
            s.solidValues.insert(s.solidValues.end(), {f, f + 1, f + 2, f + 3, f + 4, f + 5, f / 10});
        return s;
    };
    return d;
}

}  // namespace zeblin::test
