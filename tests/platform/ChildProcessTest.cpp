// The children the readers run: their limits, what they are given of this process, how their end is
// told, and that they end with this process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/ChildProgram.h"
#include "platform/Processes.h"
#include "support/TestSupport.h"

using zeblin::test::TempDir;

namespace {

using Clock = std::chrono::steady_clock;

// The process id a child wrote to the file, once the whole line is there; 0 after `seconds`.
pid_t WaitForId(const std::string& path, double seconds) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (Clock::now() < deadline) {
        std::ifstream in(path);
        std::string line;
        if (std::getline(in, line) && !in.eof()) return pid_t(std::stol(line));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

// Whether the process runs (a zombie does not).
bool Running(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t name = stat.rfind(')');
    return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] != 'Z';
}

// Reaps a child of this process (a subreaper) that ends within `seconds`; its wait status, or -1.
int WaitForEnd(pid_t pid, double seconds) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

}  // namespace

// The limits are the child's own; it gets no core file and no descriptor of this process but its
// standard ones and the channel.
TEST(ChildLimits, TheChildHasItsLimitsAndNoDescriptorOfTheCallers) {
    const int leaked = fcntl(1, F_DUPFD, 20);  // no close-on-exec
    ASSERT_GE(leaked, 20);
    const std::string script =
        "printf '%s %s %s %s' \"$(ulimit -t)\" \"$(ulimit -v)\" \"$(ulimit -c)\" "
        "\"$(test -e /proc/$$/fd/" +
        std::to_string(leaked) + " && echo open || echo closed)\" >&3";
    platform::ChildLimits limits;
    limits.cpuSeconds = 7;
    limits.addressSpaceBytes = uint64_t(1) << 30;
    platform::ChildRun run = platform::RunWithResultChannel({"/bin/sh", "-c", script}, 20, {}, {}, limits);
    EXPECT_EQ(run.end, platform::ChildRun::End::Exited);
    EXPECT_EQ(run.result, "7 1048576 0 closed");

    // Without limits of its own the child may run that long on every hardware thread.
    const platform::ChildLimits defaults = platform::DefaultChildLimits(20);
    EXPECT_EQ(defaults.cpuSeconds, 20.0 * std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_EQ(defaults.addressSpaceBytes, platform::ChildAddressSpaceLimit());
    run = platform::RunWithResultChannel({"/bin/sh", "-c", "printf '%s' \"$(ulimit -t)\" >&3"}, 20, {});
    EXPECT_EQ(run.result, std::to_string(int(defaults.cpuSeconds)));
    close(leaked);
}

// A child that used up its CPU time, or whose allocation failed within its address space, is reported
// as such, not as any crash.
TEST(ChildLimits, AChildOverItsCpuTimeOrAddressSpaceIsReportedAsSuch) {
    platform::ChildLimits cpu;
    cpu.cpuSeconds = 1;
    platform::ChildRun run =
        platform::RunWithResultChannel({"/bin/sh", "-c", "while :; do :; done"}, 120, {}, {}, cpu);
    EXPECT_EQ(run.end, platform::ChildRun::End::CpuLimit);
    EXPECT_EQ(run.code, SIGXCPU);
    // What a child program's failed allocation ends it with (platform::StartChildProgram).
    run = platform::RunWithResultChannel(
        {"/bin/sh", "-c", "exit " + std::to_string(platform::kChildOutOfMemoryExit)}, 20, {});
    EXPECT_EQ(run.end, platform::ChildRun::End::MemoryLimit);
    // A sanitizer reports a failed allocation itself.
    if (platform::ChildAddressSpaceLimit() == 0) return;
    const pid_t pid = fork();
    if (pid == 0) {
        platform::StartChildProgram();
        const rlimit limit{rlim_t(256) << 20, rlim_t(256) << 20};
        setrlimit(RLIMIT_AS, &limit);
        volatile char* memory = new char[size_t(1) << 30];
        memory[0] = 1;
        _exit(0);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == platform::kChildOutOfMemoryExit) << status;
}

// A long-lived child is started by a thread of its own: it outlives the thread that asked for it. Both
// kinds of child end with the process that started them, which here is killed while they run.
TEST(ChildProcess, AChildEndsWithItsParentButNotWithTheThreadThatStartedIt) {
    TempDir dir;
    const std::string oneShot = dir.File("one-shot"), serving = dir.File("serving");
    auto script = [](const std::string& file) {
        return "echo $$ > '" + file + ".part' && mv '" + file + ".part' '" + file + "' && exec sleep 100";
    };
    // Orphans of the killed parent come to this process, so that it can see them end.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const pid_t parent = fork();
    if (parent == 0) {
        std::thread([&] {
            platform::RunWithResultChannel({"/bin/sh", "-c", script(oneShot)}, 200, {});
        }).detach();
        std::thread([&] {
            // Kept running: the object is let go of without ending the child.
            platform::ChildProcess::Start({"/bin/sh", "-c", script(serving)}, {}, {}).release();
        }).join();
        sleep(200);
        _exit(0);
    }
    ASSERT_GT(parent, 0);
    const pid_t first = WaitForId(oneShot, 30), second = WaitForId(serving, 30);
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    // The thread that started the serving child has ended long since.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (second > 0) {
        EXPECT_TRUE(Running(second));
    }
    kill(parent, SIGKILL);
    int status = 0;
    waitpid(parent, &status, 0);
    for (pid_t child : {first, second}) {
        if (child <= 0) continue;
        const int end = WaitForEnd(child, 20);
        EXPECT_TRUE(end != -1 && WIFSIGNALED(end) && WTERMSIG(end) == SIGKILL) << child;
        if (end == -1) kill(child, SIGKILL);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// What a serving child writes on its descriptor 3 arrives as one message; how it ended is told once it
// has, and one that goes on is killed when the wait is over.
TEST(ChildProcess, TheChannelCarriesMessagesAndTheEndIsTold) {
    struct Case {
        const char* what;
        std::string script;
        double wait;
        platform::ChildRun::End end;
        int code;
    };
    const Case cases[] = {
        {"exit", "printf hello >&3; exit 5", 20, platform::ChildRun::End::Exited, 5},
        {"crash", "printf hello >&3; kill -SEGV $$", 20, platform::ChildRun::End::Signalled, SIGSEGV},
        {"goes on", "printf hello >&3; exec sleep 60", 0.5, platform::ChildRun::End::TimedOut, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<platform::ChildProcess> child =
            platform::ChildProcess::Start({"/bin/sh", "-c", c.script}, {}, {});
        ASSERT_TRUE(child);
        char buffer[16] = {};
        EXPECT_EQ(recv(child->Channel(), buffer, sizeof buffer, 0), 5);
        EXPECT_EQ(std::string(buffer), "hello");
        const platform::ChildRun run = child->Finish(c.wait);
        EXPECT_EQ(run.end, c.end);
        EXPECT_EQ(run.code, c.code);
        EXPECT_FALSE(child->Running());
    }
    EXPECT_FALSE(platform::ChildProcess::Start({"/nonexistent/zeblin-child"}, {}, {}));
}
