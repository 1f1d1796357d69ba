#include "platform/MountWatch.h"

#include <fstream>
#include <sstream>
#include <utility>

namespace platform {

MountWatch::MountWatch(std::string mountTable) : path_(std::move(mountTable)), last_(ReadTable()) {}

std::string MountWatch::ReadTable() const {
    // /proc files report size 0, so read them as a stream to the end.
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    return text.str();
}

bool MountWatch::Changed() {
    std::string now = ReadTable();
    if (now == last_) return false;
    last_ = std::move(now);
    return true;
}

}  // namespace platform
