#pragma once

// The reports the sanitizers (AddressSanitizer, UBSan, ThreadSanitizer) write to their logs, read
// back to tell a fault of our code from a library's crash or race. Needs nothing of the toolkit, so
// that a small program of the thread run links it alone.
#include <string>
#include <vector>

namespace zeblin::test {

// Whether this is a sanitizer build: its programs write sanitizer reports.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif
#else
constexpr bool kSanitizerBuild = false;
#endif

struct SanitizerFrame {
    std::string function;  // as symbolised, "<null>" when unknown
    std::string source;    // "file:line:col", "<null>" when unknown
    std::string module;    // the binary's file name ("libglib-2.0.so.0", "zeblin-cad-read"), or empty
};

struct SanitizerReport {
    std::string
        headline;      // "ThreadSanitizer: data race", "AddressSanitizer: SEGV on unknown address 0x0 ..."
    std::string text;  // the whole report as written
    std::vector<std::vector<SanitizerFrame>> stacks;  // every stack of the report, in order
    // The stacks that made the reported access: both accesses of a race, else the first stack.
    std::vector<size_t> accessStacks;
};

// The reports of one log, in order; text between them is left out.
std::vector<SanitizerReport> ParseSanitizerLog(const std::string& log);

// Whether code of ours made a reported access: the first frame of an access stack that is not the
// sanitizer's own (its interceptors of memcpy, free and the like) lies in a program rather than in
// a shared library. Only our code is instrumented, so a library's access reaches a sanitizer through
// an interceptor, and a library's crash stops in the library's own frame.
bool MadeByOurCode(const SanitizerReport& report);

// Whether the report is of a kind that ThreadSanitizer's "race:" lines suppress: a data race (also on
// a virtual table) or a use after free.
bool IsRace(const SanitizerReport& report);

// Whether the pattern of a ThreadSanitizer suppression line ("race:libglib-2.0.so", after the
// colon) matches the report as ThreadSanitizer matches it: against the function, source file or
// module of any frame of any of its stacks, threads' creation included; '*' matches any text, a
// leading '^' or trailing '$' anchors it, otherwise it may match within.
bool SuppressionMatches(const SanitizerReport& report, const std::string& pattern);

}  // namespace zeblin::test
