#pragma once

#include <cstdint>

namespace platform {

// The memory this process can use at most: the machine's physical memory, or the address-space limit
// of the process (setrlimit RLIMIT_AS) when that is lower. At least one page.
uint64_t UsableMemoryBytes();

}  // namespace platform
