#pragma once

#include <string>

namespace platform {

// Tells whether drives were mounted or unmounted since the last look, by comparing the mount table.
// The frame polls it from its one-second timer.
class MountWatch {
  public:
    explicit MountWatch(std::string mountTable = "/proc/self/mountinfo");

    // True when the table differs from the one seen at the previous call (or at construction).
    bool Changed();

  private:
    std::string ReadTable() const;

    std::string path_;
    std::string last_;
};

}  // namespace platform
