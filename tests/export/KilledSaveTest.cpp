// A save killed at any moment leaves the file it replaces whole: the old bytes until the new file is
// complete, and nothing beside it. The save runs in a program of its own (tests/export/programs),
// which is killed once it has written a given share of the file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.h"

using namespace zeblin::test;

namespace {

struct SaveChild {
    pid_t pid = -1;
    int output = -1;  // its standard output, read until it says it writes
};

SaveChild StartSave(const std::string& kind, const std::string& path, int size) {
    SaveChild child;
    int pipe[2];
    if (::pipe(pipe) != 0) return child;
    const std::string sizeText = std::to_string(size);
    child.pid = ::fork();
    if (child.pid == 0) {
        ::dup2(pipe[1], STDOUT_FILENO);
        ::close(pipe[0]);
        ::close(pipe[1]);
        ::execl(ZEBLIN_SAVE_CHILD_PROGRAM, ZEBLIN_SAVE_CHILD_PROGRAM, kind.c_str(), path.c_str(),
                sizeText.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe[1]);
    child.output = pipe[0];
    std::string said;
    char c = 0;
    while (said != "writing" && ::read(child.output, &c, 1) == 1)
        if (c != '\n') said += c;
    return child;
}

// The bytes the process has handed to the system's write calls so far.
long long BytesWrittenBy(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return -1;
}

// Waits for the child; its wait status.
int Reap(SaveChild& child) {
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    ::close(child.output);
    return status;
}

std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('A' + (i * 13 + i / 997) % 26);
    return bytes;
}

}  // namespace

TEST(KilledSave, LeavesTheOldFileWholeAndNothingBesideIt) {
    struct Case {
        const char* kind;
        const char* name;
        int size;
    } cases[] = {
        {"stl-binary", "big.stl", 700},  // about 980,000 triangles, 49 MB
        {"stl-text", "big.stl", 160},    // about 51,000 triangles, 17 MB
        {"step", "big.step", 300},       // 300 boxes
    };
    const std::string old = Pattern(123457);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The file a save that nobody stops makes.
        TempDir reference;
        SaveChild whole = StartSave(c.kind, reference.File(c.name), c.size);
        ASSERT_GT(whole.pid, 0);
        const int done = Reap(whole);
        ASSERT_TRUE(WIFEXITED(done) && WEXITSTATUS(done) == 0) << done;
        const std::string written = ReadFileBytes(reference.File(c.name));
        ASSERT_GT(written.size(), 1000000u);

        // Killed as soon as it starts, a quarter and two thirds of the way, and once every byte is out
        // (while the new file reaches the disk and takes the old one's place).
        for (double share : {0.0, 0.25, 0.66, 1.0}) {
            SCOPED_TRACE(share);
            TempDir dir;
            const std::string path = dir.Write(c.name, old);
            SaveChild child = StartSave(c.kind, path, c.size);
            ASSERT_GT(child.pid, 0);
            const auto until = static_cast<long long>(share * static_cast<double>(written.size()));
            const auto start = std::chrono::steady_clock::now();
            while (BytesWrittenBy(child.pid) >= 0 && BytesWrittenBy(child.pid) < until &&
                   std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            ::kill(child.pid, SIGKILL);
            const int status = Reap(child);
            const std::string now = ReadFileBytes(path);
            if (WIFSIGNALED(status) && share < 1) {
                // Killed before its last byte: the new file was never complete.
                EXPECT_TRUE(now == old) << now.size() << " bytes";
            } else {
                // Killed late, or done before the kill: one whole file, the old or the new.
                EXPECT_TRUE(now == old || now == written) << now.size() << " bytes";
            }
            EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{c.name});
        }
    }
}
