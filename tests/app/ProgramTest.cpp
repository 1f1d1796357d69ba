// Starts the built program as a user would, under the test's display, and checks that its window
// comes up with the full layout and that closing it writes the settings file.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/imagpng.h>

#include "FrameTestSupport.h"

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
        rect = wxRect();
        for (const char* key : {"X", "Y", "WIDTH", "HEIGHT"}) {
            const std::string line = FirstLine("timeout -s KILL 10 xdotool getwindowgeometry --shell " +
                                               window + " 2>/dev/null | grep '^" + key + "='");
            const int value = line.empty() ? 0 : std::atoi(line.c_str() + line.find('=') + 1);
            (key[0] == 'X'   ? rect.x
             : key[0] == 'Y' ? rect.y
             : key[0] == 'W' ? rect.width
                             : rect.height) = value;
        }
        return rect.width >= 640 && rect.height >= 400;
    };
    const bool shown = Eventually(
        [&] {
            window = FirstLine("timeout -s KILL 10 xdotool search --onlyvisible --pid " +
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
            return !FirstLine("timeout -s KILL 10 xdotool search --onlyvisible --pid " + std::to_string(pid) +
                              " --name '^Zeblin$' 2>/dev/null")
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
