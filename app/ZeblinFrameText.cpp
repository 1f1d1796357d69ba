// Text pages: new, open and save, find and replace, go to line, and the tab's mark of unsaved text.
#include <wx/aui/auibook.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>
#include <wx/utils.h>

#include "app/FindReplace.h"
#include "app/TextPage.h"
#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "scene/ScenePanel.h"

namespace {

constexpr int kSaveFileAsId = 10012;  // Save File As of the text menu bar; Save File shares the handler

// The current page when it is a text page with its editor, else null.
ScenePanel* CurrentTextPage(const ZeblinFrame& frame) {
    ScenePanel* page = frame.GetCurrentPage();
    return page && page->pageKind == ScenePanel::TextPage && page->textEditor ? page : nullptr;
}

wxStyledTextCtrl* CurrentEditor(const ZeblinFrame& frame) {
    ScenePanel* page = CurrentTextPage(frame);
    return page ? page->textEditor : nullptr;
}

FindReplaceCommands FindCommands(ZeblinFrame& frame) {
    return FindReplaceCommands(&frame, frame.findData, frame.findDialog, frame.replaceData,
                               frame.replaceDialog);
}

// A new selected text page with its editor filling it.
ScenePanel* AddTextPage(ZeblinFrame& frame, std::shared_ptr<Profile> profile, const wxString& title) {
    auto* page = new ScenePanel(&frame, ScenePanel::TextPage, std::move(profile));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(sizer);
    wxStyledTextCtrl* editor = page->CreateTextEditor();
    sizer->Add(editor, 1, wxEXPAND);
    // The tab tells whether the text has changes that are not saved.
    auto mark = [&frame, page](wxStyledTextEvent& event) {
        frame.UpdateTextPageTitle(page);
        event.Skip();
    };
    editor->Bind(wxEVT_STC_SAVEPOINTLEFT, mark);
    editor->Bind(wxEVT_STC_SAVEPOINTREACHED, mark);
    frame.notebook->AddPage(page, title, true);
    frame.Update();
    return page;
}

}  // namespace

void ZeblinFrame::UpdateTextPageTitle(ScenePanel* page) {
    if (!notebook || !page) return;
    const int index = notebook->GetPageIndex(page);
    if (index == wxNOT_FOUND) return;
    wxString title = TextPage::PageTitle(page->file.GetFullPath());
    if (page->textEditor && page->textEditor->IsModified()) title = "*" + title;
    if (notebook->GetPageText(index) != title) notebook->SetPageText(index, title);
}

void ZeblinFrame::OnNewTextFile(wxCommandEvent&) {
    EndSceneInteraction();
    if (!notebook) return;
    ScenePanel* page = AddTextPage(*this, nullptr, _("Untitled"));
    page->SetFocus();
}

void ZeblinFrame::OnOpenTextFile(wxCommandEvent&) {
    // The next data-file dialog starts on its first entry too.
    wxGetApp().openFileFilterIndex = 0;
    if (!notebook) return;
    const wxString path = TextPage::AskOpenPath(this, ZeblinApp::GetMostRecentFolder());
    if (path.empty()) return;
    const wxFileName file(path);
    ScenePanel* page = AddTextPage(*this, GetCurrentProfile(), file.GetName());
    {
        wxBusyCursor busy;
        TextPage::LoadFile(page->textEditor, path);  // a file that cannot be read leaves an empty page
    }
    page->file = file;
    UpdateTextPageTitle(page);
    page->SetFocus();
}

void ZeblinFrame::OnSaveFile(wxCommandEvent& event) {
    ScenePanel* page = CurrentTextPage(*this);
    if (!page) return;
    SaveTextFile(page, event.GetId() == kSaveFileAsId);
    UpdateTextPageTitle(page);  // Save As may have given the page another name
}

void ZeblinFrame::OnFind(wxCommandEvent&) {
    FindCommands(*this).Find();
}

void ZeblinFrame::OnReplace(wxCommandEvent&) {
    FindCommands(*this).Replace();
}

void ZeblinFrame::OnFindNext(wxCommandEvent&) {
    FindCommands(*this).FindNext(CurrentEditor(*this));
}

void ZeblinFrame::OnFindPrevious(wxCommandEvent&) {
    FindCommands(*this).FindPrevious(CurrentEditor(*this));
}

void ZeblinFrame::OnFindDialogEvent(wxFindDialogEvent& event) {
    FindCommands(*this).OnDialogEvent(event, CurrentEditor(*this));
}

void ZeblinFrame::OnGoToLine(wxCommandEvent&) {
    wxStyledTextCtrl* editor = CurrentEditor(*this);
    if (!editor) return;
    const long line = TextPage::AskLineNumber(this, editor->GetLineCount(), editor->GetCurrentLine() + 1);
    if (line >= 1) TextPage::GoToLine(editor, int(line));
}
