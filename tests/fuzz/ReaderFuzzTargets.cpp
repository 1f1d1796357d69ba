#include "ReaderFuzzTargets.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include <unistd.h>

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkIdList.h>
#include <vtkIdTypeArray.h>
#include <vtkLogger.h>
#include <vtkOutputWindow.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkPolyData.h>
#include <vtkUnstructuredGrid.h>
#include <wx/string.h>

#include "base/AppBase.h"
#include "base/LogMessages.h"
#include "base/ProfileRules.h"
#include "export/ExportTemplate.h"
#include "import/CadKernelProcess.h"
#include "import/DelimitedTextReader.h"
#include "import/DicomProcess.h"
#include "import/ImageMemory.h"
#include "import/ReaderContext.h"
#include "import/ReaderFormats.h"
#include "import/VtkProcess.h"
#include "import/Readers.h"
#include "platform/Processes.h"
#include "scene/Profile.h"
#include "scene/SceneData.h"
#include "support/FakeReaderReporter.h"

namespace zeblin::fuzz {

namespace {

// One folder per process for the input files, in memory when the system has /dev/shm.
const std::string& ScratchFolder() {
    static const std::string folder = [] {
        std::string base;
        if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp)
            base = tmp;
        else if (access("/dev/shm", W_OK) == 0)
            base = "/dev/shm";
        else
            base = "/tmp";
        std::string pattern = base + "/zeblin-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        return pattern;
    }();
    return folder;
}

void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || (size && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

// Writes the input under a fixed name with the reader's extension; the file is replaced by the next
// input and removed at exit.
std::string WriteInput(const std::string& fileName, const uint8_t* data, size_t size) {
    static std::mutex mutex;
    static std::vector<std::string> written;
    const std::string path = ScratchFolder() + "/" + fileName;
    WriteBytes(path, data, size);
    std::lock_guard<std::mutex> lock(mutex);
    if (written.empty())
        std::atexit([] {
            for (const std::string& p : written) std::remove(p.c_str());
            rmdir(ScratchFolder().c_str());
        });
    bool known = false;
    for (const std::string& p : written) known = known || p == path;
    if (!known) written.push_back(path);
    return path;
}

// Every message box of the call, recorded instead of shown.
class BoxRecorder {
  public:
    BoxRecorder() {
        previous_ = AppBase::SetMessageSink([this](MessageKind, wxWindow*, const wxString& text,
                                                   const wxString&) { texts.push_back(text.utf8_string()); });
    }
    ~BoxRecorder() { AppBase::SetMessageSink(previous_); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    std::vector<std::string> texts;

  private:
    MessageSink previous_;
};

// The connectivity of one cell array: offsets rising from 0 to the connectivity's size, every id a
// point of the set.
std::string CheckCellArray(const char* what, vtkCellArray* cells, vtkIdType points) {
    if (!cells) return std::string();
    vtkDataArray* offsets = cells->GetOffsetsArray();
    vtkDataArray* connectivity = cells->GetConnectivityArray();
    if (!offsets || !connectivity) return std::string(what) + ": cell array without offsets or connectivity";
    const vtkIdType ids = connectivity->GetNumberOfValues();
    const vtkIdType offsetCount = offsets->GetNumberOfValues();
    if (offsetCount == 0) return ids == 0 ? std::string() : std::string(what) + ": ids without offsets";
    vtkIdType previous = 0;
    for (vtkIdType i = 0; i < offsetCount; ++i) {
        const auto offset = static_cast<vtkIdType>(offsets->GetComponent(i, 0));
        if ((i == 0 && offset != 0) || offset < previous || offset > ids)
            return std::string(what) + ": offsets out of order or past the connectivity";
        previous = offset;
    }
    if (previous != ids) return std::string(what) + ": connectivity longer than its offsets";
    for (vtkIdType i = 0; i < ids; ++i) {
        const auto id = static_cast<vtkIdType>(connectivity->GetComponent(i, 0));
        if (id < 0 || id >= points)
            return std::string(what) + ": a cell refers to point " + std::to_string(id) + " of " +
                   std::to_string(points);
    }
    return std::string();
}

// The face stream of the polyhedra of an unstructured grid: per cell a face count, then per face a
// point count and that many point ids, all inside the stream and naming points of the grid.
std::string CheckPolyhedronFaces(vtkUnstructuredGrid* grid, vtkIdType points) {
    vtkIdTypeArray* faces = grid->GetFaces();
    vtkIdTypeArray* locations = grid->GetFaceLocations();
    if (!faces || !locations) return std::string();
    const vtkIdType size = faces->GetNumberOfValues();
    const vtkIdType cells = grid->GetNumberOfCells();
    if (locations->GetNumberOfValues() < cells) return "polyhedra: fewer face locations than cells";
    for (vtkIdType c = 0; c < cells; ++c) {
        vtkIdType at = locations->GetValue(c);
        if (at < 0) continue;
        if (at >= size) return "polyhedra: a face location past the face stream";
        const vtkIdType faceCount = faces->GetValue(at++);
        if (faceCount < 0) return "polyhedra: a negative face count";
        for (vtkIdType f = 0; f < faceCount; ++f) {
            if (at >= size) return "polyhedra: the face stream ends inside a cell";
            const vtkIdType count = faces->GetValue(at++);
            if (count < 0 || count > size - at) return "polyhedra: a face runs past the face stream";
            for (vtkIdType k = 0; k < count; ++k) {
                const vtkIdType id = faces->GetValue(at++);
                if (id < 0 || id >= points) return "polyhedra: a face refers to a point that does not exist";
            }
        }
    }
    return std::string();
}

// Attribute arrays hold a tuple for every point (or cell): a shorter one is read past by the first
// colouring or filter, a longer one makes fields of values that belong to no point.
std::string CheckAttributes(const char* what, vtkFieldData* attributes, vtkIdType needed) {
    if (!attributes) return std::string();
    for (int i = 0; i < attributes->GetNumberOfArrays(); ++i) {
        vtkAbstractArray* array = attributes->GetAbstractArray(i);
        if (array && array->GetNumberOfTuples() != needed)
            return std::string(what) + " array '" + (array->GetName() ? array->GetName() : "") + "' has " +
                   std::to_string(array->GetNumberOfTuples()) + " tuples for " + std::to_string(needed);
    }
    return std::string();
}

}  // namespace

std::string DataSetProblem(vtkPointSet* set) {
    const vtkIdType points = set->GetNumberOfPoints();
    std::string problem;
    if (auto* poly = vtkPolyData::SafeDownCast(set)) {
        const std::pair<const char*, vtkCellArray*> arrays[] = {{"verts", poly->GetVerts()},
                                                                {"lines", poly->GetLines()},
                                                                {"polys", poly->GetPolys()},
                                                                {"strips", poly->GetStrips()}};
        for (const auto& [what, cells] : arrays)
            if (problem.empty()) problem = CheckCellArray(what, cells, points);
    } else if (auto* grid = vtkUnstructuredGrid::SafeDownCast(set)) {
        problem = CheckCellArray("cells", grid->GetCells(), points);
        if (problem.empty()) problem = CheckPolyhedronFaces(grid, points);
    } else {
        vtkNew<vtkIdList> ids;
        for (vtkIdType c = 0; c < set->GetNumberOfCells() && problem.empty(); ++c) {
            set->GetCellPoints(c, ids);
            for (vtkIdType k = 0; k < ids->GetNumberOfIds(); ++k)
                if (ids->GetId(k) < 0 || ids->GetId(k) >= points)
                    problem = "a cell refers to a missing point";
        }
    }
    if (problem.empty()) problem = CheckAttributes("point", set->GetPointData(), points);
    if (problem.empty()) problem = CheckAttributes("cell", set->GetCellData(), set->GetNumberOfCells());
    return problem;
}

namespace {

// The reader contract on what came back.
void CheckObjects(bool read, const SceneDataList& objects, FuzzOutcome& outcome) {
    outcome.read = read;
    if (!read) {
        if (!objects.empty()) outcome.violation = "refused, but objects were handed back";
        if (outcome.errors.empty()) outcome.violation = "refused without a message";
        return;
    }
    if (objects.empty()) {
        outcome.violation = "accepted without objects";
        return;
    }
    for (const auto& object : objects) {
        if (!object) {
            outcome.violation = "a null object";
            return;
        }
        if (!object->dataSet) continue;
        const std::string problem = DataSetProblem(object->dataSet);
        if (!problem.empty()) {
            outcome.violation = problem;
            return;
        }
    }
}

using ReaderCall = bool (*)(ReaderContext& context, const wxString& path, SceneDataList& objects);

// Runs one reader of the import table on the file as the loader thread would: no dialogs, a
// recording reporter, the built-in profile, a clear abort flag. A reader that keeps the objects read
// before a failure has them checked like those of a success.
FuzzOutcome RunReaderOn(const std::string& path, ReaderCall call, bool keepsObjectsOnFailure) {
    // The estimate carried from file to file is reset, so that an input does the same alone as in a
    // campaign.
    static const int64_t initialEstimate = DelimitedTextCapacityEstimate().load();
    DelimitedTextCapacityEstimate().store(initialEstimate);

    FuzzOutcome outcome;
    BoxRecorder boxes;
    test::FakeReaderReporter reporter;
    std::atomic<bool> abort{false};
    ReaderContext context(nullptr, true, abort, std::make_shared<Profile>(), reporter);
    SceneDataList objects;
    const bool read = call(context, wxString::FromUTF8(path), objects);
    for (const wxString& error : reporter.Errors()) outcome.errors.push_back(error.utf8_string());
    for (const std::string& text : boxes.texts) outcome.errors.push_back(text);
    if (abort) outcome.violation = "the reader set the abort flag";
    CheckObjects(read, read || !keepsObjectsOnFailure ? objects : SceneDataList(), outcome);
    for (const auto& object : objects)
        if (!read && keepsObjectsOnFailure && outcome.violation.empty() && object && object->dataSet)
            outcome.violation = DataSetProblem(object->dataSet);
    return outcome;
}

FuzzOutcome RunReader(const char* fileName, ReaderCall call, const uint8_t* data, size_t size) {
    return RunReaderOn(WriteInput(fileName, data, size), call, false);
}

FuzzOutcome FuzzCsv(const uint8_t* data, size_t size) {
    return RunReader(
        "input.csv",
        [](ReaderContext& c, const wxString& p, SceneDataList& o) {
            return ReadDelimitedTextFile(c, true, p, wxString(), true, 1, o);
        },
        data, size);
}

FuzzOutcome FuzzTxt(const uint8_t* data, size_t size) {
    return RunReader(
        "input.txt",
        [](ReaderContext& c, const wxString& p, SceneDataList& o) {
            return ReadDelimitedTextFile(c, false, p, wxString(), false, 1, o);
        },
        data, size);
}

FuzzOutcome FuzzObj(const uint8_t* data, size_t size) {
    return RunReader(
        "input.obj",
        [](ReaderContext& c, const wxString& p, SceneDataList& o) {
            return ReadObjFileAsMesh(c, p, wxString(), o);
        },
        data, size);
}

FuzzOutcome FuzzPly(const uint8_t* data, size_t size) {
    return RunReader(
        "input.ply",
        [](ReaderContext& c, const wxString& p, SceneDataList& o) {
            return ReadPlyFile(c, p, wxString(), o);
        },
        data, size);
}

FuzzOutcome FuzzStl(const uint8_t* data, size_t size) {
    return RunReader(
        "input.stl",
        [](ReaderContext& c, const wxString& p, SceneDataList& o) {
            return ReadStlFileAsMesh(c, p, wxString(), o);
        },
        data, size);
}

FuzzOutcome FuzzIges(const uint8_t* data, size_t size) {
    return RunReader(
        "input.igs",
        [](ReaderContext& c, const wxString& p, SceneDataList& o) {
            return ReadIgesFile(c, false, p, wxString(), false, o);
        },
        data, size);
}

// Both STEP readers: the one with part names (the default) and the plain one, each input through both.
FuzzOutcome FuzzStep(const uint8_t* data, size_t size) {
    FuzzOutcome named = RunReader(
        "input.step",
        [](ReaderContext& c, const wxString& p, SceneDataList& o) {
            return ReadStepFileWithNames(c, false, p, wxString(), false, o);
        },
        data, size);
    if (!named.violation.empty()) return named;
    FuzzOutcome plain = RunReader(
        "input.step",
        [](ReaderContext& c, const wxString& p, SceneDataList& o) {
            return ReadStepFile(c, false, p, wxString(), false, o);
        },
        data, size);
    if (!plain.violation.empty()) return plain;
    // A seed must read with both; a finding is kept when either reader breaks the contract.
    named.errors.insert(named.errors.end(), plain.errors.begin(), plain.errors.end());
    named.read = named.read && plain.read;
    return named;
}

FuzzOutcome FuzzVtk(const uint8_t* data, size_t size) {
    return RunReader(
        "input.vtk",
        [](ReaderContext& c, const wxString& p, SceneDataList& o) {
            return ReadVtkFile(c, p, wxString(), false, o);
        },
        data, size);
}

FuzzOutcome FuzzVtp(const uint8_t* data, size_t size) {
    return RunReader(
        "input.vtp",
        [](ReaderContext& c, const wxString& p, SceneDataList& o) {
            return ReadVtpFile(c, p, wxString(), false, o);
        },
        data, size);
}

// XML poly data, which the reader hands to VTK's poly-data reader itself (the "vtp" target's seeds
// are of every XML kind, which go through VTK's generic XML reader).
FuzzOutcome FuzzVtpPolyData(const uint8_t* data, size_t size) {
    return FuzzVtp(data, size);
}

FuzzOutcome FuzzFe(const uint8_t* data, size_t size) {
    return RunReader(
        "input.fe",
        [](ReaderContext& c, const wxString& p, SceneDataList& o) {
            return ReadFeFileAsMesh(c, true, p, wxString(), o);
        },
        data, size);
}

// The extended readers: OBJ and STL as CAD shapes, and the model as one compound on an assembly page.
FuzzOutcome FuzzObjShape(const uint8_t* data, size_t size) {
    return RunReader(
        "input.obj",
        [](ReaderContext& c, const wxString& p, SceneDataList& o) {
            return ReadObjFileAsShape(c, p, wxString(), false, o);
        },
        data, size);
}

FuzzOutcome FuzzStlShape(const uint8_t* data, size_t size) {
    return RunReader(
        "input.stl",
        [](ReaderContext& c, const wxString& p, SceneDataList& o) {
            return ReadStlFileAsShape(c, p, wxString(), false, o);
        },
        data, size);
}

FuzzOutcome FuzzFeShape(const uint8_t* data, size_t size) {
    return RunReader(
        "input.fe",
        [](ReaderContext& c, const wxString& p, SceneDataList& o) {
            return ReadFeFileAsShapes(c, true, p, wxString(), o);
        },
        data, size);
}

// The model the fuzzed results are laid on: a cube of eight nodes and one solid, and a flat square.
const std::shared_ptr<SceneData>& ResultsMesh(bool flat) {
    static const auto read = [](const char* name, const char* text) {
        const std::string path = WriteInput(name, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
        test::FakeReaderReporter reporter;
        std::atomic<bool> abort{false};
        ReaderContext context(nullptr, true, abort, std::make_shared<Profile>(), reporter);
        SceneDataList objects;
        if (!ReadFeFileAsMesh(context, true, wxString::FromUTF8(path), wxString(), objects) ||
            objects.size() != 1)
            std::abort();
        return objects[0];
    };
    static const std::shared_ptr<SceneData> cube =
        read("cube.fe",
             "node 1 0 0 0\nnode 2 1 0 0\nnode 3 0 1 0\nnode 4 1 1 0\nnode 5 0 0 1\nnode 6 1 0 1\n"
             "node 7 0 1 1\nnode 8 1 1 1\nhexa8 1 1 1 2 3 4 5 6 7 8\n");
    static const std::shared_ptr<SceneData> square =
        read("square.fe", "node 1 0 0\nnode 2 1 0\nnode 3 0 1\nnode 4 1 1\nquad4 1 1 1 2 3 4\n");
    return flat ? square : cube;
}

FuzzOutcome FuzzFeOut(const uint8_t* data, size_t size) {
    // The first byte picks the model (odd: the flat square), so that both the solid and the flat
    // rules are reached; it is part of the ignored first line.
    const ReaderCall onCube = [](ReaderContext& c, const wxString& p, SceneDataList& o) {
        return ReadNodalResultsFile(c, p, wxString(), o, ResultsMesh(false));
    };
    const ReaderCall onSquare = [](ReaderContext& c, const wxString& p, SceneDataList& o) {
        return ReadNodalResultsFile(c, p, wxString(), o, ResultsMesh(true));
    };
    return RunReader("input.out", size > 0 && (data[0] & 1) ? onSquare : onCube, data, size);
}

// VTK's LS-DYNA reader takes every "d3plot01", "d3plot02"... beside the file as a member of the same
// database, so each input is written as "d3plot" alone in a folder of its own.
FuzzOutcome FuzzD3plot(const uint8_t* data, size_t size) {
    std::string folder = ScratchFolder() + "/d3plot-XXXXXX";
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    const std::string path = folder + "/d3plot";
    WriteBytes(path, data, size);
    // The states read before a failure stay in the list.
    FuzzOutcome outcome = RunReaderOn(
        path,
        [](ReaderContext& c, const wxString& p, SceneDataList& o) {
            return ReadLsDynaD3plot(c, p, wxString(), false, o);
        },
        true);
    std::remove(path.c_str());
    rmdir(folder.c_str());
    return outcome;
}

// The 2-D image formats, each through the image object reader (and so through ReadImageFile). One
// image may take 256 MB here: a quarter of the machine's memory lies above the campaigns' limit of
// 1 GB an allocation, and a small file can lawfully declare that much (a run-length coded BMP).
template <const char* FileName>
FuzzOutcome FuzzImage(const uint8_t* data, size_t size) {
    static const ScopedImageMemoryLimit limit(uint64_t(256) << 20);
    return RunReader(
        FileName,
        [](ReaderContext& c, const wxString& p, SceneDataList& o) {
            return ReadImageAsImageStack(c, p, wxString(), o);
        },
        data, size);
}
constexpr char kPngInput[] = "input.png", kJpegInput[] = "input.jpg", kBmpInput[] = "input.bmp",
               kTiffInput[] = "input.tif";

uint32_t Crc32(const uint8_t* data, size_t size) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// A PNG file whose chunks carry their checksums: libpng refuses a critical chunk whose checksum does
// not match before it looks at what the chunk says, so that almost every mutation of a header (a
// forged width or height, a colour type) would end there, short of the decoder's own checks. Each
// whole chunk after the signature gets the checksum of its type and data; a chunk cut by the end of
// the input is left as it is.
FuzzOutcome FuzzPng(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]);
        if (length > bytes.size() - at - 12) break;
        const uint32_t crc = Crc32(bytes.data() + at + 4, size_t(length) + 4);
        uint8_t* out = bytes.data() + at + 8 + length;
        for (int b = 0; b < 4; ++b) out[b] = uint8_t(crc >> (24 - 8 * b));
        at += size_t(length) + 12;
    }
    return FuzzImage<kPngInput>(bytes.data(), bytes.size());
}

FuzzOutcome FuzzDem(const uint8_t* data, size_t size) {
    return RunReader(
        "input.dem",
        [](ReaderContext& c, const wxString& p, SceneDataList& o) { return ReadDemFile(c, p, o); }, data,
        size);
}

// The DICOM reader program runs under limits a campaign can wait for: an input that takes it past
// them is refused with the reader's message, within libFuzzer's ten seconds.
FuzzOutcome FuzzDicom(const uint8_t* data, size_t size) {
    static const bool limited = [] {
        OverrideReaderProgramLimits([](uintmax_t) {
            DicomReadLimits limits;
            limits.cpuSeconds = 3;
            limits.seconds = 6;
            limits.addressSpaceBytes = platform::ChildAddressSpaceLimit();
            return limits;
        });
        return true;
    }();
    (void)limited;
    return RunReader(
        "input.dcm",
        [](ReaderContext& c, const wxString& p, SceneDataList& o) {
            return ReadDicomFile(c, true, p, wxString(), false, o);
        },
        data, size);
}

FuzzOutcome FuzzProfile(const uint8_t* data, size_t size) {
    const std::string path = WriteInput("input.profile", data, size);
    FuzzOutcome outcome;
    BoxRecorder boxes;
    const std::shared_ptr<Profile> profile = Profile::CreateFromFile(wxString::FromUTF8(path));
    outcome.errors = boxes.texts;
    outcome.read = profile != nullptr;
    if (!profile && outcome.errors.empty()) outcome.violation = "refused without a message";
    return outcome;
}

FuzzOutcome FuzzExportTemplate(const uint8_t* data, size_t size) {
    const std::string path = WriteInput("input.export", data, size);
    FuzzOutcome outcome;
    BoxRecorder boxes;
    const std::unique_ptr<ExportTemplate> read = ExportTemplate::CreateFromFile(wxString::FromUTF8(path));
    outcome.errors = boxes.texts;
    outcome.read = read != nullptr;
    if (!read && outcome.errors.empty()) outcome.violation = "refused without a message";
    if (read && !outcome.errors.empty()) outcome.violation = "a template came back after a message";
    return outcome;
}

// File names the rules are matched on: ordinary ones and one of 4,096 characters, on which an engine
// that backtracks takes exponential time.
const std::vector<std::string>& RuleTestNames() {
    static const std::vector<std::string> names = {"/data/scan_0001.csv",
                                                   "results.TXT",
                                                   "model.vtk",
                                                   "",
                                                   std::string(4096, 'a'),
                                                   "/data/" + std::string(4000, 'a') + "!.csv"};
    return names;
}

FuzzOutcome FuzzProfileMap(const uint8_t* data, size_t size) {
    const std::string path = WriteInput("ProfileMap.dat", data, size);
    FuzzOutcome outcome;
    BoxRecorder boxes;
    std::vector<std::string> warnings;
    const LogSink previous = SetLogSink(
        [&warnings](const wxString& text, const wxString&) { warnings.push_back(text.utf8_string()); });
    const ProfileRuleMap rules = ReadProfileRules(path);
    const CompiledProfileRules compiled = CompileProfileRules(rules);
    for (const std::string& name : RuleTestNames()) MatchProfileRule(compiled, name);
    SetLogSink(previous);
    outcome.errors = boxes.texts;
    outcome.errors.insert(outcome.errors.end(), warnings.begin(), warnings.end());
    outcome.read = !compiled.empty();
    // Rules are read quietly: a rule that cannot run is left out with one log line, never a box.
    if (!boxes.texts.empty()) outcome.violation = "a message box while reading rules";
    if (compiled.size() + warnings.size() != rules.size())
        outcome.violation = "rules left out and warnings do not match one to one";
    return outcome;
}

}  // namespace

namespace {

using FuzzRun = FuzzOutcome (*)(const uint8_t* data, size_t size);

// The runs of the targets by name. Which targets there are is the readers' table's business: each
// row names those that try its reader; the files that are no data files come after them.
const std::map<std::string, FuzzRun>& FuzzRuns() {
    static const std::map<std::string, FuzzRun> runs = {{"csv", FuzzCsv},
                                                        {"txt", FuzzTxt},
                                                        {"obj", FuzzObj},
                                                        {"ply", FuzzPly},
                                                        {"stl", FuzzStl},
                                                        {"vtk", FuzzVtk},
                                                        {"vtp", FuzzVtp},
                                                        {"vtppoly", FuzzVtpPolyData},
                                                        {"profile", FuzzProfile},
                                                        {"profilemap", FuzzProfileMap},
                                                        {"export", FuzzExportTemplate},
                                                        {"fe", FuzzFe},
                                                        {"feout", FuzzFeOut},
                                                        {"objshape", FuzzObjShape},
                                                        {"stlshape", FuzzStlShape},
                                                        {"feshape", FuzzFeShape},
                                                        {"iges", FuzzIges},
                                                        {"step", FuzzStep},
                                                        {"d3plot", FuzzD3plot},
                                                        {"png", FuzzPng},
                                                        {"jpeg", FuzzImage<kJpegInput>},
                                                        {"bmp", FuzzImage<kBmpInput>},
                                                        {"tiff", FuzzImage<kTiffInput>},
                                                        {"dem", FuzzDem},
                                                        {"dcm", FuzzDicom}};
    return runs;
}

}  // namespace

const std::vector<const char*>& OtherFuzzTargetNames() {
    static const std::vector<const char*> names = {"profile", "profilemap", "export"};
    return names;
}

const std::vector<FuzzTarget>& FuzzTargets() {
    static const std::vector<FuzzTarget> targets = [] {
        std::vector<const char*> names = ReaderFuzzTargetNames();
        names.insert(names.end(), OtherFuzzTargetNames().begin(), OtherFuzzTargetNames().end());
        std::vector<FuzzTarget> made;
        for (const char* name : names) {
            const auto run = FuzzRuns().find(name);
            // A name without a run is left out, and the replay test names it.
            if (run != FuzzRuns().end()) made.push_back({name, run->second});
        }
        return made;
    }();
    return targets;
}

std::vector<std::string> FuzzRunNames() {
    std::vector<std::string> names;
    for (const auto& [name, run] : FuzzRuns()) names.push_back(name);
    return names;
}

const FuzzTarget* FindFuzzTarget(const std::string& name) {
    for (const FuzzTarget& target : FuzzTargets())
        if (name == target.name) return &target;
    return nullptr;
}

void RunReadersInThisProcess() {
    SetMeshKernelRunner([](const CadKernelRequest& request, double, const std::function<bool()>&,
                           CadKernelResult& result,
                           std::string& error) { return ReadAsTheProgramWould(request, result, error); });
    SetVtkFormatRunner([](const VtkReadRequest& request, const std::function<bool(double)>& progress,
                          const std::function<bool()>&, const VtkReplyHandler& more) {
        return ReadVtkFormatAsTheProgramWould(request, progress, more);
    });
}

void QuietVtkOutput() {
    vtkOutputWindow::GetInstance()->SetDisplayModeToNever();
    vtkLogger::SetStderrVerbosity(vtkLogger::VERBOSITY_OFF);
}

}  // namespace zeblin::fuzz
