#include "platform/KnownFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace platform {

namespace {

// An XDG base folder: the variable when it holds an absolute path, else the fallback under home.
std::string XdgBase(const char* variable, const char* homeRelative) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    return HomeFolder() + "/" + homeRelative;
}

}  // namespace

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

bool MakeFolders(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

std::string ProgramFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

std::string DataFolder() {
    std::string folder = XdgBase("XDG_DATA_HOME", ".local/share") + "/Zeblin";
    MakeFolders(folder);
    return folder;
}

std::string SettingsFilePath() {
    std::string folder = XdgBase("XDG_CONFIG_HOME", ".config") + "/Zeblin";
    MakeFolders(folder);
    return folder + "/Zeblin.config";
}

std::string DocumentsFolder() {
    // The rule of the toolkit's documents folder, on the bytes of the names: the desktop's entry
    // XDG_DOCUMENTS_DIR in user-dirs.dirs ("$HOME/..." or an absolute path, in quotes) when it names a
    // folder, else home. The toolkit's own answer loses a home whose name is not UTF-8 and then names
    // the password database's home in its place.
    const std::string home = HomeFolder();
    std::ifstream dirs(XdgBase("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR";
    for (std::string line; std::getline(dirs, line);) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        const size_t equals = line.find('=', start + key.size());
        if (equals == std::string::npos) break;
        std::string value;
        for (char c : line.substr(equals + 1))
            if (c != '"') value += c;
        const char* blanks = " \t\r";
        value.erase(0, value.find_first_not_of(blanks));
        value.erase(value.find_last_not_of(blanks) + 1);
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        std::error_code ec;
        if (!value.empty() && value[0] == '/' && std::filesystem::is_directory(value, ec)) return value;
        break;
    }
    return home;
}

}  // namespace platform
