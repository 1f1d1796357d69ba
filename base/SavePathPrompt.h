#pragma once

#include <functional>

#include <wx/string.h>

class wxWindow;

// The one question every "Save ... As" command asks: a file dialog in save mode that asks before it
// overwrites. Title, wildcard, start folder and start name in; the chosen path out, empty for Cancel.
// The screenshot, chart and movie commands share it, and tests replace it, since GTK's file dialog
// cannot be driven from a test.
using SavePathPrompt =
    std::function<wxString(wxWindow* parent, const wxString& title, const wxString& wildcard,
                           const wxString& folder, const wxString& name)>;

// Asks through the installed prompt, else through the toolkit's file dialog (window name "filedlg").
wxString AskSavePath(wxWindow* parent, const wxString& title, const wxString& wildcard,
                     const wxString& folder, const wxString& name);

// Replaces the prompt; an empty function restores the file dialog. Returns the previous prompt.
SavePathPrompt SetSavePathPrompt(SavePathPrompt prompt);
