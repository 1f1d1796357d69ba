/*
 * Asks for a line of text through an installed function or a modal dialog, and separately turns
 * such text into a finite number. The answer is handed over as typed, so numeric callers still
 * have to convert it.
 */
#include "base/TextEntryPrompt.h"

#include <cmath>
#include <utility>

#include <wx/textdlg.h>
#include <wx/valtext.h>

namespace {

TextEntryPrompt& InstalledPrompt() {
    static TextEntryPrompt prompt;
    return prompt;
}

}  // namespace

bool AskTextEntry(wxWindow* parent, const wxString& message, const wxString& caption, const wxString& initial,
                  bool numeric, wxString& answer) {
    if (InstalledPrompt()) return InstalledPrompt()(parent, message, caption, initial, numeric, answer);
    wxTextEntryDialog dialog(parent, message, caption, initial, wxOK | wxCANCEL | wxCENTRE);
    // This limits the characters, not their order: "1-2" passes the filter and fails only in
    // ReadTypedNumber.
    if (numeric) dialog.SetTextValidator(wxFILTER_NUMERIC);
    dialog.Centre(wxBOTH);
    if (dialog.ShowModal() != wxID_OK) return false;
    answer = dialog.GetValue();
    return true;
}

TextEntryPrompt SetTextEntryPrompt(TextEntryPrompt prompt) {
    TextEntryPrompt previous = std::move(InstalledPrompt());
    InstalledPrompt() = std::move(prompt);
    return previous;
}

bool ReadTypedNumber(const wxString& text, double* value) {
    wxString s = text;
    s.Trim(true).Trim(false);
    double read = 0;
    // "inf" and "nan" convert, but no value typed into a dialog may be one.
    if (s.empty() || !(s.ToDouble(&read) || s.ToCDouble(&read)) || !std::isfinite(read)) return false;
    *value = read;
    return true;
}
