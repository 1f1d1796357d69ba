/*
 * Counts cores from the scheduler's affinity mask, with the standard library as fallback.
 */
#include "platform/MachineCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace platform {

unsigned UsableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
        const int count = CPU_COUNT(&cores);
        if (count > 0) return unsigned(count);
    }
    // Also reached when the kernel's mask outgrows cpu_set_t; hardware_concurrency() may return 0.
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace platform
