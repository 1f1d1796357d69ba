/*
 * Exercises the platform layer against a real Linux system: folders, fonts, the mount table,
 * desktop programs, child processes and core counts. Tests about opening files and making movies
 * install a fake command runner and compare the argument vectors it recorded, so no viewer starts.
 * The others run real children, query fontconfig or ask the kernel. Environment variables, the
 * installed runner and the locale belong to the whole process, so a test that changes them has to
 * put them back before the next one runs, mostly through scoped objects.
 */
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <locale>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/FontLookup.h"
#include "platform/KnownFolders.h"
#include "platform/MachineCores.h"
#include "platform/MountWatch.h"
#include "platform/Processes.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Records what would run; answers the xdg-mime queries from a table.
class FakeRunner : public platform::CommandRunner {
  public:
    // The answer of Start. The call is recorded either way, so a test of a failed start can still
    // see what was asked for.
    bool startable = true;
    // When false, Run and StartWatched record the call and then return false. Start does not look
    // at it.
    bool xdgUtilsPresent = true;
    std::string defaultApp = "viewer.desktop\n";
    // The newline ends the answer as a command line tool prints it. The code under test has to
    // strip it before it uses the type as an argument of the next query.
    std::string fileType = "application/pdf\n";
    // Run fills the first list and Start the second, while StartWatched has its own, so a test can
    // tell which route was taken.
    std::vector<std::vector<std::string>> ran, started;

    bool Run(const std::vector<std::string>& argv, std::string& output, int& exitCode) override {
        ran.push_back(argv);
        if (!xdgUtilsPresent) return false;
        exitCode = 0;
        // In {"xdg-mime", "query", "default", type} the word at index 2 picks the answer. The size
        // check keeps shorter vectors from being read past their end, and a query of another kind
        // gets fileType.
        output = argv.size() > 2 && argv[2] == "default" ? defaultApp : fileType;
        return true;
    }
    bool Start(const std::vector<std::string>& argv) override {
        started.push_back(argv);
        return startable;
    }
    // The program "ends" at once with openerStatus.
    bool StartWatched(const std::vector<std::string>& argv, std::function<void(int)> ended) override {
        watched.push_back(argv);
        if (!xdgUtilsPresent) return false;
        // Called before StartWatched returns, so a test may count reports right after the call
        // without waiting. An empty std::function would throw if called, hence the check.
        if (ended) ended(openerStatus);
        return true;
    }
    int openerStatus = 0;
    std::vector<std::vector<std::string>> watched;
};

// Holds the pointer's place as the process-wide runner without owning it: declare it after the
// runner, so that it is destroyed first. Its end sets nullptr and not the runner that was there
// before, so two of these must not be nested.
class ScopedRunner {
  public:
    explicit ScopedRunner(platform::CommandRunner* r) { platform::SetCommandRunner(r); }
    ~ScopedRunner() { platform::SetCommandRunner(nullptr); }
};

// Gives a variable a value, or removes it when value is null, and restores the earlier state at
// the end of the scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The text is copied before setenv runs, because the pointer from getenv may no longer
        // hold the old value afterwards.
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

  private:
    std::string name_, old_;
    // Tells a variable that was unset from one that was set to an empty text; old_ is empty in
    // both cases.
    bool had_ = false;
};

}  // namespace

TEST(KnownFolders, FollowTheXdgVariablesAndAreCreatedWithTheirParents) {
    zeblin::test::TempDir root;
    // Neither "deep" nor "er" exists yet, so creating the last folder alone would fail.
    std::string data = root.Path() + "/deep/er/data";
    std::string config = root.Path() + "/deep/config";
    ScopedEnv d("XDG_DATA_HOME", data.c_str());
    ScopedEnv c("XDG_CONFIG_HOME", config.c_str());
    EXPECT_EQ(platform::DataFolder(), data + "/Zeblin");
    EXPECT_TRUE(fs::is_directory(data + "/Zeblin"));
    EXPECT_EQ(platform::SettingsFilePath(), config + "/Zeblin/Zeblin.config");
    EXPECT_TRUE(fs::is_directory(config + "/Zeblin"));
    EXPECT_FALSE(fs::exists(config + "/Zeblin/Zeblin.config")) << "only the folder is made";
}

TEST(KnownFolders, UnsetOrRelativeXdgVariablesFallBackUnderHome) {
    zeblin::test::TempDir home;
    ScopedEnv h("HOME", home.Path().c_str());
    // Null unsets the variable, and the other two are values that must be treated as if it were
    // unset. The cast is needed because a bare nullptr and the literals would give the list no
    // common type.
    for (const char* value : {static_cast<const char*>(nullptr), "relative/path", ""}) {
        ScopedEnv d("XDG_DATA_HOME", value);
        ScopedEnv c("XDG_CONFIG_HOME", value);
        EXPECT_EQ(platform::DataFolder(), home.Path() + "/.local/share/Zeblin");
        EXPECT_EQ(platform::SettingsFilePath(), home.Path() + "/.config/Zeblin/Zeblin.config");
    }
    EXPECT_TRUE(fs::is_directory(home.Path() + "/.local/share/Zeblin"));
}

TEST(KnownFolders, ProgramFolderHoldsThisExecutableAndDocumentsExist) {
    std::string program = platform::ProgramFolder();
    // Tied to the name of the test executable: renaming the build target means changing it here
    // too.
    EXPECT_TRUE(fs::exists(program + "/zeblin_platform_tests")) << program;
    EXPECT_TRUE(fs::is_directory(platform::DocumentsFolder()));
}

TEST(FontLookup, FindsDejaVuAndRefusesUnknownFaces) {
    std::string path = "untouched";
    ASSERT_TRUE(platform::LookUpFontFile("DejaVu Sans", path));
    // Just a part of the name is compared, since the folder and the ending differ between
    // distributions.
    EXPECT_NE(path.find("DejaVuSans"), std::string::npos) << path;
    EXPECT_TRUE(fs::exists(path));
    std::string lower;
    EXPECT_TRUE(platform::LookUpFontFile("dejavu sans", lower)) << "family compared without case";
    EXPECT_EQ(lower, path);

    // The generic fallback that fontconfig offers for any name is no font of that face.
    for (const char* face : {"No Such Face Zq", ""}) {
        // The marker shows that a refused lookup leaves the output argument as it was.
        std::string p = "untouched";
        EXPECT_FALSE(platform::LookUpFontFile(face, p)) << face;
        EXPECT_EQ(p, "untouched");
    }
    // A part of an installed family's name finds that family.
    std::string partial;
    ASSERT_TRUE(platform::LookUpFontFile("DejaVu", partial));
    EXPECT_NE(partial.find("DejaVu"), std::string::npos) << partial;
}

// FONTCONFIG_FILE names a configuration for the lifetime of the object: the system's, and one alias.
class ScopedFontConfig {
  public:
    // Writes a configuration that includes the system's and then adds the given rules, and points
    // fontconfig at it. A missing system file counts as an error and is not ignored. The tests
    // depend on a lookup noticing the changed variable within the running process.
    explicit ScopedFontConfig(const std::string& rules) {
        const char* old = std::getenv("FONTCONFIG_FILE");
        had_ = old != nullptr;
        if (had_) old_ = old;
        const std::string file =
            dir_.Write("fonts.conf",
                       "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                       "<include ignore_missing=\"no\">/etc/fonts/fonts.conf</include>\n" +
                           rules + "</fontconfig>\n");
        setenv("FONTCONFIG_FILE", file.c_str(), 1);
    }
    ~ScopedFontConfig() {
        if (had_)
            setenv("FONTCONFIG_FILE", old_.c_str(), 1);
        else
            unsetenv("FONTCONFIG_FILE");
    }

  private:
    // Keeps the configuration file for the object's lifetime. Members are destroyed after the
    // destructor's body, so the variable is back before the folder object goes.
    zeblin::test::TempDir dir_;
    bool had_ = false;
    std::string old_;
};

// An empty result stands for "not found", so two missing fonts would compare as equal. Where a
// font may be absent, the tests check for empty first.
std::string FontFileOf(const std::string& family) {
    std::string path;
    return platform::LookUpFontFile(family, path) ? path : std::string();
}

TEST(FontLookup, AConfiguredSubstituteStandsInForAFaceThatIsNotInstalled) {
    {
        // The inner block ends this configuration before the Windows faces below are looked up
        // under the surrounding one.
        ScopedFontConfig config(
            "<alias binding=\"same\"><family>Zeblin Test Face</family>"
            "<prefer><family>DejaVu Sans</family></prefer></alias>\n");
        EXPECT_EQ(FontFileOf("Zeblin Test Face"), FontFileOf("DejaVu Sans"));
        EXPECT_EQ(FontFileOf("Zeblin Other Face"), "") << "a face without rules has no substitute";
    }
    // The faces of Windows profiles on a machine with the metric-compatible and the desktop's own fonts
    // (a face whose font is not installed here is skipped).
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {{"Arial", "Liberation Sans"},
                 {"Times New Roman", "Liberation Serif"},
                 {"Courier New", "Liberation Mono"},
                 {"Meiryo UI", "Cantarell"}};
    int checked = 0;
    for (const Case& c : cases) {
        const std::string expected = FontFileOf(c.family);
        // Without this, a machine lacking the font would demand an empty answer for the face,
        // though another substitute may be configured there.
        if (expected.empty()) continue;
        ++checked;
        EXPECT_EQ(FontFileOf(c.face), expected) << c.face;
    }
    // Reached with zero when no row could be compared. The expectations of the first block have
    // run by then and still count.
    if (checked == 0) GTEST_SKIP() << "neither Liberation nor Cantarell fonts are installed";
}

TEST(FontLookup, ASubstituteWithoutTheLettersOfTheUsersLanguageIsPassedOver) {
    // A script font of the UI set has digits but no Latin letters: texts would show as boxes. (The
    // tests run in an English or the C locale, whose language fontconfig takes as English.)
    const std::string script = FontFileOf("Noto Sans Arabic UI");
    if (script.empty()) GTEST_SKIP() << "the Noto UI fonts are not installed";
    // The Arabic font stands first in the preference list, so taking the first installed family
    // would choose it. The expected answer is the second, which has Latin letters.
    ScopedFontConfig config(
        "<alias binding=\"same\"><family>Zeblin Test Face</family>"
        "<prefer><family>Noto Sans Arabic UI</family><family>DejaVu Sans</family></prefer></alias>\n");
    EXPECT_EQ(FontFileOf("Zeblin Test Face"), FontFileOf("DejaVu Sans"));
    EXPECT_EQ(FontFileOf("Noto Sans Arabic UI"), script) << "the face itself is found whatever it holds";
}

TEST(MountWatch, ReportsEachChangeOfTheTableOnce) {
    zeblin::test::TempDir dir;
    std::string table = dir.Write("mountinfo", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    // Made after the table is written, because the state at construction is what the first call of
    // Changed compares with.
    platform::MountWatch watch(table);
    EXPECT_FALSE(watch.Changed());
    dir.Write("mountinfo",
              "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n30 22 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n");
    EXPECT_TRUE(watch.Changed());
    // The call before took the new table as the state to compare with, so the same content is no
    // change any more.
    EXPECT_FALSE(watch.Changed());
    // Going back to the first content counts as a change too: the comparison is with the last
    // state seen, not with the one at construction.
    dir.Write("mountinfo", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    EXPECT_TRUE(watch.Changed());

    platform::MountWatch real;
    EXPECT_FALSE(real.Changed()) << "the live table does not change by looking at it";
}

TEST(SystemViewer, HandsThePathToXdgOpenAsOneArgument) {
    FakeRunner runner;
    ScopedRunner scope(&runner);
    // A shell would split or interpret the spaces, quotes, "$(", ";" and "|". Equality with a
    // two-element vector shows that each path arrives as one untouched argument.
    for (std::string path : {"/tmp/my file.pdf", "/tmp/it's \"quoted\" $(rm -rf x).pdf", "/tmp/a;b|c.pdf"}) {
        // One runner serves the three paths, so its lists are emptied for the counts below to hold
        // in each round.
        runner.started.clear();
        runner.ran.clear();
        EXPECT_EQ(platform::OpenWithSystemViewer(path, "application/pdf"), platform::ViewerResult::Started);
        ASSERT_EQ(runner.ran.size(), 1u);
        EXPECT_EQ(runner.ran[0],
                  (std::vector<std::string>{"xdg-mime", "query", "default", "application/pdf"}));
        ASSERT_EQ(runner.started.size(), 1u);
        EXPECT_EQ(runner.started[0], (std::vector<std::string>{"xdg-open", path}));
    }
}

TEST(SystemViewer, WithoutANamedProgramXdgOpenIsTriedAndItsFailureReported) {
    struct Case {
        const char* what;
        // Both a lone newline and an empty text mean that the desktop names no program.
        std::string defaultApp;
        bool xdgUtils;
        // Any status but 0 counts as a failure. In the second row StartWatched hands 3 to the
        // callback, so the result stays Trying and one report is made.
        int openerStatus;
        platform::ViewerResult result;
        bool reported;
    };
    const std::vector<Case> cases = {
        {"xdg-open finds a way", "\n", true, 0, platform::ViewerResult::Trying, false},
        {"xdg-open finds none", "\n", true, 3, platform::ViewerResult::Trying, true},
        {"xdg-open's way fails", "", true, 4, platform::ViewerResult::Trying, true},
        {"no xdg-utils", "viewer.desktop\n", false, 0, platform::ViewerResult::NoProgram, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeRunner runner;
        runner.defaultApp = c.defaultApp;
        runner.xdgUtilsPresent = c.xdgUtils;
        runner.openerStatus = c.openerStatus;
        ScopedRunner scope(&runner);
        int reports = 0;
        EXPECT_EQ(platform::OpenWithSystemViewer("/tmp/x y.html", "text/html", [&] { ++reports; }), c.result);
        EXPECT_TRUE(runner.started.empty());
        // Holds without xdg-utils as well: the failed query still leads to an attempt with
        // xdg-open, which the fake records before it refuses. The result is then NoProgram, with
        // no report.
        ASSERT_EQ(runner.watched.size(), 1u);
        EXPECT_EQ(runner.watched[0], (std::vector<std::string>{"xdg-open", "/tmp/x y.html"}));
        EXPECT_EQ(reports, c.reported ? 1 : 0);
    }
    // A named program that does not start is not reported: the desktop has a viewer.
    FakeRunner unstartable;
    // The default answer names viewer.desktop, so Start is used and fails. The empty watched list
    // below shows that no second attempt through StartWatched follows.
    unstartable.startable = false;
    ScopedRunner scope(&unstartable);
    EXPECT_EQ(platform::OpenWithSystemViewer("/tmp/x.html", "text/html"),
              platform::ViewerResult::FailedToStart);
    EXPECT_TRUE(unstartable.watched.empty());
}

TEST(SystemViewer, AsksTheFileTypeWhenNoneIsGiven) {
    FakeRunner runner;
    ScopedRunner scope(&runner);
    EXPECT_EQ(platform::OpenWithSystemViewer("/tmp/doc", ""), platform::ViewerResult::Started);
    // Two queries: the first asks for the type of the file, the second for the program of that
    // type. Index 3 of the second holds the first answer without its newline.
    ASSERT_EQ(runner.ran.size(), 2u);
    EXPECT_EQ(runner.ran[0], (std::vector<std::string>{"xdg-mime", "query", "filetype", "/tmp/doc"}));
    EXPECT_EQ(runner.ran[1][3], "application/pdf");
    EXPECT_EQ(platform::MimeTypeOfExtension("PDF"), "application/pdf");
    EXPECT_EQ(platform::MimeTypeOfExtension("html"), "text/html");
    // An unknown extension gives an empty type, the value that makes OpenWithSystemViewer ask for
    // the file's type.
    EXPECT_EQ(platform::MimeTypeOfExtension("xyz"), "");
}

TEST(SystemRunner, RunsWithoutAShellAndReportsMissingPrograms) {
    std::string out;
    int code = -1;
    auto& runner = platform::SystemCommandRunner();
    // The printf program repeats its format for each further argument, which puts a bar after
    // both. A shell would have split "a b" and run the echo.
    ASSERT_TRUE(runner.Run({"printf", "%s|", "a b", "$(echo no)"}, out, code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, "a b|$(echo no)|");
    EXPECT_FALSE(runner.Run({"zeblin-no-such-program-here"}, out, code));
    EXPECT_FALSE(runner.Start({"zeblin-no-such-program-here"}));
    EXPECT_FALSE(runner.StartWatched({"zeblin-no-such-program-here"}, [](int) {}));

    // A watched program's exit status arrives once it has ended.
    std::promise<int> status;
    // The callback refers to the local promise, so the test has to wait for it before the promise
    // goes out of scope.
    ASSERT_TRUE(
        runner.StartWatched({"sh", "-c", "sleep 0.2; exit 3"}, [&](int code) { status.set_value(code); }));
    // May be taken after the start: a status that arrives earlier is kept in the promise's shared
    // state.
    std::future<int> ended = status.get_future();
    // The bound turns a callback that does not come into a failed test instead of a hang.
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(ended.get(), 3);
}

TEST(MovieScript, StartsTheDataFolderScriptWithAnArgumentVector) {
    zeblin::test::ScopedXdgDirs xdg;
    FakeRunner runner;
    ScopedRunner scope(&runner);
    // Asking for the data folder also creates it, which is what lets the script be written there
    // below.
    std::string script = platform::DataFolder() + "/CreateMovie.sh";
    EXPECT_EQ(platform::MovieScriptPath(), script);

    EXPECT_FALSE(platform::StartMovieScript("/frames", 5.0, "/out/case.mp4")) << "no script";
    { std::ofstream(script) << "#!/bin/sh\nexit 0\n"; }
    // Set explicitly so that the missing execute bit does not depend on the umask.
    chmod(script.c_str(), 0644);
    EXPECT_FALSE(platform::StartMovieScript("/frames", 5.0, "/out/case.mp4")) << "not executable";
    EXPECT_TRUE(runner.started.empty());

    chmod(script.c_str(), 0755);
    EXPECT_TRUE(
        platform::StartMovieScript("/my frames/Zeblin_Animation_1", 12.345, "/out/it's a \"movie\".mp4"));
    ASSERT_EQ(runner.started.size(), 1u);
    // The rate 12.345 is passed with one decimal, as "12.3", and the blanks and quotes in both
    // paths stay as they are.
    EXPECT_EQ(runner.started[0], (std::vector<std::string>{script, "/my frames/Zeblin_Animation_1", "12.3",
                                                           "/out/it's a \"movie\".mp4"}));
    // The script is fine at this point, so the false result comes from the runner alone.
    runner.startable = false;
    EXPECT_FALSE(platform::StartMovieScript("/frames", 5.0, "/out/case.mp4"));
}

TEST(MovieScript, FrameRateIsPrintedWithAPointUnderAnyLocale) {
    // Copied into a string because later setlocale calls may overwrite the text returned here.
    std::string savedC = std::setlocale(LC_ALL, nullptr);
    // A named global C++ locale also sets the C locale, so both ways of printing would write 2.5
    // as "2,5". The constructor throws where de_DE.UTF-8 is not installed.
    std::locale old = std::locale::global(std::locale("de_DE.UTF-8"));
    auto args = platform::MovieScriptArguments("s", "f", 2.5, "m");
    std::locale::global(old);
    // Comes after the C++ locale is put back, since that step may itself set the C locale.
    std::setlocale(LC_ALL, savedC.c_str());
    EXPECT_EQ(args, (std::vector<std::string>{"s", "f", "2.5", "m"}));
}

// A child's end and its result on descriptor 3, whatever else it prints; the limit and the caller's
// stop end a child that would run on.
TEST(ResultChannel, TellsHowTheChildEndedAndKeepsItsResultApart) {
    using End = platform::ChildRun::End;
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        double seconds;
        bool stop;
        End end;
        // The exit status for Exited, the signal number for Signalled, and -1 for the other ends.
        int code;
        std::string result;
    };
    // A child blocks once the pipe is full, so the caller has to read while the child still runs;
    // waiting for its end first would leave both waiting.
    const std::string big(300000, 'x');  // several times what a pipe holds at once
    // The first row's result needs an explicit length of 3, as a string made from the literal
    // alone would stop at the zero byte. "noise" goes to standard output and must not show up in
    // the result. The last row shows that a bare "sh" is not searched for in PATH.
    const Case cases[] = {
        {"result",
         {"/bin/sh", "-c", "echo noise; printf 'a\\0b' >&3"},
         20,
         false,
         End::Exited,
         0,
         std::string("a\0b", 3)},
        {"large result",
         {"/bin/sh", "-c", "head -c 300000 /dev/zero | tr '\\0' x >&3"},
         20,
         false,
         End::Exited,
         0,
         big},
        {"exit status", {"/bin/sh", "-c", "printf part >&3; exit 4"}, 20, false, End::Exited, 4, "part"},
        {"crash", {"/bin/sh", "-c", "kill -SEGV $$"}, 20, false, End::Signalled, SIGSEGV, ""},
        {"hang", {"/bin/sleep", "30"}, 0.3, false, End::TimedOut, -1, ""},
        {"hang after closing the channel",
         {"/bin/sh", "-c", "exec 3>&-; sleep 30"},
         0.3,
         false,
         End::TimedOut,
         -1,
         ""},
        {"stopped by the caller", {"/bin/sleep", "30"}, 20, true, End::Stopped, -1, ""},
        {"no such program", {"/nonexistent/zeblin-child"}, 20, false, End::NotStarted, -1, ""},
        {"not a path", {"sh", "-c", "true"}, 20, false, End::NotStarted, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int asked = 0;
        const auto started = std::chrono::steady_clock::now();
        // The callback returns true to let the child go on. In the row with stop it answers true
        // twice and false at the third question, when asked reaches 3. In the other rows asked is
        // not counted and the answer stays true.
        const platform::ChildRun run =
            platform::RunWithResultChannel(c.argv, c.seconds, [&] { return !(c.stop && ++asked > 2); });
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(run.end, c.end);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.result, c.result);
        // Well below the 30 seconds of the sleeping children and the 20 second limit, so a pass
        // means that the child was ended and not waited out.
        EXPECT_LT(took, 10.0);
    }
}

// The child gets the caller's environment with the given entries in place of the caller's own.
TEST(ResultChannel, TheChildGetsTheCallersEnvironmentWithTheGivenEntriesInstead) {
    setenv("ZEBLIN_CHANNEL_A", "caller", 1);
    // This name begins with the whole of the replaced one, so an entry matched without its "="
    // would be lost here.
    setenv("ZEBLIN_CHANNEL_AB", "kept", 1);
    setenv("ZEBLIN_CHANNEL_C", "inherited", 1);
    // Four outcomes in one line: A is replaced, AB kept, B added and C inherited. The empty third
    // argument means that no stop callback is given.
    const platform::ChildRun run = platform::RunWithResultChannel(
        {"/bin/sh", "-c",
         "printf '%s|%s|%s|%s' \"$ZEBLIN_CHANNEL_A\" \"$ZEBLIN_CHANNEL_AB\" \"$ZEBLIN_CHANNEL_B\" "
         "\"$ZEBLIN_CHANNEL_C\" >&3"},
        20, {}, {"ZEBLIN_CHANNEL_A=given", "ZEBLIN_CHANNEL_B=added"});
    unsetenv("ZEBLIN_CHANNEL_A");
    unsetenv("ZEBLIN_CHANNEL_AB");
    unsetenv("ZEBLIN_CHANNEL_C");
    EXPECT_EQ(run.end, platform::ChildRun::End::Exited);
    EXPECT_EQ(run.result, "given|kept|added|inherited");
}

// A thread held to one core, as taskset or a container's cpuset hold a process, counts one core while
// the machine still reports all of its own; an unrestricted one counts those it may run on.
TEST(MachineCores, CountTheCoresTheThreadMayRunOn) {
    cpu_set_t own;
    ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
    // Compared with the thread's own mask and not with the number of cores in the machine, so it
    // also holds when the tests themselves run restricted.
    EXPECT_EQ(platform::UsableCores(), unsigned(CPU_COUNT(&own)));
    // The first core of the mask is used because core 0 may be outside it, and a thread cannot be
    // moved to a core it is not allowed.
    int first = 0;
    while (!CPU_ISSET(first, &own)) ++first;
    unsigned held = 0;
    // Affinity belongs to a thread on Linux, so narrowing it in a thread of its own leaves the
    // later tests alone. The join makes held readable afterwards; it stays 0, and the test fails,
    // if the mask could not be set.
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof one, &one) == 0) held = platform::UsableCores();
    }).join();
    EXPECT_EQ(held, 1u);
}
