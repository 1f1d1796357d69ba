#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs program with args (args[0] its name) as a child process and waits for it: what it wrote to
// its standard output and its resource use (peak memory, CPU time). False when it could not run or
// did not exit with 0.
inline bool RunChildProgram(const char* program, const std::vector<std::string>& args, std::string& output,
                            rusage& usage) {
    int channel[2];
    if (pipe(channel) != 0) return false;
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(channel[1], STDOUT_FILENO);
        close(channel[0]);
        close(channel[1]);
        execv(program, argv.data());
        _exit(127);
    }
    close(channel[1]);
    output.clear();
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, size_t(got));
    close(channel[0]);
    int status = 0;
    usage = rusage{};
    return pid >= 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The proportional set size of the process and of every process below it (a reader program), in KiB:
// pages they share, the memory files one hands the other among them, count once.
inline long TreePssKiB(pid_t pid) {
    long total = 0;
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);)
        if (line.rfind("Pss:", 0) == 0) total += std::atol(line.c_str() + 4);
    std::error_code ec;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream children(task.path() / "children");
        for (pid_t child; children >> child;) total += TreePssKiB(child);
    }
    return total;
}
