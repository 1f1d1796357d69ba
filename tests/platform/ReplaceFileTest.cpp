/*
 * Checks that replacing a file leaves either the whole old content or the whole new one under its
 * name. A table of writing styles sends the same bytes to a FileReplacement by different routes,
 * and most tests run through that table while something goes wrong: a size limit, a full disk, a
 * kill. The order is Begin, write, optionally Finish or Sync, then Commit or CommitNew; a
 * replacement that ends without a commit puts nothing in place. After each attempt the tests
 * compare the old bytes and the folder's listing, where a forgotten temporary file would show.
 */
#include "platform/ReplaceFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/TestSupport.h"

using namespace zeblin::test;

namespace {

// Makes letters that depend on their position: bytes 0, 1 and 2 are 'a', 'h' and 'o', and byte
// 4096 is 'v' (28673 % 26 = 21). Neighbouring blocks of 4096 bytes differ, so a swapped or
// repeated block shows in the comparison.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    return bytes;
}

// One way of writing the new file's bytes, as one kind of writer does.
struct WayOfWriting {
    // Shown when a test fails, and also used to pick out the ways with other error rules. Those
    // comparisons go through std::string, since comparing two char pointers would compare
    // addresses.
    const char* name;
    // Expects a replacement whose Begin has succeeded, and leaves the commit to the test.
    std::function<void(platform::FileReplacement&, const std::string&)> write;
};

// Writes in pieces of 1000 bytes, as the formatting writers do.
void InPieces(const std::string& bytes, const std::function<void(const char*, size_t)>& put) {
    // The last piece is shorter where the size is no multiple of 1000: 1048576 bytes make 1048
    // full pieces and one of 576.
    for (size_t at = 0; at < bytes.size(); at += 1000)
        put(bytes.data() + at, std::min<size_t>(1000, bytes.size() - at));
}

const std::vector<WayOfWriting>& WaysOfWriting() {
    static const std::vector<WayOfWriting> ways = {
        {"Write",
         [](platform::FileReplacement& r, const std::string& bytes) {
             // The result of a single Write is not looked at: a failure is kept in the
             // replacement, and the tests read it later from Error, Finish or Commit.
             InPieces(bytes, [&](const char* data, size_t size) { r.Write(data, size); });
         }},
        {"Stream",
         [](platform::FileReplacement& r, const std::string& bytes) {
             // A header filled in at the end, as VTK's XML writer does.
             std::ostream& out = r.Stream();
             // Holds the place of the first four bytes. The input needs at least four, as
             // substr(4) throws on a shorter one.
             out << "????";
             InPieces(bytes.substr(4),
                      [&](const char* data, size_t size) { out.write(data, std::streamsize(size)); });
             // Going back overwrites the placeholder without changing the length, so this way also
             // needs an output that can seek.
             out.seekp(0);
             out << bytes.substr(0, 4);
         }},
        {"File",
         [](platform::FileReplacement& r, const std::string& bytes) {
             // The FILE belongs to the replacement and is not closed here, unlike the one opened
             // by name in the next way.
             InPieces(bytes, [&](const char* data, size_t size) { std::fwrite(data, 1, size, r.File()); });
         }},
        {"WriterPath",
         [](platform::FileReplacement& r, const std::string& bytes) {
             // A writer that opens the name, writes with a C stream and closes without looking at
             // anything, as VTK's OBJ writer does.
             std::FILE* file = std::fopen(r.WriterPath().c_str(), "wb");
             // A failed ASSERT returns from this lambda only; the calling test goes on to its own
             // checks.
             ASSERT_NE(file, nullptr);
             InPieces(bytes, [&](const char* data, size_t size) { std::fwrite(data, 1, size, file); });
             std::fclose(file);
         }},
        {"DirectPath",
         [](platform::FileReplacement& r, const std::string& bytes) {
             std::FILE* file = std::fopen(r.DirectPath().c_str(), "wb");
             ASSERT_NE(file, nullptr);
             std::fwrite("????", 1, 4, file);
             InPieces(bytes.substr(4),
                      [&](const char* data, size_t size) { std::fwrite(data, 1, size, file); });
             std::fseek(file, 0, SEEK_SET);
             std::fwrite(bytes.data(), 1, 4, file);
             std::fclose(file);
             // The writer had the file open itself and ignored its errors, so the length is the
             // evidence. A short file is reported as ENOSPC whatever the real cause, which is why
             // the tests expect another code for this way under a size limit.
             if (r.Size() != static_cast<long long>(bytes.size())) r.Fail(ENOSPC);
         }},
    };
    return ways;
}

// Follows links, so it tells the mode of the file itself. The mask drops the file type and keeps
// the permission, set-id and sticky bits. If stat fails, the zeroed struct gives 0.
mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

}  // namespace

TEST(ReplaceFile, EachWayOfWritingPutsTheWholeFileInPlaceWithItsPermissionsAndNothingBeside) {
    const std::string bytes = Pattern(3 << 20);
    for (const WayOfWriting& way : WaysOfWriting()) {
        SCOPED_TRACE(way.name);
        TempDir dir;
        const std::string path = dir.Write("model.stl", "the user's good file");
        // An unusual mode, so that a new file with common default permissions would not pass for
        // one that took over the old ones.
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        // A link to the file: the file it names is replaced, and the link stays a link.
        const std::string link = dir.File("link.stl");
        // The target is relative and is resolved from the link's own folder.
        ASSERT_EQ(::symlink("model.stl", link.c_str()), 0);
        // A file of the user's with the names other programs give their temporary files.
        dir.Write("model.stl.new", "mine");
        dir.Write(".model.stl.swp", "mine too");

        platform::FileReplacement replacement(link);
        ASSERT_TRUE(replacement.Begin());
        way.write(replacement, bytes);
        EXPECT_EQ(ReadFileBytes(path), "the user's good file") << "nothing changes before the commit";
        const platform::ReplaceFileResult result = replacement.Commit();
        ASSERT_TRUE(result) << platform::ErrorText(result.error);

        // Compared inside EXPECT_TRUE so that a failure does not print 3 MiB of letters twice.
        EXPECT_TRUE(ReadFileBytes(path) == bytes);
        EXPECT_EQ(ModeOf(path), 0640u);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(ReadFileBytes(dir.File("model.stl.new")), "mine");
        // The expected list includes hidden names, so a leftover temporary file would fail it even
        // if its name began with a dot.
        EXPECT_EQ(FolderEntries(dir.Path()),
                  (std::vector<std::string>{".model.stl.swp", "link.stl", "model.stl", "model.stl.new"}));
    }
}

TEST(ReplaceFile, AWriteThatFailsPartWayLeavesTheOldFileByteForByteAndNothingBeside) {
    const std::string bytes = Pattern(1 << 20);
    for (const WayOfWriting& way : WaysOfWriting()) {
        SCOPED_TRACE(way.name);
        TempDir dir;
        const std::string path = dir.Write("model.stl", "the user's good file");
        platform::ReplaceFileResult result;
        {
            // The data is more than ten times this limit, so writing starts well and breaks off
            // part way. The replacement is declared after the limit and so is cleaned up while the
            // limit still holds.
            ScopedFileSizeLimit limit(100000);
            platform::FileReplacement replacement(path);
            ASSERT_TRUE(replacement.Begin());
            way.write(replacement, bytes);
            // The copy of the writer's name tells its failure once the writer is done (at the commit).
            if (std::string(way.name) != "WriterPath") {
                EXPECT_NE(replacement.Error(), 0);
            }
            result = replacement.Commit();
        }
        EXPECT_FALSE(result);
        // Begin succeeded, so the failure must be put down to writing and not to opening.
        EXPECT_EQ(result.stage, platform::ReplaceFileResult::Write);
        // For DirectPath the code is the one the way itself gave to Fail, not the system's.
        if (std::string(way.name) != "DirectPath") {
            EXPECT_EQ(result.error, EFBIG);
        }
        EXPECT_EQ(ReadFileBytes(path), "the user's good file");
        EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"model.stl"}));
    }
}

// The files of one save are each finished and synced before any is committed: Finish tells a failure
// of every way of writing at once, and a synced file is still not in place until its commit.
TEST(ReplaceFile, FinishTellsTheFailureAtOnceAndASyncedFileWaitsForItsCommit) {
    for (const WayOfWriting& way : WaysOfWriting()) {
        SCOPED_TRACE(way.name);
        TempDir dir;
        const std::string path = dir.Write("part.stl", "the user's good file");
        {
            ScopedFileSizeLimit limit(100000);
            platform::FileReplacement failing(path);
            ASSERT_TRUE(failing.Begin());
            way.write(failing, Pattern(1 << 20));
            EXPECT_EQ(failing.Finish(), std::string(way.name) == "DirectPath" ? ENOSPC : EFBIG);
            // The failure stays with the replacement: a Sync after the failed Finish must not
            // report success.
            EXPECT_NE(failing.Sync(), 0);
        }
        // The same path can be replaced again once the failed attempt is gone. The 300000 bytes
        // written next are more than the earlier limit, so that one must have ended too.
        platform::FileReplacement replacement(path);
        ASSERT_TRUE(replacement.Begin());
        const std::string bytes = Pattern(300000);
        way.write(replacement, bytes);
        // Called without Finish before it, so Sync has to complete the writing by itself.
        EXPECT_EQ(replacement.Sync(), 0);
        EXPECT_EQ(ReadFileBytes(path), "the user's good file");
        ASSERT_TRUE(replacement.Commit());
        EXPECT_TRUE(ReadFileBytes(path) == bytes);
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"part.stl"});
    }
}

TEST(ReplaceFile, AFullDiskLeavesTheOldFileAndNewFilesAreNotMade) {
    ScopedSmallFileSystem disk(1 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "no right to mount a small file system";
    const std::string path = disk.File("case.dat");
    // The old file has to be in place before the disk is filled; afterwards there would be no room
    // for it.
    ASSERT_TRUE(platform::ReplaceFileContents(path, "the user's good file"));
    disk.Fill();
    for (const WayOfWriting& way : WaysOfWriting()) {
        SCOPED_TRACE(way.name);
        // Both an existing file and a free name are tried. The listing below has no "new.dat", so
        // a failed save must not leave an empty or partial file there.
        for (const std::string& target : std::vector<std::string>{path, disk.File("new.dat")}) {
            platform::FileReplacement replacement(target);
            // A full disk may be noticed at Begin or not until the bytes are written. Either is
            // accepted, as long as the outcome is a failure.
            platform::ReplaceFileResult result = replacement.Begin();
            if (result) {
                way.write(replacement, Pattern(256 << 10));
                result = replacement.Commit();
            }
            EXPECT_FALSE(result);
            if (way.name != std::string("DirectPath")) {
                EXPECT_EQ(result.error, ENOSPC);
                EXPECT_EQ(platform::ErrorText(result.error), "No space left on device");
            }
        }
        EXPECT_EQ(ReadFileBytes(path), "the user's good file");
        EXPECT_EQ(FolderEntries(disk.Path()), (std::vector<std::string>{".filler", "case.dat"}));
    }
}

TEST(ReplaceFile, CancelLeavesTheOldFileAndTheFoldersThatCannotTakeTheFileAreRefusedAtOnce) {
    TempDir dir;
    const std::string path = dir.Write("report.html", "old");
    {
        platform::FileReplacement replacement(path);
        ASSERT_TRUE(replacement.Begin());
        replacement.Write(Pattern(5000));
        replacement.WriterPath();  // a writer that never came
    }                              // gone without Commit: a Cancel
    platform::FileReplacement discarded(path);
    ASSERT_TRUE(discarded.Begin());
    discarded.Write(std::string("new"));
    discarded.Discard();
    EXPECT_FALSE(discarded.Commit()) << "a discarded replacement puts nothing in place";
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"report.html"}));

    // Targets that Begin itself must refuse, so that a caller learns of them before producing any
    // output.
    struct Refusal {
        const char* name;
        std::string path;
        int error;
    };
    std::vector<Refusal> refusals = {
        {"missing folder", dir.File("no/such/folder/a.csv"), ENOENT},
        {"a folder in the file's place", dir.Path(), EISDIR},
    };
    ScopedSmallFileSystem readOnly(1 << 20);
    // Without the right to mount, the first two refusals are still checked and the test is not
    // skipped.
    if (readOnly.Mounted()) {
        // Has to be written before the file system becomes read-only, so that there is an existing
        // file to refuse.
        ASSERT_TRUE(platform::ReplaceFileContents(readOnly.File("kept.csv"), "kept"));
        ASSERT_TRUE(readOnly.MakeReadOnly());
        refusals.push_back({"read-only file system, new file", readOnly.File("a.csv"), EROFS});
        refusals.push_back({"read-only file system, existing file", readOnly.File("kept.csv"), EROFS});
    }
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        platform::FileReplacement replacement(refusal.path);
        const platform::ReplaceFileResult result = replacement.Begin();
        EXPECT_FALSE(result);
        EXPECT_EQ(result.stage, platform::ReplaceFileResult::Open);
        EXPECT_EQ(result.error, refusal.error) << platform::ErrorText(result.error);
    }
    if (readOnly.Mounted()) {
        EXPECT_EQ(ReadFileBytes(readOnly.File("kept.csv")), "kept");
    }
}

TEST(ReplaceFile, AKilledSaveLeavesTheOldFileWholeAndNoNewFileBeside) {
    TempDir dir;
    const std::string old = Pattern(1000);
    const std::string path = dir.Write("big.stl", old);
    for (const WayOfWriting& way : WaysOfWriting()) {
        SCOPED_TRACE(way.name);
        // The child sends one byte through this pipe once its data is written, so the kill falls
        // between the writing and the commit.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // SIGKILL runs no destructors, so nothing in the child can tidy up. The child leaves
        // through _exit, which keeps it from running the rest of the tests or the parent's exit
        // handlers.
        if (child == 0) {
            platform::FileReplacement replacement(path);
            if (!replacement.Begin()) ::_exit(1);
            way.write(replacement, Pattern(8 << 20));
            ::write(ready[1], "w", 1);  // written, not yet in place
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        // The parent has closed its own writing end by now. If the child dies early, read
        // therefore returns 0 and the assertion fails instead of blocking.
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::kill(child, SIGKILL);
        // Waiting reaps the child and makes sure that it is gone, with its open files closed,
        // before the folder is examined.
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(ReadFileBytes(path) == old);
        std::vector<std::string> left = FolderEntries(dir.Path());
        if (std::string(way.name) == "DirectPath" && left.size() == 2) {
            // The one way that needs a name before the commit may leave its hidden file behind
            // where the file system gives no file without one.
            EXPECT_EQ(left[0].front(), '.');
            // The folder is shared by all ways, so the leftover is removed for the next one to
            // start with big.stl alone. It is the first entry because '.' sorts before 'b'.
            std::filesystem::remove(dir.File(left[0]));
            left.erase(left.begin());
        }
        EXPECT_EQ(left, (std::vector<std::string>{"big.stl"}));
    }
}

TEST(ReplaceFile, CommitNewPutsTheWholeFileOnlyUnderANameNoFileHas) {
    const std::string bytes = Pattern(1 << 20);
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> before;  // what is at "kept.txt" already
        bool placed;
    };
    // The dangling link matters because a check that follows links would call the name free,
    // though it is taken.
    const Case cases[] = {
        {"a free name", [](const TempDir&) {}, true},
        {"a file", [](const TempDir& dir) { dir.Write("kept.txt", "the user's file"); }, false},
        {"a link to nothing", [](const TempDir& dir) { ::symlink("nowhere", dir.File("kept.txt").c_str()); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.before(dir);
        const std::vector<std::string> entries = FolderEntries(dir.Path());
        const std::string old = ReadFileBytes(dir.File("kept.txt"));
        platform::FileReplacement replacement(dir.File("kept.txt"));
        ASSERT_TRUE(replacement.Begin());
        replacement.Write(bytes);
        const platform::ReplaceFileResult result = replacement.CommitNew();
        EXPECT_EQ(bool(result), c.placed);
        // One entry in each row: either the file just placed or what was there before, with
        // nothing of the refused attempt beside it.
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"kept.txt"});
        if (c.placed) {
            EXPECT_TRUE(ReadFileBytes(dir.File("kept.txt")) == bytes);
        } else {
            EXPECT_EQ(result.error, EEXIST) << platform::ErrorText(result.error);
            EXPECT_EQ(ReadFileBytes(dir.File("kept.txt")), old);
        }
    }
    // A file that comes while the new one is written wins too.
    TempDir dir;
    platform::FileReplacement late(dir.File("late.txt"));
    ASSERT_TRUE(late.Begin());
    late.Write(bytes);
    // Begin has already succeeded with the name free, so a check made there could not see this
    // file. The refusal has to come from the step that puts the new file in place.
    dir.Write("late.txt", "came first");
    EXPECT_EQ(late.CommitNew().error, EEXIST);
    EXPECT_EQ(ReadFileBytes(dir.File("late.txt")), "came first");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"late.txt"});
}
