#pragma once

#include <functional>

#include <wx/string.h>

class wxWindow;

// A file dialog that opens one existing file: title, wildcard and start folder in; the chosen path
// out, empty for Cancel. Tests replace it, since GTK's file dialog cannot be driven from a test.
using OpenPathPrompt = std::function<wxString(wxWindow* parent, const wxString& title,
                                              const wxString& wildcard, const wxString& folder)>;

// Asks through the installed prompt, else through the toolkit's file dialog (window name "filedlg").
wxString AskOpenPath(wxWindow* parent, const wxString& title, const wxString& wildcard,
                     const wxString& folder);

// Replaces the prompt; an empty function restores the file dialog. Returns the previous prompt.
OpenPathPrompt SetOpenPathPrompt(OpenPathPrompt prompt);
