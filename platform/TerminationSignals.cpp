#include "platform/TerminationSignals.h"

#include <dlfcn.h>
#include <signal.h>

#include <cstring>

namespace platform {

namespace {

volatile sig_atomic_t terminationRequested = 0;

void OnTerminationSignal(int) {
    terminationRequested = 1;
}

}  // namespace

void CatchTerminationSignals() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // System calls that the signal interrupts go on: the request is answered on the GUI thread.
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

bool TakeTerminationRequest() {
    if (!terminationRequested) return false;
    terminationRequested = 0;
    return true;
}

void RequestTermination() {
    terminationRequested = 1;
}

bool CloseNativeDialog(void* widget) {
    // GTK's headers are not among the build's: the one call is looked up in the GTK library that the
    // toolkit has loaded. -4 is GTK_RESPONSE_DELETE_EVENT, the answer of the window's close button.
    using Respond = void (*)(void* dialog, int response);
    static const auto respond = reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    if (!respond || !widget) return false;
    respond(widget, -4);
    return true;
}

}  // namespace platform
