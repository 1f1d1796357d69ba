/*
 * Builds the settings dialog and decides what happens to edits when the user changes tabs or
 * closes it. Create must come before Run: it makes the notebook and the buttons, then hangs the
 * pages in, all of which share one profile. Changing tabs applies the page being left, OK applies
 * all pages, and Cancel asks first if a page still holds edits. Both buttons end in Finish, whose
 * code Run hands to the caller.
 */
#include "settings/SetupDialog.h"

#include <utility>

#include <wx/button.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

#include "base/AppBase.h"
#include "settings/EditAnimationSettings.h"
#include "settings/EditChartSettings.h"
#include "settings/EditFields.h"
#include "settings/EditGeneralSettings.h"
#include "settings/EditIndexedColorTables.h"
#include "settings/EditScalarColorTables.h"
#include "settings/SettingsPrompts.h"
#include "settings/SetupDialogPanel.h"
#include "base/DialogKeys.h"

namespace {

// Holds the function that Run calls instead of ShowModal. The static is made on first use and
// starts empty, which means the real dialog.
SetupDialog::ShowPrompt& InstalledShowPrompt() {
    static SetupDialog::ShowPrompt prompt;
    return prompt;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(SetupDialog, wxDialog);

// The number 10001 is the notebook's identifier from CreateControls. Pages use it for their Apply
// button too, but an entry must match the event type as well, so the two do not mix.
wxBEGIN_EVENT_TABLE(SetupDialog, wxDialog) EVT_NOTEBOOK_PAGE_CHANGING(10001, SetupDialog::OnPageChanging)
    EVT_NOTEBOOK_PAGE_CHANGED(10001, SetupDialog::OnPageChanged) EVT_BUTTON(wxID_OK, SetupDialog::OnOK)
        EVT_BUTTON(wxID_CANCEL, SetupDialog::OnCancel) wxEND_EVENT_TABLE();

bool SetupDialog::Create(wxWindow* parent, const wxString& title) {
    // Command events from the dialog's controls stop here instead of travelling on to the parent
    // window's handlers.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    // No system menu and no close box; a window manager that closes it anyway goes through the
    // Cancel button's handler (wxDialog turns a close into a wxID_CANCEL button event).
    wxDialog::Create(parent, 10000, title, wxDefaultPosition, wxDefaultSize,
                     wxCAPTION | wxRESIZE_BORDER | wxTAB_TRAVERSAL, "dialog");
    // Frozen while the pages are built; a GTK window can be frozen only once it exists.
    Freeze();
    // The notebook is made here, so this has to run before the loop that adds pages to it.
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);

    struct PageEntry {
        const char* title;
        SetupDialogPanel* page;
    };
    // wxTRANSLATE only marks a title for the message catalogue; the translation itself happens in
    // the loop, through wxGetTranslation. The order of the entries is the order of the tabs.
    const PageEntry pages[] = {
        {wxTRANSLATE("General"), new EditGeneralSettings(profile)},
        {wxTRANSLATE("Scalar Colors"), new EditScalarColorTables(profile)},
        {wxTRANSLATE("Discrete Colors"), new EditIndexedColorTables(profile)},
        {wxTRANSLATE("Fields"), new EditFields(profile)},
        {wxTRANSLATE("Charts"), new EditChartSettings(profile)},
        {wxTRANSLATE("Animation"), new EditAnimationSettings(profile)},
    };
    for (const PageEntry& entry : pages) {
        // The constructors only stored the profile. The page's window is made here as a child of
        // the notebook, which AddPage requires; from then on the notebook owns the page.
        entry.page->CreatePage(notebook);
        notebook->AddPage(entry.page, wxGetTranslation(entry.title), false);
    }
    Thaw();
    return true;
}

void SetupDialog::CreateControls() {
    if (const wxIcon* icon = AppBase::AppIcon()) SetIcon(*icon);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    // wxNB_MULTILINE is a no-op on GTK, which scrolls the tabs instead.
    notebook = new wxNotebook(this, 10001, wxDefaultPosition, wxDefaultSize, wxNB_MULTILINE, "notebook");
    sizer->Add(notebook, 1, wxEXPAND, 0);

    auto* buttons = new wxStdDialogButtonSizer;
    sizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 8);
    auto* ok = new wxButton(this, wxID_OK, _("OK"));
    buttons->Add(ok, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->SetAffirmativeButton(ok);
    auto* cancel = new wxButton(this, wxID_CANCEL, _("Cancel"));
    buttons->Add(cancel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->SetCancelButton(cancel);
    // Enter takes OK as in every other dialog, from the tabs and drop-down lists too; the colour
    // grids keep it for their cells.
    ok->SetDefault();
    LetEnterPressTheDefaultButton(*this);
}

size_t SetupDialog::GetPageCount() const {
    return notebook ? notebook->GetPageCount() : 0;
}

SetupDialogPanel* SetupDialog::GetPage(size_t index) const {
    if (!notebook || index >= notebook->GetPageCount()) return nullptr;
    // The cast gives null for a page of another class, so callers test the result even for an
    // index in range.
    return dynamic_cast<SetupDialogPanel*>(notebook->GetPage(index));
}

int SetupDialog::Run() {
    if (const ShowPrompt& prompt = InstalledShowPrompt()) {
        // No ShowModal sets a code on this path. With Cancel set beforehand, a prompt that presses
        // no button and returns the dialog's code reports Cancel, not the result of an earlier
        // run.
        SetReturnCode(wxID_CANCEL);
        return prompt(this);
    }
    return ShowModal();
}

SetupDialog::ShowPrompt SetupDialog::SetShowPrompt(ShowPrompt prompt) {
    ShowPrompt previous = std::move(InstalledShowPrompt());
    InstalledShowPrompt() = std::move(prompt);
    return previous;
}

// Comes before the switch. An old selection of -1 means no page was selected; it is tested before
// the cast, since size_t(-1) would be a huge index.
void SetupDialog::OnPageChanging(wxBookCtrlEvent& event) {
    // Leaving a page applies it; the change is never vetoed.
    if (event.GetOldSelection() >= 0)
        if (SetupDialogPanel* page = GetPage(size_t(event.GetOldSelection()))) page->PageActivated(false);
}

// The base page does nothing on entering; the call is there for pages that override PageActivated.
void SetupDialog::OnPageChanged(wxBookCtrlEvent& event) {
    if (event.GetSelection() >= 0)
        if (SetupDialogPanel* page = GetPage(size_t(event.GetSelection()))) page->PageActivated(true);
}

// In the base class an unmodified page returns from SaveChanges at once, so it neither takes the
// edit lock nor marks the profile changed.
void SetupDialog::OnOK(wxCommandEvent&) {
    for (size_t i = 0; i < GetPageCount(); ++i)
        if (SetupDialogPanel* page = GetPage(i)) page->SaveChanges(true);
    Finish(wxID_OK);
}

// Asks once, however many pages are modified. With the second and fifth modified, the second
// brings up the question; Yes breaks out of the loop before the fifth is looked at, and any other
// answer keeps the dialog open with its edits.
void SetupDialog::OnCancel(wxCommandEvent&) {
    for (size_t i = 0; i < GetPageCount(); ++i) {
        SetupDialogPanel* page = GetPage(i);
        if (!page || !page->IsModified()) continue;
        const int answer =
            AskSettingsQuestion(this, _("There are unsaved changes.  Are you sure you want to cancel?"),
                                _("Data Changed"), wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION);
        if (answer != wxID_YES) return;
        break;
    }
    Finish(wxID_CANCEL);
}

void SetupDialog::Finish(int code) {
    SetReturnCode(code);
    // EndModal is only for a dialog shown by ShowModal, which is not the case when a prompt drives
    // it. The code is stored first so that the prompt can read it after pressing a button.
    if (IsModal())
        EndModal(code);
    else
        Hide();
}
