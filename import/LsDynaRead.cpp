#include "import/LsDynaRead.h"

#include <LSDynaFamily.h>
#include <LSDynaMetaData.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <vtkCellData.h>
#include <vtkCompositeDataGeometryFilter.h>
#include <vtkFieldData.h>
#include <vtkIntArray.h>
#include <vtkLSDynaReader.h>
#include <vtkMultiBlockDataSet.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkPolyData.h>
#include <vtkStringArray.h>
#include <vtkTypeInt64Array.h>
#include <vtkUnstructuredGrid.h>

#include "import/VtkDataConversion.h"
#include "import/VtkFileChecks.h"
#include "import/VtkOutputChecks.h"

namespace fs = std::filesystem;

namespace {

constexpr int kControlWords = 64;

// Decodes one word of the database.
struct WordCodec {
    int size = 4;
    bool swapped = false;

    void Order(unsigned char* bytes) const {
        if (swapped) std::reverse(bytes, bytes + size);
    }
    int64_t Int(const unsigned char* word) const { return Decode<int32_t, int64_t>(word); }
    double Float(const unsigned char* word) const { return Decode<float, double>(word); }

  private:
    template <class Narrow, class Wide>
    Wide Decode(const unsigned char* word) const {
        unsigned char bytes[8];
        std::memcpy(bytes, word, size);
        Order(bytes);
        if (size == 8) {
            Wide value;
            std::memcpy(&value, bytes, 8);
            return value;
        }
        Narrow value;
        std::memcpy(&value, bytes, 4);
        return value;
    }
};

// The size of a count that may be given negative, without overflow.
int64_t Magnitude(int64_t value) {
    return value >= 0 ? value : value == INT64_MIN ? INT64_MAX : -value;
}

bool IsVersion(double value) {
    return value > 900.0 && value < 1000.0;
}

// The protected members of VTK's family object, reached through pointers to members formed in a
// derived class: nothing of it is copied or changed.
struct FamilyAccess : LSDynaFamily {
    static auto WordSizeMember() { return &FamilyAccess::WordSize; }
    static auto SwapMember() { return &FamilyAccess::SwapEndian; }
    static auto StateSizeMember() { return &FamilyAccess::StateSize; }
    static auto FilesMember() { return &FamilyAccess::Files; }
    static auto FileSizesMember() { return &FamilyAccess::FileSizes; }
    static auto TimeStepMarksMember() { return &FamilyAccess::TimeStepMarks; }
    static auto AdaptLevelsMember() { return &FamilyAccess::AdaptationsMarkers; }
};

// VTK's reader with the facts of the database that its interface does not give: where the states and
// the geometry lie in which file, and how large a state is.
class CheckedLsDynaReader : public vtkLSDynaReader {
  public:
    static CheckedLsDynaReader* New();
    vtkTypeMacro(CheckedLsDynaReader, vtkLSDynaReader);

    struct Mark {
        vtkIdType file;
        vtkIdType word;
    };

    const LSDynaMetaData& Meta() const { return *P; }
    WordCodec Codec() const {
        return WordCodec{P->Fam.*FamilyAccess::WordSizeMember(), P->Fam.*FamilyAccess::SwapMember() != 0};
    }
    vtkIdType StateWords() const { return P->Fam.*FamilyAccess::StateSizeMember(); }
    const std::vector<std::string>& Files() const { return P->Fam.*FamilyAccess::FilesMember(); }
    const std::vector<vtkIdType>& FileSizes() const { return P->Fam.*FamilyAccess::FileSizesMember(); }
    std::vector<Mark> StateMarks() const {
        std::vector<Mark> marks;
        for (const auto& m : P->Fam.*FamilyAccess::TimeStepMarksMember())
            marks.push_back({m.FileNumber, m.Offset});
        return marks;
    }
    // The start of a section of the static part of the database (no adaptive levels: level 0).
    bool SectionMark(LSDynaFamily::SectionType section, Mark& mark) const {
        const auto& levels = P->Fam.*FamilyAccess::AdaptLevelsMember();
        if (levels.empty()) return false;
        mark = {levels[0].Marks[section].FileNumber, levels[0].Marks[section].Offset};
        return true;
    }
    vtkIdType Control(const char* name) const {
        const auto it = P->Dict.find(name);
        return it == P->Dict.end() ? 0 : it->second;
    }

  protected:
    CheckedLsDynaReader() = default;
};

vtkStandardNewMacro(CheckedLsDynaReader);

// A one-file database whose states end with the end-of-data word brings VTK's reader down: it closes
// the file at the word and later reads the topology from the closed handle. Beside an empty family
// member the same file reads correctly, so such a database is read through a folder of its own
// holding a link to the file and that empty member.
class LinkFolder {
  public:
    explicit LinkFolder(const std::string& path) {
        const fs::path file(path);
        if (fs::exists(file.string() + "01")) return;  // a family: the end word is in a later member
        std::string pattern = (fs::temp_directory_path() / "zeblin-d3plot-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        folder_ = pattern;
        std::error_code ec;
        const fs::path link = fs::path(folder_) / file.filename();
        fs::create_symlink(fs::absolute(file, ec), link, ec);
        if (!ec) {
            std::ofstream(link.string() + "01", std::ios::binary);
            path_ = link.string();
        }
    }
    ~LinkFolder() {
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    LinkFolder(const LinkFolder&) = delete;
    LinkFolder& operator=(const LinkFolder&) = delete;

    // The path to hand to VTK: the link, or the file itself where no link was needed or possible.
    std::string PathFor(const std::string& path) const { return path_.empty() ? path : path_; }

  private:
    std::string folder_;
    std::string path_;
};

// VTK's reader builds its parts from the element connectivity without checking it: a node number
// beyond the nodes or a material beyond the materials crashes it. The connectivity blocks are read
// once (solids, thick shells, beams, shells, in the order of the database) and checked before it
// does; so are the node and material of each SPH particle, which follow them.
// VTK makes one part of each material and gives it the cell values of the first kind of cell in it:
// a material holding SPH particles as well as elements has it copy each particle's values in the
// elements' number and read past them. Materials of particles alone it cannot show either (it
// divides by zero building their points): `particleMaterials` gets those, to be left out.
bool CheckConnectivity(const CheckedLsDynaReader& reader, int dimensionality,
                       std::vector<int>& particleMaterials, std::string& reason) {
    particleMaterials.clear();
    CheckedLsDynaReader::Mark geometry;
    if (!reader.Meta().ConnectivityUnpacked || !reader.SectionMark(LSDynaFamily::GeometryData, geometry))
        return true;  // packed connectivity: VTK reads no cells and says so
    const WordCodec codec = reader.Codec();
    const vtkIdType nodes = reader.Control("NUMNP");
    const vtkIdType materials = std::max(reader.Control("NUMMAT8") + reader.Control("NUMMATT") +
                                             reader.Control("NUMMAT2") + reader.Control("NUMMAT4"),
                                         reader.Control("NMMAT"));
    struct Block {
        const char* count;
        int words;  // per element, the material last
        int nodeWords;
    };
    const Block blocks[] = {{"NEL8", 9, 8}, {"NELT", 9, 8}, {"NEL2", 6, 2}, {"NEL4", 5, 4}};
    if (geometry.file < 0 || geometry.file >= static_cast<vtkIdType>(reader.Files().size())) return true;
    std::ifstream in(reader.Files()[geometry.file], std::ios::binary);
    const vtkIdType coordinates = nodes * std::max(1, dimensionality);
    in.seekg(static_cast<std::streamoff>((geometry.word + coordinates) * codec.size));
    std::vector<unsigned char> buffer;
    // Materials are counted against the file, so this is no larger than the file in bytes.
    std::vector<bool> elementMaterial(static_cast<size_t>(std::max<vtkIdType>(0, materials)) + 1);
    // Reads `count` items of `words` words each in chunks; false with the reason at the file's end or
    // when `check` refuses an item.
    const auto readItems = [&](vtkIdType count, int words, const char* cutReason, auto check) {
        const vtkIdType perChunk = std::max<vtkIdType>(1, (1 << 20) / (words * codec.size));
        while (count > 0) {
            const vtkIdType items = std::min(count, perChunk);
            buffer.resize(static_cast<size_t>(items * words * codec.size));
            if (!in.read(reinterpret_cast<char*>(buffer.data()),
                         static_cast<std::streamsize>(buffer.size()))) {
                reason = cutReason;
                return false;
            }
            for (vtkIdType e = 0; e < items; ++e)
                if (!check(buffer.data() + e * words * codec.size)) return false;
            count -= items;
        }
        return true;
    };
    for (const Block& block : blocks) {
        const bool read =
            readItems(Magnitude(reader.Control(block.count)), block.words,
                      "The file ends inside its element connectivity", [&](const unsigned char* element) {
                          for (int k = 0; k < block.nodeWords; ++k) {
                              const int64_t node = codec.Int(element + k * codec.size);
                              if (node < 1 || node > nodes) {
                                  reason = kMissingPointReason;
                                  return false;
                              }
                          }
                          const int64_t material = codec.Int(element + (block.words - 1) * codec.size);
                          if (material < 1 || material > materials) {
                              reason = "An element refers to a material that does not exist";
                              return false;
                          }
                          elementMaterial[static_cast<size_t>(material)] = true;
                          return true;
                      });
        if (!read) return false;
    }

    CheckedLsDynaReader::Mark particlesMark;
    const vtkIdType particles = reader.Control("NMSPH");
    if (particles <= 0 || !reader.SectionMark(LSDynaFamily::SPHNodeData, particlesMark) ||
        particlesMark.file < 0 || particlesMark.file >= static_cast<vtkIdType>(reader.Files().size()))
        return true;
    const vtkIdType allMaterials = std::max(materials + reader.Control("NGPSPH"), reader.Control("NMMAT"));
    std::vector<bool> particleMaterial(static_cast<size_t>(std::max<vtkIdType>(0, allMaterials)) + 1);
    std::ifstream particleFile(reader.Files()[particlesMark.file], std::ios::binary);
    in.swap(particleFile);
    in.seekg(static_cast<std::streamoff>(particlesMark.word * codec.size));
    const bool read =
        readItems(particles, 2, "The file ends inside its SPH particles", [&](const unsigned char* item) {
            const int64_t node = codec.Int(item), material = codec.Int(item + codec.size);
            if (node < 1 || node > nodes) {
                reason = kMissingPointReason;
                return false;
            }
            if (material < 1 || material > allMaterials) {
                reason = "An SPH particle refers to a material that does not exist";
                return false;
            }
            if (material <= materials && elementMaterial[static_cast<size_t>(material)]) {
                reason = "A material holds both SPH particles and elements";
                return false;
            }
            particleMaterial[static_cast<size_t>(material)] = true;
            return true;
        });
    if (!read) return false;
    for (size_t m = 1; m < particleMaterial.size(); ++m)
        if (particleMaterial[m]) particleMaterials.push_back(static_cast<int>(m));
    return true;
}

// The number of states VTK can read whole (those before the first one cut short), from the size of
// each file against where its states start: VTK counts a state cut short as a state and aborts the
// process when it reads it. firstCut is the index of that state, -1 when every state is whole.
vtkIdType WholeStates(const CheckedLsDynaReader& reader, vtkIdType& firstCut) {
    const std::vector<CheckedLsDynaReader::Mark> marks = reader.StateMarks();
    const std::vector<vtkIdType>& sizes = reader.FileSizes();
    const vtkIdType wordSize = reader.Codec().size;
    const vtkIdType stateWords = reader.StateWords();
    firstCut = -1;
    for (size_t i = 0; i < marks.size(); ++i) {
        const CheckedLsDynaReader::Mark& m = marks[i];
        const bool whole = m.file >= 0 && m.file < static_cast<vtkIdType>(sizes.size()) && m.word >= 0 &&
                           stateWords > 0 && m.word + stateWords <= sizes[m.file] / wordSize;
        if (!whole) {
            firstCut = static_cast<vtkIdType>(i);
            return static_cast<vtkIdType>(i);
        }
    }
    return static_cast<vtkIdType>(marks.size());
}

// VTK sizes its tables and reads its static sections from the counts of the control words before it
// reads anything else, and trusts them: a count that is negative, or larger than anything the files
// could hold, makes it allocate without bound or read past its buffers. Every count must fit into the
// largest file of the database, the per-state blocks of each element kind into one file, and the
// nodes, elements and material lists of the static part into the root file.
bool CheckControlCounts(const WordCodec& codec, const unsigned char* words, const std::string& path,
                        std::string& reason) {
    const auto word = [&](int i) { return codec.Int(words + i * codec.size); };
    std::error_code ec;
    const auto rootWords = static_cast<int64_t>(fs::file_size(path, ec) / codec.size);
    if (ec) return true;  // VTK says what it cannot open
    int64_t largest = rootWords;
    for (int member = 1; member < 100; ++member) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%02d", member);
        const auto size = fs::file_size(path + suffix, ec);
        if (ec) break;
        largest = std::max(largest, static_cast<int64_t>(size / codec.size));
    }
    constexpr int kNel8 = 23, kMaxint = 36;
    for (int i = 15; i < kControlWords; ++i) {
        const int64_t value = word(i);
        if (i >= 43 && i <= 46) {  // output flags IOSHL(1..4)
            if (value != 0 && value != 999 && value != 1000) {
                reason = "The control words hold an output flag that is neither 999 nor 1000";
                return false;
            }
            continue;
        }
        // Solids may be counted negative (ten-node solids), integration points with the deletion
        // option added below -10000.
        int64_t count = value;
        if (i == kNel8) count = Magnitude(value);
        if (i == kMaxint && value < 0) count = Magnitude(value) - (value < -10000 ? 10000 : 0);
        if (count < 0 || count > std::max<int64_t>(largest, 100000)) {
            reason = "The control words hold a negative or impossible count";
            return false;
        }
    }
    const int64_t nodes = word(16), solids = Magnitude(word(kNel8)), beams = word(28), shells = word(31),
                  thickShells = word(40);
    const int64_t nodeValues = word(19) % 1000 + 3 * (word(20) + word(21) + word(22));
    const std::pair<int64_t, int64_t> stateBlocks[] = {{nodes, nodeValues},
                                                       {solids, word(27)},
                                                       {beams, word(30)},
                                                       {shells, word(33)},
                                                       {thickShells, word(42)}};
    for (const auto& [items, values] : stateBlocks)
        if (values > 0 && items > largest / values) {
            reason = "The control words declare states larger than the files";
            return false;
        }
    // VTK reads each element's state values as the arrays it derives from the output flags: six
    // stresses, the plastic strain and the history variables of solids; six resultants of beams; per
    // integration point the stresses, plastic strain and history variables of shells, then their
    // resultants, thickness and energies. Fewer values than those would be read past.
    const int64_t history = word(34), shellHistory = word(35);
    const int64_t rawPoints = word(kMaxint);
    const int64_t points = std::max<int64_t>(
        1, rawPoints >= 0 ? rawPoints : Magnitude(rawPoints) - (rawPoints < -10000 ? 10000 : 0));
    const auto on = [&](int i) { return word(i) == 1000 ? 1 : 0; };
    const int64_t shellValues = points * (6 * on(43) + on(44) + shellHistory) + 8 * on(45) + 4 * on(46);
    const std::pair<int64_t, int64_t> needed[] = {{solids > 0 ? 7 + history : 0, word(27)},
                                                  {beams > 0 ? 6 : 0, word(30)},
                                                  {shells > 0 ? shellValues : 0, word(33)},
                                                  {thickShells > 0 ? shellValues : 0, word(42)}};
    for (const auto& [least, values] : needed)
        if (values < least) {
            reason = "The control words declare fewer values per element than its output flags need";
            return false;
        }
    // VTK counts seven values and the history variables for each solid in the size of a state, but
    // reads as many values as NV3D declares: with more (strains, or a damaged count) every state is
    // read shifted, and the last whole one past the end of the file, which wrote before VTK's buffer.
    if (solids > 0 && word(27) > 7 + history) {
        reason =
            "The control words declare more values per solid than the reader can read (strains or "
            "other extra values)";
        return false;
    }
    const int64_t staticWords = kControlWords + 3 * nodes + 9 * solids + 6 * beams + 5 * shells +
                                9 * thickShells + word(39) /* NARBS */ + word(47) /* IALEMAT */ +
                                2 * word(50) /* NADAPT parent pairs */ + 2 * word(37) /* NMSPH */ +
                                word(52) /* NUMFLUID */;
    if (word(15) >= 4 && staticWords > rootWords) {
        reason = "The file ends before its first time step";
        return false;
    }
    // Materials are those used by elements (or SPH nodes): never more than those.
    const std::pair<int64_t, int64_t> materials[] = {{word(24), solids},
                                                     {word(29), beams},
                                                     {word(32), shells},
                                                     {word(41), thickShells},
                                                     {word(38) /* NGPSPH */, word(37) /* NMSPH */}};
    for (const auto& [count, elements] : materials)
        if (count > elements) {
            reason = "The control words count more materials than elements";
            return false;
        }
    return true;
}

// VTK reads the blocks of the static part by their own counts while it takes the header, and trusts
// them: between the control words and the geometry, in every layout (those it then refuses, packed
// connectivity, too), the extra control words, the material types (two-dimensional and rigid-body
// layouts), the ALE material numbers and, with SPH nodes, a block of SPH flags whose first word counts
// the block's words; after the geometry the arbitrary numbering. An ALE list that ran past the end of
// the file made VTK write before its buffer; a damaged SPH count asked for 4 GB. Each block lies
// inside the root file.
bool CheckHeaderBlocks(const WordCodec& codec, const unsigned char* words, std::ifstream& in,
                       std::string& reason) {
    const auto word = [&](int i) { return codec.Int(words + i * codec.size); };
    in.clear();
    in.seekg(0, std::ios::end);
    const int64_t rootWords = static_cast<int64_t>(in.tellg()) / codec.size;
    const auto wordAt = [&](int64_t index, int64_t& value) {
        if (index < 0 || index >= rootWords) return false;
        unsigned char bytes[8];
        in.seekg(index * codec.size);
        if (!in.read(reinterpret_cast<char*>(bytes), codec.size)) return false;
        value = codec.Int(bytes);
        return true;
    };
    int64_t position = kControlWords + (word(57) /* EXTRA */ > 0 ? kControlWords : 0);
    if (word(15) == 5 || word(15) == 7) {  // NUMRBE, NUMMAT and the NUMMAT material types
        int64_t materials = 0;
        if (!wordAt(position + 1, materials) || materials < 0 || materials > rootWords) materials = rootWords;
        position += 2 + materials;
    }
    position += word(47) /* IALEMAT */;
    if (position > rootWords) {
        reason = "The file ends inside the material lists that follow its control words";
        return false;
    }
    if (word(37) /* NMSPH */ > 0) {
        int64_t flags = 0;
        if (!wordAt(position, flags) || flags < 1 || flags > rootWords - position) {
            reason = "The SPH flags of the file are damaged";
            return false;
        }
        position += flags;
    }
    // The arbitrary numbering follows the geometry (unpacked, from NDIM 4): its header, the user
    // numbers of the nodes and of each element kind and, when NSORT is negative, six more header
    // words and three lists of NMMAT material numbers. VTK reads it by those counts, not by NARBS, and
    // wrote before its buffer for a material count past the end of the file.
    const int64_t nodes = word(16), solids = Magnitude(word(23)), beams = word(28), shells = word(31),
                  thickShells = word(40);
    if (word(39) /* NARBS */ <= 0 || word(15) < 4) return true;
    position += 3 * nodes + 9 * solids + 9 * thickShells + 6 * beams + 5 * shells;
    int64_t sort = 0, materials = 0;
    const bool materialNumbers = wordAt(position, sort) && sort < 0;
    if (materialNumbers && !wordAt(position + 15, materials)) materials = -1;
    const int64_t numbering =
        (materialNumbers ? 16 + 3 * materials : 10) + nodes + solids + beams + shells + thickShells;
    if (materials < 0 || numbering > rootWords - position) {
        reason = "The file ends inside its numbering of nodes, elements and materials";
        return false;
    }
    return true;
}

}  // namespace

bool CheckLsDynaControlWords(const std::string& path, LsDynaWordLayout& layout, std::string& reason) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = std::strerror(errno);
        return false;
    }
    unsigned char words[kControlWords * 8] = {};
    in.read(reinterpret_cast<char*>(words), sizeof words);
    const std::streamsize size = in.gcount();
    const WordCodec candidates[] = {{4, false}, {4, true}, {8, false}, {8, true}};
    for (const WordCodec& codec : candidates) {
        if (size < 15 * codec.size || !IsVersion(codec.Float(words + 14 * codec.size))) continue;
        if (size < kControlWords * codec.size) {
            reason = "The file ends inside its control words";
            return false;
        }
        layout.wordSize = codec.size;
        layout.swapped = codec.swapped;
        return CheckControlCounts(codec, words, path, reason) && CheckHeaderBlocks(codec, words, in, reason);
    }
    reason = size < kControlWords * 4 ? "The file ends inside its control words"
                                      : "No LS-DYNA database (control word 14 holds no version)";
    return false;
}

int LsDynaMaterialId(vtkDataObject* block) {
    vtkFieldData* fieldData = block ? block->GetFieldData() : nullptr;
    auto* ids = fieldData ? vtkIntArray::SafeDownCast(fieldData->GetAbstractArray("Material Id")) : nullptr;
    return ids && ids->GetNumberOfValues() > 0 ? ids->GetValue(0) : 0;
}

vtkSmartPointer<vtkPolyData> MakeLsDynaSurface(vtkMultiBlockDataSet* output) {
    for (unsigned int b = 0; output && b < output->GetNumberOfBlocks(); ++b) {
        auto* grid = vtkUnstructuredGrid::SafeDownCast(output->GetBlock(b));
        if (!grid) continue;
        vtkNew<vtkIntArray> material;
        material->SetName("Material");
        material->SetNumberOfValues(grid->GetNumberOfCells());
        material->FillValue(LsDynaMaterialId(grid));
        grid->GetCellData()->AddArray(material);
    }
    vtkNew<vtkCompositeDataGeometryFilter> surface;
    surface->SetInputData(output);
    surface->Update();
    return surface->GetOutput();
}

namespace {

// The reader's settings and what it reads, checked before VTK reads them.
class DatabaseRead {
  public:
    explicit DatabaseRead(const VtkReadRequest& request) : request_(request), link_(request.path) {}

    // The first reply: a refusal, or what follows.
    VtkReadResult Open() {
        LsDynaWordLayout layout;
        std::string refusal;
        if (!CheckLsDynaControlWords(request_.path, layout, refusal))
            return FailedVtkRead(VtkReadResult::Outcome::Refused, refusal);
        reader_->SetFileName(link_.PathFor(request_.path).c_str());
        reader_->SetDeformedMesh(1);
        vtkIdType n = 0;
        int notes = 0;
        std::vector<int> particleMaterials;
        {
            // VTK reports a database without states as an error; the count below says it.
            VtkErrorWatch quiet(reader_);
            reader_->UpdateInformation();
            n = reader_->GetNumberOfTimeSteps();
            CheckedLsDynaReader::Mark staticEnd;
            // Cut inside the nodes or the connectivity: VTK would read past the file's end.
            if (reader_->SectionMark(LSDynaFamily::EndOfStaticSection, staticEnd) &&
                (staticEnd.file >= static_cast<vtkIdType>(reader_->FileSizes().size()) ||
                 staticEnd.word > reader_->FileSizes()[staticEnd.file] / reader_->Codec().size))
                return FailedVtkRead(VtkReadResult::Outcome::Refused,
                                     "The file ends before its first time step");
            if (n > 0 &&
                !CheckConnectivity(*reader_, reader_->GetDimensionality(), particleMaterials, refusal))
                return FailedVtkRead(VtkReadResult::Outcome::Refused, refusal);
        }
        if (!particleMaterials.empty()) {
            // VTK names a part after its material: part i holds material i + 1.
            for (const int material : particleMaterials)
                if (material - 1 < reader_->GetNumberOfPartArrays())
                    reader_->SetPartArrayStatus(material - 1, 0);
            notes |= kSphParticlesLeftOut;
        }
        if (n > 0) {
            const vtkIdType whole = WholeStates(*reader_, cut_);
            if (cut_ >= 0 && cut_ + 1 >= n && whole > 0) {
                notes |= kIncompleteLastStateLeftOut;
                cut_ = -1;
            } else if (whole == 0) {
                return FailedVtkRead(VtkReadResult::Outcome::Refused,
                                     "The file ends inside its first time step");
            }
            n = whole;
        }
        if (n <= 0) return FailedVtkRead(VtkReadResult::Outcome::Refused, "No timestep data");
        if (request_.firstStateOnly) {
            // A later state cut short does not matter to a read of the first alone.
            n = 1;
            cut_ = -1;
        }
        states_ = n;
        VtkReadResult result;
        result.outcome = VtkReadResult::Outcome::Read;
        result.polyData = vtkSmartPointer<vtkPolyData>::New();
        vtkNew<vtkTypeInt64Array> facts;
        facts->SetName(kLsDynaDatabaseArray);
        for (const vtkIdType value : {n, vtkIdType(reader_->GetDimensionality()), cut_, vtkIdType(notes)})
            facts->InsertNextValue(value);
        result.polyData->GetFieldData()->AddArray(facts);
        result.more = true;
        return result;
    }

    vtkIdType States() const { return states_; }

    // The reply of state i.
    VtkReadResult State(vtkIdType i) {
        VtkErrorWatch watch(reader_);
        if (i > 0) reader_->SetTimeStep(i);
        reader_->Update();
        if (const unsigned long code = reader_->GetErrorCode(); code != 0)
            return FailedVtkRead(VtkReadResult::Outcome::ErrorCode, std::string(), code);
        vtkMultiBlockDataSet* output = reader_->GetOutput();
        if (watch.HasError()) {
            // Packed connectivity and the like: VTK reads no cells and keeps its error code clear.
            std::string reason = watch.FirstError();
            if (!reason.empty() && reason.back() == '.') reason.pop_back();  // the message adds its own
            return FailedVtkRead(VtkReadResult::Outcome::ReadFailure, reason);
        }
        std::string reason;
        if (!CheckCellPointIds(output, reason)) return FailedVtkRead(VtkReadResult::Outcome::Refused, reason);
        // VTK sizes each part's arrays from the header's counts and fills them from the states: every
        // one must be as long as the part's points or cells before the surface filter walks them.
        if (!CheckVtkDataObject(output, reason))
            return FailedVtkRead(VtkReadResult::Outcome::Refused, reason);
        vtkNew<vtkIntArray> parts;
        vtkNew<vtkStringArray> names;
        if (i == 0) {
            parts->SetName(kLsDynaPartsArray);
            parts->SetNumberOfComponents(3);
            names->SetName(kLsDynaPartNamesArray);
            for (unsigned int b = 0; output && b < output->GetNumberOfBlocks(); ++b) {
                vtkDataObject* block = output->GetBlock(b);
                if (!block) continue;
                const int part = static_cast<int>(b);
                const bool known = part < reader_->GetNumberOfPartArrays();
                const char* name = known ? reader_->GetPartArrayName(part) : nullptr;
                const int values[3] = {part, LsDynaMaterialId(block),
                                       known ? reader_->GetPartArrayStatus(part) : 0};
                parts->InsertNextTypedTuple(values);
                names->InsertNextValue(name ? name : "");
            }
        }
        VtkReadResult result;
        result.outcome = VtkReadResult::Outcome::Read;
        result.polyData = MakeLsDynaSurface(output);
        if (i == 0) {
            result.polyData->GetFieldData()->AddArray(parts);
            result.polyData->GetFieldData()->AddArray(names);
        }
        result.more = i + 1 < states_;
        return result;
    }

  private:
    const VtkReadRequest& request_;
    const LinkFolder link_;
    vtkNew<CheckedLsDynaReader> reader_;
    vtkIdType cut_ = -1;
    vtkIdType states_ = 0;
};

}  // namespace

void ReadLsDynaStates(const VtkReadRequest& request, const std::function<bool(VtkReadResult&)>& reply) {
    // A failure is the last reply; so is an exception that ends the read.
    VtkReadResult failure;
    try {
        DatabaseRead database(request);
        VtkReadResult first = database.Open();
        if (!reply(first) || !first.more) return;
        for (vtkIdType i = 0; i < database.States(); ++i) {
            VtkReadResult state = database.State(i);
            if (!reply(state) || !state.more) return;
        }
        return;
    } catch (...) {
        failure = FailedVtkReadOfException();
    }
    reply(failure);
}
