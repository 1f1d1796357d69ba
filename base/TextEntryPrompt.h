#pragma once

#include <functional>

#include <wx/string.h>

class wxWindow;

// One line of text asked in the toolkit's text entry dialog (OK and Cancel, centred); numeric puts
// the toolkit's numeric character filter on the entry. True with the answer after OK, false after
// Cancel. Tests replace the question, since a modal dialog cannot be answered from inside a test.
using TextEntryPrompt = std::function<bool(wxWindow* parent, const wxString& message, const wxString& caption,
                                           const wxString& initial, bool numeric, wxString& answer)>;

// Asks through the installed prompt, else through the dialog.
bool AskTextEntry(wxWindow* parent, const wxString& message, const wxString& caption, const wxString& initial,
                  bool numeric, wxString& answer);

// Replaces the prompt; an empty function restores the dialog. Returns the previous prompt.
TextEntryPrompt SetTextEntryPrompt(TextEntryPrompt prompt);

// A number typed into a dialog: the whole text, blanks around it aside, read with the user's
// decimal separator or with "."; false when neither reads it or it is not finite.
bool ReadTypedNumber(const wxString& text, double* value);
