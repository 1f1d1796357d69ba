/*
 * Opens the small dialogs in which the user answers a question or picks a colour, a font face, a
 * file or a name. An Ask function first looks in the slot kept for its prompt type: a function
 * found there answers in place of the toolkit's dialog, an empty slot lets the dialog open. A Set
 * function swaps the slot's content and hands back what was there, so a caller that installs a
 * prompt can put the old one back when done.
 */
#include "settings/SettingsPrompts.h"

#include <utility>

#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/valtext.h>

#include "base/AppBase.h"
#include "base/DialogPaths.h"
#include "base/FileDialogStart.h"

namespace {

// Letters, digits and "_": other keys are refused as they are typed. Text pasted in can still hold
// others; OK then says so through the application's message box and keeps the dialog open.
class NameValidator : public wxTextValidator {
  public:
    NameValidator() : wxTextValidator(wxFILTER_INCLUDE_CHAR_LIST) {
        SetCharIncludes("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
    }
    // The text control keeps a clone of the validator, not the temporary that AskName passes.
    // Without this override the clone would be a plain wxTextValidator and the Validate below
    // would not run.
    wxObject* Clone() const override { return new NameValidator(*this); }
    bool Validate(wxWindow* parent) override {
        wxTextEntry* entry = GetTextEntry();
        // IsValid returns an error text, empty when the value is accepted. An empty entry holds no
        // forbidden character and passes, so AskName can return true with an empty name.
        if (!entry || IsValid(entry->GetValue()).empty()) return true;
        AppBase::ShowError(
            parent, wxString::Format(_("'%s' may hold only letters, digits and '_'."), entry->GetValue()),
            _("Error"));
        return false;
    }
};

// The prompts are set and used on the GUI thread only.
template <typename Prompt>
Prompt& Installed() {
    // Each prompt type gets its own static, made empty on first use. The slot is chosen by type
    // alone: two aliases with the same signature would be one type and share it.
    static Prompt prompt;
    return prompt;
}

template <typename Prompt>
Prompt Replace(Prompt prompt) {
    // A moved-from std::function has no specified content, so the assignment that follows is
    // needed even when the new prompt is empty.
    Prompt previous = std::move(Installed<Prompt>());
    Installed<Prompt>() = std::move(prompt);
    return previous;
}

}  // namespace

int AskSettingsQuestion(wxWindow* parent, const wxString& message, const wxString& caption, long style) {
    if (const auto& prompt = Installed<SettingsQuestionPrompt>())
        return prompt(parent, message, caption, style);
    wxMessageDialog box(parent, message, caption, style);
    return box.ShowModal();
}

SettingsQuestionPrompt SetSettingsQuestionPrompt(SettingsQuestionPrompt prompt) {
    return Replace(std::move(prompt));
}

bool AskColour(wxWindow* parent, wxColour& colour) {
    if (const auto& prompt = Installed<ColourPrompt>()) return prompt(parent, colour);
    wxColourDialog dialog(parent);
    dialog.Centre(wxBOTH);
    // The dialog starts from the caller's colour, which is written again only after OK; Cancel
    // leaves it as it was.
    dialog.GetColourData().SetColour(colour);
    if (dialog.ShowModal() != wxID_OK) return false;
    colour = dialog.GetColourData().GetColour();
    return true;
}

ColourPrompt SetColourPrompt(ColourPrompt prompt) {
    return Replace(std::move(prompt));
}

bool AskFontFace(wxWindow* parent, wxString& face) {
    if (const auto& prompt = Installed<FontPrompt>()) return prompt(parent, face);
    wxFontDialog dialog(parent);
    // The face only as the dialog's own font: the font data keeps the dialog's default selection.
    if (!face.empty()) {
        wxFont font(wxFontInfo().FaceName(face));
        if (font.IsOk()) dialog.SetFont(font);
    }
    dialog.Centre(wxBOTH);
    if (dialog.ShowModal() != wxID_OK) return false;
    // Only the face name is taken over; a size, weight or slant chosen in the dialog is dropped.
    face = dialog.GetFontData().GetChosenFont().GetFaceName();
    return true;
}

FontPrompt SetFontPrompt(FontPrompt prompt) {
    return Replace(std::move(prompt));
}

wxString AskSettingsOpenPath(wxWindow* parent, const wxString& title, const wxString& folder,
                             const wxString& name, const wxString& wildcard, int filterIndex) {
    if (const auto& prompt = Installed<SettingsOpenPathPrompt>()) {
        CheckProposedFileName(name);
        return prompt(parent, title, folder, name, wildcard, filterIndex);
    }
    wxString start = folder, proposed = name;
    SplitProposedFileName(start, proposed);
    wxFileDialog dialog(parent, title, start, proposed, wildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    // A negative index leaves the dialog's own first choice of filter.
    if (filterIndex >= 0) dialog.SetFilterIndex(filterIndex);
    return dialog.ShowModal() == wxID_OK ? ChosenPath(dialog) : wxString();
}

SettingsOpenPathPrompt SetSettingsOpenPathPrompt(SettingsOpenPathPrompt prompt) {
    return Replace(std::move(prompt));
}

bool AskName(wxWindow* parent, const wxString& message, const wxString& caption, wxString& name) {
    wxTextEntryDialog dialog(parent, message, caption, wxEmptyString, wxOK | wxCANCEL | wxCENTRE);
    dialog.SetTextValidator(NameValidator());
    dialog.Centre(wxBOTH);
    // Here the dialog is built before the prompt is looked at, so a prompt works on the same
    // validator and text field as the user, and the name is read back the same way for both.
    const auto& prompt = Installed<NamePrompt>();
    const int answer = prompt ? prompt(dialog) : dialog.ShowModal();
    if (answer != wxID_OK) return false;
    name = dialog.GetValue();
    return true;
}

NamePrompt SetNamePrompt(NamePrompt prompt) {
    return Replace(std::move(prompt));
}
