#pragma once

#include <functional>
#include <memory>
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
};

// The runner that starts real processes (searching PATH for argv[0]).
CommandRunner& SystemCommandRunner();

// The runner used by the functions below; SetCommandRunner(nullptr) restores the system runner.
CommandRunner& CurrentCommandRunner();
void SetCommandRunner(CommandRunner* runner);

enum class ViewerResult { Started, NoProgram, FailedToStart };

// Opens a file with the desktop's program for its type: "xdg-open" started asynchronously with the
// path as one argument. NoProgram when the desktop names no program for the file's type (asked with
// "xdg-mime query default") or when xdg-utils are missing. `mimeType` may be empty: it is then asked
// with "xdg-mime query filetype".
ViewerResult OpenWithSystemViewer(const std::string& path, const std::string& mimeType);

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

// How a program run by RunWithResultChannel ended.
struct ChildRun {
    enum class End { Exited, Signalled, TimedOut, Stopped, NotStarted };
    End end = End::NotStarted;
    int code = -1;       // the exit status, or the signal that ended it
    std::string result;  // everything it wrote on descriptor 3
};

// Runs a program (argv[0] is a path, not searched for) with standard input from /dev/null and the
// caller's standard output and error, and collects what it writes on descriptor 3: its result, kept
// apart from anything its libraries print. A program still running after `seconds`, or when
// `keepWaiting` (asked about every tenth of a second, may be empty) answers false, is killed and
// reported as TimedOut or Stopped. The program gets the caller's environment, with the "NAME=value"
// entries of `environment` in place of the caller's own of those names. Safe to call on several
// threads at once.
ChildRun RunWithResultChannel(const std::vector<std::string>& argv, double seconds,
                              const std::function<bool()>& keepWaiting,
                              const std::vector<std::string>& environment = {});

}  // namespace platform
