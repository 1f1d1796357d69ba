// DICOM files read in the DICOM reader program: damaged files on which GDCM or vtk-dicom crash, hang or
// take gigabytes in this process end only that program, with the reason in the reader's message; the
// program's limits; and the image it hands back is checked before it is used.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <wx/arrstr.h>

#include "import/DicomChannel.h"
#include "import/DicomProcess.h"
#include "import/Readers.h"
#include "platform/KnownFolders.h"
#include "platform/Processes.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"
#include "support/TestDataDir.h"

using namespace zeblin::test;
namespace fs = std::filesystem;

namespace {

// The sanitizer builds end the reader program themselves on a crash, with their report and status 1
// instead of the signal.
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

std::string CorpusFile(const std::string& name) {
    return (fs::path(TestDataDir()).parent_path().parent_path() / "fuzz" / "corpus" / "dcm" / name).string();
}

std::string PeerFile(const std::string& name) {
    return std::string(TestDataDir()) + "/peers/dicom/" + name;
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The one error ReadDicomFile reports for the file, or empty when it read it.
std::string ReadError(const std::string& path) {
    ReaderHarness h;
    const bool read = ReadDicomFile(h.context, true, wxString::FromUTF8(path), "", false, h.objects);
    EXPECT_EQ(read, h.reporter.Errors().empty()) << path;
    EXPECT_EQ(read, !h.objects.empty()) << path;
    if (read) return std::string();
    EXPECT_EQ(h.reporter.Errors().size(), 1u);
    return h.reporter.Errors().front().utf8_string();
}

// Short limits for the reads of one test.
class ReadLimits {
  public:
    ReadLimits(double cpuSeconds, double seconds, uint64_t addressSpace) {
        OverrideReaderProgramLimits([=](uintmax_t) {
            DicomReadLimits limits;
            limits.cpuSeconds = cpuSeconds;
            limits.seconds = seconds;
            limits.addressSpaceBytes = addressSpace;
            return limits;
        });
    }
    ~ReadLimits() { OverrideReaderProgramLimits({}); }
};

// The JPEG-lossless slice of dcmtk with a header that declares `size` x `size` pixels, and `frames`
// frames when more than one.
std::string WriteLyingSlice(const TempDir& dir, const std::string& name, int size, int frames = 1) {
    std::string bytes = Bytes(PeerFile("dcmtk-ct-jpeg-lossless.dcm"));
    for (const char element : {'\x10', '\x11'}) {
        // (0028,0010) Rows and (0028,0011) Columns, US of two bytes in explicit VR little endian.
        const std::string tag = std::string("\x28\x00", 2) + element + std::string("\x00US\x02\x00", 5);
        const size_t at = bytes.find(tag);
        EXPECT_NE(at, std::string::npos);
        if (at == std::string::npos) return std::string();
        bytes[at + 8] = char(size & 0xff);
        bytes[at + 9] = char(size >> 8);
        // (0028,0008) Number of Frames, IS, goes just before Rows.
        if (element == '\x10' && frames > 1) {
            std::string count = std::to_string(frames);
            if (count.size() % 2) count += ' ';
            bytes.insert(at, std::string("\x28\x00\x08\x00IS", 6) + char(count.size()) + '\0' + count);
        }
    }
    return dir.Write(name, bytes);
}

}  // namespace

// Each file ends or hangs this process when vtk-dicom reads it here: GDCM aborts on an assertion,
// crashes, or grows for seconds before it aborts; a lying frame count keeps the slice sorter busy for
// minutes. Read in the program, each gives its message, and the next file reads.
TEST(DicomProcess, DamagedFilesEndOnlyTheReaderProgramAndTheNextFileReads) {
    // A file that grows is ended at a limit a test can wait for.
    ReadLimits limits(2, 60, platform::ChildAddressSpaceLimit());
    struct Case {
        const char* file;
        std::string reason;  // the start of the reason in "Unable to read '%s': %s."
    };
    const Case cases[] = {
        {"gdcm-abort-file-meta-information", "The DICOM reader crashed on the file (signal 6)"},
        {"gdcm-abort-jpeg-ls-length", "The DICOM reader crashed on the file (signal 6)"},
        {"gdcm-abort-samples-per-pixel", "The DICOM reader crashed on the file (signal 6)"},
        {"gdcm-abort-explicit-vr", "The DICOM reader crashed on the file (signal 6)"},
        {"segfault-jpeg-lossless", kSanitizer ? "The DICOM reader gave back no readable image"
                                              : "The DICOM reader crashed on the file (signal 11)"},
        // Its transfer syntax has letters of no value representation, which GDCM reads with a length of
        // four bytes: it takes and fills the 739 MB they say for seconds before it aborts.
        {"gdcm-abort-after-seconds-jpeg-baseline",
         "An element of the file's header claims 739.1 MB, more than the 4.0 KB the file holds after it"},
        {"lying-number-of-frames-100000",
         "The file declares 100000 frames, far more than the 4 its data can hold"},
        {"lying-number-of-frames-2000000000",
         "The file declares 2000000000 frames, far more than the 4 its data can hold"},
        {"too-large", "The image would take 128.0 GB, more than the "},
        // Left to vtk-dicom, it allocates and fills 4 GB for the two bytes, seconds of work.
        {"pixel-data-far-short-of-65535x65535",
         "The file declares 4.0 GB of pixel data, far more than the 2 bytes it holds"},
    };
    const std::string good = PeerFile("pydicom-ct-series/slice-2.dcm");
    TempDir dir;
    // 16 frames of 65535 x 65535 pixels: 128 GB, which no image may take.
    const std::string tooLarge = WriteLyingSlice(dir, "too-large.dcm", 65535, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string(c.file) == "too-large" ? tooLarge : CorpusFile(c.file);
        const std::string error = ReadError(path);
        // The reason, or either of two reasons separated by "|".
        bool startsWithAReason = false;
        for (const wxString& reason : wxSplit(wxString::FromUTF8(c.reason), '|')) {
            const std::string start = "Unable to read '" + path + "': " + reason.utf8_string();
            startsWithAReason = startsWithAReason || error.rfind(start, 0) == 0;
        }
        EXPECT_TRUE(startsWithAReason) << error;
        EXPECT_EQ(error.back(), '.') << error;
        EXPECT_EQ(ReadError(good), "");
    }
}

// The program's CPU time, wall-clock time and address space are each a limit of its own, reported as
// such; a read past none of them gives the image. The time limits are reached by a program that never
// answers, the address space by the real program on a file whose image does not fit.
TEST(DicomProcess, EachLimitOfTheReaderProgramEndsTheReadWithItsOwnReason) {
    TempDir dir;
    // 0.9 GB: less than the most one image may take on any machine.
    const std::string huge = WriteLyingSlice(dir, "huge.dcm", 21213);
    const std::string spins = dir.Write("spins.dcm", "DICM"), sleeps = dir.Write("sleeps.sleep", "DICM");
    struct Case {
        const char* what;
        double cpuSeconds, seconds;
        uint64_t addressSpace;
        std::string path, programFolder;
        std::string reason;
    };
    const Case cases[] = {
        {"CPU time", 2, 120, 0, spins, UnansweringDicomReaderDir(),
         "The DICOM reader ran past its limit of 2 seconds of CPU time on the file"},
        {"wall clock", 1000, 1.5, 0, sleeps, UnansweringDicomReaderDir(),
         "The DICOM reader did not finish reading the file within 2 seconds"},
        {"wall clock of a spinning program", 1000, 1.5, 0, spins, UnansweringDicomReaderDir(),
         "The DICOM reader did not finish reading the file within 2 seconds"},
        {"address space", 100, 120, uint64_t(700) << 20, huge, platform::ProgramFolder(),
         "The file needs more memory than the DICOM reader may take (0.7 GB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A sanitizer's shadow memory takes more address space than any limit leaves.
        if (c.addressSpace > 0 && platform::ChildAddressSpaceLimit() == 0) continue;
        {
            ReadLimits limits(c.cpuSeconds, c.seconds, c.addressSpace);
            const auto started = std::chrono::steady_clock::now();
            const DicomProcessRead read = ReadDicomImageInChild(c.path, c.programFolder);
            EXPECT_FALSE(read.image.ok);
            EXPECT_EQ(DicomFailureReason(read), c.reason);
            EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 60);
        }
        EXPECT_EQ(ReadError(PeerFile("pydicom-multiframe.dcm")), "");
    }
}

TEST(DicomProcess, AMissingProgramIsReported) {
    TempDir empty;
    const DicomProcessRead read = ReadDicomImageInChild(PeerFile("dcmtk-rgb.dcm"), empty.Path());
    EXPECT_EQ(read.end, DicomProcessEnd::NotStarted);
    EXPECT_FALSE(read.image.ok);
    EXPECT_EQ(DicomFailureReason(read),
              "The DICOM reader program '" + empty.File(kDicomReaderProgram) + "' could not be started");
}

// Several loader threads read at the same time, each through a program of its own.
TEST(DicomProcess, ReadsOnSeveralThreadsAtOnceEachGetTheirOwnImage) {
    const std::vector<std::string> files = {PeerFile("pydicom-ct-series/slice-1.dcm"),
                                            PeerFile("pydicom-ct-series/slice-2.dcm"),
                                            PeerFile("pydicom-ct-series/slice-3.dcm")};
    std::vector<double> firstValues(12, -1);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < firstValues.size(); ++t)
        threads.emplace_back([&, t] {
            const DicomProcessRead read = ReadDicomImageInChild(files[t % 3], platform::ProgramFolder());
            if (read.image.ok) firstValues[t] = read.image.image->GetScalarComponentAsDouble(0, 5, 0, 0);
        });
    for (std::thread& thread : threads) thread.join();
    for (size_t t = 0; t < firstValues.size(); ++t) EXPECT_EQ(firstValues[t], 100.0 * (t % 3)) << t;
}

// A series read with its next files asked for ahead gives each file's own image or failure: a
// program that crashes on a file asked for ahead is reported for that file, a file changed after it was
// asked for is read as it is now, and files asked for but never read keep no later read from its image.
TEST(DicomProcess, FilesAskedForAheadGiveTheirOwnImageOrFailure) {
    const std::string folder = platform::ProgramFolder();
    const std::string slices[] = {PeerFile("pydicom-ct-series/slice-1.dcm"),
                                  PeerFile("pydicom-ct-series/slice-2.dcm"),
                                  PeerFile("pydicom-ct-series/slice-3.dcm")};
    auto value = [](const DicomProcessRead& read) {
        return read.image.ok ? read.image.image->GetScalarComponentAsDouble(0, 5, 0, 0) : -1.0;
    };
    TempDir dir;
    const std::string crashing = dir.Write("crashing.dcm", Bytes(CorpusFile("gdcm-abort-explicit-vr")));
    const std::string changing = dir.Write("changing.dcm", Bytes(slices[2]));
    const std::string crash = "The DICOM reader crashed on the file (signal 6)";

    // Each file with the two after it, as the loader reads a series.
    const std::vector<std::string> series = {slices[0], slices[1], crashing, slices[2], slices[0]};
    const double expected[] = {0, 100, -1, 200, 0};
    for (size_t i = 0; i < series.size(); ++i) {
        SCOPED_TRACE(series[i]);
        std::vector<std::string> next(series.begin() + long(std::min(i + 1, series.size())),
                                      series.begin() + long(std::min(i + 3, series.size())));
        const DicomProcessRead read = ReadDicomImageInChild(series[i], folder, next);
        EXPECT_EQ(value(read), expected[i]);
        if (series[i] == crashing) {
            EXPECT_EQ(DicomFailureReason(read), crash);
        }
    }

    // Asked for as slice 3, read once it holds slice 2: the image of slice 2.
    EXPECT_EQ(value(ReadDicomImageInChild(slices[0], folder, {changing})), 0);
    std::filesystem::copy_file(slices[1], changing, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::last_write_time(changing,
                                     std::filesystem::last_write_time(changing) + std::chrono::seconds(5));
    EXPECT_EQ(value(ReadDicomImageInChild(changing, folder)), 100);

    // Asked for and left, as by a cancelled load; then read by another load.
    EXPECT_EQ(value(ReadDicomImageInChild(slices[0], folder, {slices[1], slices[2]})), 0);
    EXPECT_EQ(value(ReadDicomImageInChild(slices[2], folder)), 200);
    EXPECT_EQ(value(ReadDicomImageInChild(slices[1], folder, {crashing})), 100);
    EXPECT_EQ(ReadError(slices[0]), "");
    EXPECT_EQ(DicomFailureReason(ReadDicomImageInChild(crashing, folder)), crash);
}

// A consistent file of a hundred thousand frames of one pixel, whose frames have no place of their own,
// reads well within the limits: vtk-dicom's slice sorter alone took seconds on it, growing with the
// square of the frames.
TEST(DicomProcess, AHundredThousandFramesOfOnePixelReadWellWithinTheLimits) {
    ReadLimits limits(2, 60, platform::ChildAddressSpaceLimit());
    const DicomProcessRead read =
        ReadDicomImageInChild(PeerFile("dcmtk-100000-frames.dcm"), platform::ProgramFolder());
    ASSERT_TRUE(read.image.ok) << DicomFailureReason(read);
    int extent[6];
    read.image.image->GetExtent(extent);
    EXPECT_EQ(std::vector<int>(extent, extent + 6), (std::vector<int>{0, 0, 0, 0, 0, 99999}));
    for (int frame : {0, 1, 250, 251, 77777, 99999})
        EXPECT_EQ(read.image.image->GetScalarComponentAsDouble(0, 0, frame, 0), frame % 251) << frame;
}

namespace {

// The reader programs this process has started that have not been reaped: the ids of those still
// running, and of those ended (zombies).
void ReaderPrograms(std::vector<pid_t>& running, std::vector<pid_t>& zombies) {
    running.clear();
    zombies.clear();
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string id = entry.path().filename().string();
        if (id.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = Bytes(entry.path().string() + "/stat");
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 >= stat.size()) continue;
        // "pid (name) state ppid ..."; the name is cut to 15 characters.
        const std::string name = stat.substr(open + 1, close - open - 1);
        const char state = stat[close + 2];
        const pid_t parent = pid_t(std::atol(stat.c_str() + close + 4));
        if (parent != getpid() || std::string(kDicomReaderProgram).rfind(name, 0) != 0) continue;
        (state == 'Z' ? zombies : running).push_back(pid_t(std::atol(stat.c_str())));
    }
}

}  // namespace

// A reader program kept for the next read that ends meanwhile is reaped at once, and the next read gets
// a program of its own.
TEST(DicomProcess, AnIdleReaderProgramThatEndsIsReapedAtOnce) {
    const std::string slice = PeerFile("pydicom-ct-series/slice-2.dcm");
    ASSERT_EQ(ReadError(slice), "");
    std::vector<pid_t> running, zombies;
    ReaderPrograms(running, zombies);
    ASSERT_FALSE(running.empty()) << "no program kept for the next read";
    for (pid_t pid : running) kill(pid, SIGKILL);
    // The kill takes effect at once; the reaping should follow within moments.
    bool reaped = false;
    for (int i = 0; i < 50 && !reaped; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ReaderPrograms(running, zombies);
        reaped = running.empty() && zombies.empty();
    }
    EXPECT_TRUE(reaped) << zombies.size() << " zombies, " << running.size() << " still running";
    EXPECT_EQ(ReadError(slice), "");
}

// A program killed from outside while it reads (by the system, for want of memory) fails that read as
// a crash, and the next file reads.
TEST(DicomProcess, AKilledReaderProgramFailsItsRead) {
    TempDir dir;
    const std::string path = dir.Write("killed.sleep", "DICM");
    const fs::path program = fs::path(UnansweringDicomReaderDir()) / kDicomReaderProgram;
    // The stand-in that reads, once the read has started; the real programs kept idle are left alone.
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<pid_t> running, zombies;
        ReaderPrograms(running, zombies);
        for (pid_t pid : running) {
            std::error_code ec;
            if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) == program) kill(pid, SIGKILL);
        }
    });
    const auto started = std::chrono::steady_clock::now();
    const DicomProcessRead read = ReadDicomImageInChild(path, UnansweringDicomReaderDir());
    killer.join();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 20);
    EXPECT_EQ(read.end, DicomProcessEnd::Crashed);
    EXPECT_FALSE(read.image.ok);
    EXPECT_EQ(DicomFailureReason(read), "The DICOM reader crashed on the file (signal 9)");
    EXPECT_EQ(ReadError(PeerFile("pydicom-ct-series/slice-2.dcm")), "");
}

// The memory files for the pixels are of the size asked for, whether one was made ahead or not.
TEST(DicomChannel, PixelFilesHaveTheSizeAskedFor) {
    PixelFiles files;
    const uint64_t sizes[] = {8192, 8192, 8192, 4096 + 30, 8192, uint64_t(65) << 20, uint64_t(65) << 20,
                              8192};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        const uint64_t bytes = sizes[i];
        SCOPED_TRACE(bytes);
        // The maker may have a file of the size ready by now, or not.
        if (i % 2) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int fd = files.Take(bytes);
        ASSERT_GE(fd, 0);
        struct stat status {};
        ASSERT_EQ(fstat(fd, &status), 0);
        EXPECT_EQ(uint64_t(status.st_size), bytes);
        const char last = 'z';
        EXPECT_EQ(pwrite(fd, &last, 1, off_t(bytes - 1)), 1);
        EXPECT_EQ(fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE), 0);
        close(fd);
    }
}

// A reply is handed over only when its grid, its scalar layout and its sealed memory file agree; the
// pixels it maps are those the program sent.
TEST(DicomChannel, AReplyWhoseGridOrMemoryFileDoesNotAgreeIsRefused) {
    DicomImage sent;
    sent.ok = true;
    sent.image = vtkSmartPointer<vtkImageData>::New();
    sent.image->SetExtent(0, 4, 0, 2, 0, 1);
    sent.image->SetSpacing(0.5, 0.8, 2);
    sent.image->SetOrigin(1, -2, 3);
    sent.image->AllocateScalars(VTK_SHORT, 1);
    sent.image->GetPointData()->GetScalars()->SetName(nullptr);
    auto* pixels = static_cast<short*>(sent.image->GetScalarPointer());
    for (int i = 0; i < 30; ++i) pixels[i] = short(i * 37 - 500);
    sent.vtkMessages = {{DicomVtkMessage::Kind::Warning, "a warning"}};

    // The reply as the program sends it: its bytes and its memory file.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    PixelFiles files;
    ASSERT_TRUE(SendDicomReply(pair[1], sent, files));
    std::string message(4096, '\0');
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    iovec part{message.data(), message.size()};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    const ssize_t size = recvmsg(pair[0], &header, MSG_CMSG_CLOEXEC);
    ASSERT_GT(size, 0);
    message.resize(size_t(size));
    int memoryFile = -1;
    ASSERT_NE(CMSG_FIRSTHDR(&header), nullptr);
    std::memcpy(&memoryFile, CMSG_DATA(CMSG_FIRSTHDR(&header)), sizeof memoryFile);

    auto reply = [&](const std::string& bytes, int fd) {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
        iovec out{const_cast<char*>(bytes.data()), bytes.size()};
        msghdr m{};
        m.msg_iov = &out;
        m.msg_iovlen = 1;
        alignas(cmsghdr) char c[CMSG_SPACE(sizeof(int))];
        if (fd >= 0) {
            m.msg_control = c;
            m.msg_controllen = sizeof c;
            cmsghdr* h = CMSG_FIRSTHDR(&m);
            h->cmsg_level = SOL_SOCKET;
            h->cmsg_type = SCM_RIGHTS;
            h->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(h), &fd, sizeof fd);
        }
        EXPECT_EQ(sendmsg(fds[1], &m, 0), ssize_t(bytes.size()));
        DicomImage image;
        const DicomReplyStatus status = ReceiveDicomReply(fds[0], image);
        close(fds[0]);
        close(fds[1]);
        if (status != DicomReplyStatus::Received) {
            EXPECT_FALSE(image.ok);
            EXPECT_FALSE(image.image);
        }
        return std::make_pair(status, image);
    };

    auto [status, received] = reply(message, memoryFile);
    ASSERT_EQ(status, DicomReplyStatus::Received);
    ASSERT_TRUE(received.ok);
    vtkImageData* image = received.image;
    ASSERT_TRUE(image);
    int extent[6];
    image->GetExtent(extent);
    EXPECT_EQ(std::vector<int>(extent, extent + 6), (std::vector<int>{0, 4, 0, 2, 0, 1}));
    EXPECT_EQ(image->GetSpacing()[1], 0.8);
    EXPECT_EQ(image->GetOrigin()[1], -2);
    EXPECT_EQ(image->GetScalarType(), VTK_SHORT);
    EXPECT_EQ(std::memcmp(image->GetScalarPointer(), pixels, 30 * sizeof(short)), 0);
    ASSERT_EQ(received.vtkMessages.size(), 1u);
    EXPECT_EQ(received.vtkMessages[0].text, "a warning");

    // The fields from the end of the reply: type, components, extent, spacing, origin, the array's
    // name (none) and the byte count before the closing mark.
    const size_t end = message.size() - 4, bytesAt = end - 8, nameAt = bytesAt - 8, originAt = nameAt - 24,
                 spacingAt = originAt - 24, extentAt = spacingAt - 48, componentsAt = extentAt - 8,
                 typeAt = componentsAt - 8;
    auto patched = [&](size_t at, uint64_t value) {
        std::string bytes = message;
        for (int i = 0; i < 8; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xff);
        return bytes;
    };
    uint64_t nan = 0;
    const double notANumber = std::nan("");
    std::memcpy(&nan, &notANumber, sizeof nan);
    // An unsealed memory file of the right size, and a sealed one a page too small.
    const int unsealed = memfd_create("test", MFD_CLOEXEC);
    ASSERT_EQ(ftruncate(unsealed, 4096 + 60), 0);
    const int small = memfd_create("test", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    ASSERT_EQ(ftruncate(small, 60), 0);
    ASSERT_EQ(fcntl(small, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE), 0);
    struct Bad {
        const char* what;
        std::string bytes;
        int fd;
    };
    const Bad bad[] = {
        {"cut", message.substr(0, message.size() - 1), memoryFile},
        {"no memory file", message, -1},
        {"unsealed memory file", message, unsealed},
        {"memory file too small", message, small},
        {"unknown scalar type", patched(typeAt, 999), memoryFile},
        {"no components", patched(componentsAt, 0), memoryFile},
        {"five components", patched(componentsAt, 5), memoryFile},
        {"extent backwards", patched(extentAt + 8, uint64_t(-1)), memoryFile},
        {"more points than pixels", patched(extentAt + 40, 2), memoryFile},
        {"spacing not a number", patched(spacingAt, nan), memoryFile},
        {"no spacing", patched(spacingAt + 8, 0), memoryFile},
        {"origin not a number", patched(originAt + 16, nan), memoryFile},
        {"byte count off by one", patched(bytesAt, 61), memoryFile},
        {"trailing byte", message + "x", memoryFile},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        EXPECT_EQ(reply(b.bytes, b.fd).first, DicomReplyStatus::Malformed);
    }
    close(unsealed);
    close(small);
    close(memoryFile);
    close(pair[0]);
    close(pair[1]);
}
