#include "app/TextPage.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <wx/fdrepdlg.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/utils.h>
#include <wx/log.h>
#include <wx/numdlg.h>
#include <wx/stc/stc.h>

#include "base/FileDialogStart.h"
#include "base/PathText.h"
#include "base/ReplacementStart.h"
#include "base/WriteFailure.h"
#include "platform/ReplaceFile.h"

namespace TextPage {

bool LoadFile(wxStyledTextCtrl* editor, const wxString& path) {
    editor->ClearAll();
    bool ok = false;
    {
        // Raw bytes rather than the locale's converter: a file that is not valid in the current
        // encoding would otherwise open empty, and saving it would wipe it.
        wxFFile file(path, "rb");
        if (file.IsOpened()) {
            wxFileOffset length = file.Length();
            if (length >= 0) {
                std::vector<char> bytes(static_cast<size_t>(length));
                ok = bytes.empty() || file.Read(bytes.data(), bytes.size()) == bytes.size();
                if (ok && !bytes.empty()) editor->AddTextRaw(bytes.data(), static_cast<int>(bytes.size()));
                // New lines typed into the page use the file's own line ends.
                auto lf = std::find(bytes.begin(), bytes.end(), '\n');
                if (lf != bytes.end())
                    editor->SetEOLMode(lf != bytes.begin() && *(lf - 1) == '\r' ? wxSTC_EOL_CRLF
                                                                                : wxSTC_EOL_LF);
            }
        }
    }
    if (!ok) {
        editor->ClearAll();
        wxLogError(_("Cannot read the file '%s'."), path);
    }
    editor->EmptyUndoBuffer();
    editor->SetSavePoint();
    editor->GotoPos(0);
    return ok;
}

namespace {

// Writes the editor's bytes as the whole new content of the file at path: put in place by rename (over
// the file there, or only where no file is, with asNew); nothing changes on any failure. 0 once
// written, else the errno (EEXIST when asNew met a file of the name).
int WriteWhole(wxStyledTextCtrl* editor, const wxString& path, bool asNew) {
    const int length = editor->GetLength();
    wxCharBuffer bytes = editor->GetTextRaw();
    platform::FileReplacement replacement(PathBytes(path));
    if (const int error = BeginReplacement(replacement)) return error;
    if (length > 0) replacement.Write(bytes.data(), static_cast<size_t>(length));
    const platform::ReplaceFileResult done = asNew ? replacement.CommitNew() : replacement.Commit();
    return done ? 0 : done.error;
}

}  // namespace

bool SaveFile(wxStyledTextCtrl* editor, const wxString& path) {
    // The good file on the disk stays as it was until the whole text has taken its place.
    if (const int error = WriteWhole(editor, path, false)) {
        wxLogError(_("Cannot write the file '%s' (%s)."), path, ErrnoText(error));
        return false;
    }
    editor->SetSavePoint();
    return true;
}

namespace {

// The first of "name.unsaved", "name.2.unsaved", ... in folder that could be written.
wxString WriteFreeCopy(wxStyledTextCtrl* editor, const wxString& folder, const wxString& name) {
    if (folder.empty() || !wxDirExists(folder)) return wxString();
    for (int n = 1; n <= 1000; ++n) {
        const wxString path =
            wxFileName(folder, n == 1 ? name + ".unsaved" : wxString::Format("%s.%d.unsaved", name, n))
                .GetFullPath();
        if (wxFileExists(path)) continue;
        // Never over a file: one that came meanwhile makes the next name the one.
        const int error = WriteWhole(editor, path, true);
        if (error == EEXIST) continue;
        return error ? wxString() : path;
    }
    return wxString();
}

}  // namespace

wxString KeepUnsavedText(wxStyledTextCtrl* editor, const wxFileName& file, const wxString& documentsFolder) {
    const bool hasFile = file.IsOk() && !file.GetFullPath().empty();
    const wxString name = hasFile ? file.GetFullName() : PageTitle(wxString());
    wxString kept;
    if (hasFile) kept = WriteFreeCopy(editor, file.GetPath(wxPATH_GET_VOLUME), name);
    if (kept.empty()) kept = WriteFreeCopy(editor, documentsFolder, name);
    return kept;
}

namespace {

void SetSearchFlags(wxStyledTextCtrl* editor, int flags) {
    int stcFlags = 0;
    if (flags & wxFR_WHOLEWORD) stcFlags |= wxSTC_FIND_WHOLEWORD;
    if (flags & wxFR_MATCHCASE) stcFlags |= wxSTC_FIND_MATCHCASE;
    editor->SetSearchFlags(stcFlags);
}

}  // namespace

bool FindStep(wxStyledTextCtrl* editor, const wxString& text, int flags) {
    if (text.empty()) return false;
    SetSearchFlags(editor, flags);
    const int length = editor->GetLength();
    if (flags & wxFR_DOWN) {
        editor->SetTargetRange(std::min(editor->GetCurrentPos(), length), length);
    } else {
        // From the selection's start back to 0: the current match is not found again, but a match
        // that ends right where the selection (or the caret) begins is.
        editor->SetTargetRange(std::max(editor->GetSelectionStart(), 0), 0);
    }
    int start = editor->SearchInTarget(text);
    if (start < 0) return false;
    int end = editor->GetTargetEnd();
    editor->GotoPos(start);
    editor->SetSelection(start, end);
    return true;
}

void ReplaceTarget(wxStyledTextCtrl* editor, const wxString& replacement) {
    editor->ReplaceTarget(replacement);
}

int ReplaceAll(wxStyledTextCtrl* editor, const wxString& text, const wxString& replacement, int flags) {
    // An empty search text matches everywhere without moving on: it would never end.
    if (text.empty()) return 0;
    SetSearchFlags(editor, flags);
    int count = 0;
    int start = 0;
    int end = editor->GetLength();
    editor->BeginUndoAction();
    while (start < end) {
        editor->SetTargetRange(start, end);
        if (editor->SearchInTarget(text) < 0) break;
        if (editor->ReplaceTarget(replacement) < 0) break;
        ++count;
        start = editor->GetTargetEnd();
        end = editor->GetLength();
    }
    editor->EndUndoAction();
    return count;
}

void GoToLine(wxStyledTextCtrl* editor, int line) {
    if (line < 1) return;
    editor->GotoLine(std::min(line, editor->GetLineCount()) - 1);
}

wxString CaretStatusText(wxStyledTextCtrl* editor) {
    const int pos = editor->GetCurrentPos();
    return wxString::Format(_("Line %d, Col %d"), editor->LineFromPosition(pos) + 1,
                            editor->GetColumn(pos) + 1);
}

wxString PageTitle(const wxString& path) {
    if (path.empty()) return _("Untitled");
    return wxFileName(path).GetName();
}

bool SavePage(wxStyledTextCtrl* editor, wxFileName& file, bool saveAs, const wxString& recentFolder,
              const SaveAsPrompt& prompt) {
    if (saveAs || !file.IsOk() || file.GetFullPath().empty()) {
        const wxString folder = file.GetPath().empty() ? recentFolder : file.GetPath(wxPATH_GET_VOLUME);
        const wxString chosen = prompt ? prompt(folder, file.GetName()) : wxString();
        if (chosen.empty()) return false;
        file.Assign(chosen);
    }
    wxBusyCursor busy;
    return SaveFile(editor, file.GetFullPath());
}

namespace {

PathPrompt& CurrentPathPrompt() {
    static PathPrompt prompt;
    return prompt;
}

}  // namespace

PathPrompt SetPathPrompt(PathPrompt prompt) {
    PathPrompt previous = CurrentPathPrompt();
    CurrentPathPrompt() = std::move(prompt);
    return previous;
}

wxString AskSaveAsPath(wxWindow* parent, const wxString& folder, const wxString& name) {
    if (CurrentPathPrompt()) {
        CheckProposedFileName(name);
        return CurrentPathPrompt()(true, folder, name);
    }
    wxString start = folder, proposed = name;
    SplitProposedFileName(start, proposed);
    wxFileDialog dialog(parent, wxString::Format(_("Save %s As"), _("File")), start, proposed,
                        _("All Files (*.*)|*.*"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition,
                        wxDefaultSize, "filedlg");
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

wxString AskOpenPath(wxWindow* parent, const wxString& folder) {
    if (CurrentPathPrompt()) return CurrentPathPrompt()(false, folder, wxString());
    wxFileDialog dialog(parent, _("Open File"), folder, wxString(), _("All Files (*.*)|*.*"),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "filedlg");
    dialog.SetFilterIndex(0);
    dialog.Centre(wxBOTH);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

namespace {

LinePrompt& CurrentLinePrompt() {
    static LinePrompt prompt;
    return prompt;
}

}  // namespace

LinePrompt SetLinePrompt(LinePrompt prompt) {
    LinePrompt previous = CurrentLinePrompt();
    CurrentLinePrompt() = std::move(prompt);
    return previous;
}

long AskLineNumber(wxWindow* parent, int lineCount, int caretLine) {
    const wxString message = wxString::Format(_("Line number range is 1 to %d."), lineCount);
    const wxString prompt = _("&Line number:");
    const wxString caption = _("Go To Line");
    if (CurrentLinePrompt()) return CurrentLinePrompt()(message, prompt, caption, caretLine, 1, lineCount);
    return wxGetNumberFromUser(message, prompt, caption, caretLine, 1, lineCount, parent);
}

}  // namespace TextPage
