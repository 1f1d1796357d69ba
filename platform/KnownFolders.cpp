#include "platform/KnownFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <wx/app.h>
#include <wx/stdpaths.h>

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
    // The toolkit's paths object needs the application object; without one use the home folder.
    if (wxApp::GetTraitsIfExists()) {
        wxString docs = wxStandardPaths::Get().GetDocumentsDir();
        std::error_code ec;
        if (!docs.empty() && std::filesystem::is_directory(docs.utf8_string(), ec)) return docs.utf8_string();
    }
    return HomeFolder();
}

}  // namespace platform
