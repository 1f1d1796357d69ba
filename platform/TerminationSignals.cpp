#include "platform/TerminationSignals.h"

#include <dlfcn.h>
#include <signal.h>

#include <algorithm>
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

void RestoreTerminationSignals() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

bool TakeTerminationRequest() {
    if (!terminationRequested) return false;
    terminationRequested = 0;
    return true;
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

namespace {

// GTK's and GLib's calls that the search needs, looked up in the libraries the toolkit has loaded.
struct GtkCalls {
    struct List {
        void* data;
        List* next;
        List* prev;
    };
    using Toplevels = List* (*)();
    using FreeList = void (*)(List*);
    using TypeOf = unsigned long (*)();
    using IsA = int (*)(void* instance, unsigned long type);
    using Test = int (*)(void* widget);
    using Parent = void* (*)(void* window);
    using Respond = void (*)(void* dialog, int response);

    Toplevels toplevels = Lookup<Toplevels>("gtk_window_list_toplevels");
    FreeList freeList = Lookup<FreeList>("g_list_free");
    TypeOf dialogType = Lookup<TypeOf>("gtk_dialog_get_type");
    IsA isA = Lookup<IsA>("g_type_check_instance_is_a");
    Test visible = Lookup<Test>("gtk_widget_get_visible");
    Test modal = Lookup<Test>("gtk_window_get_modal");
    Parent transientFor = Lookup<Parent>("gtk_window_get_transient_for");
    Respond respond = Lookup<Respond>("gtk_dialog_response");

    bool Complete() const {
        return toplevels && freeList && dialogType && isA && visible && modal && transientFor && respond;
    }

  private:
    template <typename F>
    static F Lookup(const char* name) {
        return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }
};

}  // namespace

bool CloseInnermostGtkDialog(const std::vector<void*>& known) {
    static const GtkCalls gtk;
    if (!gtk.Complete()) return false;
    std::vector<void*> candidates;
    GtkCalls::List* windows = gtk.toplevels();
    const unsigned long dialogType = gtk.dialogType();
    for (GtkCalls::List* w = windows; w; w = w->next) {
        void* window = w->data;
        if (!window || std::find(known.begin(), known.end(), window) != known.end()) continue;
        if (gtk.isA(window, dialogType) && gtk.visible(window) && gtk.modal(window))
            candidates.push_back(window);
    }
    gtk.freeList(windows);
    for (void* dialog : candidates) {
        const bool parentOfAnother = std::any_of(candidates.begin(), candidates.end(), [&](void* other) {
            return other != dialog && gtk.transientFor(other) == dialog;
        });
        if (parentOfAnother) continue;
        // -4 is GTK_RESPONSE_DELETE_EVENT: its loop ends, and its owner takes it as a close.
        gtk.respond(dialog, -4);
        return true;
    }
    return false;
}

}  // namespace platform
