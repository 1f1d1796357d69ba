#pragma once

#include <functional>

#include <wx/filename.h>
#include <wx/string.h>

class wxStyledTextCtrl;
class wxWindow;

// The editing logic of a text page, over the page's styled text control. The frame's text commands
// are thin over these, so that they can be driven without dialogs.
namespace TextPage {

// Loads a file into the editor byte for byte: line ends (LF or CRLF) and bytes that are not valid
// UTF-8 are kept as they are, so a later save writes back exactly what was read plus the edits.
// The editor's line-end mode follows the file's first line end. Clears undo history and the
// modified state. False (reported through wx log) when the file cannot be read; the editor is then
// left empty.
bool LoadFile(wxStyledTextCtrl* editor, const wxString& path);

// Writes the editor's bytes to the file, whole: a new file beside it takes its place only once complete,
// so a failure (a full disk, a refused folder) leaves the file on the disk as it was. On success the
// text is marked saved; on failure (reported through wx log with its cause in words) it stays
// modified and the result is false.
bool SaveFile(wxStyledTextCtrl* editor, const wxString& path);

// Keeps the editor's text when the program must end without asking (on a signal): writes its bytes,
// whole, into a new file beside the page's file, named after it with ".unsaved" added
// ("notes.txt.unsaved", then "notes.txt.2.unsaved", and so on; an existing file is never replaced, not
// even one that comes while the copy is written), or, for a page without a file or beside a file whose
// folder cannot take it, into documentsFolder ("Untitled.unsaved" for a page without a file). The page
// and its modified state stay as they are. The path written, or empty when no copy could be written.
wxString KeepUnsavedText(wxStyledTextCtrl* editor, const wxFileName& file, const wxString& documentsFolder);

// One search step with wxFR_DOWN, wxFR_WHOLEWORD and wxFR_MATCHCASE flags. Forwards from the caret
// to the end, backwards from the start of the selection to the beginning; no wrap-around. A match
// is selected (anchor at its start, caret at its end) and true is returned; otherwise the caret and
// selection stay and the result is false.
bool FindStep(wxStyledTextCtrl* editor, const wxString& text, int flags);

// Replaces the editor's current search target (normally the match found last) without searching.
void ReplaceTarget(wxStyledTextCtrl* editor, const wxString& replacement);

// Replaces every match of text once, continuing after each replacement, so a replacement that
// contains the search text ends. An empty search text does nothing. Returns the number replaced.
int ReplaceAll(wxStyledTextCtrl* editor, const wxString& text, const wxString& replacement, int flags);

// Moves the caret to the start of line (counted from 1); lines past the end go to the last line.
// A line below 1 does nothing.
void GoToLine(wxStyledTextCtrl* editor, int line);

// "Line %d, Col %d" for the caret, both counted from 1.
wxString CaretStatusText(wxStyledTextCtrl* editor);

// Tab text of a page: the file's name without folder and extension, or "Untitled" for a page that
// has no file yet.
wxString PageTitle(const wxString& path);

// Asks for the path to save a page under, proposing a folder and a file name; empty on Cancel.
using SaveAsPrompt = std::function<wxString(const wxString& folder, const wxString& name)>;

// Saves a page. With saveAs, or when the page has no file yet, prompt is asked first: in the folder
// of the page's file, else in recentFolder, proposing the file's name without its extension. Cancel
// writes nothing and gives false; OK makes the chosen path the page's file. Then the text is
// written (SaveFile) and the result tells whether it was.
bool SavePage(wxStyledTextCtrl* editor, wxFileName& file, bool saveAs, const wxString& recentFolder,
              const SaveAsPrompt& prompt);

// Where the open and save dialogs of text pages get their answer: the file dialogs, or a test's
// function (save tells which dialog; the result is the chosen path, empty for Cancel). An empty
// function restores the dialogs; the previous one is returned.
using PathPrompt = std::function<wxString(bool save, const wxString& folder, const wxString& name)>;
PathPrompt SetPathPrompt(PathPrompt prompt);

// The save dialog of text pages: "Save File As", all files, asking before replacing a file.
wxString AskSaveAsPath(wxWindow* parent, const wxString& folder, const wxString& name);

// The open dialog of text pages: "Open File" in folder, one existing file; empty on Cancel.
wxString AskOpenPath(wxWindow* parent, const wxString& folder);

// Where Go To Line gets its answer: the number dialog, or a test's function given the dialog's
// texts and range. An empty function restores the dialog; the previous one is returned.
using LinePrompt = std::function<long(const wxString& message, const wxString& prompt,
                                      const wxString& caption, long value, long min, long max)>;
LinePrompt SetLinePrompt(LinePrompt prompt);

// The Go To Line dialog: "Line number range is 1 to %d.", proposing the caret's line (from 1);
// the chosen line, or -1 on Cancel.
long AskLineNumber(wxWindow* parent, int lineCount, int caretLine);

}  // namespace TextPage
