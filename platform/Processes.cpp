#include "platform/Processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <iomanip>
#include <locale>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/ChildProgram.h"
#include "platform/KnownFolders.h"

extern char** environ;

namespace platform {

namespace {

std::vector<char*> ArgvPointers(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const std::string& a : argv) pointers.push_back(const_cast<char*>(a.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

class PosixRunner : public CommandRunner {
  public:
    bool Run(const std::vector<std::string>& argv, std::string& output, int& exitCode) override {
        output.clear();
        exitCode = -1;
        if (argv.empty()) return false;
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char*> args = ArgvPointers(argv);
        pid_t pid = 0;
        int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            return false;
        }
        char buffer[4096];
        for (;;) {
            ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n > 0)
                output.append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                break;
        }
        close(fds[0]);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }

    bool Start(const std::vector<std::string>& argv) override { return StartWatched(argv, {}); }

    bool StartWatched(const std::vector<std::string>& argv,
                      std::function<void(int exitCode)> ended) override {
        if (argv.empty()) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        std::vector<char*> args = ArgvPointers(argv);
        pid_t pid = 0;
        int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return false;
        // Nobody waits for the program; a small thread reaps it so that it leaves no zombie.
        std::thread([pid, ended = std::move(ended)] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            if (ended) ended(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }).detach();
        return true;
    }
};

CommandRunner*& Override() {
    static CommandRunner* runner = nullptr;
    return runner;
}

std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

}  // namespace

CommandRunner& SystemCommandRunner() {
    static PosixRunner runner;
    return runner;
}

CommandRunner& CurrentCommandRunner() {
    return Override() ? *Override() : SystemCommandRunner();
}

void SetCommandRunner(CommandRunner* runner) {
    Override() = runner;
}

std::string MimeTypeOfExtension(const std::string& extension) {
    std::string ext = extension;
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == "pdf") return "application/pdf";
    if (ext == "html" || ext == "htm") return "text/html";
    return std::string();
}

ViewerResult OpenWithSystemViewer(const std::string& path, const std::string& mimeType,
                                  std::function<void()> failed) {
    CommandRunner& runner = CurrentCommandRunner();
    std::string type = mimeType;
    std::string output;
    int exitCode = 0;
    if (type.empty()) {
        if (!runner.Run({"xdg-mime", "query", "filetype", path}, output, exitCode))
            return ViewerResult::NoProgram;
        if (exitCode == 0) type = FirstLine(output);
    }
    const bool named = !type.empty() &&
                       runner.Run({"xdg-mime", "query", "default", type}, output, exitCode) &&
                       exitCode == 0 && !FirstLine(output).empty();
    if (named) return runner.Start({"xdg-open", path}) ? ViewerResult::Started : ViewerResult::FailedToStart;
    // Without a named program, xdg-open's exit status is all that tells whether anything opened the
    // file: it waits for the program it found, and fails once it has tried every way it knows.
    const bool started = runner.StartWatched({"xdg-open", path}, [failed = std::move(failed)](int code) {
        if (code != 0 && failed) failed();
    });
    return started ? ViewerResult::Trying : ViewerResult::NoProgram;
}

std::string MovieScriptPath() {
    return DataFolder() + "/CreateMovie.sh";
}

std::vector<std::string> MovieScriptArguments(const std::string& script, const std::string& frameFolder,
                                              double framesPerSecond, const std::string& moviePath) {
    std::ostringstream rate;
    rate.imbue(std::locale::classic());
    rate << std::fixed << std::setprecision(1) << framesPerSecond;
    return {script, frameFolder, rate.str(), moviePath};
}

bool StartMovieScript(const std::string& frameFolder, double framesPerSecond, const std::string& moviePath) {
    std::string script = MovieScriptPath();
    if (access(script.c_str(), X_OK) != 0) return false;
    return CurrentCommandRunner().Start(
        MovieScriptArguments(script, frameFolder, framesPerSecond, moviePath));
}

}  // namespace platform

namespace platform {

namespace {

bool SanitizedBuild() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// A descriptor of at least 10 in place of `fd` (which is closed), so that the child's own numbers
// (0 to 3) never land on it; -1 on failure.
int HighDescriptor(int fd) {
    if (fd < 0) return -1;
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    close(fd);
    return high;
}

// The caller's environment with the entries of `environment` in place of those of the same names.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& environment) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        const bool replaced = std::any_of(
            environment.begin(), environment.end(),
            [&](const std::string& own) { return own.compare(0, name.size() + 1, name + "=") == 0; });
        if (!replaced) variables.push_back(variable);
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    return variables;
}

// Everything the child does between fork and exec, prepared before the fork: the copy of a process
// with other threads may only make system calls that are safe in a signal handler, since the locks
// those threads held (the heap's among them) stay locked in it.
struct ChildStart {
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    pid_t parent = 0;
    int channel = -1;     // becomes descriptor 3
    int execReport = -1;  // the write end of the pipe on which a failed exec reports its errno
    int lastDescriptor = 1023;
    bool limitCpu = false;
    rlimit cpu{};
    bool limitMemory = false;
    rlimit memory{};
    sigset_t noSignals{};
};

void CloseFrom(unsigned first, unsigned last, int lastDescriptor) {
    if (first > last) return;
    if (close_range(first, last, 0) == 0) return;
    for (int fd = int(first); fd <= lastDescriptor && fd <= int(last); ++fd) close(fd);
}

[[noreturn]] void ExecChild(const ChildStart& start) noexcept {
    // Ends with the thread that started it; a parent that has already gone leaves it to itself.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != start.parent) _exit(127);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (start.limitCpu) setrlimit(RLIMIT_CPU, &start.cpu);
    if (start.limitMemory) setrlimit(RLIMIT_AS, &start.memory);
    int error = 0;
    const int in = open("/dev/null", O_RDONLY);
    if (in < 0 || (in != 0 && dup2(in, 0) < 0)) {
        error = errno;
    } else {
        if (in != 0) close(in);
        if (dup2(start.channel, 3) < 0) error = errno;
    }
    if (error == 0) {
        // Descriptors the caller's libraries opened without close-on-exec stay with the caller.
        CloseFrom(4, unsigned(start.execReport) - 1, start.lastDescriptor);
        CloseFrom(unsigned(start.execReport) + 1, ~0U, start.lastDescriptor);
        // Handlers end with the exec; what the caller ignores or blocks would stay.
        for (int signal = 1; signal < NSIG; ++signal) {
            if (signal == SIGKILL || signal == SIGSTOP) continue;
            struct sigaction standard {};
            standard.sa_handler = SIG_DFL;
            sigaction(signal, &standard, nullptr);
        }
        sigprocmask(SIG_SETMASK, &start.noSignals, nullptr);
        execve(start.argv[0], start.argv, start.envp);
        error = errno;
    }
    const ssize_t written = write(start.execReport, &error, sizeof error);
    (void)written;
    _exit(127);
}

double CpuSeconds(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The end of a reaped child from its wait status and its resource use.
void DescribeEnd(int status, const rusage& usage, const ChildLimits& limits, ChildRun& run) {
    if (WIFEXITED(status)) {
        run.code = WEXITSTATUS(status);
        run.end = run.code == kChildOutOfMemoryExit ? ChildRun::End::MemoryLimit : ChildRun::End::Exited;
    } else if (WIFSIGNALED(status)) {
        run.code = WTERMSIG(status);
        // SIGXCPU at the soft limit; SIGKILL at the hard one.
        const bool overCpu = run.code == SIGXCPU || (run.code == SIGKILL && limits.cpuSeconds > 0 &&
                                                     CpuSeconds(usage) >= limits.cpuSeconds);
        run.end = overCpu ? ChildRun::End::CpuLimit : ChildRun::End::Signalled;
    } else {
        run.end = ChildRun::End::Signalled;
        run.code = -1;
    }
}

// Reaps a child; with `block` false only one that has ended. True when it was reaped.
bool Reap(pid_t pid, bool block, const ChildLimits& limits, ChildRun& run) {
    for (;;) {
        int status = 0;
        rusage usage{};
        const pid_t done = wait4(pid, &status, block ? 0 : WNOHANG, &usage);
        if (done == pid) {
            DescribeEnd(status, usage, limits, run);
            return true;
        }
        if (done == 0) return false;
        if (errno == EINTR) continue;
        // Reaped elsewhere, or no child of ours: it has ended, how is not known.
        run.end = ChildRun::End::Signalled;
        run.code = -1;
        return true;
    }
}

// Kills and reaps a child that is still running.
void KillChild(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Starts the program with `channel` as its descriptor 3; the child's id, or -1 when it could not be
// started (no such program, no permission, no process to be had).
pid_t StartChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const ChildLimits& limits, int channel) {
    if (argv.empty() || channel < 0) return -1;
    std::vector<char*> args = ArgvPointers(argv);
    const std::vector<std::string> variables = ChildEnvironment(environment);
    std::vector<char*> envp = ArgvPointers(variables);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    const int execReport = HighDescriptor(report[1]);
    if (execReport < 0) {
        close(report[0]);
        return -1;
    }
    ChildStart start;
    start.argv = args.data();
    start.envp = envp.data();
    start.parent = getpid();
    start.channel = channel;
    start.execReport = execReport;
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        start.lastDescriptor = int(std::min<rlim_t>(files.rlim_cur, 65536)) - 1;
    if (limits.cpuSeconds > 0) {
        start.limitCpu = true;
        const rlim_t seconds = static_cast<rlim_t>(std::ceil(limits.cpuSeconds));
        // SIGXCPU at the soft limit, SIGKILL a second later should the program go on.
        start.cpu = {seconds, seconds + 1};
    }
    if (limits.addressSpaceBytes > 0) {
        start.limitMemory = true;
        start.memory = {rlim_t(limits.addressSpaceBytes), rlim_t(limits.addressSpaceBytes)};
    }
    sigemptyset(&start.noSignals);
    const pid_t pid = fork();
    if (pid == 0) ExecChild(start);
    close(execReport);
    if (pid < 0) {
        close(report[0]);
        return -1;
    }
    // The pipe closes with a successful exec; a failed one writes its errno first.
    int error = 0;
    ssize_t n = 0;
    do {
        n = read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n > 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return -1;
    }
    return pid;
}

// The thread that starts the children meant to outlive the thread that asks for them: a child is
// sent SIGKILL when the thread that forked it ends, and this one ends only with the process.
class Spawner {
  public:
    static Spawner& Instance() {
        // Never destroyed: its thread waits for work until the process ends. A copy of this process
        // made by fork has no such thread, and gets one of its own.
        static std::mutex mutex;
        static Spawner* spawner = nullptr;
        static pid_t owner = 0;
        std::lock_guard<std::mutex> lock(mutex);
        if (!spawner || owner != getpid()) {
            spawner = new Spawner;
            owner = getpid();
        }
        return *spawner;
    }

    pid_t Run(const std::function<pid_t()>& start) {
        Job job{&start};
        std::unique_lock<std::mutex> lock(mutex_);
        jobs_.push_back(&job);
        wake_.notify_one();
        done_.wait(lock, [&] { return job.done; });
        return job.pid;
    }

  private:
    struct Job {
        const std::function<pid_t()>* start;
        pid_t pid = -1;
        bool done = false;
    };

    Spawner() {
        std::thread([this] { Serve(); }).detach();
    }

    void Serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return !jobs_.empty(); });
            Job* job = jobs_.front();
            jobs_.pop_front();
            lock.unlock();
            const pid_t pid = (*job->start)();
            lock.lock();
            job->pid = pid;
            job->done = true;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job*> jobs_;
};

}  // namespace

uint64_t ChildAddressSpaceLimit() {
    if (SanitizedBuild()) return 0;
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    const uint64_t machine = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
    return std::max<uint64_t>(machine / 2, uint64_t(4) << 30);
}

ChildLimits DefaultChildLimits(double seconds) {
    ChildLimits limits;
    limits.cpuSeconds = seconds * std::max(1u, std::thread::hardware_concurrency());
    limits.addressSpaceBytes = ChildAddressSpaceLimit();
    return limits;
}

ChildRun RunWithResultChannel(const std::vector<std::string>& argv, double seconds,
                              const std::function<bool()>& keepWaiting,
                              const std::vector<std::string>& environment,
                              const std::optional<ChildLimits>& givenLimits) {
    ChildRun run;
    if (argv.empty()) return run;
    const ChildLimits limits = givenLimits ? *givenLimits : DefaultChildLimits(seconds);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return run;
    const int writeEnd = HighDescriptor(fds[1]);
    if (writeEnd < 0) {
        close(fds[0]);
        return run;
    }
    const pid_t pid = StartChild(argv, environment, limits, writeEnd);
    close(writeEnd);
    if (pid < 0) {
        close(fds[0]);
        return run;
    }

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // Whether to go on waiting; ends the child when not.
    auto stillWaiting = [&]() {
        if (Clock::now() >= deadline) {
            run.end = ChildRun::End::TimedOut;
        } else if (keepWaiting && !keepWaiting()) {
            run.end = ChildRun::End::Stopped;
        } else {
            return true;
        }
        KillChild(pid);
        return false;
    };
    constexpr int kPollMilliseconds = 100;
    bool open = true;
    char buffer[65536];
    while (open) {
        pollfd channel{fds[0], POLLIN, 0};
        const int ready = poll(&channel, 1, kPollMilliseconds);
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0) {
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n > 0)
                run.result.append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                open = false;
        }
        if (open && !stillWaiting()) {
            close(fds[0]);
            return run;
        }
    }
    close(fds[0]);
    // The channel is closed; the child may still take its time to end.
    for (;;) {
        if (Reap(pid, false, limits, run)) return run;
        if (!stillWaiting()) return run;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv,
                                                  const std::vector<std::string>& environment,
                                                  const ChildLimits& limits) {
    int pair[2];
    if (argv.empty() || socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return nullptr;
    const int childEnd = HighDescriptor(pair[1]);
    if (childEnd < 0) {
        close(pair[0]);
        return nullptr;
    }
    const pid_t pid =
        Spawner::Instance().Run([&] { return StartChild(argv, environment, limits, childEnd); });
    close(childEnd);
    if (pid < 0) {
        close(pair[0]);
        return nullptr;
    }
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, pair[0], limits));
}

ChildProcess::~ChildProcess() {
    close(channel_);
    if (!reaped_) KillChild(pid_);
}

bool ChildProcess::Running() {
    if (!reaped_) reaped_ = Reap(pid_, false, limits_, end_);
    return !reaped_;
}

ChildRun ChildProcess::Finish(double seconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Running() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!reaped_) {
        KillChild(pid_);
        reaped_ = true;
        end_.end = ChildRun::End::TimedOut;
        end_.code = -1;
    }
    return end_;
}

}  // namespace platform
