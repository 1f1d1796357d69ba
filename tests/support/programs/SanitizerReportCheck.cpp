// Reads the ThreadSanitizer logs of a run made without the library lines of a suppression file (its
// "race:" lines) and says what those lines hide: for each line, the reports it matches and those only
// it matches. A report of our code (our code made one of its accesses) fails the check even when a
// line matches it, for a "race:" line matches any frame of any of the report's stacks, also of a
// thread started from a library's callback; so does a race that no line matches, which the run would
// have stopped at. Other reports of the libraries alone (a reader program's library crashing on a
// damaged file) are listed.
//
// zeblin_sanitizer_report_check <suppression file> <log>...
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/SanitizerReports.h"

using namespace zeblin::test;

namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The accesses of a report in one line: the first frame of each access stack that is no
// sanitizer's own.
std::string Accesses(const SanitizerReport& report) {
    std::string text;
    for (size_t index : report.accessStacks)
        for (const SanitizerFrame& frame : report.stacks[index]) {
            if (frame.module.find("san.so") != std::string::npos) continue;
            text += (text.empty() ? "" : " / ") + frame.function + " (" + frame.module + ")";
            break;
        }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s <suppression file> <log>...\n", argv[0]);
        return 2;
    }
    std::vector<std::string> lines;
    std::ifstream suppressions(argv[1]);
    if (!suppressions) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    for (std::string line; std::getline(suppressions, line);)
        if (line.rfind("race:", 0) == 0) lines.push_back(line.substr(5));

    struct Line {
        std::map<std::string, int> reports;  // what it matches, to how often
        int alone = 0;                       // matched by no other line
    };
    std::map<std::string, Line> hidden;
    std::map<std::string, int> others;  // reports of the libraries alone that are no races
    int reports = 0, faults = 0;
    for (int i = 2; i < argc; ++i)
        for (const SanitizerReport& report : ParseSanitizerLog(Read(argv[i]))) {
            ++reports;
            std::vector<const std::string*> matching;
            if (IsRace(report))
                for (const std::string& pattern : lines)
                    if (SuppressionMatches(report, pattern)) matching.push_back(&pattern);
            const bool ours = MadeByOurCode(report);
            if (!ours && !matching.empty()) {
                for (const std::string* line : matching) {
                    ++hidden[*line].reports[report.headline + ": " + Accesses(report)];
                    if (matching.size() == 1) ++hidden[*line].alone;
                }
                continue;
            }
            if (!ours && !IsRace(report)) {
                ++others[report.headline + ": " + Accesses(report)];
                continue;
            }
            ++faults;
            printf("== %s (%s)\n%s", ours ? "our code" : "a race that no library line matches", argv[i],
                   report.text.c_str());
        }
    for (const std::string& pattern : lines) {
        const Line& line = hidden[pattern];
        int count = 0;
        for (const auto& entry : line.reports) count += entry.second;
        printf("race:%s matches %d report(s), %d of them alone\n", pattern.c_str(), count, line.alone);
        for (const auto& [what, times] : line.reports) printf("  %dx %s\n", times, what.c_str());
    }
    for (const auto& [what, times] : others)
        printf("not a race, the libraries' alone: %dx %s\n", times, what.c_str());
    printf("%d report(s), %d of our code or races that no library line matches\n", reports, faults);
    return faults ? 1 : 0;
}
