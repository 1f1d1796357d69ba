#include <clocale>
#include <cstdlib>

#include <wx/app.h>

#include "app/ZeblinApp.h"

int main(int argc, char** argv) {
    // wx here is built with GLX, so GTK must talk X11 unless the user chose otherwise.
    setenv("GDK_BACKEND", "x11", 0);
    wxApp::SetInstance(new ZeblinApp);
    return wxEntry(argc, argv);
}
