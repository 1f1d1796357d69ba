#pragma once

#include <memory>
#include <string>

#include <wx/string.h>

class wxFileConfig;

// The settings file is read whole at start-up into settings held in memory, whose own saving is off,
// and written whole at Exit through a file replacement: the file is then the new settings or, when
// the write fails, byte for byte the old ones, never a part of either.

// What reading the settings file gave.
struct SettingsRead {
    std::unique_ptr<wxFileConfig> settings;  // never null
    std::string bytes;                       // the file's contents as read (empty for no file)
    // The file is there but could not be read: the settings start empty, the failure is in words in
    // `problem`, and the file must not be written over.
    bool unreadable = false;
    wxString problem;
};

// Reads the file at the path (bytes); a file that is not there gives empty settings. An empty path
// (a folder that cannot be named) gives empty settings that live in memory only.
SettingsRead ReadSettingsFile(const std::string& path);

// Writes the settings over the file at the path, whole or not at all; nothing when they are byte for
// byte what the file holds (`onDisk`, updated when written). Empty when done, else the failure in
// words ("Unable to write '%s': 28 (No space left on device).").
wxString WriteSettingsFile(wxFileConfig& settings, const std::string& path, std::string& onDisk);
