/*
 * Carries the edit-and-apply protocol that the settings pages share. An edit only sets the
 * modified flag; the Apply button, leaving the page and the dialog's OK all arrive at OnApply,
 * which lets the page refuse and otherwise writes it into the profile under the edit lock.
 * CreatePage has to run before a page is used, since the constructor makes no window. The
 * functions at the end convert between profile colours and swatch colours.
 */
#include "settings/SetupDialogPanel.h"

#include <wx/button.h>
#include <wx/event.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "settings/SettingsPrompts.h"

wxIMPLEMENT_DYNAMIC_CLASS(SetupDialogPanel, wxPanel);

wxBEGIN_EVENT_TABLE(SetupDialogPanel, wxPanel) EVT_BUTTON(10001, SetupDialogPanel::OnApply)
    EVT_UPDATE_UI(10001, SetupDialogPanel::OnUpdateApply) EVT_CHAR_HOOK(SetupDialogPanel::OnCharHook)
        wxEND_EVENT_TABLE();

bool SetupDialogPanel::CreatePage(wxWindow* notebook) {
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxPanel::Create(notebook, 10000, wxDefaultPosition, wxDefaultSize,
                         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL, "panel"))
        return false;
    SetBackgroundColour(wxColour(240, 240, 240));
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    // Filling the controls sends edit events; a page just built is not modified.
    modified = false;
    return true;
}

bool SetupDialogPanel::SaveChanges(bool silent) {
    if (!modified) return true;
    if (!silent) {
        const int answer = AskSettingsQuestion(
            this, _("Data has been modified.  Do you want to save the changes?"), _("Data Changed"),
            wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_EXCLAMATION);
        if (answer == wxID_CANCEL) return false;
        if (answer != wxID_YES) return true;
    }
    // OnApply does not look at its event, so an empty one stands in for the button press.
    wxCommandEvent apply;
    OnApply(apply);
    return true;
}

bool SetupDialogPanel::PageActivated(bool entering) {
    if (!entering) SaveChanges(true);
    return true;
}

void SetupDialogPanel::OnApply(wxCommandEvent&) {
    // CanApply is asked last, so a page complains only when there is something to write, and
    // before the lock is taken, so a message box it opens does not hold up other users of the
    // profile.
    if (!modified || !profile || !CanApply()) return;
    {
        // The values and the changed flag are set under one lock, so whoever takes the lock next
        // sees both or neither.
        std::unique_lock<std::mutex> lock = profile->LockForEdit();
        WriteToProfile();
        profile->changed = true;
    }
    modified = false;
}

void SetupDialogPanel::OnModified(wxCommandEvent&) {
    modified = true;
}

void SetupDialogPanel::OnModified(wxSpinEvent&) {
    modified = true;
}

// wxWidgets sends this event repeatedly while idle, so the button follows the flag without any
// edit handler touching it.
void SetupDialogPanel::OnUpdateApply(wxUpdateUIEvent& event) {
    event.Enable(modified);
}

void SetupDialogPanel::OnCharHook(wxKeyEvent& event) {
    // The extra style is there for the page's command events, but on GTK it stops the key hook too,
    // and the dialog learns of Escape only through that hook: without this, Escape in a page's control
    // would not cancel the dialog.
    if (wxWindow* parent = GetParent())
        if (parent->GetEventHandler()->ProcessEvent(event)) return;
    // The dialog did not use the key; skipping lets it reach the focused control.
    event.Skip();
}

wxColour ToSampleColour(const ProfileColor& c) {
    auto byte = [](double v) {
        // Truncates, then clamps: 0.5 gives 127.5 and so 127, while 1.2 gives 306 and so 255.
        // Without the clamp the cast to a byte would wrap 306 round to 50.
        const int b = static_cast<int>(v * 255);
        return static_cast<unsigned char>(b < 0 ? 0 : b > 255 ? 255 : b);
    };
    return wxColour(byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3]));
}

ProfileColor FromSampleColour(const wxColour& colour) {
    // The swatch's own alpha is dropped. The trip is not exact: 0.5 shown as 127 comes back as
    // about 0.498.
    return {colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0, 1.0};
}

void SetSampleColors(wxWindow* sample, const ProfileColor& text, const ProfileColor& background) {
    if (!sample) return;
    sample->SetForegroundColour(ToSampleColour(text));
    sample->SetBackgroundColour(ToSampleColour(background));
}
