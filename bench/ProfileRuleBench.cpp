// Choosing a profile by the "ProfileMap.dat" rules: RE2 (what the program uses) against std::regex
// (ECMAScript, case-insensitive, whole-name match; compiled once too) in the same run.
// "Typical" runs ten ordinary rules over ordinary file names. "Backtracking/n" runs "(a|aa)*b" on n
// letters "a" with no "b", where std::regex's time grows with the Fibonacci numbers of n and RE2's
// with n; past n of about 30 std::regex takes minutes, and on long names it overflows its stack.

#include <benchmark/benchmark.h>

#include <regex>
#include <string>
#include <vector>

#include "base/ProfileRules.h"

namespace {

const ProfileRuleMap kTypicalRules{
    {".*\\.csv", "Cloud"},
    {"run[0-9]+\\.txt", "Runs"},
    {"wing_(left|right)_\\d+\\.stl", "Wing"},
    {"body.*\\.ply", "Body"},
    {"scan\\d{4}-\\d{2}\\.vtp", "Scan"},
    {"(test|probe)_\\w+\\.dat", "Probe"},
    {"[a-z]+_v[0-9]{1,3}\\.obj", "Versioned"},
    {"mesh_[^.]*\\.vtk", "Mesh"},
    {"part\\d+\\.step", "Part"},
    {"export-.*\\.iges", "Export"},
};
const std::vector<std::string> kTypicalNames{"/d/model.vtu", "/d/Wing_Right_12.STL", "/d/scan2023-07.vtp",
                                             "/d/points_big.CSV", "/d/something_else_entirely.bin"};

void TypicalRe2(benchmark::State& state) {
    const CompiledProfileRules rules = CompileProfileRules(kTypicalRules);
    for (auto _ : state)
        for (const std::string& name : kTypicalNames) benchmark::DoNotOptimize(MatchProfileRule(rules, name));
    state.SetItemsProcessed(state.iterations() * kTypicalNames.size());
}

void TypicalStdRegex(benchmark::State& state) {
    std::vector<std::pair<std::regex, std::string>> rules;
    for (const auto& [expression, profile] : kTypicalRules)
        rules.emplace_back(std::regex(expression, std::regex::ECMAScript | std::regex::icase), profile);
    for (auto _ : state)
        for (const std::string& path : kTypicalNames) {
            const std::string name = path.substr(path.find_last_of('/') + 1);
            std::string found;
            for (const auto& [re, profile] : rules)
                if (std::regex_match(name, re)) {
                    found = profile;
                    break;
                }
            benchmark::DoNotOptimize(found);
        }
    state.SetItemsProcessed(state.iterations() * kTypicalNames.size());
}

void BacktrackingRe2(benchmark::State& state) {
    const CompiledProfileRules rules = CompileProfileRules({{"(a|aa)*b", "P"}});
    const std::string name(static_cast<size_t>(state.range(0)), 'a');
    for (auto _ : state) benchmark::DoNotOptimize(MatchProfileRule(rules, name));
}

void BacktrackingStdRegex(benchmark::State& state) {
    const std::regex re("(a|aa)*b", std::regex::ECMAScript | std::regex::icase);
    const std::string name(static_cast<size_t>(state.range(0)), 'a');
    for (auto _ : state) benchmark::DoNotOptimize(std::regex_match(name, re));
}

}  // namespace

BENCHMARK(TypicalRe2);
BENCHMARK(TypicalStdRegex);
BENCHMARK(BacktrackingRe2)->Arg(16)->Arg(20)->Arg(24)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(BacktrackingStdRegex)->Arg(16)->Arg(20)->Arg(24)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
