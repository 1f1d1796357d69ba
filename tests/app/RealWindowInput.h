#pragma once

// Real X input for the tests that drive this process's own windows: xdotool runs beside the test while
// the test keeps handling the events it sends, as a user's keys and clicks arrive.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "scene/ViewTestSupport.h"
#include "support/TestSupport.h"

namespace zeblin::test {

inline bool HaveXdotool() {
    return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

// Runs xdotool with the arguments and handles this process's events until it has ended; its first
// output line goes to output. False when it failed or took longer than 10 s.
inline bool XdotoolHere(const std::string& arguments, std::string* output = nullptr) {
    TempDir dir;
    const std::string out = dir.File("out"), done = dir.File("done");
    const std::string command =
        "(timeout -s KILL 10 xdotool " + arguments + " > " + out + " 2>/dev/null; echo $? > " + done + ") &";
    if (std::system(command.c_str()) != 0) return false;
    std::string status;
    PumpUntil(
        [&] {
            status = ReadFileBytes(done);
            return !status.empty();
        },
        12000);
    PumpFor(200);  // the last events reach the windows
    if (output) {
        *output = ReadFileBytes(out);
        output->erase(std::min(output->find('\n'), output->size()));
    }
    return status.rfind("0", 0) == 0;
}

// The X window of this process that is shown with the title; empty when there is none.
inline std::string WindowTitled(const wxString& title) {
    std::string id;
    XdotoolHere("search --all --onlyvisible --pid " + std::to_string(wxGetProcessId()) + " --name '^" +
                    title.utf8_string() + "$'",
                &id);
    return id;
}

// Its rectangle on the screen as the X server has it (the toolkit does not follow GTK's own dialogs).
// The server answers without this process's help, so nothing waits here for its events.
inline wxRect ScreenRectOfWindow(const std::string& id) {
    wxRect rect;
    FILE* out =
        popen(("timeout -s KILL 10 xdotool getwindowgeometry --shell " + id + " 2>/dev/null").c_str(), "r");
    if (!out) return rect;
    char line[128];
    while (fgets(line, sizeof line, out)) {
        int value = 0;
        if (std::sscanf(line, "X=%d", &value) == 1) rect.x = value;
        if (std::sscanf(line, "Y=%d", &value) == 1) rect.y = value;
        if (std::sscanf(line, "WIDTH=%d", &value) == 1) rect.width = value;
        if (std::sscanf(line, "HEIGHT=%d", &value) == 1) rect.height = value;
    }
    pclose(out);
    return rect;
}

// Gives the top-level window with the title the X keyboard focus (there is no window manager to do it).
inline void FocusTopLevel(const wxString& title) {
    const std::string id = WindowTitled(title);
    ASSERT_FALSE(id.empty()) << title;
    ASSERT_TRUE(XdotoolHere("windowfocus --sync " + id));
    PumpFor(300);  // the toolkit gives the focus to a child of its choice first
}

inline void FocusTopLevel(wxTopLevelWindow* window) {
    window->Raise();
    PumpFor(100);
    FocusTopLevel(window->GetTitle());
}

// The screen point at the middle of a window, as xdotool's mousemove takes it.
inline std::string MiddleOf(const wxWindow* window) {
    const wxRect r = window->GetScreenRect();
    return std::to_string(r.x + r.width / 2) + " " + std::to_string(r.y + r.height / 2);
}

// The whole screen saved as the PNG file at path and read back; not Ok when it could not be taken.
inline wxImage ScreenImage(const std::string& path) {
    wxImage image;
    if (std::system(("timeout -s KILL 20 import -window root " + path + " >/dev/null 2>&1").c_str()) != 0)
        return image;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    image.LoadFile(path, wxBITMAP_TYPE_PNG);
    return image;
}

}  // namespace zeblin::test
