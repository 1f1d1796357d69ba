#pragma once

#include <cstdint>
#include <new>
#include <string>

namespace platform {

// The memory this process can use at most: the machine's physical memory, or the address-space limit
// of the process (setrlimit RLIMIT_AS) when that is lower. At least one page.
uint64_t UsableMemoryBytes();

// An allocation that failed, with the bytes it asked for, so that the message can say what was
// needed. Caught as any std::bad_alloc.
class OutOfMemory : public std::bad_alloc {
  public:
    explicit OutOfMemory(uint64_t bytes) : bytes_(bytes) {}
    uint64_t Bytes() const { return bytes_; }

  private:
    uint64_t bytes_;
};

// 6.4 GB, 512 MB, 3.2 KB, 100 bytes: one decimal in the largest unit that leaves at least 1.
std::string ByteText(uint64_t bytes);

}  // namespace platform
