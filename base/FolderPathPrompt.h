#pragma once

#include <functional>

#include <wx/string.h>

class wxWindow;

// A folder dialog that chooses one existing folder and makes it the process's working folder: message
// and start folder in; the chosen folder out, empty for Cancel. Tests replace it, since GTK's folder
// dialog cannot be driven from a test.
using FolderPathPrompt =
    std::function<wxString(wxWindow* parent, const wxString& message, const wxString& folder)>;

// Asks through the installed prompt, else through the toolkit's folder dialog.
wxString AskFolderPath(wxWindow* parent, const wxString& message, const wxString& folder);

// Replaces the prompt; an empty function restores the folder dialog. Returns the previous prompt.
FolderPathPrompt SetFolderPathPrompt(FolderPathPrompt prompt);
