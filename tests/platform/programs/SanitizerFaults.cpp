// Faults that a sanitizer build reports, one per run, for the tests that read such reports back:
//   copy-past-a-block    our code copies 20 bytes out of a block of 16 (AddressSanitizer)
//   crash-in-a-library   VTK, which is not instrumented, faults on the matrix it is given
//   race-under-glib      our code races with a thread it starts, both from a callback of GLib's
//                        main loop, as the toolkit's events run (ThreadSanitizer)
//
// zeblin_test_sanitizer_faults <fault>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>

#include <vtkMath.h>

namespace {

int shared = 0;  // read at the end, so that the writes stay

// A GLib idle callback; the GLib headers are not installed, so its functions are looked up.
int RaceOnce(void* done) {
    std::thread writer([] { shared = 1; });
    shared = 2;
    writer.join();
    *static_cast<bool*>(done) = true;
    return 0;  // once
}

}  // namespace

int main(int argc, char** argv) {
    const std::string fault = argc > 1 ? argv[1] : "";
    if (fault == "copy-past-a-block") {
        std::vector<char> to(64);
        char* block = new char[16];
        std::memset(block, 1, 16);
        volatile size_t size = 20;
        std::memcpy(to.data(), block, size);
        delete[] block;
        return to[0];
    }
    if (fault == "crash-in-a-library") {
        double w[3], v0[3], v1[3], v2[3];
        double* vectors[3] = {v0, v1, v2};
        return vtkMath::Jacobi(reinterpret_cast<double**>(16), w, vectors);
    }
    if (fault == "race-under-glib") {
        void* glib = dlopen("libglib-2.0.so.0", RTLD_NOW);
        if (!glib) return 2;
        const auto idleAdd = reinterpret_cast<unsigned (*)(int (*)(void*), void*)>(dlsym(glib, "g_idle_add"));
        const auto iterate = reinterpret_cast<int (*)(void*, int)>(dlsym(glib, "g_main_context_iteration"));
        if (!idleAdd || !iterate) return 2;
        bool done = false;
        idleAdd(RaceOnce, &done);
        while (!done) iterate(nullptr, 1);
        return shared > 0 ? 0 : 3;
    }
    return 2;
}
