#pragma once

#include <string>

#include <wx/string.h>

// Paths are bytes to the file system and text to the user. These two convert between them as the
// toolkit's own file functions do (its file-name conversion), so that a path the program hands to the
// system, to VTK or to the CAD kernel is the one the toolkit would open. Start-up makes that
// conversion keep every byte, also of names that are not UTF-8 (InstallPathConversion).

// The bytes of a path as the file system has them; empty when the text holds no path the file system
// can be given (report that, never use another path).
std::string PathBytes(const wxString& path);

// The text of a path's bytes, every byte kept; empty for an empty path, and when the conversion in
// force could not give these bytes back (report that, never use another path).
wxString PathText(const std::string& bytes);

// Makes the toolkit's file-name conversion UTF-8 that keeps every byte: a byte that is not part of
// UTF-8 becomes a character of its own (of a private-use range) that converts back to that byte. The
// toolkit chooses its own conversion when it starts up, so this is called after that.
void InstallPathConversion();
