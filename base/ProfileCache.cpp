#include "base/ProfileCache.h"

std::string ProfileFilePath(const std::string& dataFolder, const std::string& name) {
    // The name comes from "ProfileMap.dat", the settings or a dialog: it must stay a plain file name.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::string();
    return dataFolder + "/" + name + ".profile";
}
