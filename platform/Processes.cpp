#include "platform/Processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <iomanip>
#include <locale>
#include <sstream>
#include <thread>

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

    bool Start(const std::vector<std::string>& argv) override {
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
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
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

ViewerResult OpenWithSystemViewer(const std::string& path, const std::string& mimeType) {
    CommandRunner& runner = CurrentCommandRunner();
    std::string type = mimeType;
    std::string output;
    int exitCode = 0;
    if (type.empty()) {
        if (!runner.Run({"xdg-mime", "query", "filetype", path}, output, exitCode) || exitCode != 0)
            return ViewerResult::NoProgram;
        type = FirstLine(output);
        if (type.empty()) return ViewerResult::NoProgram;
    }
    if (!runner.Run({"xdg-mime", "query", "default", type}, output, exitCode) || exitCode != 0 ||
        FirstLine(output).empty())
        return ViewerResult::NoProgram;
    return runner.Start({"xdg-open", path}) ? ViewerResult::Started : ViewerResult::FailedToStart;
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

// Kills and reaps a child that is still running.
void KillChild(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

ChildRun RunWithResultChannel(const std::vector<std::string>& argv, double seconds,
                              const std::function<bool()>& keepWaiting,
                              const std::vector<std::string>& environment) {
    ChildRun run;
    if (argv.empty()) return run;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return run;
    // The write end must not already be descriptor 3, where dup2 would leave it closed on exec.
    const int writeEnd = fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    close(fds[1]);
    if (writeEnd < 0) {
        close(fds[0]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 3);
    std::vector<char*> args = ArgvPointers(argv);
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
    std::vector<char*> envp = ArgvPointers(variables);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(writeEnd);
    if (rc != 0) {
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
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status)) {
                run.end = ChildRun::End::Exited;
                run.code = WEXITSTATUS(status);
            } else {
                run.end = ChildRun::End::Signalled;
                run.code = WIFSIGNALED(status) ? WTERMSIG(status) : -1;
            }
            return run;
        }
        if (done < 0 && errno != EINTR) {
            run.end = ChildRun::End::Signalled;
            return run;
        }
        if (!stillWaiting()) return run;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace platform
