// Starts the built program as a user would, under the test's display, and checks that its window
// comes up with the full layout and that closing it writes the settings file.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/image.h>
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

// Polls a condition every 100 ms for at most the given number of tries.
template <typename F>
bool Eventually(F condition, int tries) {
    for (int i = 0; i < tries; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

pid_t Spawn(const std::string& program, const std::vector<std::string>& env) {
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
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    return pid;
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

// The screen's pixels inside the rectangle, or an empty list when no screenshot could be taken.
std::vector<unsigned> ScreenPixels(const std::string& shot, const wxRect& rect) {
    std::vector<unsigned> pixels;
    if (std::system(("timeout -s KILL 20 import -window root " + shot + " >/dev/null 2>&1").c_str()) != 0)
        return pixels;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    if (!image.LoadFile(shot, wxBITMAP_TYPE_PNG)) return pixels;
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

}  // namespace

// Opens a point file whose profile defines vectors, asks for them with the view's keys v, v and
// confirms with Enter: the page then draws the vectors, and the View menu has changed its check.
TEST(ProgramTest, KeysVVInTheViewDrawTheProfilesVectors) {
    ZEBLIN_REQUIRE_DISPLAY();
    if (!HaveTool("xdotool") || !HaveTool("import")) GTEST_SKIP() << "xdotool or ImageMagick missing";
    const std::string program = ProgramDir() + "/zeblin";
    ASSERT_EQ(access(program.c_str(), X_OK), 0) << program;

    TempDir home;
    const std::string config = home.Path() + "/config", data = home.Path() + "/data";
    ASSERT_TRUE(wxFileName::Mkdir(config + "/Zeblin", 0777, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxFileName::Mkdir(data + "/Zeblin", 0777, wxPATH_MKDIR_FULL));
    {
        wxFFile settings(config + "/Zeblin/Zeblin.config", "w");
        ASSERT_TRUE(settings.IsOpened());
        settings.Write("[Activity]\nProfile=Arrows\n");
    }
    {
        Profile arrows;
        arrows.Vectors = "VX,VY,VZ";
        arrows.PointSize = 4;
        ASSERT_TRUE(arrows.SaveToFile(data + "/Zeblin/Arrows.profile"));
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

    const pid_t pid =
        Spawn(program, {"XDG_CONFIG_HOME=" + config, "XDG_DATA_HOME=" + data, "HOME=" + home.Path()});
    ASSERT_GT(pid, 0);
    struct Ending {
        pid_t pid;
        ~Ending() {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } ending{pid};
    auto windowNamed = [&](const std::string& name) {
        std::string id;
        Eventually(
            [&] {
                id = FirstLine("timeout -s KILL 10 xdotool search --all --onlyvisible --pid " +
                               std::to_string(pid) + " --name '" + name + "' 2>/dev/null");
                return !id.empty();
            },
            200);
        return id;
    };
    auto xdo = [](const std::string& arguments) {
        return std::system(("timeout -s KILL 20 xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
    };

    const std::string frame = windowNamed("^Zeblin$");
    ASSERT_FALSE(frame.empty()) << "no window named Zeblin";
    std::this_thread::sleep_for(std::chrono::seconds(2));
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
    ASSERT_TRUE(Eventually(
        [&] {
            return FirstLine("timeout -s KILL 10 xdotool search --all --onlyvisible --pid " +
                             std::to_string(pid) + " --name '^Vector Setup$' 2>/dev/null")
                .empty();
        },
        100))
        << "the vector dialog stayed open";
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
