// Sanitizer reports read back: whose code made the reported access, and which suppression lines
// match them; on logs as the sanitizers write them, and in a sanitizer build on the reports of real
// child processes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Processes.h"
#include "support/SanitizerReports.h"
#include "support/TestSupport.h"

using namespace zeblin::test;

namespace {

// A race of our code, started and run from a GLib callback: what "race:libglib-2.0.so" hid.
const char* const kRaceUnderGLib = R"(==================
WARNING: ThreadSanitizer: data race (pid=24796)
  Write of size 4 at 0x5555555580b4 by main thread:
    #0 cb(void*) <null> (zeblin_app_tests+0x1490)
    #1 g_main_context_dispatch <null> (libglib-2.0.so.0+0x545ee)
    #2 __libc_start_call_main ../sysdeps/nptl/libc_start_call_main.h:58 (libc.so.6+0x27249)

  Previous write of size 4 at 0x5555555580b4 by thread T1:
    #0 std::thread::_State_impl<std::thread::_Invoker<std::tuple<cb(void*)::{lambda()#1}> > >::_M_run() <null> (zeblin_app_tests+0x12a1)
    #1 <null> <null> (libstdc++.so.6+0xd44a2)

  Location is global 'shared' of size 4 at 0x5555555580b4 (zeblin_app_tests+0x40b4)

  Thread T1 (tid=24800, finished) created by main thread at:
    #0 pthread_create ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:1001 (libtsan.so.2+0x5e686)
    #1 std::thread::_M_start_thread(std::unique_ptr<std::thread::_State, std::default_delete<std::thread::_State> >, void (*)()) <null> (libstdc++.so.6+0xd4578)
    #2 g_main_context_dispatch <null> (libglib-2.0.so.0+0x545ee)

SUMMARY: ThreadSanitizer: data race (/work/build-thread/bin/zeblin_app_tests+0x1490) in cb(void*)
==================
)";

// Both accesses made by libraries through the interceptors: the software renderer and GLib.
const char* const kRaceOfLibraries = R"(==================
WARNING: ThreadSanitizer: data race (pid=7)
  Write of size 8 at 0x7b0c00001234 by thread T3:
    #0 memcpy ../../../../src/libsanitizer/sanitizer_common/sanitizer_common_interceptors.inc:827 (libtsan.so.2+0x6243e)
    #1 <null> <null> (swrast_dri.so+0x4d2a10)

  Previous read of size 8 at 0x7b0c00001234 by main thread:
    #0 memcpy ../../../../src/libsanitizer/sanitizer_common/sanitizer_common_interceptors.inc:827 (libtsan.so.2+0x6243e)
    #1 g_main_context_dispatch <null> (libglib-2.0.so.0+0x545ee)
    #2 wxEventLoop::DoRun() <null> (zeblin_app_tests+0x99)

SUMMARY: ThreadSanitizer: data race (/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so+0x4d2a10)
==================
)";

// VTK's legacy reader crashing on a damaged file, called from our reader program.
const char* const kLibraryCrash = R"(AddressSanitizer:DEADLYSIGNAL
=================================================================
==24626==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000010 (pc 0x7f3a bp 0x7ffe sp 0x7ffe T0)
==24626==The signal is caused by a READ memory access.
==24626==Hint: address points to the zero page.
    #0 0x7f3a5f2a0 in vtkDataReader::ReadString(char*) (/lib/x86_64-linux-gnu/libvtkIOLegacy-9.1.so.1+0x5f2a0)
    #1 0x55d012345 in ReadLegacyFile(std::string const&) (/work/build-address/bin/zeblin-vtk-read+0x1234)
    #2 0x7fc6b7e45249 in __libc_start_call_main ../sysdeps/nptl/libc_start_call_main.h:58

AddressSanitizer can not provide additional info.
SUMMARY: AddressSanitizer: SEGV (/lib/x86_64-linux-gnu/libvtkIOLegacy-9.1.so.1+0x5f2a0) in vtkDataReader::ReadString(char*)
==24626==ABORTING
)";

// Our reader program copying past a block, through the interceptor of memcpy.
const char* const kOverrunOfOurs = R"(=================================================================
==31==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x602000000020 at pc 0x7f1 bp 0x7ffd sp 0x7ffd
READ of size 20 at 0x602000000020 thread T0
    #0 0x7f1a in __interceptor_memcpy ../../../../src/libsanitizer/sanitizer_common/sanitizer_common_interceptors.inc:827
    #1 0x55d0 in (anonymous namespace)::HandBack(int, char const*) (/work/build-address/bin/zeblin-dicom-read+0x23e4)

0x602000000020 is located 0 bytes to the right of 16-byte region [0x602000000010,0x602000000020)
allocated by thread T0 here:
    #0 0x7f1b in operator new[](unsigned long) ../../../../src/libsanitizer/asan/asan_new_delete.cpp:98
    #1 0x55d1 in (anonymous namespace)::HandBack(int, char const*) (/work/build-address/bin/zeblin-dicom-read+0x2300)

SUMMARY: AddressSanitizer: heap-buffer-overflow (/work/build-address/bin/zeblin-dicom-read+0x23e4) in HandBack
==31==ABORTING
)";

// UBSan, which instruments only our code.
const char* const kUndefinedOfOurs =
    R"(../import/DicomImageRead.cpp:12:65: runtime error: signed integer overflow: 2 + 2147483647 cannot be represented in type 'int'
    #0 0x55d2e04d63e4 in ReadFrames (/work/build-address/bin/zeblin-dicom-read+0x23e4)
    #1 0x7f5a77245249 in __libc_start_call_main ../sysdeps/nptl/libc_start_call_main.h:58

SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior ../import/DicomImageRead.cpp:12:65 in
)";

}  // namespace

// Each log is parsed twice: alone, where all the expectations of its case are checked, and then as
// a piece of one long log, where only the headline and the extent of the text are. The second pass
// pairs reports[i] with cases[i], so the parser has to return reports in the order of the log.
TEST(SanitizerReports, WhoseCodeMadeTheAccessAndWhichLinesMatch) {
    struct Case {
        const char* what;
        const char* log;
        // The headline is the first line of the report without its varying parts: "(pid=24796)"
        // and "==24626==ERROR: " are gone. UBSan's line names no sanitizer, so the name is put in
        // front and the position "../import/DicomImageRead.cpp:12:65" dropped.
        std::string headline;
        // Paragraphs of the report that count as stacks, not only those with frames. The race
        // under GLib has two accesses and a thread creation with frames; the fourth is the
        // "Location is global" paragraph. The overrun has two, the read and the allocation.
        size_t stacks;
        // Ours is decided by the first frame of an access that is not an interceptor. In the
        // overrun, frame 0 is __interceptor_memcpy and frame 1 is HandBack in our program, so it
        // is ours. In the library crash, frame 0 is already in VTK, so our ReadLegacyFile below it
        // does not count, nor does our DoRun at the bottom of the libraries' race.
        bool ours, race;
        // A plain pattern matches anywhere in a name: "libvtkIOLegacy" finds
        // libvtkIOLegacy-9.1.so.1. "^" ties it to the start and "$" to the end, so
        // "^g_main_context" and "*dispatch$" match g_main_context_dispatch, while "^dispatch" and
        // "main_context$" do not. Functions, modules, source files and the name of the global,
        // "shared", are all searched.
        std::vector<std::string> matching, notMatching;  // suppression patterns
    } cases[] = {
        {"a race of ours under a GLib callback",
         kRaceUnderGLib,
         "ThreadSanitizer: data race",
         4,
         true,
         true,
         {"libglib-2.0.so", "^g_main_context", "*dispatch$", "shared", "tsan_interceptors_posix.cpp"},
         {"libtbb.so", "^dispatch", "main_context$"}},
        {"a race of two libraries",
         kRaceOfLibraries,
         "ThreadSanitizer: data race",
         2,
         false,
         true,
         {"swrast_dri.so"},
         {"libgtk-3.so"}},
        {"a library's crash",
         kLibraryCrash,
         "AddressSanitizer: SEGV on unknown address 0x000000000010 (pc 0x7f3a bp 0x7ffe sp 0x7ffe T0)",
         1,
         false,
         false,
         {"libvtkIOLegacy", "ReadLegacyFile"},
         {}},
        {"an overrun of ours through memcpy",
         kOverrunOfOurs,
         "AddressSanitizer: heap-buffer-overflow on address 0x602000000020 at pc 0x7f1 bp 0x7ffd sp 0x7ffd",
         2,
         true,
         false,
         {"zeblin-dicom-read", "(anonymous namespace)::HandBack"},
         {}},
        {"undefined behaviour of ours",
         kUndefinedOfOurs,
         "UndefinedBehaviorSanitizer: runtime error: signed integer overflow: 2 + 2147483647 cannot be "
         "represented in type 'int'",
         1,
         true,
         false,
         {"ReadFrames"},
         {}},
    };
    std::string all = "test output before the reports\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The std::string on the right makes this a concatenation; two plain character pointers
        // could not be added. The line after each log gives the parser something that a report
        // must not swallow.
        all += c.log + std::string("[       OK ] between the reports\n");
        const std::vector<SanitizerReport> reports = ParseSanitizerLog(c.log);
        // An assertion, because reports[0] is read below and would be out of range on an empty
        // result.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].headline, c.headline);
        EXPECT_EQ(reports[0].stacks.size(), c.stacks);
        EXPECT_EQ(MadeByOurCode(reports[0]), c.ours);
        EXPECT_EQ(IsRace(reports[0]), c.race);
        for (const std::string& pattern : c.matching)
            EXPECT_TRUE(SuppressionMatches(reports[0], pattern)) << pattern;
        for (const std::string& pattern : c.notMatching)
            EXPECT_FALSE(SuppressionMatches(reports[0], pattern)) << pattern;
    }
    // One log of them all, with other output around them: each report once, in order, alone.
    const std::vector<SanitizerReport> reports = ParseSanitizerLog(all);
    // Guards the indexing of cases[i] in the loop: one report too many would read past the array.
    ASSERT_EQ(reports.size(), std::size(cases));
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].headline, cases[i].headline);
        EXPECT_EQ(reports[i].text.find("[       OK ]"), std::string::npos) << i;
    }
    // A stack frame without a header above it does not start a report.
    EXPECT_TRUE(ParseSanitizerLog("no report here\n    #0 0x1 in main (a.out+0x1)\n").empty());
}

// The reports of real child processes of this build, whose options send them to a file: told apart
// as the test main tells apart what its children write after every test.
TEST(SanitizerReports, ChildReportsTellOurCodeFromALibrary) {
    // The skip returns from the test here, so no child is started in a build that would write no
    // report.
    if (!kSanitizerBuild) GTEST_SKIP() << "not a sanitizer build";
    struct Case {
        const char* child;
        // The crash is reported by both sanitizers, the overrun only by AddressSanitizer and the
        // race only by ThreadSanitizer. The loop leaves out what the current build cannot report.
        bool address, thread;  // the sanitizers that report it
        bool ours;
        const char* hiddenBy;  // a suppression pattern that matches it, or null
    } cases[] = {
        {"copy-past-a-block", true, false, true, nullptr},
        {"crash-in-a-library", true, true, false, "libvtkCommonCore"},
        {"race-under-glib", false, true, true, "libglib-2.0.so"},
    };
#if defined(__SANITIZE_THREAD__)
    // GCC announces the thread sanitizer with this macro; compilers such as Clang are asked
    // through __has_feature instead.
    const bool thread = true;
#elif defined(__has_feature)
    const bool thread = __has_feature(thread_sanitizer);
#else
    // Neither way of asking exists, so the build is taken for an AddressSanitizer one.
    const bool thread = false;
#endif
    const char* optionsName = thread ? "TSAN_OPTIONS" : "ASAN_OPTIONS";
    // Null when the variable is not set; the call below then puts an empty string in its place.
    const char* options = std::getenv(optionsName);
    TempDir dir;
    for (const Case& c : cases) {
        if (!(thread ? c.thread : c.address)) continue;
        SCOPED_TRACE(c.child);
        // The runtime appends a dot and the process id to log_path, so the final file name is not
        // known here. With process 31 the file would be "copy-past-a-block.31".
        const std::string prefix = dir.File(c.child);
        // The options of this process come first and ours last, because a later setting of the
        // same option wins. With TSAN_OPTIONS unset the child gets
        // "TSAN_OPTIONS=:halt_on_error=1:log_path=...", and the leading colon is only an empty
        // separator. Stopping at the first error keeps the child to the single report expected
        // below.
        const platform::ChildRun run =
            platform::RunWithResultChannel({ZEBLIN_SANITIZER_FAULTS_PROGRAM, c.child}, 120, {},
                                           {std::string(optionsName) + "=" + (options ? options : "") +
                                            ":halt_on_error=1:log_path=" + prefix});
        // By default the runtime also turns a segmentation fault into a report and an ordinary
        // exit, so the library crash is expected to end like the others. The exit code is not
        // checked.
        EXPECT_EQ(run.end, platform::ChildRun::End::Exited);
        std::string log;
        // All cases share the directory, so files are chosen by the child's name and the dot after
        // it; otherwise the second child's log would also hold the first one's report.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            if (entry.path().filename().string().rfind(std::string(c.child) + ".", 0) == 0) {
                std::ifstream in(entry.path(), std::ios::binary);
                log.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        const std::vector<SanitizerReport> reports = ParseSanitizerLog(log);
        // The whole log is printed on failure, as the temporary directory is no place to look for
        // it afterwards.
        ASSERT_EQ(reports.size(), 1u) << log;
        EXPECT_EQ(MadeByOurCode(reports[0]), c.ours) << log;
        // Null for the overrun, which has no pattern to try.
        if (c.hiddenBy) {
            EXPECT_TRUE(SuppressionMatches(reports[0], c.hiddenBy)) << log;
        }
    }
}
