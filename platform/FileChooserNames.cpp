/*
 * Reads the chosen names from a GTK file chooser through functions resolved by name at run time.
 * The calls are used only when all were found and the widget passes the type check; the names are
 * then copied into strings and GTK's list is released.
 */
#include "platform/FileChooserNames.h"

#include <dlfcn.h>

namespace platform {

namespace {

// GTK's and GLib's calls, looked up in the libraries the toolkit has loaded (GTK's headers are not
// among the build's).
struct ChooserCalls {
    // Mirrors the layout of GLib's GSList, so the order of the two fields must not change.
    struct SList {
        void* data;
        SList* next;
    };
    using TypeOf = unsigned long (*)();
    using IsA = int (*)(void* instance, unsigned long type);
    using Names = SList* (*)(void* chooser);
    using Free = void (*)(void* memory);
    using FreeList = void (*)(SList* list);

    TypeOf chooserType = Lookup<TypeOf>("gtk_file_chooser_get_type");
    IsA isA = Lookup<IsA>("g_type_check_instance_is_a");
    Names names = Lookup<Names>("gtk_file_chooser_get_filenames");
    Free free = Lookup<Free>("g_free");
    FreeList freeList = Lookup<FreeList>("g_slist_free");

    bool Complete() const { return chooserType && isA && names && free && freeList; }

  private:
    template <typename F>
    static F Lookup(const char* name) {
        return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }
};

}  // namespace

std::vector<std::string> FileChooserNames(void* chooser) {
    // Resolved once, on the first call; a function missing then stays missing for later calls.
    static const ChooserCalls gtk;
    std::vector<std::string> chosen;
    if (!chooser || !gtk.Complete() || !gtk.isA(chooser, gtk.chooserType())) return chosen;
    ChooserCalls::SList* names = gtk.names(chooser);
    for (ChooserCalls::SList* n = names; n; n = n->next) {
        if (n->data) chosen.emplace_back(static_cast<const char*>(n->data));
        // The caller owns both the strings and the list. g_slist_free releases only the nodes, so
        // each string is freed here; g_free accepts null.
        gtk.free(n->data);
    }
    gtk.freeList(names);
    return chosen;
}

}  // namespace platform
