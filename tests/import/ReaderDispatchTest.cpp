#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <cstdint>
#include <new>
#include <stdexcept>

#include <wx/strconv.h>

#include "import/ReaderDispatch.h"
#include "platform/MachineMemory.h"
#include "scene/SceneData.h"
#include "support/FakeReaderReporter.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"

using zeblin::test::FakeReaderReporter;
using zeblin::test::TempDir;

TEST(ReaderDispatch, ExtensionNameKindAndOptionsChooseTheReader) {
    struct Case {
        const char* file;
        int sceneKind;
        bool extended;
        bool lithophane;
        const char* reader;  // empty: refused
        const char* kind;
    };
    // A known extension wins over the name: d3plot.csv is read as text, while d3plot.xyz, with an
    // extension no reader claims, goes by its name. The kind text is in small letters with one
    // spelling for each format, so .IGS gives "iges" and .stp gives "step".
    const Case cases[] = {
        {"/d/POINTS.CSV", 0, false, false, "ReadDelimitedTextFile", "csv"},
        {"/d/points.Csv", 0, false, false, "ReadDelimitedTextFile", "csv"},
        {"/d/scan.txt", 0, false, false, "ReadDelimitedTextFile", "txt"},
        {"/d/scan.DAT", 0, false, false, "ReadDelimitedTextFile", "dat"},
        {"/d/d3plot.csv", 0, false, false, "ReadDelimitedTextFile", "csv"},
        {"/d/d3plot", 0, false, false, "ReadLsDynaD3plot", ""},
        {"/d/D3PLOT01", 0, false, false, "ReadLsDynaD3plot", ""},
        {"/d/d3plot.xyz", 0, false, false, "ReadLsDynaD3plot", "xyz"},
        {"/d/photo.JPG", 3, false, false, "ReadImageAsImageStack", "jpg"},
        {"/d/photo.tiff", 1, false, true, "ReadImageAsLithophane", "tiff"},
        {"/d/model.fe", 1, false, false, "ReadFeFileAsShapes", "fe"},
        {"/d/model.fe", 0, false, false, "ReadFeFileAsMesh", "fe"},
        {"/d/part.IGS", 1, false, false, "ReadIgesFile", "iges"},
        {"/d/part.iges", 1, false, false, "ReadIgesFile", "iges"},
        {"/d/mesh.obj", 0, false, false, "ReadObjFileAsMesh", "obj"},
        {"/d/mesh.obj", 0, true, false, "ReadObjFileAsShape", "obj"},
        {"/d/mesh.ply", 0, true, false, "ReadPlyFile", "ply"},
        {"/d/part.stp", 1, false, false, "ReadStepFileWithNames", "step"},
        {"/d/part.STEP", 1, true, false, "ReadStepFile", "step"},
        {"/d/mesh.stl", 0, false, false, "ReadStlFileAsMesh", "stl"},
        {"/d/mesh.Stl", 0, true, false, "ReadStlFileAsShape", "stl"},
        {"/d/data.vtk", 0, false, false, "ReadVtkFile", "vtk"},
        {"/d/data.vtp", 0, false, false, "ReadVtpFile", "vtp"},
        {"/d/head.dcm", 3, false, false, "ReadDicomFile", "dcm"},
        {"/d/hill.dem", 0, false, false, "ReadDemFile", "dem"},
        {"/d/scene.wrl", 0, false, false, "", "wrl"},
        {"/d/notes.docx", 0, false, false, "", "docx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " kind " + std::to_string(c.sceneKind));
        FileOptionsData o;
        o.useExtendedReader = c.extended;
        o.createLithophane = c.lithophane;
        ReaderChoice choice = ChooseReader(c.file, static_cast<SceneKind>(c.sceneKind), o);
        // A refused file has an empty reader name and not a null one, which EXPECT_STREQ would
        // tell apart.
        EXPECT_STREQ(choice.readerName, c.reader);
        EXPECT_EQ(choice.reader == nullptr, std::string(c.reader).empty());
        EXPECT_EQ(choice.kindText, c.kind);
        EXPECT_EQ(choice.usesRequestProfile, std::string(c.reader) == "ReadDelimitedTextFile");
        EXPECT_EQ(choice.feWithResults, std::string(c.reader) == "ReadFeFileAsMesh");
    }
}

namespace {

struct Outcome {
    bool ok;
    std::vector<wxString> errors;
    SceneDataList objects;
};

Outcome RunWith(ReaderFunction reader, bool abortAfter, const wxString& file = "/d/a.csv") {
    FakeReaderReporter fake;
    std::atomic<bool> abort{false};
    ReaderContext ctx(nullptr, true, abort, nullptr, fake);
    ReaderChoice choice = ChooseReader(file, SceneKind::TimeSeries, FileOptionsData());
    if (reader) choice.reader = reader;
    Outcome r;
    r.ok = RunReader(ctx, choice, file, FileOptionsData(), r.objects, nullptr);
    // Checked on each run, so a reader that throws or is refused must also leave the flag clear.
    EXPECT_EQ(abort.load(), abortAfter);
    r.errors = fake.Errors();
    return r;
}

bool Succeeds(ReaderContext&, const wxString&, const FileOptionsData&, SceneDataList& objects) {
    objects.push_back(std::make_shared<SceneData>(nullptr));
    return true;
}
bool SucceedsWhileCancelled(ReaderContext& c, const wxString& f, const FileOptionsData& o,
                            SceneDataList& objects) {
    // Cancels and still reports success, so RunReader has to look at the flag itself to return
    // false.
    c.Abort();
    return Succeeds(c, f, o, objects);
}
bool ThrowsStd(ReaderContext&, const wxString&, const FileOptionsData&, SceneDataList&) {
    throw std::runtime_error("disk on fire");
}
bool ThrowsOther(ReaderContext&, const wxString&, const FileOptionsData&, SceneDataList&) {
    // An int is no std::exception and has no text of its own, hence the plain "Exception" in the
    // message expected.
    throw 42;
}
bool RunsOutOfMemory(ReaderContext&, const wxString&, const FileOptionsData&, SceneDataList&) {
    // std::bad_alloc is a std::exception too, so it has to be told apart from the general case to
    // get its own message.
    throw std::bad_alloc();
}
bool RunsOutOfMemoryFor6Gb(ReaderContext&, const wxString&, const FileOptionsData&, SceneDataList&) {
    // 6871947674 bytes / 1024^3 is 6.4, the figure in the message; dividing by 10^9 would give
    // 6.9.
    throw platform::OutOfMemory(uint64_t(6871947674));
}

}  // namespace

TEST(ReaderDispatch, RefusalsExceptionsCancelAndKindStamp) {
    Outcome ok = RunWith(Succeeds, false);
    ASSERT_TRUE(ok.ok);
    ASSERT_EQ(ok.objects.size(), 1u);
    EXPECT_EQ(ok.objects[0]->fileType, "csv");

    Outcome cancelled = RunWith(SucceedsWhileCancelled, true);
    EXPECT_FALSE(cancelled.ok);
    // The objects read before the cancel are still in the list; only the result and the missing
    // file type tell them from a finished load.
    ASSERT_EQ(cancelled.objects.size(), 1u);
    EXPECT_TRUE(cancelled.objects[0]->fileType.empty());  // not stamped

    struct Case {
        ReaderFunction reader;
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {ThrowsStd, "/d/a.csv", "Loading of '/d/a.csv' failed: disk on fire."},
        {ThrowsOther, "/d/a.csv", "Loading of '/d/a.csv' failed: Exception."},
        // Out of memory in words, with what was needed where the reader knows it.
        {RunsOutOfMemory, "/d/a.csv", "Not enough memory to read '/d/a.csv'."},
        {RunsOutOfMemoryFor6Gb, "/d/a.csv",
         "Not enough memory to read '/d/a.csv'. It needs 6.4 GB of memory."},
        {nullptr, "/d/scene.VRML", "Sorry, VRML is not implemented at this time."},
        {nullptr, "/d/notes.Docx", "Unsupported file type 'docx'."},
    };
    for (const auto& c : cases) {
        Outcome r = RunWith(c.reader, false, c.file);
        EXPECT_FALSE(r.ok) << c.file;
        ASSERT_EQ(r.errors.size(), 1u) << c.file;
        EXPECT_EQ(r.errors[0], c.message);
    }
}

// What is no regular file never reaches a reader: a FIFO would block the open until a writer came, a
// folder or a device would read as an empty or endless file.
TEST(ReaderDispatch, FifosFoldersAndDevicesAreRefusedAtOnce) {
    TempDir dir;
    const std::string fifo = dir.File("pipe.csv"), folder = dir.File("folder.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    // The devices have no extension, yet the message expected is about the file and not about an
    // unsupported type.
    for (const std::string& path : {fifo, folder, std::string("/dev/null"), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        Outcome r = RunWith(nullptr, false, wxString::FromUTF8(path));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.objects.empty());
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0], wxString::Format("Unable to read '%s': not a regular file.", path));
    }
}

// A file the user may not read says so. Tests run as root, whom no permission stops: the check then
// runs in a child process that has become the user "nobody" (uid 65534).
TEST(ReaderDispatch, UnreadableFileSaysPermissionDenied) {
    TempDir dir;
    // The other user must be able to pass through the folder, so that the refusal comes from the
    // file's own mode 0.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string path = dir.Write("secret.csv", "X,Y\n1,2\n");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    const wxString name = wxString::FromUTF8(path);
    std::string message;
    if (::geteuid() != 0) {
        message = CheckDataFile(name).utf8_string();
    } else {
        // The child has its own copy of memory, so its message comes back through a pipe.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves by _exit on every path; returning would run the remaining tests a
        // second time and remove the folder the parent still uses.
        if (child == 0) {
            ::close(fds[0]);
            // The group goes first, since after setuid the process no longer has the right to
            // change it.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            const std::string text = CheckDataFile(name).utf8_string();
            const bool written =
                ::write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
            ::_exit(written ? 0 : 3);
        }
        ::close(fds[1]);
        char buffer[512];
        ssize_t n;
        // The read ends with 0 only once every write end is closed, which is why the parent closes
        // its own before this loop.
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
            message.append(buffer, static_cast<size_t>(n));
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Exit code 2 means the child could not change user, 3 that the message was not written
        // whole.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(message, "Unable to read '" + path + "': Permission denied.");
    // A missing file is left to the reader, which reports it in its own words.
    EXPECT_TRUE(CheckDataFile(wxString::FromUTF8(dir.File("none.csv"))).empty());
}

// A name that is not valid UTF-8 reaches the reader as the bytes the file system holds, whether wx
// made the name with the program's file-name conversion or with its own (which falls back to Latin-1).
TEST(ReaderDispatch, NameThatIsNotUtf8Opens) {
    TempDir dir;
    // In UTF-8, E9 must be followed by continuation bytes and FF never occurs, so the name is
    // invalid in two places. The space and the dot also end the hex escapes, which would otherwise
    // take in any hex digits that follow.
    const std::string raw = dir.File("caf\xE9 \xFF.csv");
    {
        std::ofstream out(raw, std::ios::binary);
        out << "X,Y\n1,2\n3,4\n";
    }
    const wxString names[] = {wxString(raw.c_str(), FileNameConversion()),
                              wxString(raw.c_str(), *wxConvFileName)};
    for (const wxString& name : names) {
        SCOPED_TRACE(name.utf8_string());
        // A conversion that fails yields an empty string, so this catches a name lost before the
        // reader is tried.
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(FileSystemPath(name), raw);
        zeblin::test::ReaderHarness h;
        EXPECT_TRUE(RunReader(h.context, ChooseReader(name, SceneKind::TimeSeries, FileOptionsData()), name,
                              FileOptionsData(), h.objects, nullptr));
        EXPECT_TRUE(h.reporter.Errors().empty())
            << (h.reporter.Errors().empty() ? wxString() : h.reporter.Errors()[0]);
        ASSERT_EQ(h.objects.size(), 1u);
        // The header line is no point: two rows of numbers give two points.
        EXPECT_EQ(h.objects[0]->pointCount, 2);
    }
}
