#pragma once

#include <string>

#include <wx/string.h>

// Paths are bytes to the file system and text to the user. These two convert between them as the
// toolkit's own file functions do (its file-name conversion), so that a path the program hands to the
// system, to VTK or to the CAD kernel is the one the toolkit would open. Start-up makes that
// conversion keep every byte, also of names that are not UTF-8.

// The bytes of a path as the file system has them; empty when the text holds no path the file system
// can be given (report that, never use another path).
std::string PathBytes(const wxString& path);

// The text of a path's bytes, every byte kept; empty only for an empty path.
wxString PathText(const std::string& bytes);
