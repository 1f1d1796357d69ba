// The libFuzzer entry of every reader target: the environment variable ZEBLIN_FUZZ_TARGET names the
// one a process runs; ZEBLIN_FUZZ_TARGET=list prints the names, one a line, and exits (tests/fuzz/run.sh
// takes them from there). A contract the reader breaks on an input aborts, so that libFuzzer keeps
// the input as a crash.
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../ReaderFuzzTargets.h"

namespace {

const zeblin::fuzz::FuzzTarget* target = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* name = std::getenv("ZEBLIN_FUZZ_TARGET");
    if (name && std::strcmp(name, "list") == 0) {
        for (const auto& t : zeblin::fuzz::FuzzTargets()) std::printf("%s\n", t.name);
        std::exit(0);
    }
    // As in the tests: numbers and names in UTF-8 under the C conventions. No wx application is
    // started; readers need no display.
    std::setlocale(LC_ALL, "C.UTF-8");
    // ZEBLIN_FUZZ_VERBOSE=1 keeps VTK's messages, for looking into one input.
    if (!std::getenv("ZEBLIN_FUZZ_VERBOSE")) zeblin::fuzz::QuietVtkOutput();
    zeblin::fuzz::RunReadersInThisProcess();
    target = name ? zeblin::fuzz::FindFuzzTarget(name) : nullptr;
    if (!target) {
        std::fprintf(stderr, "unknown fuzz target '%s' (ZEBLIN_FUZZ_TARGET=list names them)\n",
                     name ? name : "");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const zeblin::fuzz::FuzzOutcome outcome = target->run(data, size);
    if (!outcome.violation.empty()) {
        std::fprintf(stderr, "%s reader broke its contract: %s\n", target->name, outcome.violation.c_str());
        for (const std::string& error : outcome.errors)
            std::fprintf(stderr, "  reported: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}
