#include <csignal>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/debug.h>

#include "app/ZeblinApp.h"

namespace {

// Under the tests of the running program (ZEBLIN_FATAL_ASSERTS set) an assertion of the toolkit ends
// the program with its text on the error output, where the test finds it, in place of the box that
// would wait there for a click.
void FatalAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                 const wxString& message) {
    std::fprintf(stderr, "wx assertion failed: %s(%d) in %s(): %s %s\n", file.utf8_str().data(), line,
                 function.utf8_str().data(), condition.utf8_str().data(), message.utf8_str().data());
    std::fflush(stderr);
    std::_Exit(70);
}

}  // namespace

int main(int argc, char** argv) {
    // wx here is built with GLX, so GTK must talk X11 unless the user chose otherwise.
    setenv("GDK_BACKEND", "x11", 0);
    // A file-size limit (ulimit -f) reached during a save fails that write, which the save reports,
    // instead of ending the program with whatever the user had open.
    std::signal(SIGXFSZ, SIG_IGN);
    if (std::getenv("ZEBLIN_FATAL_ASSERTS")) wxSetAssertHandler(FatalAssert);
    wxApp::SetInstance(new ZeblinApp);
    return wxEntry(argc, argv);
}
