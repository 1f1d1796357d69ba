// Starts the built program as a user would, under the test's display, and checks that its window
// comes up with the full layout and that closing it writes the settings file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>

#include "FrameTestSupport.h"
#include "scene/Profile.h"

extern char** environ;

using namespace zeblin::test;

namespace {

bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The first line a shell command prints.
std::string FirstLine(const std::string& command) {
    std::string line;
    if (FILE* out = popen(command.c_str(), "r")) {
        char buffer[256];
        if (fgets(buffer, sizeof buffer, out)) line = buffer;
        pclose(out);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

// Everything a shell command prints.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* out = popen(command.c_str(), "r")) {
        char buffer[256];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
        pclose(out);
    }
    return text;
}

// Polls a condition every 100 ms for at most the given number of tries.
template <typename F>
bool Eventually(F condition, int tries) {
    for (int i = 0; i < tries; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Starts the program with the variables of env added to (or replacing) the test's own, and its error
// output in errorFile when one is named. An assertion of the toolkit ends the program with its text on
// that output, in place of the box a user would get: the tests fail on it.
pid_t Spawn(const std::string& program, std::vector<std::string> env,
            const std::string& errorFile = std::string(), std::vector<std::string> arguments = {}) {
    env.push_back("ZEBLIN_FATAL_ASSERTS=1");
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        bool replaced = false;
        for (const std::string& mine : env)
            if (v.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0) replaced = true;
        if (!replaced) vars.push_back(v);
    }
    vars.insert(vars.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// The window's rectangle on the screen as xdotool reads it; empty when it cannot.
wxRect ScreenRectOf(const std::string& window) {
    wxRect rect;
    for (const char* key : {"X", "Y", "WIDTH", "HEIGHT"}) {
        const std::string line = FirstLine("timeout -s KILL 10 xdotool getwindowgeometry --shell " + window +
                                           " 2>/dev/null | grep '^" + key + "='");
        const int value = line.empty() ? 0 : std::atoi(line.c_str() + line.find('=') + 1);
        (key[0] == 'X' ? rect.x : key[0] == 'Y' ? rect.y : key[0] == 'W' ? rect.width : rect.height) = value;
    }
    return rect;
}

}  // namespace

TEST(ProgramTest, WindowAppearsWithItsLayoutAndClosingWritesTheSettings) {
    ZEBLIN_REQUIRE_DISPLAY();
    if (!HaveTool("xdotool") || !HaveTool("import")) GTEST_SKIP() << "xdotool or ImageMagick missing";
    const std::string program = ProgramDir() + "/zeblin";
    ASSERT_EQ(access(program.c_str(), X_OK), 0) << program;

    TempDir home;
    const std::string config = home.Path() + "/config";
    const pid_t pid = Spawn(program, {"XDG_CONFIG_HOME=" + config, "XDG_DATA_HOME=" + home.Path() + "/data",
                                      "HOME=" + home.Path()});
    ASSERT_GT(pid, 0);

    // The program's own window: other tests running beside this one show frames of the same name.
    // The toolkit may map the frame before it has its size, or replace the first window it showed, so
    // the window and its rectangle are read again until the rectangle is the frame's.
    std::string window;
    wxRect rect;
    auto readRect = [&] {
        rect = ScreenRectOf(window);
        return rect.width >= 640 && rect.height >= 400;
    };
    const bool shown = Eventually(
        [&] {
            window = FirstLine("timeout -s KILL 10 xdotool search --all --onlyvisible --pid " +
                               std::to_string(pid) + " --name '^Zeblin$' 2>/dev/null");
            return !window.empty() && readRect();
        },
        300);
    if (!shown && window.empty()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        FAIL() << "no window named Zeblin";
    }
    EXPECT_GE(rect.width, 640);
    EXPECT_GE(rect.height, 400);

    // The screen shows the layout in that rectangle once it is painted: many colours, not one blank
    // field. Every outside tool runs under a time limit, so that none can hold the display for long.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const std::string shot = home.File("screen.png");
    int colours = 0;
    wxImage image;
    Eventually(
        [&] {
            if (std::system(
                    ("timeout -s KILL 20 import -window root " + shot + " >/dev/null 2>&1").c_str()) != 0)
                return false;
            if (!image.LoadFile(shot, wxBITMAP_TYPE_PNG)) return false;
            const wxRect inside = rect.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
            std::set<unsigned> seen;
            const unsigned char* p = image.GetData();
            for (int y = inside.y; y < inside.GetBottom(); y += 3)
                for (int x = inside.x; x < inside.GetRight(); x += 3) {
                    const unsigned char* px = p + 3 * (long(y) * image.GetWidth() + x);
                    seen.insert(unsigned(px[0]) << 16 | unsigned(px[1]) << 8 | px[2]);
                }
            colours = int(seen.size());
            return colours > 20;
        },
        100);
    EXPECT_GT(colours, 20) << "the screenshot looks blank";
    if (const char* keep = std::getenv("ZEBLIN_KEEP_SCREENSHOT")) wxCopyFile(shot, keep);

    kill(pid, SIGTERM);
    int status = 0;
    const bool ended = Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 300);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "the program did not close on SIGTERM";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const std::string settings = ReadFileBytes(config + "/Zeblin/Zeblin.config");
    EXPECT_NE(settings.find("WindowPosition="), std::string::npos) << settings;
    EXPECT_NE(settings.find("ShowFileBrowser=1 240"), std::string::npos) << settings;
    EXPECT_TRUE(wxDirExists(home.Path() + "/data/Zeblin"));
}

TEST(ProgramTest, StartsAndClosesWithoutACriticalOfTheToolkit) {
    ZEBLIN_REQUIRE_DISPLAY();
    if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool missing";
    const std::string program = ProgramDir() + "/zeblin";
    ASSERT_EQ(access(program.c_str(), X_OK), 0) << program;

    TempDir home;
    // Every GTK or GLib critical ends the program at once, so it cannot close normally after one.
    const pid_t pid = Spawn(
        program, {"XDG_CONFIG_HOME=" + home.Path() + "/config", "XDG_DATA_HOME=" + home.Path() + "/data",
                  "HOME=" + home.Path(), "G_DEBUG=fatal-criticals"});
    ASSERT_GT(pid, 0);
    int status = 0;
    bool ended = false;
    const bool shown = Eventually(
        [&] {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                return true;
            }
            return !FirstLine("timeout -s KILL 10 xdotool search --all --onlyvisible --pid " +
                              std::to_string(pid) + " --name '^Zeblin$' 2>/dev/null")
                        .empty();
        },
        300);
    ASSERT_FALSE(ended) << "the program ended during start-up, status " << status;
    ASSERT_TRUE(shown) << "no window named Zeblin";
    // The window's layout, the file browser pane and the first idle work run meanwhile.
    ended = Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20);
    ASSERT_FALSE(ended) << "the program ended after start-up, status " << status;

    kill(pid, SIGTERM);
    ended = Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 300);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "the program did not close on SIGTERM";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

namespace {

// The whole screen saved as the PNG file shot and read back; not Ok when it could not be taken.
wxImage Screenshot(const std::string& shot) {
    wxImage image;
    if (std::system(("timeout -s KILL 20 import -window root " + shot + " >/dev/null 2>&1").c_str()) != 0)
        return image;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    image.LoadFile(shot, wxBITMAP_TYPE_PNG);
    return image;
}

// The screen's pixels inside the rectangle, or an empty list when no screenshot could be taken.
std::vector<unsigned> ScreenPixels(const std::string& shot, const wxRect& rect) {
    std::vector<unsigned> pixels;
    const wxImage image = Screenshot(shot);
    if (!image.IsOk()) return pixels;
    const wxRect inside = rect.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
    const unsigned char* p = image.GetData();
    for (int y = inside.y; y < inside.GetBottom(); ++y)
        for (int x = inside.x; x < inside.GetRight(); ++x) {
            const unsigned char* px = p + 3 * (long(y) * image.GetWidth() + x);
            pixels.push_back(unsigned(px[0]) << 16 | unsigned(px[1]) << 8 | px[2]);
        }
    return pixels;
}

size_t CountDifferent(const std::vector<unsigned>& a, const std::vector<unsigned>& b) {
    size_t n = a.size() == b.size() ? 0 : std::max(a.size(), b.size());
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
    return n;
}

// Runs xdotool under a time limit; true when it succeeded.
bool Xdo(const std::string& arguments) {
    return std::system(("timeout -s KILL 20 xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// What the tests of the running program need: the display, the outside tools that drive and read it
// (skipped without them) and the built program (a failure without it).
#define ZEBLIN_REQUIRE_PROGRAM_AND_TOOLS()                                              \
    do {                                                                                \
        ZEBLIN_REQUIRE_DISPLAY();                                                       \
        if (!HaveTool("xdotool") || !HaveTool("import") || !HaveTool("xwininfo"))       \
            GTEST_SKIP() << "xdotool, xwininfo or ImageMagick missing";                 \
        ASSERT_EQ(access((ProgramDir() + "/zeblin").c_str(), X_OK), 0) << ProgramDir(); \
    } while (0)

// The built program started as a user starts it, with its settings, data and home folders in the
// test's folder (config/, data/) and the further variables given; it is killed at the end of the test if
// it still runs. An assertion of the toolkit that it met fails the test.
class RunningProgram {
  public:
    // The launcher, when one is given, is a program that starts the program in its own place with
    // other rights or limits (its arguments, then the program's path and arguments follow).
    explicit RunningProgram(const TempDir& home, const std::vector<std::string>& variables = {},
                            const std::vector<std::string>& arguments = {},
                            const std::vector<std::string>& launcher = {})
        : errorFile(home.File("program-errors.txt")),
          pid(Spawn(launcher.empty() ? ProgramDir() + "/zeblin" : launcher[0], Environment(home, variables),
                    errorFile, Arguments(launcher, arguments))) {}
    ~RunningProgram() {
        if (pid > 0 && !ended_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        const std::string errors = ReadFileBytes(errorFile);
        if (errors.find("wx assertion failed") != std::string::npos)
            ADD_FAILURE() << "the program met an assertion:\n" << errors;
        else if (::testing::Test::HasFailure() && !errors.empty())
            std::fprintf(stderr, "the program's error output:\n%s", errors.c_str());
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // The id of a visible window of the program whose title matches, or empty after about 20 s.
    std::string WindowNamed(const std::string& name, int tries = 200) const {
        std::string id;
        Eventually(
            [&] {
                id = VisibleWindow(name);
                return !id.empty();
            },
            tries);
        return id;
    }
    // The program's main window once it is shown and has settled, or empty after about 20 s.
    std::string MainWindow() const {
        const std::string id = WindowNamed("^Zeblin$");
        if (!id.empty()) std::this_thread::sleep_for(std::chrono::seconds(2));
        return id;
    }
    // Keys to a visible window of the program once it is there; false when it is not or they could
    // not be sent.
    bool KeysTo(const std::string& name, const std::string& keys) const {
        const std::string id = WindowNamed(name);
        if (id.empty() || !Xdo("windowfocus --sync " + id)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return Xdo("key --clearmodifiers --delay 150 " + keys);
    }
    // True once the program has settled, within about 30 s: its threads used almost no CPU time for
    // half a second. Keys sent while it still takes in a change can be lost: it takes in a scene
    // change with every window disabled, which drops keys and closes an open menu.
    bool Settled() const {
        auto cpuTicks = [this] {
            const std::string stat = ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
            const size_t close = stat.rfind(')');
            if (close == std::string::npos) return -1LL;
            std::istringstream fields(stat.substr(close + 2));
            std::string field;
            long long user = 0, system = 0;
            // The state is the first field after the name; user and system time are the 12th and 13th.
            for (int i = 0; i < 11 && fields >> field;) ++i;
            return fields >> user >> system ? user + system : -1LL;
        };
        long long before = cpuTicks();
        for (int i = 0; i < 60 && before >= 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const long long now = cpuTicks();
            if (now >= 0 && now - before <= 2) return true;
            before = now;
        }
        return false;
    }
    // True when no visible window of the program has a matching title within about 10 s.
    bool WindowGone(const std::string& name) const {
        return Eventually([&] { return VisibleWindow(name).empty(); }, 100);
    }
    // Whether the program has ended within the given tenths of a second; its wait status in status.
    bool EndsWithin(int tries, int& status) {
        ended_ = ended_ || Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, tries);
        return ended_;
    }

    const std::string errorFile;
    const pid_t pid;

  private:
    bool ended_ = false;
    // The folders in the test's home, unless a variable given names another.
    static std::vector<std::string> Environment(const TempDir& home,
                                                const std::vector<std::string>& variables) {
        std::vector<std::string> env = variables;
        for (const std::string& folder : {"XDG_CONFIG_HOME=" + home.Path() + "/config",
                                          "XDG_DATA_HOME=" + home.Path() + "/data", "HOME=" + home.Path()}) {
            const std::string name = folder.substr(0, folder.find('=') + 1);
            if (std::none_of(variables.begin(), variables.end(),
                             [&](const std::string& v) { return v.compare(0, name.size(), name) == 0; }))
                env.push_back(folder);
        }
        return env;
    }
    static std::vector<std::string> Arguments(const std::vector<std::string>& launcher,
                                              const std::vector<std::string>& arguments) {
        if (launcher.empty()) return arguments;
        std::vector<std::string> all(launcher.begin() + 1, launcher.end());
        all.push_back(ProgramDir() + "/zeblin");
        all.insert(all.end(), arguments.begin(), arguments.end());
        return all;
    }
    std::string VisibleWindow(const std::string& name) const {
        return FirstLine("timeout -s KILL 10 xdotool search --all --onlyvisible --pid " +
                         std::to_string(pid) + " --name '" + name + "' 2>/dev/null");
    }
};

// Writes a settings file of the program (config/Zeblin/Zeblin.config) and makes its data folder.
void WriteSettings(const TempDir& home, const std::string& text) {
    ASSERT_TRUE(wxFileName::Mkdir(home.Path() + "/config/Zeblin", 0777, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxFileName::Mkdir(home.Path() + "/data/Zeblin", 0777, wxPATH_MKDIR_FULL));
    wxFFile settings(home.Path() + "/config/Zeblin/Zeblin.config", "w");
    ASSERT_TRUE(settings.IsOpened());
    settings.Write(text);
}

}  // namespace

// Opens a point file whose profile defines vectors, asks for them with the view's keys v, v and
// confirms with Enter: the page then draws the vectors, and the View menu has changed its check.
TEST(ProgramTest, KeysVVInTheViewDrawTheProfilesVectors) {
    ZEBLIN_REQUIRE_PROGRAM_AND_TOOLS();

    TempDir home;
    WriteSettings(home, "[Activity]\nProfile=Arrows\n");
    {
        Profile arrows;
        arrows.Vectors = "VX,VY,VZ";
        arrows.PointSize = 4;
        ASSERT_TRUE(arrows.SaveToFile(home.Path() + "/data/Zeblin/Arrows.profile"));
    }
    // A ring of points in the plane z = 0 ... 1, each with a long vector along x.
    const std::string points = home.File("points.csv");
    {
        wxFFile file(points, "w");
        ASSERT_TRUE(file.IsOpened());
        file.Write("X,Y,Z,VX,VY,VZ\n");
        for (int i = 0; i < 40; ++i)
            file.Write(wxString::Format("%g,%g,%g,0.5,0.2,0\n", std::cos(i * 0.157), std::sin(i * 0.157),
                                        (i % 2) * 1.0));
    }

    const RunningProgram running(home);
    ASSERT_GT(running.pid, 0);
    auto windowNamed = [&](const std::string& name) { return running.WindowNamed(name); };
    auto xdo = Xdo;

    const std::string frame = running.MainWindow();
    ASSERT_FALSE(frame.empty()) << "no window named Zeblin";
    ASSERT_TRUE(xdo("windowfocus --sync " + frame));
    ASSERT_TRUE(xdo("key --clearmodifiers ctrl+o"));
    const std::string chooser = windowNamed("^Open File$");
    ASSERT_FALSE(chooser.empty()) << "no file dialog";
    ASSERT_TRUE(xdo("windowfocus --sync " + chooser));
    ASSERT_TRUE(xdo("type --delay 30 '" + points + "'"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(xdo("key --clearmodifiers Return"));
    const std::string options = windowNamed("^File Processing Options$");
    ASSERT_FALSE(options.empty()) << "no options dialog";
    ASSERT_TRUE(xdo("windowfocus --sync " + options));
    ASSERT_TRUE(xdo("key --clearmodifiers alt+o"));  // Load
    std::this_thread::sleep_for(std::chrono::seconds(3));

    // The frame's rectangle: the page is the only part of it that the vectors change.
    const wxRect rect = ScreenRectOf(frame);
    ASSERT_GT(rect.width, 400);
    const wxPoint middle(rect.x + rect.width / 2, rect.y + rect.height / 2);
    const std::vector<unsigned> before = ScreenPixels(home.File("points.png"), rect);
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(xdo("key --clearmodifiers alt+v"));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const std::vector<unsigned> menuBefore = ScreenPixels(home.File("menu1.png"), rect);
    ASSERT_TRUE(xdo("key --clearmodifiers Escape"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // Into the view (a click without a drag leaves the camera), then v, v.
    ASSERT_TRUE(xdo("mousemove " + std::to_string(middle.x) + " " + std::to_string(middle.y) + " click 1"));
    ASSERT_TRUE(xdo("key --clearmodifiers --delay 200 v v"));
    const std::string setup = windowNamed("^Vector Setup$");
    ASSERT_FALSE(setup.empty()) << "no vector dialog";
    ASSERT_TRUE(xdo("windowfocus --sync " + setup));
    // The scale field, a new scale and Enter at once.
    ASSERT_TRUE(xdo("key --clearmodifiers Tab ctrl+a"));
    ASSERT_TRUE(xdo("type --delay 30 3"));
    ASSERT_TRUE(xdo("key --clearmodifiers Return"));
    ASSERT_TRUE(running.WindowGone("^Vector Setup$")) << "the vector dialog stayed open";
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::vector<unsigned> after = ScreenPixels(home.File("vectors.png"), rect);
    EXPECT_GT(CountDifferent(before, after), 200u) << "the page looks as it did with points";

    ASSERT_TRUE(xdo("windowfocus --sync " + frame));
    ASSERT_TRUE(xdo("key --clearmodifiers alt+v"));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const std::vector<unsigned> menuAfter = ScreenPixels(home.File("menu2.png"), rect);
    ASSERT_TRUE(xdo("key --clearmodifiers Escape"));
    EXPECT_GT(CountDifferent(menuBefore, menuAfter), 0u) << "the View menu shows the same check";
    if (const char* keep = std::getenv("ZEBLIN_KEEP_SCREENSHOT")) wxCopyFile(home.File("menu2.png"), keep);
}

namespace {

// The share of the icon's opaque pixels that the screen shows at (x, y) in their own colour.
double IconMatch(const wxImage& screen, const wxImage& icon, int x, int y) {
    int opaque = 0, same = 0;
    for (int j = 0; j < icon.GetHeight(); ++j)
        for (int i = 0; i < icon.GetWidth(); ++i) {
            if (icon.HasAlpha() ? icon.GetAlpha(i, j) < 200 : icon.IsTransparent(i, j)) continue;
            ++opaque;
            if (x + i < 0 || y + j < 0 || x + i >= screen.GetWidth() || y + j >= screen.GetHeight()) continue;
            const int d = std::abs(screen.GetRed(x + i, y + j) - icon.GetRed(i, j)) +
                          std::abs(screen.GetGreen(x + i, y + j) - icon.GetGreen(i, j)) +
                          std::abs(screen.GetBlue(x + i, y + j) - icon.GetBlue(i, j));
            same += d < 60;
        }
    return opaque ? double(same) / opaque : 0;
}

// Where in the area the screen shows the icon best.
wxPoint BestIconPlace(const wxImage& screen, const wxImage& icon, const wxRect& area) {
    wxPoint best;
    double match = -1;
    for (int y = area.y; y < area.GetBottom(); ++y)
        for (int x = area.x; x < area.GetRight(); ++x) {
            const double m = IconMatch(screen, icon, x, y);
            if (m > match) {
                match = m;
                best = wxPoint(x, y);
            }
        }
    return best;
}

// The screen rectangle of the largest window inside the given one: the 3-D view has a window of its
// own in the frame. Empty when there is none.
wxRect LargestInnerWindow(const std::string& window) {
    wxRect largest;
    if (FILE* out =
            popen(("timeout -s KILL 10 xwininfo -tree -id " + window + " 2>/dev/null").c_str(), "r")) {
        char line[512];
        while (fgets(line, sizeof line, out)) {
            // "     0x1e0000b (has no name): ()  800x600+250+80  +250+80": size, place in the parent,
            // place on the screen.
            int w = 0, h = 0, x = 0, y = 0, sx = 0, sy = 0;
            const char* geometry = std::strstr(line, ")  ");
            if (!geometry || std::sscanf(geometry + 3, "%dx%d%d%d %d%d", &w, &h, &x, &y, &sx, &sy) != 6)
                continue;
            if (long(w) * h > long(largest.width) * largest.height) largest = wxRect(sx, sy, w, h);
        }
        pclose(out);
    }
    return largest;
}

// How many pixels of the rectangle changed colour by more than 150 (summed over the channels).
int StronglyChanged(const wxImage& a, const wxImage& b, const wxRect& rect) {
    int n = 0;
    for (int y = rect.y; y < rect.GetBottom(); ++y)
        for (int x = rect.x; x < rect.GetRight(); ++x) {
            if (x < 0 || y < 0 || x >= a.GetWidth() || y >= a.GetHeight() || x >= b.GetWidth() ||
                y >= b.GetHeight())
                continue;
            n += std::abs(a.GetRed(x, y) - b.GetRed(x, y)) + std::abs(a.GetGreen(x, y) - b.GetGreen(x, y)) +
                     std::abs(a.GetBlue(x, y) - b.GetBlue(x, y)) >
                 150;
        }
    return n;
}

// A series of steps files in the folder (the same ring of points in each step, so that only the
// caption tells the steps apart), the profile "Steps" that captions them and settings that open the
// file dialog there.
void WriteSeries(const TempDir& home, const std::string& series, int steps) {
    ASSERT_TRUE(wxFileName::Mkdir(series, 0777, wxPATH_MKDIR_FULL));
    // The file dialog opens in the most recent folder: the series' own.
    ASSERT_NO_FATAL_FAILURE(WriteSettings(
        home, "[Activity]\nProfile=Steps\nOpenView=Time Series\n[RecentFolders]\n0=" + series + "\n"));
    Profile profile;
    profile.AnimationTitle = "Step %S of %F";
    profile.PointSize = 6;
    ASSERT_TRUE(profile.SaveToFile(home.Path() + "/data/Zeblin/Steps.profile"));
    for (int step = 1; step <= steps; ++step) {
        wxFFile file(wxString::Format("%s/run_%04d.csv", series, step), "w");
        ASSERT_TRUE(file.IsOpened());
        file.Write("X,Y,Z,T\n");
        for (int i = 0; i < 40; ++i)
            file.Write(wxString::Format("%g,%g,0,%d\n", std::cos(i * 0.157), std::sin(i * 0.157), i * step));
    }
}

// File > Open of every file of the folder the dialog opens in, loaded as one series.
void OpenAllFilesOfTheFolder(const RunningProgram& running, const std::string& frame) {
    ASSERT_TRUE(Xdo("windowfocus --sync " + frame));
    ASSERT_TRUE(Xdo("key --clearmodifiers ctrl+o"));
    const std::string chooser = running.WindowNamed("^Open File$");
    ASSERT_FALSE(chooser.empty()) << "no file dialog";
    ASSERT_TRUE(Xdo("windowfocus --sync " + chooser));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // All files of the folder: the list has the focus when the dialog opens.
    ASSERT_TRUE(Xdo("key --clearmodifiers ctrl+a"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Xdo("key --clearmodifiers Return"));
    const std::string options = running.WindowNamed("^File Processing Options$");
    ASSERT_FALSE(options.empty()) << "no options dialog";
    ASSERT_TRUE(Xdo("windowfocus --sync " + options));
    ASSERT_TRUE(Xdo("key --clearmodifiers alt+o"));  // Load
    ASSERT_TRUE(running.WindowGone("^File Processing Options$"));
    std::this_thread::sleep_for(std::chrono::seconds(3));
}

// The names of the folder's files (or folders) that match the pattern, sorted.
std::vector<std::string> FilesIn(const std::string& folder, const std::string& pattern,
                                 int kind = wxDIR_FILES) {
    std::vector<std::string> names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.IsOpened() && dir.GetFirst(&name, pattern, kind); more; more = dir.GetNext(&name))
        names.push_back(name.ToStdString());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Three point files chosen together in the Open File dialog make a series; the key a in the view plays
// it: the tool shows Stop, the caption stands in the view, each step's frame is recorded once, and
// Escape stops the play and brings Play back.
TEST(ProgramTest, KeyAPlaysASeriesOfThreePointFilesRecordingEachFrameUntilEscape) {
    ZEBLIN_REQUIRE_PROGRAM_AND_TOOLS();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxImage play(ProgramDir() + "/Images/PlayAnimationButton32x32.png", wxBITMAP_TYPE_PNG);
    wxImage stop(ProgramDir() + "/Images/StopAnimationButton32x32.png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(play.IsOk() && stop.IsOk());

    TempDir home;
    const std::string series = home.Path() + "/series";
    ASSERT_NO_FATAL_FAILURE(WriteSeries(home, series, 3));
    const RunningProgram running(home);
    ASSERT_GT(running.pid, 0);
    const std::string frame = running.MainWindow();
    ASSERT_FALSE(frame.empty()) << "no window named Zeblin";
    ASSERT_NO_FATAL_FAILURE(OpenAllFilesOfTheFolder(running, frame));

    const wxRect rect = ScreenRectOf(frame);
    const wxRect view = LargestInnerWindow(frame);
    ASSERT_GT(view.width, 200) << "no view in the frame";
    const wxImage before = Screenshot(home.File("before.png"));
    ASSERT_TRUE(before.IsOk());
    // The tools run along the top of the frame, above the view.
    const wxRect tools(rect.x, rect.y, rect.width, std::max(40, view.y - rect.y));
    const wxPoint tool = BestIconPlace(before, play, tools);
    ASSERT_GT(IconMatch(before, play, tool.x, tool.y), 0.9) << "no Play tool";

    // Into the view (a click without a drag leaves the camera), then a.
    const wxPoint middle(view.x + view.width / 2, view.y + view.height / 2);
    ASSERT_TRUE(Xdo("mousemove " + std::to_string(middle.x) + " " + std::to_string(middle.y) + " click 1"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Xdo("key --clearmodifiers a"));

    // The frames go to a new folder beside the files, one per step; later passes replay them.
    std::string folder;
    const std::vector<std::string> expected{"image00000.jpg", "image00001.jpg", "image00002.jpg"};
    const bool recorded = Eventually(
        [&] {
            const std::vector<std::string> folders = FilesIn(series, "Zeblin_Animation_*", wxDIR_DIRS);
            if (folders.size() != 1) return false;
            folder = series + "/" + folders[0];
            return FilesIn(folder, "*.jpg") == expected;
        },
        150);
    ASSERT_TRUE(recorded) << "frames in '" << folder << "'";
    const wxImage playing = Screenshot(home.File("playing.png"));
    ASSERT_TRUE(playing.IsOk());
    if (const char* keep = std::getenv("ZEBLIN_KEEP_SCREENSHOT")) wxCopyFile(home.File("playing.png"), keep);
    EXPECT_GT(IconMatch(playing, stop, tool.x, tool.y), 0.9) << "the tool does not show Stop";
    EXPECT_LT(IconMatch(playing, play, tool.x, tool.y), 0.6);
    // The caption stands in the view's upper left corner; the points are the same in every step.
    const wxRect corner(view.x, view.y, view.width / 2, view.height / 8);
    EXPECT_GT(StronglyChanged(before, playing, corner), 40) << "no caption";
    // Each frame is the view's size, made even.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
    const wxImage first(folder + "/image00000.jpg", wxBITMAP_TYPE_JPEG);
    ASSERT_TRUE(first.IsOk());
    EXPECT_EQ(first.GetWidth(), view.width & ~1);
    EXPECT_EQ(first.GetHeight(), view.height & ~1);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(FilesIn(folder, "*.jpg"), expected) << "a replayed pass recorded again";

    ASSERT_TRUE(Xdo("key --clearmodifiers Escape"));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const wxImage stopped = Screenshot(home.File("stopped.png"));
    ASSERT_TRUE(stopped.IsOk());
    EXPECT_GT(IconMatch(stopped, play, tool.x, tool.y), 0.9) << "the tool does not show Play";
    EXPECT_LT(StronglyChanged(before, stopped, corner), 10) << "the caption stayed";
    EXPECT_EQ(FilesIn(folder, "*.jpg"), expected);
}

// A signal while a play records its frames ends the program within two seconds: the recording stops
// between two frames, and the frames' folder goes as at any close of the page (a frame cut short or
// a new file never put in place would keep it).
TEST(ProgramTest, ASignalWhileAPlayRecordsEndsTheProgramSoonAndLeavesNoFrameBehind) {
    ZEBLIN_REQUIRE_PROGRAM_AND_TOOLS();
    TempDir home;
    const std::string series = home.Path() + "/series";
    const int steps = 40;  // 8 s of frames at the profile's 200 ms
    ASSERT_NO_FATAL_FAILURE(WriteSeries(home, series, steps));
    RunningProgram running(home);
    ASSERT_GT(running.pid, 0);
    const std::string frame = running.MainWindow();
    ASSERT_FALSE(frame.empty()) << "no window named Zeblin";
    ASSERT_NO_FATAL_FAILURE(OpenAllFilesOfTheFolder(running, frame));
    const wxRect view = LargestInnerWindow(frame);
    ASSERT_GT(view.width, 200) << "no view in the frame";
    const std::string middle =
        std::to_string(view.x + view.width / 2) + " " + std::to_string(view.y + view.height / 2);
    ASSERT_TRUE(Xdo("mousemove " + middle + " click 1"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Xdo("key --clearmodifiers a"));

    std::string folder;
    const bool recording = Eventually(
        [&] {
            const std::vector<std::string> folders = FilesIn(series, "Zeblin_Animation_*", wxDIR_DIRS);
            if (folders.size() != 1) return false;
            folder = series + "/" + folders[0];
            return FilesIn(folder, "*.jpg").size() >= 3;
        },
        150);
    ASSERT_TRUE(recording) << "no frames in '" << folder << "'";
    const size_t framesBefore = FilesIn(folder, "*.jpg").size();
    kill(running.pid, SIGTERM);
    const auto sent = std::chrono::steady_clock::now();
    int status = 0;
    ASSERT_TRUE(running.EndsWithin(100, status)) << "still running 10 s after the signal";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    std::printf("the program ended %.2f s after the signal\n", seconds);
    EXPECT_LT(seconds, 2.0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    EXPECT_LT(framesBefore, size_t(steps)) << "the play had recorded every step before the signal";
    EXPECT_EQ(FilesIn(series, "*", wxDIR_DIRS | wxDIR_HIDDEN), std::vector<std::string>{})
        << "the frames' folder stayed";
}

namespace {

// The bounds (x0, x1, y0, y1, z0, z1) of the vertices of an OBJ file; empty when it has none.
std::vector<double> ObjBounds(const std::string& path) {
    std::vector<double> bounds;
    const std::string text = ReadFileBytes(path);
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        double v[3];
        if (text.compare(at, 2, "v ") == 0 &&
            std::sscanf(text.substr(at + 2, end - at - 2).c_str(), "%lf %lf %lf", &v[0], &v[1], &v[2]) == 3) {
            if (bounds.empty()) bounds = {v[0], v[0], v[1], v[1], v[2], v[2]};
            for (int i = 0; i < 3; ++i) {
                bounds[2 * i] = std::min(bounds[2 * i], v[i]);
                bounds[2 * i + 1] = std::max(bounds[2 * i + 1], v[i]);
            }
        }
        at = end + 1;
    }
    return bounds;
}

// How many pixels of the rectangle differ from its upper left one (the background).
int PixelsOtherThanTheCorner(const wxImage& image, const wxRect& rect) {
    int n = 0;
    const wxRect inside = rect.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
    for (int y = inside.y; y < inside.GetBottom(); y += 2)
        for (int x = inside.x; x < inside.GetRight(); x += 2)
            n += image.GetRed(x, y) != image.GetRed(inside.x, inside.y) ||
                 image.GetGreen(x, y) != image.GetGreen(inside.x, inside.y) ||
                 image.GetBlue(x, y) != image.GetBlue(inside.x, inside.y);
    return n;
}

}  // namespace

// A new assembly, a box from the Object menu, Edit Geometry with a ratio of 2 and Scale, 10 in X and
// Translate, then OK: the part saved through Save Assembly As spans what the edits made of it and the
// view shows the larger part; Edit > Undo brings the box back in one step.
TEST(ProgramTest, AUserScalesAndMovesAnInsertedBoxInEditGeometryAndUndoesIt) {
    ZEBLIN_REQUIRE_PROGRAM_AND_TOOLS();
    TempDir home;
    ASSERT_NO_FATAL_FAILURE(WriteSettings(home, "[RecentFolders]\n0=" + home.Path() + "\n"));

    const RunningProgram running(home);
    ASSERT_GT(running.pid, 0);
    const std::string frame = running.MainWindow();
    ASSERT_FALSE(frame.empty()) << "no window named Zeblin";
    auto typeTo = [&](const std::string& window, const std::string& text) {
        return Xdo("windowfocus --sync " + running.WindowNamed(window)) &&
               Xdo("type --delay 40 '" + text + "'");
    };
    // Saves the assembly through File > Save Assembly As into the OBJ file and reads its bounds back.
    auto savedBounds = [&](const std::string& name) {
        const std::string path = home.File(name);
        if (!running.KeysTo("^Zeblin$", "alt+f y") || !running.KeysTo("^Save Assembly As$", "ctrl+a") ||
            !typeTo("^Save Assembly As$", path) || !running.KeysTo("^Save Assembly As$", "Return"))
            return std::vector<double>();
        Eventually([&] { return wxFileExists(path) && !ObjBounds(path).empty(); }, 100);
        return ObjBounds(path);
    };
    auto expectBounds = [](const std::vector<double>& bounds, const std::vector<double>& expected) {
        ASSERT_EQ(bounds.size(), 6u);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(bounds[i], expected[i], 1e-6) << i;
    };

    ASSERT_TRUE(running.KeysTo("^Zeblin$", "ctrl+n"));
    ASSERT_TRUE(running.KeysTo("^Select Profile$", "alt+o"));
    ASSERT_TRUE(running.WindowGone("^Select Profile$"));
    // The assembly's page and its menu bar come up meanwhile.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(running.KeysTo("^Zeblin$", "alt+o"));
    ASSERT_TRUE(running.KeysTo("^Zeblin$", "i b"));  // Object > Insert Object > Box...
    ASSERT_TRUE(running.KeysTo("^Create Box$", "Return"));
    ASSERT_TRUE(running.WindowGone("^Create Box$"));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const wxRect view = LargestInnerWindow(frame);
    ASSERT_GT(view.width, 200) << "no view in the frame";
    const wxImage inserted = Screenshot(home.File("inserted.png"));
    ASSERT_TRUE(inserted.IsOk());

    // The new box comes in unselected: the view's key n selects it for Edit Geometry. The ratio field
    // has the focus when the dialog opens; Tab goes on to Scale, then past the rotation's axis, button,
    // angle and box to X, and on to Translate.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(Xdo("mousemove " + std::to_string(view.x + view.width / 2) + " " +
                    std::to_string(view.y + view.height / 2) + " click 1"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Xdo("key --clearmodifiers n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(running.KeysTo("^Zeblin$", "ctrl+g"));
    const std::string edit = "^Edit Geometry - Box1$";
    ASSERT_TRUE(running.KeysTo(edit, "ctrl+a"));
    ASSERT_TRUE(typeTo(edit, "2"));
    ASSERT_TRUE(running.KeysTo(edit, "Tab space"));
    ASSERT_TRUE(running.KeysTo(edit, "Tab Tab Tab Tab Tab ctrl+a"));
    ASSERT_TRUE(typeTo(edit, "10"));
    ASSERT_TRUE(running.KeysTo(edit, "Tab space"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // OK is the last button of the dialog's bottom row.
    const wxRect dialog = ScreenRectOf(running.WindowNamed(edit));
    ASSERT_GT(dialog.width, 100);
    ASSERT_TRUE(Xdo("mousemove " + std::to_string(dialog.GetRight() - 55) + " " +
                    std::to_string(dialog.GetBottom() - 25) + " click 1"));
    ASSERT_TRUE(running.WindowGone(edit)) << "the dialog stayed open";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const wxImage edited = Screenshot(home.File("edited.png"));
    if (const char* keep = std::getenv("ZEBLIN_KEEP_SCREENSHOT")) wxCopyFile(home.File("edited.png"), keep);

    expectBounds(savedBounds("edited.obj"), {-90, 110, -100, 100, -100, 100});
    // The view shows the changed part.
    ASSERT_TRUE(edited.IsOk());
    EXPECT_GT(PixelsOtherThanTheCorner(inserted, view), 100);
    EXPECT_GT(PixelsOtherThanTheCorner(edited, view), 100);
    EXPECT_GT(StronglyChanged(inserted, edited, view), 100);

    ASSERT_TRUE(running.KeysTo("^Zeblin$", "ctrl+z"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    expectBounds(savedBounds("undone.obj"), {-50, 50, -50, 50, -50, 50});
}

namespace {

// A binary STL of a flat grid of 100 × 100 cells, two triangles each (20,000), over the square
// 0 ... 149 in x and y: the middle cell is 50 wide and high, every other one 1, so that the two
// triangles in the middle of the view are large enough to see.
std::string WriteGridStl(const std::string& path) {
    const auto at = [](int i) { return float(i + (i > 50 ? 49 : 0)); };
    std::string bytes(80, '\0');
    const auto put = [&](const void* data, size_t size) {
        bytes.append(static_cast<const char*>(data), size);
    };
    const uint32_t count = 2 * 100 * 100;
    put(&count, 4);
    const float up[3] = {0, 0, 1};
    const uint16_t attribute = 0;
    const auto triangle = [&](const float a[2], const float b[2], const float c[2]) {
        put(up, sizeof up);
        for (const float* p : {a, b, c}) {
            const float corner[3] = {p[0], p[1], 0};
            put(corner, sizeof corner);
        }
        put(&attribute, 2);
    };
    for (int j = 0; j < 100; ++j)
        for (int i = 0; i < 100; ++i) {
            const float a[2] = {at(i), at(j)}, b[2] = {at(i + 1), at(j)}, c[2] = {at(i + 1), at(j + 1)},
                        d[2] = {at(i), at(j + 1)};
            triangle(a, b, c);
            triangle(a, c, d);
        }
    wxFFile file(path, "wb");
    if (!file.IsOpened() || !file.Write(bytes.data(), bytes.size())) return std::string();
    return path;
}

}  // namespace

// File > Open of a 20,000-triangle STL with "Use Extended Reader" on an assembly page opens it as a
// CAD shape: a click in face picking (keys p, f) highlights the face under the cursor, one of the two
// large middle triangles, and the same click in shell picking (p, s) the whole sewn sheet. Opened as
// a plain mesh, both would highlight one triangle.
TEST(ProgramTest, AFacePickOnAnStlOpenedWithTheExtendedReaderHighlightsThatFace) {
    ZEBLIN_REQUIRE_PROGRAM_AND_TOOLS();
    TempDir home;
    ASSERT_NO_FATAL_FAILURE(WriteSettings(home, "[Activity]\nOpenView=Assembly\n"));
    const std::string stl = WriteGridStl(home.File("grid.stl"));
    ASSERT_FALSE(stl.empty());

    const RunningProgram running(home);
    ASSERT_GT(running.pid, 0);
    const std::string frame = running.MainWindow();
    ASSERT_FALSE(frame.empty()) << "no window named Zeblin";

    ASSERT_TRUE(running.KeysTo("^Zeblin$", "ctrl+o"));
    ASSERT_TRUE(Xdo("windowfocus --sync " + running.WindowNamed("^Open File$")));
    ASSERT_TRUE(Xdo("type --delay 30 '" + stl + "'"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Xdo("key --clearmodifiers Return"));
    // Load has the focus; back over Append, Cancel, the view, the two fields and "Use Background
    // Image" to "Use Extended Reader", which space ticks. The view is Assembly from the settings.
    const std::string options = "^File Processing Options$";
    ASSERT_TRUE(running.KeysTo(
        options, "shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Screenshot(home.File("options.png"));
    ASSERT_TRUE(running.KeysTo(options, "alt+o"));  // Load
    ASSERT_TRUE(running.WindowGone(options));
    // Reading and sewing the triangles (their dialog), then the page with its view.
    wxRect view;
    Eventually(
        [&] {
            view = LargestInnerWindow(frame);
            return view.width > 200;
        },
        1800);
    ASSERT_GT(view.width, 200) << "no view in the frame";
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::string middle =
        std::to_string(view.x + view.width / 2) + " " + std::to_string(view.y + view.height / 2);
    // Into the view, then face picking; a click there picks.
    const auto pickWith = [&](const std::string& kind, const std::string& shot) {
        EXPECT_TRUE(Xdo("mousemove " + middle));
        EXPECT_TRUE(Xdo("key --clearmodifiers --delay 200 p " + kind));
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        const wxImage before = Screenshot(home.File(shot + "-before.png"));
        EXPECT_TRUE(Xdo("click 1"));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const wxImage after = Screenshot(home.File(shot + ".png"));
        return before.IsOk() && after.IsOk() ? StronglyChanged(before, after, view) : -1;
    };
    ASSERT_TRUE(Xdo("mousemove " + middle + " click 1"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int face = pickWith("f", "face");
    if (const char* keep = std::getenv("ZEBLIN_KEEP_SCREENSHOT")) wxCopyFile(home.File("face.png"), keep);
    const int shell = pickWith("s", "shell");
    // One large triangle of the view: thousands of pixels, a fraction of the sheet.
    EXPECT_GT(face, 2000);
    EXPECT_GT(shell, 3 * face);
}

namespace {

// What is open in the program when a signal comes to end it.
struct SignalCase {
    const char* what;
    int signal;
    std::vector<std::string> arguments;
    std::string keys;    // to the main window once it is there
    std::string typed;   // then typed where the keyboard is
    std::string more;    // then to the main window again
    std::string window;  // open when the signal comes
};

// Sends the signal and checks that the program ends within 10 s, cleanly; what its error output says
// from the signal on in `ending`. What the toolkit says from then on is the ending's: a critical, as
// closing a window the wrong way gives, is a failure.
void SignalEndsIt(RunningProgram& running, int signal, std::string* ending = nullptr) {
    const size_t said = ReadFileBytes(running.errorFile).size();
    kill(running.pid, signal);
    int status = 0;
    ASSERT_TRUE(running.EndsWithin(100, status)) << "still running 10 s after the signal";
    const std::string after = ReadFileBytes(running.errorFile).substr(said);
    EXPECT_EQ(after.find("CRITICAL"), std::string::npos) << after;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n"
                                                               << ReadFileBytes(running.errorFile);
    if (ending) *ending = after;
}

// Starts the program, opens what the case says, sends the signal and checks the program's end.
void EndOnSignal(const SignalCase& c) {
    TempDir home;
    RunningProgram running(home, {}, c.arguments);
    ASSERT_GT(running.pid, 0);
    if (!c.keys.empty()) {
        ASSERT_FALSE(running.MainWindow().empty()) << "no window named Zeblin";
        ASSERT_TRUE(running.KeysTo("^Zeblin$", c.keys));
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (!c.typed.empty()) {
        ASSERT_TRUE(Xdo("type --delay 30 '" + c.typed + "'"));
    }
    if (!c.more.empty()) {
        ASSERT_TRUE(running.KeysTo("^Zeblin$", c.more));
    }
    ASSERT_FALSE(running.WindowNamed(c.window).empty()) << "no window " << c.window;
    ASSERT_NO_FATAL_FAILURE(SignalEndsIt(running, c.signal));
    EXPECT_NE(ReadFileBytes(home.File("config/Zeblin/Zeblin.config")).find("WindowPosition="),
              std::string::npos)
        << "the settings were not written";
    if (!c.typed.empty()) {
        EXPECT_EQ(ReadFileBytes(home.File("Zeblin/Untitled.unsaved")), c.typed);
        EXPECT_NE(ReadFileBytes(running.errorFile).find("Untitled.unsaved"), std::string::npos)
            << "the error output does not say where the text is";
    }
}

}  // namespace

// A signal to end the program (SIGTERM, SIGINT, SIGHUP) ends it within seconds whatever is open:
// modal windows are closed, the settings are written as at Exit, and the text of an unsaved text page
// is kept in the documents folder ("Untitled.unsaved"; the folder is the home folder's "Zeblin" here,
// where there is no documents folder).
TEST(ProgramTest, ASignalEndsTheProgramCleanlyWhateverIsOpen) {
    ZEBLIN_REQUIRE_PROGRAM_AND_TOOLS();
    const SignalCase cases[] = {
        {"a dialog", SIGTERM, {}, "ctrl+n", "", "", "^Select Profile$"},
        {"an error box before the main window", SIGINT, {"-x"}, "", "", "", "^Error$"},
        {"an unsaved text page", SIGHUP, {}, "alt+f t", "unsaved words", "", "^Zeblin$"},
        {"the question about an unsaved text page",
         SIGTERM,
         {},
         "alt+f t",
         "asked words",
         "alt+f x",
         "^File Changed$"},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.what);
        EndOnSignal(c);
    }
}

namespace {

// The ids of the program's visible windows that have no title: GTK gives its own boxes none.
std::set<std::string> UntitledWindows(pid_t pid) {
    std::set<std::string> ids;
    std::istringstream lines(Output("timeout -s KILL 10 xdotool search --all --onlyvisible --pid " +
                                    std::to_string(pid) + " --name '.*' 2>/dev/null"));
    for (std::string id; std::getline(lines, id);)
        if (!id.empty() &&
            FirstLine("timeout -s KILL 10 xdotool getwindowname " + id + " 2>/dev/null").empty())
            ids.insert(id);
    return ids;
}

// The root user reads every folder whatever its mode: the program then runs without that right, as
// anyone else runs it.
std::vector<std::string> WithoutRootsReadRight() {
    if (geteuid() != 0) return {};
    return {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search"};
}

}  // namespace

// The file chooser runs a box of its own when it cannot read a folder ("Could not read the contents
// of ..."), in a loop of its own that the toolkit never sees: a signal closes that box too, then the
// chooser, and ends the program as at Exit.
TEST(ProgramTest, ASignalEndsTheProgramOverTheFileChoosersOwnBox) {
    ZEBLIN_REQUIRE_PROGRAM_AND_TOOLS();
    if (geteuid() == 0 && !HaveTool("setpriv")) GTEST_SKIP() << "setpriv missing";
    TempDir home;
    const std::string locked = home.File("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0), 0);
    struct Unlock {
        std::string path;
        ~Unlock() { chmod(path.c_str(), 0700); }
    } unlock{locked};

    RunningProgram running(home, {}, {}, WithoutRootsReadRight());
    ASSERT_GT(running.pid, 0);
    ASSERT_FALSE(running.MainWindow().empty()) << "no window named Zeblin";
    ASSERT_TRUE(running.KeysTo("^Zeblin$", "ctrl+o"));
    const std::string chooser = running.WindowNamed("^Open File$");
    ASSERT_FALSE(chooser.empty()) << "no file dialog";
    const std::set<std::string> before = UntitledWindows(running.pid);
    ASSERT_TRUE(Xdo("windowfocus --sync " + chooser));
    ASSERT_TRUE(Xdo("type --delay 30 '" + locked + "/'"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Xdo("key --clearmodifiers Return"));
    const bool boxShown = Eventually(
        [&] {
            const std::set<std::string> now = UntitledWindows(running.pid);
            return std::any_of(now.begin(), now.end(),
                               [&](const std::string& id) { return !before.count(id); });
        },
        100);
    Screenshot(home.File("chooser-box.png"));
    ASSERT_TRUE(boxShown) << "the file chooser showed no box of its own";

    ASSERT_NO_FATAL_FAILURE(SignalEndsIt(running, SIGTERM));
    EXPECT_NE(ReadFileBytes(home.File("config/Zeblin/Zeblin.config")).find("WindowPosition="),
              std::string::npos)
        << "the settings were not written";
}

// When the settings file cannot be written at Exit (its file system full or read-only, or a file-size
// limit on the program), the old file stays byte for byte, the error output says why in words, and no
// box waits for a click: the signal ends the program.
TEST(ProgramTest, ASignalEndsTheProgramWhenItsSettingsCannotBeWritten) {
    ZEBLIN_REQUIRE_PROGRAM_AND_TOOLS();
    // Settings that pass the file-size limit below, which the program's own writes (its error output
    // among them) stay under.
    const long long limit = 256 * 1024;
    std::string old = "[General]\nShowFileBrowser=0 300\n[Notes]\n";
    for (int i = 0; old.size() <= limit + 4096; ++i)
        old += "note" + std::to_string(i) + "=" + std::string(100, 'n') + "\n";

    enum Way { Full, ReadOnly, SizeLimit };
    struct Case {
        const char* what;
        Way way;
        const char* cause;
    };
    const Case cases[] = {
        {"a full file system", Full, "28 (No space left on device)"},
        {"a read-only file system", ReadOnly, "30 (Read-only file system)"},
        {"a file-size limit", SizeLimit, "27 (File too large)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir home;
        ScopedSmallFileSystem small(4 * limit);
        if (c.way != SizeLimit && !small.Mounted()) {
            std::fprintf(stderr, "skipped %s: no right to mount a file system\n", c.what);
            continue;
        }
        const std::string configHome = c.way == SizeLimit ? home.File("config") : small.Path();
        const std::string folder = configHome + "/Zeblin", file = folder + "/Zeblin.config";
        ASSERT_TRUE(wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL));
        {
            wxFFile out(file, "w");
            ASSERT_TRUE(out.IsOpened() && out.Write(old.data(), old.size()) == old.size() && out.Close());
        }
        if (c.way == Full) small.Fill();
        if (c.way == ReadOnly) {
            ASSERT_TRUE(small.MakeReadOnly());
        }
        const std::vector<std::string> launcher =
            c.way == SizeLimit
                ? std::vector<std::string>{"/usr/bin/prlimit", "--fsize=" + std::to_string(limit)}
                : std::vector<std::string>{};

        RunningProgram running(home, {"XDG_CONFIG_HOME=" + configHome}, {}, launcher);
        ASSERT_GT(running.pid, 0);
        ASSERT_FALSE(running.MainWindow().empty()) << "no window named Zeblin";
        std::string ending;
        ASSERT_NO_FATAL_FAILURE(SignalEndsIt(running, SIGTERM, &ending));
        EXPECT_NE(ending.find("Unable to write '" + file + "': " + c.cause + "."), std::string::npos)
            << ending;
        EXPECT_TRUE(ReadFileBytes(file) == old) << "the old settings file changed";
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"Zeblin.config"});
    }
}

// Folders whose names are not UTF-8 (Latin-1 bytes, as an older system names them) are used as they
// are: the program reads its settings and its profile from exactly those folders and writes them back
// there, and nothing at the root of the file system in their place.
TEST(ProgramTest, SettingsAndProfilesStayInFoldersWhoseNamesAreNotUtf8) {
    ZEBLIN_REQUIRE_PROGRAM_AND_TOOLS();
    TempDir home;
    const std::string latin = home.File("caf\xe9"), config = latin + "/config", data = latin + "/data";
    ASSERT_TRUE(std::filesystem::create_directories(config + "/Zeblin"));
    ASSERT_TRUE(std::filesystem::create_directories(data + "/Zeblin"));
    const std::string settingsFile = config + "/Zeblin/Zeblin.config";
    const std::string profileFile = data + "/Zeblin/Mine.profile";
    {
        std::FILE* out = std::fopen(settingsFile.c_str(), "w");
        ASSERT_TRUE(out);
        std::fputs("[Activity]\nProfile=Mine\n", out);
        ASSERT_EQ(std::fclose(out), 0);
    }
    // The user's profile, as the program writes profiles but for a comment, which a profile the
    // program writes again has no more.
    Profile mine;
    mine.PointSize = 17;
    ASSERT_TRUE(mine.SaveToFile(wxString::FromUTF8(home.File("Mine.profile"))));
    const std::string comment = "<!-- made by hand -->\n";
    {
        const std::string bytes = ReadFileBytes(home.File("Mine.profile"));
        std::FILE* out = std::fopen(profileFile.c_str(), "w");
        ASSERT_TRUE(out);
        std::fputs((comment + bytes).c_str(), out);
        ASSERT_EQ(std::fclose(out), 0);
    }
    struct stat status;
    const bool rootHadSettings = stat("/Zeblin.config", &status) == 0,
               rootHadLog = stat("/VTK.log", &status) == 0;

    RunningProgram running(home, {"XDG_CONFIG_HOME=" + config, "XDG_DATA_HOME=" + data, "HOME=" + latin});
    ASSERT_GT(running.pid, 0);
    ASSERT_FALSE(running.MainWindow().empty()) << "no window named Zeblin";
    // Edit > Settings on the profile that the settings name; OK writes it.
    ASSERT_TRUE(running.KeysTo("^Zeblin$", "alt+e Up Return"));
    ASSERT_TRUE(running.KeysTo("^Setup - Mine$", "Return")) << "no settings dialog on the profile Mine";
    ASSERT_TRUE(running.WindowGone("^Setup - Mine$"));
    ASSERT_NO_FATAL_FAILURE(SignalEndsIt(running, SIGTERM));

    const std::string profile = ReadFileBytes(profileFile);
    EXPECT_EQ(profile.find(comment), std::string::npos) << "the profile was not written again";
    EXPECT_NE(profile.find("<PointSize>17</PointSize>"), std::string::npos) << profile;
    const std::string settings = ReadFileBytes(settingsFile);
    EXPECT_NE(settings.find("Profile=Mine"), std::string::npos) << settings;
    EXPECT_NE(settings.find("WindowPosition="), std::string::npos) << settings;
    EXPECT_EQ(stat("/Zeblin.config", &status) == 0, rootHadSettings) << "settings written at the root";
    EXPECT_EQ(stat("/VTK.log", &status) == 0, rootHadLog) << "VTK's log at the root";
}

// A file chosen in the Open dialog in a folder whose name is not UTF-8 (the program started there, so
// the dialog starts there) opens: the chooser has its bytes, which the toolkit's own text of the
// choice loses.
TEST(ProgramTest, AFileChosenInAFolderWhoseNameIsNotUtf8Opens) {
    ZEBLIN_REQUIRE_PROGRAM_AND_TOOLS();
    TempDir home;
    const std::string latin = home.File("caf\xe9");
    ASSERT_TRUE(std::filesystem::create_directory(latin));
    {
        std::FILE* out = std::fopen((latin + "/points.csv").c_str(), "w");
        ASSERT_TRUE(out);
        std::fputs("X,Y,Z\n", out);
        for (int i = 0; i < 40; ++i)
            std::fprintf(out, "%g,%g,%g\n", std::cos(i * 0.157), std::sin(i * 0.157), (i % 2) * 1.0);
        ASSERT_EQ(std::fclose(out), 0);
    }

    RunningProgram running(home, {}, {}, {"/usr/bin/env", "--chdir=" + latin});
    ASSERT_GT(running.pid, 0);
    const std::string frame = running.MainWindow();
    ASSERT_FALSE(frame.empty()) << "no window named Zeblin";
    const wxRect rect = ScreenRectOf(frame);
    ASSERT_GT(rect.width, 400);
    const std::vector<unsigned> before = ScreenPixels(home.File("empty.png"), rect);
    ASSERT_FALSE(before.empty());

    ASSERT_TRUE(running.KeysTo("^Zeblin$", "ctrl+o"));
    const std::string chooser = running.WindowNamed("^Open File$");
    ASSERT_FALSE(chooser.empty()) << "no file dialog";
    ASSERT_TRUE(Xdo("windowfocus --sync " + chooser));
    ASSERT_TRUE(Xdo("type --delay 30 points.csv"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Xdo("key --clearmodifiers Return"));
    ASSERT_TRUE(running.KeysTo("^File Processing Options$", "alt+o")) << "no options dialog";  // Load
    ASSERT_TRUE(running.WindowGone("^File Processing Options$"));

    EXPECT_TRUE(running.WindowNamed("^Error$", 30).empty()) << "an error box came up";
    const std::vector<unsigned> after = ScreenPixels(home.File("opened.png"), rect);
    EXPECT_GT(CountDifferent(before, after), 200u) << "no page of the points";
}

namespace {

// Inserts a part from Object > Insert Object by the submenu key, once the program has settled after
// what came before, confirming its dialog with Return.
bool InsertPart(const RunningProgram& running, const std::string& key, const std::string& dialog) {
    return running.Settled() && running.KeysTo("^Zeblin$", "alt+o") &&
           running.KeysTo("^Zeblin$", "i " + key) && running.KeysTo(dialog, "Return") &&
           running.WindowGone(dialog);
}

// A new assembly page with a box (Box1) and a sphere (Sphere1), both at the origin.
void NewAssemblyWithABoxAndASphere(const RunningProgram& running) {
    ASSERT_TRUE(running.KeysTo("^Zeblin$", "ctrl+n"));
    ASSERT_TRUE(running.KeysTo("^Select Profile$", "alt+o"));
    ASSERT_TRUE(running.WindowGone("^Select Profile$"));
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the page and its menu bar
    ASSERT_TRUE(InsertPart(running, "b", "^Create Box$"));
    ASSERT_TRUE(InsertPart(running, "s", "^Create Sphere$"));
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Keys to the frame's 3-D view: a click into it first (without a drag it leaves the camera).
bool KeysToTheView(const std::string& frame, const std::string& keys) {
    const wxRect view = LargestInnerWindow(frame);
    if (view.width < 200) return false;
    const std::string middle =
        std::to_string(view.x + view.width / 2) + " " + std::to_string(view.y + view.height / 2);
    if (!Xdo("mousemove " + middle + " click 1")) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return Xdo("key --clearmodifiers --delay 200 " + keys);
}

// File > Save Assembly As up to the dialog.
bool OpenSaveAssemblyAs(const RunningProgram& running) {
    return running.KeysTo("^Zeblin$", "alt+f y") && !running.WindowNamed("^Save Assembly As$").empty();
}

// The path typed into the save dialog's name field, then Return.
bool SaveAs(const RunningProgram& running, const std::string& path) {
    const std::string dialog = "^Save Assembly As$";
    return running.KeysTo(dialog, "alt+n ctrl+a") &&
           Xdo("windowfocus --sync " + running.WindowNamed(dialog)) &&
           Xdo("type --delay 30 '" + path + "'") && running.KeysTo(dialog, "Return");
}

}  // namespace

namespace {

// A new assembly's box (100 on each side, walls of 2) exported by File > Export > Model as Point Cloud
// at point size 0.3 (some 30 s of surface scan) over the file at path, the file dialog's question
// answered with Replace: true once the "Creating Point Cloud" dialog is open.
bool StartALongPointCloud(const RunningProgram& running, const std::string& path) {
    if (!running.KeysTo("^Zeblin$", "ctrl+n") || !running.KeysTo("^Select Profile$", "alt+o") ||
        !running.WindowGone("^Select Profile$"))
        return false;
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the page and its menu bar
    if (!InsertPart(running, "b", "^Create Box$") || !running.Settled()) return false;
    const std::string settings = "^Point Cloud Settings$", save = "^Save Point Cloud$";
    if (!running.KeysTo("^Zeblin$", "alt+f e c") || !running.KeysTo(settings, "alt+p ctrl+a") ||
        !Xdo("type --delay 30 '0.3'") || !running.KeysTo(settings, "Return"))
        return false;
    if (!running.KeysTo(save, "alt+n ctrl+a") || !Xdo("windowfocus --sync " + running.WindowNamed(save)) ||
        !Xdo("type --delay 30 '" + path + "'") || !running.KeysTo(save, "Return"))
        return false;
    // GTK's question whether to replace the file is a window without a title.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return Xdo("key --clearmodifiers alt+r") && !running.WindowNamed("^Creating Point Cloud$").empty();
}

}  // namespace

// A signal that ends the program during a long Model as Point Cloud ends it within seconds (the bound
// here is a generous 10 s) and leaves the file it was to replace byte for byte, with nothing beside it;
// a kill at that point leaves the old file whole too.
TEST(ProgramTest, ASignalDuringALongPointCloudEndsTheProgramAndKeepsTheOldFile) {
    ZEBLIN_REQUIRE_PROGRAM_AND_TOOLS();
    for (int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGKILL");
        TempDir home;
        const std::string folder = home.File("exports"), path = folder + "/cloud.csv";
        ASSERT_TRUE(wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL));
        const std::string old = "X,Y,Z\n1,2,3\n";
        ASSERT_TRUE(std::ofstream(path, std::ios::binary) << old);
        RunningProgram running(home);
        ASSERT_GT(running.pid, 0);
        ASSERT_FALSE(running.MainWindow().empty()) << "no window named Zeblin";
        ASSERT_TRUE(StartALongPointCloud(running, path));
        std::this_thread::sleep_for(std::chrono::seconds(2));  // well into the scan
        ASSERT_FALSE(running.WindowNamed("^Creating Point Cloud$", 1).empty()) << "the scan ended already";

        const auto sent = std::chrono::steady_clock::now();
        kill(running.pid, signal);
        int status = 0;
        ASSERT_TRUE(running.EndsWithin(100, status)) << "still running 10 s after the signal";
        RecordProperty(
            signal == SIGTERM ? "SecondsToEndAfterSIGTERM" : "SecondsToEndAfterSIGKILL",
            std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count()));
        EXPECT_TRUE(ReadFileBytes(path) == old) << "the old file was changed";
        if (signal == SIGKILL) continue;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"cloud.csv"});
    }
}

// Delete in the view of an assembly deletes the selected part, once: of a box and a sphere the sphere is
// selected by the view's key n, then Delete. The Object menu's Delete, whose shortcut is the same key,
// does not run as well: it would find nothing selected any more and say so in a warning box. What is
// left, saved as OBJ, is the box.
TEST(ProgramTest, DeleteInTheViewDeletesTheSelectedPartOnceAndNoMenuDeleteFollows) {
    ZEBLIN_REQUIRE_PROGRAM_AND_TOOLS();
    TempDir home;
    ASSERT_NO_FATAL_FAILURE(WriteSettings(home, "[RecentFolders]\n0=" + home.Path() + "\n"));
    const RunningProgram running(home);
    ASSERT_GT(running.pid, 0);
    const std::string frame = running.MainWindow();
    ASSERT_FALSE(frame.empty()) << "no window named Zeblin";
    ASSERT_NO_FATAL_FAILURE(NewAssemblyWithABoxAndASphere(running));

    ASSERT_TRUE(KeysToTheView(frame, "n Delete"));
    const bool warned = Eventually([&] { return !running.WindowNamed("^Warning$", 1).empty(); }, 30);
    EXPECT_FALSE(warned) << "the menu's Delete ran as well";
    if (warned) running.KeysTo("^Warning$", "Return");

    const std::string saved = home.File("left.obj");
    ASSERT_TRUE(OpenSaveAssemblyAs(running));
    ASSERT_TRUE(SaveAs(running, saved));
    ASSERT_TRUE(Eventually([&] { return !ObjBounds(saved).empty(); }, 100)) << "nothing saved";
    EXPECT_EQ(FilesIn(home.Path(), "*.obj"), std::vector<std::string>{"left.obj"}) << "one part is left";
    const std::vector<double> bounds = ObjBounds(saved);
    const std::vector<double> box{-50, 50, -50, 50, -50, 50};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(bounds[i], box[i], 1e-6) << i;
}

namespace {

// Lists the check boxes of the program's window with the given title through the accessibility
// tree: one line "box", name, x, y, width, height, showing, checked (tab separated, screen
// coordinates), after a line "window", name, x, y, width, height.
const char* const kAccessibleBoxes = R"(import sys
import pyatspi

pid, title = int(sys.argv[1]), sys.argv[2]


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return [str(e.x), str(e.y), str(e.width), str(e.height)]


def walk(node, depth):
    if node is None or depth > 60:
        return
    if node.getRoleName() == "check box":
        state = node.getState()
        flags = [str(int(state.contains(s))) for s in (pyatspi.STATE_SHOWING, pyatspi.STATE_CHECKED)]
        print("\t".join(["box", node.name] + extents(node) + flags))
    for child in node:
        walk(child, depth + 1)


for app in pyatspi.Registry.getDesktop(0):
    if app is None or app.get_process_id() != pid:
        continue
    for window in app:
        if window is not None and window.name == title:
            print("\t".join(["window", window.name] + extents(window)))
            walk(window, 0)
)";

struct AccessibleBox {
    std::string name;
    wxRect rect;
    bool showing = false, checked = false;
};

// A D-Bus session bus of the test's own: the program's toolkit offers its accessibility tree on the
// accessibility bus that the session bus starts when first asked, with its socket in the test's folder.
// Both end when the session bus is stopped with the test.
class SessionBus {
  public:
    explicit SessionBus(const TempDir& home) {
        const std::string command =
            "env HOME='" + home.Path() + "' XDG_RUNTIME_DIR='" + home.Path() +
            "' dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null";
        if (FILE* out = popen(command.c_str(), "r")) {
            char line[512];
            if (fgets(line, sizeof line, out)) address = line;
            if (fgets(line, sizeof line, out)) pid = std::atoi(line);
            pclose(out);
        }
        while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) address.pop_back();
    }
    ~SessionBus() {
        if (pid > 0) kill(pid, SIGTERM);
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    std::string address;
    pid_t pid = -1;
};

// The window's rectangle and its check boxes as the accessibility tree reports them.
std::vector<AccessibleBox> AccessibleBoxes(const std::string& script, const SessionBus& bus, pid_t program,
                                           const std::string& title, wxRect* window) {
    std::vector<AccessibleBox> boxes;
    const std::string command = "timeout -s KILL 30 env DBUS_SESSION_BUS_ADDRESS='" + bus.address +
                                "' /usr/bin/python3 '" + script + "' " + std::to_string(program) + " '" +
                                title + "' 2>/dev/null";
    if (FILE* out = popen(command.c_str(), "r")) {
        char line[1024];
        while (fgets(line, sizeof line, out)) {
            const wxArrayString fields = wxSplit(wxString::FromUTF8(line).Trim(), '\t', '\0');
            if (fields.size() >= 6 && fields[0] == "window")
                *window = wxRect(wxAtoi(fields[2]), wxAtoi(fields[3]), wxAtoi(fields[4]), wxAtoi(fields[5]));
            if (fields.size() != 8 || fields[0] != "box") continue;
            boxes.push_back(
                {fields[1].utf8_string(),
                 wxRect(wxAtoi(fields[2]), wxAtoi(fields[3]), wxAtoi(fields[4]), wxAtoi(fields[5])),
                 fields[6] == "1", fields[7] == "1"});
        }
        pclose(out);
    }
    return boxes;
}

}  // namespace

// As a user saves part of an assembly: New Assembly, a box and a sphere from the Object menu, the
// sphere selected by the view's key n, then Save Assembly As with "Save as Text" and "Selected Objects
// Only" ticked by mouse below GTK's file chooser. The program's accessibility tree tells where the boxes
// are: labelled, whole, in one row inside the dialog, and ticked after the clicks. One text STL of the
// sphere alone is written.
TEST(ProgramTest, AUserTicksTwoBoxesOfSaveAssemblyAsByMouseAndGetsOneTextStlOfTheSelectedPart) {
    ZEBLIN_REQUIRE_PROGRAM_AND_TOOLS();
    if (!HaveTool("dbus-daemon") || std::system("/usr/bin/python3 -c 'import pyatspi' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "dbus-daemon or python3-pyatspi missing";
    TempDir home;
    const std::string out = home.Path() + "/out";
    ASSERT_TRUE(wxFileName::Mkdir(out, 0777, wxPATH_MKDIR_FULL));
    ASSERT_NO_FATAL_FAILURE(WriteSettings(home, "[RecentFolders]\n0=" + out + "\n"));
    const std::string script = home.Write("boxes.py", kAccessibleBoxes);
    const SessionBus bus(home);
    ASSERT_FALSE(bus.address.empty()) << "no session bus";

    const RunningProgram running(home, {"DBUS_SESSION_BUS_ADDRESS=" + bus.address});
    ASSERT_GT(running.pid, 0);
    const std::string frame = running.MainWindow();
    ASSERT_FALSE(frame.empty()) << "no window named Zeblin";
    ASSERT_NO_FATAL_FAILURE(NewAssemblyWithABoxAndASphere(running));
    ASSERT_TRUE(KeysToTheView(frame, "n"));
    ASSERT_TRUE(OpenSaveAssemblyAs(running));
    std::this_thread::sleep_for(std::chrono::seconds(1));

    const char* const labels[] = {"Save as Text", "Selected Objects Only", "Save as Faces"};
    wxRect dialog;
    std::vector<AccessibleBox> boxes;
    Eventually(
        [&] {
            boxes = AccessibleBoxes(script, bus, running.pid, "Save Assembly As", &dialog);
            return boxes.size() >= 3;
        },
        50);
    ASSERT_EQ(boxes.size(), 3u) << "the dialog's check boxes";
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(labels[i]);
        const AccessibleBox& box = boxes[i];
        EXPECT_EQ(box.name, labels[i]);
        EXPECT_TRUE(box.showing);
        EXPECT_FALSE(box.checked);
        // A square and its whole label: far more than the square alone.
        EXPECT_GE(box.rect.width, 60);
        EXPECT_GE(box.rect.height, 14);
        EXPECT_TRUE(dialog.Contains(box.rect)) << "outside the dialog";
        if (i > 0) {
            EXPECT_GT(box.rect.x, boxes[i - 1].rect.GetRight()) << "not to the right of the one before";
            EXPECT_EQ(box.rect.y, boxes[0].rect.y) << "not in one row";
        }
    }
    Screenshot(home.File("dialog.png"));
    if (const char* keep = std::getenv("ZEBLIN_KEEP_SCREENSHOT")) wxCopyFile(home.File("dialog.png"), keep);

    for (int i : {0, 1}) {
        const wxPoint middle(boxes[i].rect.x + boxes[i].rect.width / 2,
                             boxes[i].rect.y + boxes[i].rect.height / 2);
        ASSERT_TRUE(
            Xdo("mousemove " + std::to_string(middle.x) + " " + std::to_string(middle.y) + " click 1"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    boxes = AccessibleBoxes(script, bus, running.pid, "Save Assembly As", &dialog);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_TRUE(boxes[0].checked && boxes[1].checked && !boxes[2].checked) << "the clicks did not tick";

    const std::string path = out + "/sphere.stl";
    ASSERT_TRUE(SaveAs(running, path));
    ASSERT_TRUE(Eventually([&] { return ReadFileBytes(path).find("endsolid") != std::string::npos; }, 100))
        << "no text STL";
    EXPECT_EQ(FilesIn(out, "*"), std::vector<std::string>{"sphere.stl"}) << "one file, of one part";
    const std::string text = ReadFileBytes(path);
    EXPECT_EQ(text.rfind("solid", 0), 0u);
    size_t facets = 0;
    for (size_t at = text.find("facet normal"); at != std::string::npos;
         at = text.find("facet normal", at + 1))
        ++facets;
    EXPECT_GT(facets, 12u) << "the box's twelve triangles, not the sphere";
}

// F1 in the running program opens the user guide in the PDF viewer the desktop names: a window of
// another program shows the guide, and the program shows no error box.
TEST(ProgramTest, F1OpensTheUserGuideInTheDesktopsPdfViewer) {
    ZEBLIN_REQUIRE_PROGRAM_AND_TOOLS();
    TempDir home;
    // The viewer the program's own environment names (deps.sh installs one).
    const std::string asked = "env XDG_CONFIG_HOME=" + home.Path() + "/config XDG_DATA_HOME=" + home.Path() +
                              "/data HOME=" + home.Path() +
                              " xdg-mime query default application/pdf 2>/dev/null";
    const std::string viewer = FirstLine("timeout -s KILL 20 " + asked);
    if (viewer.empty())
        GTEST_SKIP() << "no PDF viewer is registered for application/pdf (./deps.sh installs one)";

    const RunningProgram running(home);
    ASSERT_GT(running.pid, 0);
    const std::string frame = running.MainWindow();
    ASSERT_FALSE(frame.empty()) << "no window named Zeblin";
    ASSERT_TRUE(Xdo("windowfocus --sync " + frame));
    const std::string listVisible =
        "timeout -s KILL 10 xdotool search --all --onlyvisible --name . 2>/dev/null";
    std::set<std::string> before;
    {
        std::istringstream ids(Output(listVisible));
        for (std::string id; ids >> id;) before.insert(id);
    }
    ASSERT_TRUE(Xdo("key --clearmodifiers F1"));

    // A window that was not there before, of another program than this one; that program, which the
    // program started for the guide, is ended by its id.
    std::string window, viewerPid;
    const bool shown = Eventually(
        [&] {
            std::istringstream ids(Output(listVisible));
            for (std::string id; ids >> id;) {
                if (before.count(id)) continue;
                const std::string pid =
                    FirstLine("timeout -s KILL 10 xdotool getwindowpid " + id + " 2>/dev/null");
                if (pid.empty() || pid == std::to_string(running.pid)) continue;
                window = id;
                viewerPid = pid;
                return true;
            }
            return false;
        },
        300);
    if (shown && std::atoi(viewerPid.c_str()) > 0) kill(std::atoi(viewerPid.c_str()), SIGTERM);
    EXPECT_TRUE(shown) << "no window of another program came up (viewer " << viewer << ")";
    EXPECT_TRUE(running.WindowNamed("^Error$", 20).empty()) << "the program showed an error box";
}

// The key the toolkit gives File > Exit, which the Quick Reference lists: Ctrl+Q in the main window
// ends the program as Exit does.
TEST(ProgramTest, CtrlQEndsTheProgram) {
    ZEBLIN_REQUIRE_PROGRAM_AND_TOOLS();
    TempDir home;
    const RunningProgram running(home);
    ASSERT_GT(running.pid, 0);
    const std::string frame = running.MainWindow();
    ASSERT_FALSE(frame.empty()) << "no window named Zeblin";
    ASSERT_TRUE(Xdo("windowfocus --sync " + frame));
    ASSERT_TRUE(Xdo("key --clearmodifiers ctrl+q"));
    // Ended and not yet reaped (the fixture reaps it): its state is Z.
    auto ended = [&] {
        const std::string stat = ReadFileBytes("/proc/" + std::to_string(running.pid) + "/stat");
        const size_t close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
    };
    EXPECT_TRUE(Eventually(ended, 200)) << "the program still runs";
}
