// The VTK-format readers read in the VTK reader program: a crash, a hang, a kill or a limit of the
// program fails only that read, with the reason in the reader's message, and the next file reads;
// Cancel ends the program; and what it hands back is checked against its counts before it is used.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkIdList.h>
#include <vtkIntArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkStringArray.h>

#include "import/ReaderChannel.h"
#include "import/ReaderContext.h"
#include "import/ReaderProgram.h"
#include "import/Readers.h"
#include "import/VtkChannel.h"
#include "import/VtkProcess.h"
#include "platform/KnownFolders.h"
#include "scene/Profile.h"
#include "support/D3plotWriter.h"
#include "support/TestDataDir.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"

using namespace zeblin::test;
namespace fs = std::filesystem;

namespace {

// The sanitizer builds end a crashing program themselves, with their report and status 1 instead of
// the signal.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizer = true;
#else
constexpr bool kSanitizer = false;
#endif
#else
constexpr bool kSanitizer = false;
#endif

// The readers read with the program of `folder` while the object lives.
class ReaderProgramFolder {
  public:
    explicit ReaderProgramFolder(const std::string& folder) {
        previous_ = SetVtkFormatRunner(
            [folder](const VtkReadRequest& request, const std::function<bool(double)>& progress,
                     const std::function<bool()>& keepWaiting, const VtkReplyHandler& more) {
                return ReadVtkFormatInChild(request, folder, progress, keepWaiting, more);
            });
    }
    ~ReaderProgramFolder() { SetVtkFormatRunner(previous_); }

  private:
    VtkFormatRunner previous_;
};

class ReadLimits {
  public:
    ReadLimits(double cpuSeconds, double seconds) {
        OverrideReaderProgramLimits([=](uintmax_t) {
            ReaderProgramLimits limits;
            limits.cpuSeconds = cpuSeconds;
            limits.seconds = seconds;
            return limits;
        });
    }
    ~ReadLimits() { OverrideReaderProgramLimits({}); }
};

// The stand-in programs this process has started and that still run.
std::set<pid_t> RunningPrograms() {
    std::set<pid_t> found;
    const fs::path program = fs::path(FaultyVtkReaderDir()) / kVtkReaderProgram;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        for (pid_t pid; children >> pid;) {
            std::error_code ec;
            const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
            if (!ec && exe == program) found.insert(pid);
        }
    }
    return found;
}

// Those of now that did not run before.
std::set<pid_t> NewPrograms(const std::set<pid_t>& before) {
    std::set<pid_t> added;
    for (pid_t pid : RunningPrograms())
        if (!before.count(pid)) added.insert(pid);
    return added;
}

// The one error of an STL read that failed, or "read" when it succeeded.
std::string StlReadOutcome(const std::string& path, bool inThread = true) {
    ReaderHarness h(inThread);
    const bool read = ReadStlFileAsMesh(h.context, wxString::FromUTF8(path), "", h.objects);
    EXPECT_EQ(read, h.reporter.Errors().empty()) << path;
    if (read) return "read";
    EXPECT_TRUE(h.objects.empty());
    EXPECT_EQ(h.reporter.Errors().size(), 1u);
    return h.reporter.Errors().empty() ? std::string() : h.reporter.Errors()[0].utf8_string();
}

}  // namespace

// Each fault ends only the read of its file: the reader gives the reason, and the next file reads.
TEST(VtkProcess, AFaultOfTheReaderProgramFailsOnlyThatRead) {
    TempDir dir;
    const std::string good = WriteCubeStl(dir.File("cube.stl"));
    const ReaderProgramFolder faulty(FaultyVtkReaderDir());
    struct Case {
        const char* fault;
        double cpuSeconds, seconds;
        std::string reason;
    };
    const Case cases[] = {
        {"crash", 100, 100,
         kSanitizer ? "The VTK reader gave back no readable data"
                    : "The VTK reader crashed on the file (signal 11)"},
        {"abort", 100, 100, "The VTK reader crashed on the file (signal 6)"},
        {"exit", 100, 100, "The VTK reader gave back no readable data"},
        {"spin", 2, 120, "The VTK reader ran past its limit of 2 seconds of CPU time on the file"},
        {"sleep", 100, 1.5, "The VTK reader did not finish reading the file within 2 seconds"},
        {"far", 100, 100, "a cell refers to a point that does not exist"},
        {"lie", 100, 100, "The VTK reader gave back no readable data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::string path = WriteCubeStl(dir.File(std::string("cube.") + c.fault));
        {
            const ReadLimits limits(c.cpuSeconds, c.seconds);
            const auto started = std::chrono::steady_clock::now();
            EXPECT_EQ(StlReadOutcome(path), "Unable to read '" + path + "': " + c.reason + ".");
            EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 60);
        }
        EXPECT_EQ(StlReadOutcome(good), "read");
    }
}

namespace {

// The one error of a database read that failed, or "read" when it succeeded; `states` gets the
// states read.
std::string D3plotReadOutcome(ReaderContext& context, FakeReaderReporter& reporter, const std::string& path,
                              size_t& states) {
    SceneDataList objects;
    const bool read = ReadLsDynaD3plot(context, wxString::FromUTF8(path), "", false, objects);
    states = objects.size();
    EXPECT_EQ(read, reporter.Errors().empty()) << path;
    if (read) return "read";
    EXPECT_EQ(reporter.Errors().size(), 1u);
    return reporter.Errors().empty() ? std::string() : reporter.Errors()[0].utf8_string();
}

// A database of ten states in a folder of its own, its file named "d3plot.<fault>".
std::string WriteFaultyDatabase(const TempDir& dir, const std::string& fault) {
    const std::string folder = dir.File(fault);
    fs::create_directories(folder);
    const std::string written = WriteD3plot(HexBlockD3plot(1, 1, 1, 10), folder)[0];
    const std::string path = written + "." + fault;
    fs::rename(written, path);
    return path;
}

}  // namespace

// A fault of the program while it reads a database, before its first reply or between two states,
// ends only that read: the states handed over before it stay, and the next database reads.
TEST(VtkProcess, AFaultWhileADatabaseIsReadFailsOnlyThatRead) {
    TempDir dir;
    const ReaderProgramFolder faulty(FaultyVtkReaderDir());
    const std::string crashed = kSanitizer ? "The VTK reader gave back no readable data"
                                           : "The VTK reader crashed on the file (signal 11)";
    struct Case {
        const char* fault;
        double cpuSeconds, seconds;
        size_t states;  // those kept
        std::string reason;
    };
    const Case cases[] = {
        {"crash", 100, 100, 0, crashed},
        {"spin", 2, 120, 0, "The VTK reader ran past its limit of 2 seconds of CPU time on the file"},
        {"sleep", 100, 1.5, 0, "The VTK reader did not finish reading the file within 2 seconds"},
        {"crash-later", 100, 100, 1, crashed},
        {"sleep-later", 100, 1.5, 1, "The VTK reader did not finish reading the file within 2 seconds"},
        // The tenth state says that an eleventh follows.
        {"more", 100, 100, 9, "The VTK reader gave back no readable data"},
        {"facts", 100, 100, 0, "The VTK reader gave back no readable data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::string path = WriteFaultyDatabase(dir, c.fault);
        {
            const ReadLimits limits(c.cpuSeconds, c.seconds);
            ReaderHarness h;
            size_t states = 0;
            EXPECT_EQ(D3plotReadOutcome(h.context, h.reporter, path, states),
                      "Unable to read '" + path + "': " + c.reason + ".");
            EXPECT_EQ(states, c.states);
        }
        ReaderHarness h;
        size_t states = 0;
        EXPECT_EQ(D3plotReadOutcome(h.context, h.reporter,
                                    WriteFaultyDatabase(dir, std::string(c.fault) + "-next"), states),
                  "read");
        EXPECT_EQ(states, 10u);
    }
}

// Cancel while the program reads a state ends it at once: the states read stay, and the load's abort
// flag is set, as for a Cancel between two states.
TEST(VtkProcess, CancelWhileADatabaseStateIsReadEndsTheReaderProgram) {
    TempDir dir;
    const ReaderProgramFolder faulty(FaultyVtkReaderDir());
    const std::string path = WriteFaultyDatabase(dir, "sleep-later");
    // Cancel when the dialog, showing the first state read, is asked again while the second is read.
    class CancelWhileTheSecondStateIsRead : public FakeReaderReporter {
      public:
        bool UpdateProgress(int percent, const wxString& message) override {
            if (message == "Read 1 of 10 steps.") ++seen_;
            return FakeReaderReporter::UpdateProgress(percent, message) && seen_ < 2;
        }

      private:
        int seen_ = 0;
    } reporter;
    std::atomic<bool> abort{false};
    ReaderContext context(nullptr, false, abort, std::make_shared<Profile>(), reporter);
    const std::set<pid_t> before = RunningPrograms();
    const auto started = std::chrono::steady_clock::now();
    size_t states = 0;
    EXPECT_EQ(D3plotReadOutcome(context, reporter, path, states), "read");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 20);
    EXPECT_EQ(states, 1u);
    EXPECT_TRUE(abort.load());
    EXPECT_EQ(reporter.Ends(), 1);
    EXPECT_TRUE(NewPrograms(before).empty());
}

// A program killed from outside while it reads (by the system, for want of memory) is a crash of that
// read.
TEST(VtkProcess, AKilledReaderProgramFailsItsRead) {
    TempDir dir;
    const std::string path = WriteCubeStl(dir.File("cube.sleep"));
    const ReaderProgramFolder faulty(FaultyVtkReaderDir());
    // Every stand-in that runs once the read has started, the one that reads among them.
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (pid_t pid : RunningPrograms()) kill(pid, SIGKILL);
    });
    const std::string outcome = StlReadOutcome(path);
    killer.join();
    EXPECT_EQ(outcome, "Unable to read '" + path + "': The VTK reader crashed on the file (signal 9).");
    EXPECT_EQ(StlReadOutcome(WriteCubeStl(dir.File("cube.stl"))), "read");
}

// Cancel in the progress dialog ends the program at once, also while it says nothing: the object is
// empty, no box, and the load's abort flag stays clear. A load cancelled meanwhile ends the program too.
TEST(VtkProcess, CancelEndsTheReaderProgram) {
    TempDir dir;
    const ReaderProgramFolder faulty(FaultyVtkReaderDir());
    for (const char* fault : {"progress", "sleep"}) {
        SCOPED_TRACE(fault);
        const std::string path = WriteCubeStl(dir.File(std::string("cube.") + fault));
        ReaderHarness h(false);
        h.reporter.cancelAtUpdate = 4;
        const std::set<pid_t> before = RunningPrograms();
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(ReadStlFileAsMesh(h.context, wxString::FromUTF8(path), "", h.objects));
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 20);
        ASSERT_EQ(h.objects.size(), 1u);
        EXPECT_EQ(h.objects[0]->pointCount, 0);
        EXPECT_TRUE(h.reporter.Errors().empty());
        EXPECT_FALSE(h.abort.load());
        EXPECT_EQ(h.reporter.Updates().size(), 4u);
        EXPECT_EQ(h.reporter.Ends(), 1);
        if (std::string(fault) == "progress") {
            EXPECT_EQ(h.reporter.Updates().back().percent, 50);
        }
        EXPECT_TRUE(NewPrograms(before).empty());
    }

    const std::string path = WriteCubeStl(dir.File("cube.sleep"));
    ReaderHarness h(true);
    const std::set<pid_t> before = RunningPrograms();
    std::thread cancel([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        h.abort = true;
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(ReadStlFileAsMesh(h.context, wxString::FromUTF8(path), "", h.objects));
    cancel.join();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 20);
    EXPECT_TRUE(h.objects.empty());
    EXPECT_TRUE(h.reporter.Errors().empty());
    EXPECT_TRUE(NewPrograms(before).empty());
}

TEST(VtkProcess, AMissingProgramIsReported) {
    TempDir dir, empty;
    const std::string path = WriteCubeStl(dir.File("cube.stl"));
    const ReaderProgramFolder missing(empty.Path());
    EXPECT_EQ(StlReadOutcome(path), "Unable to read '" + path + "': The VTK reader program '" +
                                        empty.File(kVtkReaderProgram) + "' could not be started.");
}

// The real program's own faults, past the checks that now stand in front of them: files that crash or
// hang VTK's readers end only the program.
TEST(VtkProcess, FilesThatEndVtksReadersEndOnlyTheReaderProgram) {
    TempDir dir;
    const std::string folder = platform::ProgramFolder();
    const ReadLimits limits(2, 60);
    // A cell point id of 2^31 in the old legacy cell layout, and 300 blanks after a binary array.
    const std::string farId =
        dir.Write("far.vtk",
                  "# vtk DataFile Version 3.0\nfar\nASCII\nDATASET POLYDATA\n"
                  "POINTS 3 float\n0 0 0 1 0 0 0 1 0\nPOLYGONS 1 4\n3 0 1 2147483648\n");
    std::string blanks = "# vtk DataFile Version 3.0\nblanks\nBINARY\nDATASET POLYDATA\nPOINTS 1 float\n";
    blanks += std::string(12, '\0') + std::string(300, ' ') + "\n";
    const std::string trailing = dir.Write("blanks.vtk", blanks);
    struct Case {
        std::string path;
        std::set<ReaderProgramEnd> ends;
    };
    const Case cases[] = {
        {farId, {ReaderProgramEnd::Crashed, ReaderProgramEnd::BadReply}},
        {trailing, {ReaderProgramEnd::CpuLimit}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        VtkReadRequest request;
        request.format = VtkReadFormat::Legacy;
        request.path = c.path;
        request.dataKind = "polydata";
        const VtkProcessRead read = ReadVtkFormatInChild(request, folder, {}, {});
        EXPECT_TRUE(c.ends.count(read.end)) << int(read.end);
        EXPECT_FALSE(VtkProcessFailureReason(read).empty());
    }
    VtkReadRequest request;
    request.format = VtkReadFormat::Stl;
    request.path = WriteCubeStl(dir.File("cube.stl"));
    const VtkProcessRead read = ReadVtkFormatInChild(request, folder, {}, {});
    ASSERT_EQ(read.end, ReaderProgramEnd::Replied);
    ASSERT_EQ(read.result.outcome, VtkReadResult::Outcome::Read);
    EXPECT_EQ(read.result.polyData->GetNumberOfPolys(), 12);
}

namespace {

// A reply as a program sends it, caught before the reader takes it: its message and its memory files.
struct CaughtReply {
    std::string message;
    std::vector<int> fds;
    ~CaughtReply() {
        for (int fd : fds) close(fd);
    }
};

void Catch(const VtkReadResult& result, CaughtReply& caught) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    ASSERT_TRUE(SendVtkReadReply(pair[1], result));
    ASSERT_EQ(ReceiveChannelMessage(pair[0], caught.message, caught.fds, kChannelMessageDescriptors),
              ChannelReceived::Message);
    close(pair[0]);
    close(pair[1]);
}

// What ReceiveVtkMessage makes of the message and files.
VtkMessageStatus Receive(const std::string& message, const std::vector<int>& fds, VtkReadResult& result) {
    int pair[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    EXPECT_TRUE(SendChannelMessage(pair[1], message, fds));
    double fraction = 0;
    const VtkMessageStatus status = ReceiveVtkMessage(pair[0], fraction, result);
    close(pair[0]);
    close(pair[1]);
    return status;
}

std::string FileBytes(int fd) {
    std::string bytes(size_t(lseek(fd, 0, SEEK_END)), '\0');
    EXPECT_EQ(pread(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    return bytes;
}

// A sealed memory file holding `bytes`; `seal` false leaves it open to change.
int MemoryFileOf(const std::string& bytes, bool seal = true) {
    const int fd = NewMemoryFile(bytes.size());
    EXPECT_TRUE(WriteToMemoryFile(fd, 0, bytes.data(), bytes.size()));
    if (seal) {
        EXPECT_TRUE(SealMemoryFile(fd));
    }
    return fd;
}

void Patch(std::string& bytes, size_t at, uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xff);
}

}  // namespace

// The poly data crosses whole: points, every cell list, every array with its name, kind and role,
// large arrays in memory files of their own; and a reply whose counts do not agree with its memory
// files is refused.
TEST(VtkChannel, APolyDataCrossesWholeAndAReplyWhoseCountsLieIsRefused) {
    auto sent = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    constexpr vtkIdType kPoints = 100000;  // large enough for memory files of their own
    points->SetNumberOfPoints(kPoints);
    for (vtkIdType i = 0; i < kPoints; ++i) points->SetPoint(i, double(i), double(i % 7), -1.0);
    PlaceArrayInMemoryFile(points->GetData());
    for (vtkIdType i = 0; i < kPoints; ++i) points->SetPoint(i, double(i), double(i % 7), -1.0);
    sent->SetPoints(points);
    vtkNew<vtkCellArray> polys, lines;
    const vtkIdType triangle[3] = {0, 1, kPoints - 1}, line[2] = {5, 6};
    polys->InsertNextCell(3, triangle);
    lines->InsertNextCell(2, line);
    sent->SetPolys(polys);
    sent->SetLines(lines);
    vtkNew<vtkFloatArray> normals;
    normals->SetName("Normals");
    normals->SetNumberOfComponents(3);
    normals->SetNumberOfTuples(kPoints);
    normals->FillValue(0.5f);
    sent->GetPointData()->SetNormals(normals);
    vtkNew<vtkIntArray> unnamed;
    unnamed->SetNumberOfTuples(kPoints);
    unnamed->FillValue(7);
    sent->GetPointData()->AddArray(unnamed);
    vtkNew<vtkStringArray> labels;
    labels->SetName("label");
    labels->InsertNextValue("first");
    labels->InsertNextValue("");
    sent->GetCellData()->AddArray(labels);
    VtkReadResult result;
    result.outcome = VtkReadResult::Outcome::Read;
    result.polyData = sent;

    CaughtReply caught;
    Catch(result, caught);
    // The layout's file and the points' own.
    ASSERT_EQ(caught.fds.size(), 2u);
    VtkReadResult back;
    ASSERT_EQ(Receive(caught.message, caught.fds, back), VtkMessageStatus::Received);
    vtkPolyData* got = back.polyData;
    ASSERT_TRUE(got);
    EXPECT_EQ(got->GetNumberOfPoints(), kPoints);
    EXPECT_EQ(got->GetPoint(kPoints - 1)[0], double(kPoints - 1));
    EXPECT_EQ(got->GetNumberOfPolys(), 1);
    EXPECT_EQ(got->GetNumberOfLines(), 1);
    vtkNew<vtkIdList> ids;
    got->GetPolys()->GetCellAtId(0, ids);
    EXPECT_EQ(ids->GetId(2), kPoints - 1);
    ASSERT_TRUE(got->GetPointData()->GetNormals());
    EXPECT_EQ(got->GetPointData()->GetNormals()->GetComponent(kPoints - 1, 2), 0.5);
    EXPECT_EQ(got->GetPointData()->GetNumberOfArrays(), 2);
    EXPECT_EQ(got->GetPointData()->GetArray(1)->GetName(), nullptr);
    EXPECT_EQ(got->GetPointData()->GetArray(1)->GetComponent(3, 0), 7);
    auto* gotLabels = vtkStringArray::SafeDownCast(got->GetCellData()->GetAbstractArray("label"));
    ASSERT_TRUE(gotLabels);
    EXPECT_EQ(gotLabels->GetValue(0), "first");
    EXPECT_EQ(gotLabels->GetValue(1), "");
    // The reader may write into what it was handed; the file stays as the program left it.
    got->GetPoints()->SetPoint(0, 9, 9, 9);
    float first = -1;
    EXPECT_EQ(pread(caught.fds[1], &first, sizeof first, off_t(kMemoryFileHeader)), ssize_t(sizeof first));
    EXPECT_EQ(first, 0.0f);

    // The layout as the program wrote it, to be told lies: the points' description comes first, its
    // tuple count after its kind, type and component count, its byte count last.
    const std::string layoutFile = FileBytes(caught.fds[0]);
    const size_t layoutAt = size_t(kMemoryFileHeader), pointsAt = layoutAt + 8 + 8;
    const size_t tuplesAt = pointsAt + 24, componentsAt = pointsAt + 16, typeAt = pointsAt + 8;
    uint64_t nameLength = 0;
    std::memcpy(&nameLength, layoutFile.data() + pointsAt + 40, sizeof nameLength);
    const size_t afterName = pointsAt + 32 + 8 + 8 + nameLength;
    const size_t fileAt = afterName + 8, offsetAt = fileAt + 8, bytesAt = offsetAt + 8;
    ASSERT_EQ(layoutFile.compare(layoutAt, 8, "ZVTKLAY1"), 0);
    auto lie = [&](size_t at, uint64_t value) {
        std::string bytes = layoutFile;
        Patch(bytes, at, value);
        return bytes;
    };
    auto longer = [&](uint64_t tuples) {
        std::string bytes = lie(tuplesAt, tuples);
        Patch(bytes, bytesAt, tuples * 12);
        return bytes;
    };
    const int unsealed = MemoryFileOf(FileBytes(caught.fds[1]), false);
    struct Lie {
        const char* what;
        std::string layout;
        int pointsFile;  // in place of the points' own memory file; -1 keeps it
    };
    const Lie lies[] = {
        {"more tuples than bytes", lie(tuplesAt, kPoints + 1), -1},
        {"fewer tuples than bytes", lie(tuplesAt, kPoints - 1), -1},
        {"no components", lie(componentsAt, 0), -1},
        {"an unknown type", lie(typeAt, 999), -1},
        {"a byte count off by one", lie(bytesAt, uint64_t(kPoints) * 12 + 1), -1},
        {"points past the end of their file", longer(kPoints + 1000), -1},
        {"an offset off the page", lie(offsetAt, kMemoryFileHeader + 4), -1},
        {"a memory file that is not there", lie(fileAt, 7), -1},
        {"a huge tuple count", lie(tuplesAt, uint64_t(1) << 62), -1},
        {"points in an unsealed file", layoutFile, unsealed},
        {"a file that ends inside the layout", layoutFile.substr(0, layoutAt + 100), -1},
    };
    for (const Lie& l : lies) {
        SCOPED_TRACE(l.what);
        const int layout = MemoryFileOf(l.layout);
        std::vector<int> fds = {layout, l.pointsFile >= 0 ? l.pointsFile : caught.fds[1]};
        VtkReadResult refused;
        EXPECT_EQ(Receive(caught.message, fds, refused), VtkMessageStatus::Malformed);
        EXPECT_FALSE(refused.polyData);
        close(layout);
    }
    close(unsealed);
    // The reply without its memory files, and a progress message with one.
    VtkReadResult refused;
    EXPECT_EQ(Receive(caught.message, {}, refused), VtkMessageStatus::Malformed);
    ChannelWriter progress;
    progress.Mark("ZVTKPRG1", 8);
    progress.Real(0.5);
    progress.Mark("ZEND", 4);
    EXPECT_EQ(Receive(progress.Get(), {caught.fds[1]}, refused), VtkMessageStatus::Malformed);
    EXPECT_EQ(Receive(progress.Get(), {}, refused), VtkMessageStatus::Progress);
}
