#include <clocale>
#include <cstdlib>

#include <wx/app.h>

#include "app/ZeblinApp.h"

wxIMPLEMENT_APP_NO_MAIN(ZeblinApp);

int main(int argc, char** argv) {
    // wx here is built with GLX, so GTK must talk X11 unless the user chose otherwise.
    setenv("GDK_BACKEND", "x11", 0);
    return wxEntry(argc, argv);
}
