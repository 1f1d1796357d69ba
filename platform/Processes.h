#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Runs outside programs from an argument vector, never through a shell, so no path or name can
// change what runs. Replaceable so that tests see the argument vectors without launching anything.
class CommandRunner {
  public:
    virtual ~CommandRunner() = default;
    // Runs the program to its end and captures its standard output; false when it could not be started.
    virtual bool Run(const std::vector<std::string>& argv, std::string& output, int& exitCode) = 0;
    // Starts the program without waiting for it; false when it could not be started.
    virtual bool Start(const std::vector<std::string>& argv) = 0;
    // As Start, and calls `ended` with the exit status (-1 for a signal) once the program has ended,
    // on a thread of its own.
    virtual bool StartWatched(const std::vector<std::string>& argv,
                              std::function<void(int exitCode)> ended) = 0;
};

// The runner that starts real processes (searching PATH for argv[0]).
CommandRunner& SystemCommandRunner();

// The runner used by the functions below; SetCommandRunner(nullptr) restores the system runner.
CommandRunner& CurrentCommandRunner();
void SetCommandRunner(CommandRunner* runner);

// Started: the desktop names a program for the type and "xdg-open" was started for it. Trying: the
// desktop names none, and "xdg-open" was started all the same to find one of its own (a mailcap
// entry, a browser). NoProgram: xdg-utils are missing. FailedToStart: a program is named, but
// "xdg-open" did not start.
enum class ViewerResult { Started, Trying, NoProgram, FailedToStart };

// Opens a file with the desktop's program for its type: "xdg-open" started asynchronously with the
// path as one argument. The program for the type is asked with "xdg-mime query default"; `mimeType`
// may be empty: it is then asked with "xdg-mime query filetype". Where the desktop names no program,
// "xdg-open" may still find one: `failed` is called (on a thread of its own) when it ends without
// having opened the file. A named program is trusted to report what it meets itself.
ViewerResult OpenWithSystemViewer(const std::string& path, const std::string& mimeType,
                                  std::function<void()> failed = {});

// The MIME type of the extensions the program opens with a viewer ("pdf", "html", "htm"), else empty.
std::string MimeTypeOfExtension(const std::string& extension);

// The movie script's path: "CreateMovie.sh" in the data folder.
std::string MovieScriptPath();

// The argument vector of the movie script: the script, the frame folder, the frame rate with one
// decimal and "." whatever the locale, the movie path.
std::vector<std::string> MovieScriptArguments(const std::string& script, const std::string& frameFolder,
                                              double framesPerSecond, const std::string& moviePath);

// Starts the movie script without waiting; false when the script is missing, not executable or could
// not be started.
bool StartMovieScript(const std::string& frameFolder, double framesPerSecond, const std::string& moviePath);

// What a child process may take besides its wall-clock time: CPU seconds (all its threads together)
// and address space. 0 is no limit.
struct ChildLimits {
    double cpuSeconds = 0;
    uint64_t addressSpaceBytes = 0;
};

// The address space a child may take: half the machine's memory, and at least 4 GiB, since the
// libraries' mappings and the threads' stacks and heaps alone reserve some hundred megabytes. 0 (no
// limit) in a sanitizer build, whose shadow memory reserves terabytes of address space.
uint64_t ChildAddressSpaceLimit();

// The limits of a child that may run `seconds`: that many CPU seconds for every hardware thread, and
// ChildAddressSpaceLimit().
ChildLimits DefaultChildLimits(double seconds);

// How a child process ended.
struct ChildRun {
    // CpuLimit: it used up its CPU time. MemoryLimit: it ended because an allocation failed, which
    // the child programs of kChildOutOfMemoryExit report (see ChildProgram.h).
    enum class End { Exited, Signalled, TimedOut, Stopped, NotStarted, CpuLimit, MemoryLimit };
    End end = End::NotStarted;
    int code = -1;       // the exit status, or the signal that ended it
    std::string result;  // everything it wrote on descriptor 3
};

// Every child is started with fork and exec, never through a shell: standard input from /dev/null,
// the caller's standard output and error, its channel on descriptor 3 and no other descriptor of
// the caller's, no core file, and the limits. It is sent SIGKILL when the thread that started it
// ends (the process, for ChildProcess), so that no child outlives the program that waits for it.

// Runs a program (argv[0] is a path, not searched for) and collects what it writes on descriptor 3:
// its result, kept apart from anything its libraries print. A program still running after `seconds`,
// or when `keepWaiting` (asked about every tenth of a second, may be empty) answers false, is killed
// and reported as TimedOut or Stopped. The program gets the caller's environment, with the
// "NAME=value" entries of `environment` in place of the caller's own of those names, and `limits`
// (DefaultChildLimits(seconds) when none are given). Safe to call on several threads at once.
ChildRun RunWithResultChannel(const std::vector<std::string>& argv, double seconds,
                              const std::function<bool()>& keepWaiting,
                              const std::vector<std::string>& environment = {},
                              const std::optional<ChildLimits>& limits = std::nullopt);

// A program that serves many requests: its descriptor 3 is one end of a pair of sequenced-packet
// sockets, Channel() the other. It is started by a thread of this process that lives as long as the
// process, so it ends with this process, not with the thread that asked for it. Destroying the
// object kills the program and reaps it.
class ChildProcess {
  public:
    // Null when the program could not be started. Arguments as for RunWithResultChannel.
    static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv,
                                               const std::vector<std::string>& environment,
                                               const ChildLimits& limits);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int Channel() const { return channel_; }
    int Id() const { return pid_; }
    // Whether the program is still running (not yet reaped).
    bool Running();
    // Waits up to `seconds` for the program to end, kills it if it has not, and says how it ended:
    // TimedOut when it had to be killed. The end is kept: later calls give the same.
    ChildRun Finish(double seconds);

  private:
    ChildProcess(int pid, int channel, const ChildLimits& limits)
        : pid_(pid), channel_(channel), limits_(limits) {}

    int pid_;
    int channel_;
    ChildLimits limits_;
    bool reaped_ = false;
    ChildRun end_;
};

}  // namespace platform
