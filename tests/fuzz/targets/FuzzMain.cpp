// The libFuzzer entry of one reader target, named by ZEBLIN_FUZZ_TARGET when it is compiled. A
// contract the reader breaks on an input aborts, so that libFuzzer keeps the input as a crash.
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../ReaderFuzzTargets.h"

namespace {

const zeblin::fuzz::FuzzTarget* target = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // As in the tests: numbers and names in UTF-8 under the C conventions. No wx application is
    // started; readers need no display.
    std::setlocale(LC_ALL, "C.UTF-8");
    // ZEBLIN_FUZZ_VERBOSE=1 keeps VTK's messages, for looking into one input.
    if (!std::getenv("ZEBLIN_FUZZ_VERBOSE")) zeblin::fuzz::QuietVtkOutput();
    zeblin::fuzz::RunMeshKernelInThisProcess();
    target = zeblin::fuzz::FindFuzzTarget(ZEBLIN_FUZZ_TARGET);
    if (!target) {
        std::fprintf(stderr, "unknown fuzz target '%s'\n", ZEBLIN_FUZZ_TARGET);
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
