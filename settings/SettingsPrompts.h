#pragma once

#include <functional>

#include <wx/colour.h>
#include <wx/string.h>

class wxTextEntryDialog;
class wxWindow;

// The boxes the settings pages open: a question, the colour, font and image-file dialogs. Each goes
// through a replaceable prompt, since GTK's common dialogs cannot be driven from a test; an empty
// prompt (the default) opens the toolkit's dialog. Every setter returns the previous prompt.

// A message box with the given style (buttons, default, icon); the answer as wxID_YES, wxID_NO or
// wxID_CANCEL.
using SettingsQuestionPrompt =
    std::function<int(wxWindow* parent, const wxString& message, const wxString& caption, long style)>;
int AskSettingsQuestion(wxWindow* parent, const wxString& message, const wxString& caption, long style);
SettingsQuestionPrompt SetSettingsQuestionPrompt(SettingsQuestionPrompt prompt);

// The colour dialog, started from `colour`; true and the choice in `colour` on OK.
using ColourPrompt = std::function<bool(wxWindow* parent, wxColour& colour)>;
bool AskColour(wxWindow* parent, wxColour& colour);
ColourPrompt SetColourPrompt(ColourPrompt prompt);

// The font dialog; `face` is the current face, the chosen face name replaces it on OK.
using FontPrompt = std::function<bool(wxWindow* parent, wxString& face)>;
bool AskFontFace(wxWindow* parent, wxString& face);
FontPrompt SetFontPrompt(FontPrompt prompt);

// An open-file dialog for an existing file: title, start folder and name, wildcard and the filter
// preselected; the chosen path, empty for Cancel.
using SettingsOpenPathPrompt =
    std::function<wxString(wxWindow* parent, const wxString& title, const wxString& folder,
                           const wxString& name, const wxString& wildcard, int filterIndex)>;
wxString AskSettingsOpenPath(wxWindow* parent, const wxString& title, const wxString& folder,
                             const wxString& name, const wxString& wildcard, int filterIndex);
SettingsOpenPathPrompt SetSettingsOpenPathPrompt(SettingsOpenPathPrompt prompt);

// The name dialog of Add Table and Add Field: message, caption, empty text, OK and Cancel; the text
// takes letters, digits and "_" only. True and the name in `name` on OK. The prompt stands in for
// the dialog's ShowModal: it gets the dialog (its validator included), may set its text, and returns
// the button.
using NamePrompt = std::function<int(wxTextEntryDialog& dialog)>;
bool AskName(wxWindow* parent, const wxString& message, const wxString& caption, wxString& name);
NamePrompt SetNamePrompt(NamePrompt prompt);
