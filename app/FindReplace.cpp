/*
 * Runs the find and replace dialogs of text pages and passes their requests to the text search.
 * Menu commands and dialog events meet in SearchStep, which reports a text that was not found. The
 * dialog pointers and search data belong to the owner and are held by reference, so opening or
 * closing a dialog here changes the owner's own variables. That data has to outlive the dialogs,
 * which keep a pointer to it.
 */
#include "app/FindReplace.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

#include "app/TextPage.h"
#include "app/ZeblinApp.h"
#include "base/Helpers.h"

wxPoint FindDialogPosition(const wxRect& ownerScreenRect, const wxSize& dialogSize) {
    // An owner at x 100 with width 800 and a dialog 300 wide give 100 + 800 - 20 - 300 = 580.
    return wxPoint(ownerScreenRect.GetX() + ownerScreenRect.GetWidth() - 20 - dialogSize.GetWidth(),
                   ownerScreenRect.GetY() + 20);
}

ZeblinFindReplaceDialog::ZeblinFindReplaceDialog(wxWindow* owner, wxFindReplaceData* data,
                                                 const wxString& title, int style)
    : wxFindReplaceDialog(owner, data, title, style) {
    // The toolkit's dialog gives its labels a fixed width, too narrow for "Replace with:" in some
    // fonts: each label gets the width its text needs.
    for (wxWindow* child : GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child)) SetWidthAtLeastBest(label, label->GetSize().x);
    // The widened labels need more room, so the sizer fits the dialog again and sets its minimum
    // size.
    if (GetSizer()) GetSizer()->SetSizeHints(this);
}

bool ZeblinFindReplaceDialog::Show(bool show) {
    // Placed once only, so a dialog that the user has moved stays there when it is shown again.
    if (show && !placed_ && GetParent()) {
        placed_ = true;
        Move(FindDialogPosition(GetParent()->GetScreenRect(), GetSize()));
    }
    return wxFindReplaceDialog::Show(show);
}

FindReplaceCommands::FindReplaceCommands(wxWindow* owner, wxFindReplaceData& findData,
                                         wxFindReplaceDialog*& findDialog, wxFindReplaceData& replaceData,
                                         wxFindReplaceDialog*& replaceDialog)
    : owner_(owner),
      findData_(findData),
      findDialog_(findDialog),
      replaceData_(replaceData),
      replaceDialog_(replaceDialog) {}

void FindReplaceCommands::ShowDialog(bool replace) {
    // At most one of the two dialogs is open.
    wxFindReplaceDialog*& other = replace ? findDialog_ : replaceDialog_;
    if (other) {
        other->Destroy();
        other = nullptr;
    }
    // A reference to the pointer, so that the new dialog is stored in the owner's variable.
    wxFindReplaceDialog*& dialog = replace ? replaceDialog_ : findDialog_;
    if (!dialog) {
        wxFindReplaceData& data = replace ? replaceData_ : findData_;
        // A new dialog starts with a downward search and the other options off, while the texts of
        // the last use remain. A dialog that is still open keeps its options.
        data.SetFlags(wxFR_DOWN);
        dialog = new ZeblinFindReplaceDialog(owner_, &data, replace ? _("Replace") : _("Find"),
                                             replace ? wxFR_REPLACEDIALOG : 0);
    }
    dialog->Show();
}

void FindReplaceCommands::Find() {
    ShowDialog(false);
}

void FindReplaceCommands::Replace() {
    ShowDialog(true);
}

void FindReplaceCommands::FindNext(wxStyledTextCtrl* editor) {
    if (!findDialog_) {
        Find();
        return;
    }
    findData_.SetFlags(findData_.GetFlags() | wxFR_DOWN);
    SearchStep(editor, findData_);
}

void FindReplaceCommands::FindPrevious(wxStyledTextCtrl* editor) {
    if (!findDialog_) {
        Find();
        return;
    }
    // Only the direction bit changes; options such as match case survive.
    findData_.SetFlags(findData_.GetFlags() & ~wxFR_DOWN);
    SearchStep(editor, findData_);
}

void FindReplaceCommands::SearchStep(wxStyledTextCtrl* editor, const wxFindReplaceData& data) {
    if (!editor) return;
    if (!TextPage::FindStep(editor, data.GetFindString(), data.GetFlags()))
        ZeblinApp::ShowInfo(owner_, wxString::Format(_("Cannot find '%s'."), data.GetFindString()),
                            _("Zeblin"));
}

void FindReplaceCommands::OnDialogEvent(wxFindDialogEvent& event, wxStyledTextCtrl* editor) {
    wxFindReplaceDialog* sender = event.GetDialog();
    const bool fromReplace = sender && sender == replaceDialog_;
    const wxEventType type = event.GetEventType();
    // Closing is handled before the editor test, so a dialog can also be closed on a page without
    // an editor.
    if (type == wxEVT_FIND_CLOSE) {
        // Destroying a dialog is deferred until its pending events are done, which allows it from
        // within the dialog's own event. The owner's pointer must be cleared as well, or the next
        // command would use a dead dialog.
        if (sender) sender->Destroy();
        if (sender == replaceDialog_) replaceDialog_ = nullptr;
        if (sender == findDialog_) findDialog_ = nullptr;
        return;
    }
    if (!editor) return;
    const wxFindReplaceData& data = fromReplace ? replaceData_ : findData_;
    if (type == wxEVT_FIND || type == wxEVT_FIND_NEXT) {
        SearchStep(editor, data);
    } else if (type == wxEVT_FIND_REPLACE) {
        TextPage::ReplaceTarget(editor, data.GetReplaceString());
    } else if (type == wxEVT_FIND_REPLACE_ALL) {
        TextPage::ReplaceAll(editor, data.GetFindString(), data.GetReplaceString(), data.GetFlags());
    }
}
