#pragma once

#include <string>

namespace platform {

// The folder of the running executable; Images/, Docs/ and Resources/ sit beside it.
std::string ProgramFolder();

// $XDG_DATA_HOME/Zeblin, else ~/.local/share/Zeblin; created with its parents on every call, so a
// folder removed while the program runs comes back. Profiles, "ProfileMap.dat" and the movie script live
// here.
std::string DataFolder();

// $XDG_CONFIG_HOME/Zeblin/Zeblin.config, else ~/.config/Zeblin/Zeblin.config; its folder is created.
std::string SettingsFilePath();

// The user's documents folder (the desktop's XDG_DOCUMENTS_DIR), else the home folder.
std::string DocumentsFolder();

// The home folder: $HOME, else the password database's entry.
std::string HomeFolder();

// Creates a folder with its parents; true when it exists afterwards.
bool MakeFolders(const std::string& path);

}  // namespace platform
