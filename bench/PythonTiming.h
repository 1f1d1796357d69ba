#pragma once

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

// Times a Python alternative in the same run: the command prints the seconds its timed part took,
// and each iteration takes that as its manual time. When the command cannot run (the module is
// missing), the benchmark ends with the error text; false then.
inline bool RunTimedPython(benchmark::State& state, const std::string& command, const char* missing) {
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        double seconds = -1;
        if (!pipe || std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
        if (pipe) pclose(pipe);
        if (seconds < 0) {
            state.SkipWithError(missing);
            return false;
        }
        state.SetIterationTime(seconds);
    }
    return true;
}
