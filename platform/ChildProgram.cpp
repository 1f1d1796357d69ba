#include "platform/ChildProgram.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace platform {

namespace {

[[noreturn]] void OutOfMemory() {
    static const char message[] = "out of memory: an allocation failed within the address-space limit\n";
    // Nothing that allocates may run here.
    const ssize_t written = write(2, message, sizeof message - 1);
    (void)written;
    _exit(kChildOutOfMemoryExit);
}

}  // namespace

void StartChildProgram() {
    std::set_new_handler(OutOfMemory);
}

bool LimitCpuTimeFromNow(double seconds) {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return false;
    const double used = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    rlimit limit{};
    if (getrlimit(RLIMIT_CPU, &limit) != 0) return false;
    // The system counts whole seconds; the hard limit, where the system kills, stays where the parent put it.
    rlim_t soft = static_cast<rlim_t>(std::ceil(used + std::max(seconds, 1.0)));
    if (limit.rlim_max != RLIM_INFINITY && soft > limit.rlim_max) soft = limit.rlim_max;
    limit.rlim_cur = soft;
    return setrlimit(RLIMIT_CPU, &limit) == 0;
}

}  // namespace platform
