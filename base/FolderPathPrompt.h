#pragma once

#include <functional>

#include <wx/string.h>

class wxWindow;

// A folder dialog that chooses one existing folder and makes it the process's working folder: message
// and start folder in; the chosen folder out, empty for Cancel and, after an error box, for a folder
// typed that does not exist. Logic tests replace it; the real window's test types into GTK's dialog.
using FolderPathPrompt =
    std::function<wxString(wxWindow* parent, const wxString& message, const wxString& folder)>;

// Asks through the installed prompt, else through the toolkit's folder dialog.
wxString AskFolderPath(wxWindow* parent, const wxString& message, const wxString& folder);

// Replaces the prompt; an empty function restores the folder dialog. Returns the previous prompt.
FolderPathPrompt SetFolderPathPrompt(FolderPathPrompt prompt);
