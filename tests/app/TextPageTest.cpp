/*
 * Checks loading, saving, searching, replacing and line moves in a styled text control, and the
 * find/replace commands that work on it. The first fixture makes a new frame and editor for each
 * test, and the tests call the TextPage functions directly on that editor. The second fixture adds
 * the search data and dialog pointers that the commands read and change from call to call. Files
 * are written to temporary folders and compared byte by byte, and questions to the user are
 * answered by a lambda or caught by a recorder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/fdrepdlg.h>
#include <wx/frame.h>
#include <wx/stc/stc.h>

#include "app/FindReplace.h"
#include "app/TextPage.h"
#include "support/TestSupport.h"

using zeblin::test::MessageRecorder;
using zeblin::test::ReadFileBytes;
using zeblin::test::TempDir;

namespace {

class TextPageTest : public ::testing::Test {
  protected:
    // Needs a display, because the editor is a real control inside a real frame.
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        frame = new wxFrame(nullptr, wxID_ANY, "text", wxPoint(100, 100), wxSize(800, 600));
        editor = new wxStyledTextCtrl(frame, wxID_ANY);
    }
    void TearDown() override {
        // Destroying the frame also destroys the editor, its child window. The pointer is null if
        // SetUp stopped before making the frame.
        if (frame) frame->Destroy();
    }
    // Puts raw bytes into the editor with the caret at the start, so searches begin at position 0.
    // No save point is set, so the page counts as modified afterwards, which the SavePage test
    // relies on.
    void SetText(const std::string& utf8) {
        editor->ClearAll();
        editor->AddTextRaw(utf8.data(), static_cast<int>(utf8.size()));
        editor->GotoPos(0);
    }
    std::string Text() const {
        wxCharBuffer raw = editor->GetTextRaw();
        // GetLength counts bytes, so the string gets its full length without relying on a closing
        // null.
        return std::string(raw.data(), static_cast<size_t>(editor->GetLength()));
    }
    std::string Selected() const { return std::string(editor->GetSelectedText().utf8_str().data()); }

    wxFrame* frame = nullptr;
    wxStyledTextCtrl* editor = nullptr;
};

}  // namespace

// Each case loads a file, edits it and saves it, then compares the bytes. The LF and CRLF cases
// together need the load to take the line end mode from the file, and the byte \xe9, not valid
// UTF-8 here, must come back unchanged.
TEST_F(TextPageTest, EditedFilesSaveTheirBytesAndKeepTheirLineEnds) {
    struct Case {
        const char* what;
        std::string original;
        std::string expected;  // after "X" at the end of line 1 and a new line after the last line
    };
    const std::vector<Case> cases = {
        {"LF", "one\ntwo\n", "oneX\ntwo\n\n"},          {"CRLF", "one\r\ntwo\r\n", "oneX\r\ntwo\r\n\r\n"},
        {"UTF-8", "Grüße\n日本\n", "GrüßeX\n日本\n\n"}, {"not UTF-8", "caf\xe9\n", "caf\xe9X\n\n"},
        {"no line end", "single", "singleX\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("file.txt", c.original);
        ASSERT_TRUE(TextPage::LoadFile(editor, path));
        EXPECT_EQ(Text(), c.original);
        EXPECT_FALSE(editor->IsModified());

        // The line end position lies before the line end characters, so "X" lands between "one"
        // and "\r\n".
        editor->GotoPos(editor->GetLineEndPosition(0));
        editor->AddText("X");
        editor->DocumentEnd();
        // The control's own newline command inserts the line end of its current mode, as the Enter
        // key does; adding a fixed "\n" would not test that mode.
        editor->CmdKeyExecute(wxSTC_CMD_NEWLINE);
        EXPECT_TRUE(editor->IsModified());

        ASSERT_TRUE(TextPage::SaveFile(editor, path));
        EXPECT_FALSE(editor->IsModified());
        EXPECT_EQ(ReadFileBytes(path), c.expected);
    }
}

// A failed load does not bring back the earlier text: "kept" is gone and the length is 0. A failed
// save must leave the page modified, or the edit could be lost without a question.
TEST_F(TextPageTest, FailedLoadLeavesAnEmptyPageAndFailedSaveStaysModified) {
    TempDir dir;
    SetText("kept");
    EXPECT_FALSE(TextPage::LoadFile(editor, dir.File("missing.txt")));
    EXPECT_EQ(editor->GetLength(), 0);

    editor->AddText("edited");
    EXPECT_FALSE(TextPage::SaveFile(editor, dir.File("no/such/folder/file.txt")));
    EXPECT_TRUE(editor->IsModified());
}

// "foo" matches at 0, 4, 8, 13 and 16 when case is ignored. Whole word drops 8, which is part of
// "food", and 13 and 16, which are joined in "fooFoo". Match case drops 0 and 16.
TEST_F(TextPageTest, FindStepsForwardAndBackwardWithCaseAndWholeWord) {
    // Positions:           0   4   8    13  17
    const std::string text = "Foo foo food fooFoo";
    struct Case {
        const char* what;
        int caret;
        int flags;
        std::vector<int> starts;  // successive matches until the search fails
    };
    const int down = wxFR_DOWN, word = wxFR_WHOLEWORD, mcase = wxFR_MATCHCASE;
    const std::vector<Case> cases = {
        {"forward, any case", 0, down, {0, 4, 8, 13, 16}},
        {"forward, match case", 0, down | mcase, {4, 8, 13}},
        {"forward, whole word", 0, down | word, {0, 4}},
        {"forward, whole word and case", 0, down | word | mcase, {4}},
        {"backward from the end", 19, 0, {16, 13, 8, 4, 0}},
        {"backward, match case", 19, mcase, {13, 8, 4}},
        {"backward, whole word", 19, word, {4, 0}},
        {"forward never wraps", 10, down | word, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetText(text);
        editor->GotoPos(c.caret);
        std::vector<int> found;
        while (TextPage::FindStep(editor, "foo", c.flags)) {
            found.push_back(editor->GetSelectionStart());
            // The anchor is at the start and the caret at the end after a search in either
            // direction. A backward step therefore has to go on from the selection's start, or it
            // would find the same match again.
            EXPECT_EQ(editor->GetAnchor(), editor->GetSelectionStart());
            EXPECT_EQ(editor->GetCurrentPos(), editor->GetSelectionStart() + 3);
            // Ends the loop if a search wraps or stays in place; the longest expected list has
            // five matches.
            ASSERT_LT(found.size(), 10u);
        }
        EXPECT_EQ(found, c.starts);
    }
}

TEST_F(TextPageTest, FailedSearchKeepsCaretAndSelection) {
    SetText("alpha beta");
    editor->SetSelection(6, 10);
    EXPECT_FALSE(TextPage::FindStep(editor, "gamma", wxFR_DOWN));
    EXPECT_FALSE(TextPage::FindStep(editor, "alpha", wxFR_DOWN));  // only before the caret
    EXPECT_EQ(editor->GetSelectionStart(), 6);
    EXPECT_EQ(editor->GetSelectionEnd(), 10);
}

// The flags never hold wxFR_DOWN, yet the whole text is replaced. The search must go on after each
// inserted text: "aaaa" becomes "a" plus "a", and the resulting "aa" is not matched again, while
// "catcat" would otherwise never end.
TEST_F(TextPageTest, ReplaceAllReplacesEveryMatchOnce) {
    struct Case {
        const char* what;
        std::string text, find, replacement;
        int flags;
        std::string expected;
        int count;
    };
    const std::vector<Case> cases = {
        {"plain", "a cat, a cat", "cat", "dog", 0, "a dog, a dog", 2},
        {"replacement holds the search text", "cat cat", "cat", "catcat", 0, "catcat catcat", 2},
        {"adjacent matches", "aaaa", "aa", "a", 0, "aa", 2},
        {"whole word", "cat concat cat", "cat", "dog", wxFR_WHOLEWORD, "dog concat dog", 2},
        {"match case", "Cat cat", "cat", "dog", wxFR_MATCHCASE, "Cat dog", 1},
        {"any case", "Cat cat", "cat", "dog", 0, "dog dog", 2},
        {"removal", "x-y-z", "-", "", 0, "xyz", 2},
        {"nothing found", "abc", "q", "r", 0, "abc", 0},
        {"empty search text does nothing", "abc", "", "r", 0, "abc", 0},
        {"non-ASCII", "Grüße, Grüße", "ü", "ue", 0, "Grueße, Grueße", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetText(c.text);
        EXPECT_EQ(TextPage::ReplaceAll(editor, wxString::FromUTF8(c.find.c_str()),
                                       wxString::FromUTF8(c.replacement.c_str()), c.flags),
                  c.count);
        EXPECT_EQ(Text(), c.expected);
    }
}

// Lines are asked for from one, while the control counts from zero: 4 gives index 3, and 11 or
// 1000 stop at the last index, 9.
TEST_F(TextPageTest, GoToLineClampsAndStatusCountsFromOne) {
    std::string text;
    for (int i = 1; i <= 10; ++i) text += "line " + std::to_string(i) + "\n";
    text.pop_back();  // 10 lines, the last without a line end
    SetText(text);
    ASSERT_EQ(editor->GetLineCount(), 10);
    EXPECT_EQ(TextPage::CaretStatusText(editor), "Line 1, Col 1");

    struct Case {
        int asked, line;
    };
    for (const Case& c : std::vector<Case>{{10, 9}, {1, 0}, {4, 3}, {11, 9}, {1000, 9}}) {
        SCOPED_TRACE(c.asked);
        // Starts at the end of the last line, which is no line's start, so a call that moves
        // nothing fails in every case.
        editor->GotoPos(editor->GetLength());
        TextPage::GoToLine(editor, c.asked);
        EXPECT_EQ(editor->GetCurrentPos(), editor->PositionFromLine(c.line));
        EXPECT_EQ(TextPage::CaretStatusText(editor), wxString::Format("Line %d, Col 1", c.line + 1));
    }
    editor->GotoPos(editor->PositionFromLine(2) + 2);
    TextPage::GoToLine(editor, 0);  // a cancelled prompt moves nothing
    EXPECT_EQ(TextPage::CaretStatusText(editor), "Line 3, Col 3");

    SetText("\tGrüße");  // columns count characters, a tab as far as the next tab stop
    editor->SetTabWidth(4);
    editor->GotoPos(editor->GetLength());
    // The tab fills columns 1 to 4 and the five letters 5 to 9, so the caret stands at 10.
    // Counting bytes would differ, since "ü" and "ß" take two each.
    EXPECT_EQ(TextPage::CaretStatusText(editor), "Line 1, Col 10");
}

TEST(TextPageTitle, NameWithoutExtensionOrUntitled) {
    EXPECT_EQ(TextPage::PageTitle(""), "Untitled");
    EXPECT_EQ(TextPage::PageTitle("/tmp/notes.txt"), "notes");
    // Only the last extension is removed.
    EXPECT_EQ(TextPage::PageTitle("/tmp/archive.tar.gz"), "archive.tar");
    EXPECT_EQ(TextPage::PageTitle("/tmp/README"), "README");
}

// The find/replace commands, driven as the frame drives them.
class FindReplaceTest : public TextPageTest {
  protected:
    // Makes a new object for each call, so whatever must last between commands lives in the
    // fixture's data and dialog pointers, which the commands update.
    FindReplaceCommands Commands() {
        return FindReplaceCommands(frame, findData, findDialog, replaceData, replaceDialog);
    }
    // Hands the event straight to the handler, without a click in the dialog. The event's own
    // texts and flags stay unset, so those in use are the ones of the data objects.
    void Send(wxEventType type, wxFindReplaceDialog* dialog) {
        wxFindDialogEvent event(type, dialog ? dialog->GetId() : wxID_ANY);
        event.SetEventObject(dialog);
        Commands().OnDialogEvent(event, editor);
    }
    void TearDown() override {
        // A close event sets its pointer to null, so only dialogs still open are destroyed here,
        // before the frame.
        if (findDialog) findDialog->Destroy();
        if (replaceDialog) replaceDialog->Destroy();
        TextPageTest::TearDown();
    }

    // wxFindReplaceDialog keeps a pointer to its data, not a copy, so the data must outlive the
    // dialog.
    wxFindReplaceData findData, replaceData;
    wxFindReplaceDialog* findDialog = nullptr;
    wxFindReplaceDialog* replaceDialog = nullptr;
};

TEST_F(FindReplaceTest, OneDialogAtATimeWithItsFlagsResetAndItsTextsKept) {
    findData.SetFindString("foo");
    findData.SetFlags(wxFR_MATCHCASE | wxFR_WHOLEWORD);
    replaceData.SetFindString("bar");
    replaceData.SetReplaceString("baz");
    replaceData.SetFlags(wxFR_MATCHCASE);

    Commands().FindNext(editor);  // no dialog yet: Find Next shows Find
    ASSERT_NE(findDialog, nullptr);
    EXPECT_EQ(findData.GetFlags(), wxFR_DOWN);
    EXPECT_EQ(findData.GetFindString(), "foo");
    EXPECT_EQ(findDialog->GetTitle(), "Find");

    Commands().Replace();
    EXPECT_EQ(findDialog, nullptr);
    ASSERT_NE(replaceDialog, nullptr);
    EXPECT_TRUE(replaceDialog->GetWindowStyle() & wxFR_REPLACEDIALOG);
    EXPECT_EQ(replaceData.GetFlags(), wxFR_DOWN);
    EXPECT_EQ(replaceData.GetReplaceString(), "baz");

    wxFindReplaceDialog* same = replaceDialog;
    Commands().Replace();  // the open dialog is shown again, not made anew
    EXPECT_EQ(replaceDialog, same);

    Send(wxEVT_FIND_CLOSE, replaceDialog);
    EXPECT_EQ(replaceDialog, nullptr);
    EXPECT_EQ(findDialog, nullptr);
}

TEST_F(FindReplaceTest, DialogIsPlacedAtItsOwnersTopRightCorner) {
    // The right edge is 100 + 800 = 900; less the dialog's width of 300 and a margin of 20 that
    // gives 580. The top is 50 + 20 = 70.
    EXPECT_EQ(FindDialogPosition(wxRect(100, 50, 800, 600), wxSize(300, 120)), wxPoint(580, 70));

    Commands().Find();
    ASSERT_NE(findDialog, nullptr);
    // The window's real rectangle is read, since a window manager may not grant the position and
    // size asked for.
    const wxRect owner = frame->GetScreenRect();
    EXPECT_EQ(findDialog->GetPosition(), FindDialogPosition(owner, findDialog->GetSize()));
}

TEST_F(FindReplaceTest, FindNextAndPreviousSearchWithTheFindText) {
    SetText("foo bar foo");
    findData.SetFindString("foo");
    // Opened first, because without a dialog Find Next shows Find; the flags are changed
    // afterwards because opening resets them.
    Commands().Find();
    findData.SetFlags(0);  // the dialog's direction is up; Find Next still searches forwards

    Commands().FindNext(editor);
    EXPECT_EQ(editor->GetSelectionStart(), 0);
    Commands().FindNext(editor);
    EXPECT_EQ(editor->GetSelectionStart(), 8);
    Commands().FindPrevious(editor);
    EXPECT_EQ(editor->GetSelectionStart(), 0);

    // The matches are at 0 and 8. With the one at 0 selected nothing lies before it, so this
    // search reports the failure and keeps the selection.
    MessageRecorder rec;
    Commands().FindPrevious(editor);
    ASSERT_EQ(rec.Messages().size(), 1u);
    EXPECT_EQ(rec.Messages()[0].kind, MessageKind::Info);
    EXPECT_EQ(rec.Messages()[0].caption, "Zeblin");
    EXPECT_EQ(rec.Messages()[0].text, "Cannot find 'foo'.");
    EXPECT_EQ(editor->GetSelectionStart(), 0);
}

TEST_F(FindReplaceTest, ReplaceEventsUseTheReplaceData) {
    SetText("one two one");
    findData.SetFindString("two");  // must not be used by the Replace dialog's events
    Commands().Replace();
    // Set after the dialog opens, as opening resets the flags.
    replaceData.SetFindString("one");
    replaceData.SetReplaceString("1");
    replaceData.SetFlags(wxFR_DOWN);

    Send(wxEVT_FIND_NEXT, replaceDialog);
    EXPECT_EQ(Selected(), "one");
    Send(wxEVT_FIND_REPLACE, replaceDialog);
    EXPECT_EQ(Text(), "1 two one");
    replaceData.SetReplaceString("uno");
    Send(wxEVT_FIND_REPLACE, replaceDialog);  // no new search: the inserted text is the target
    EXPECT_EQ(Text(), "uno two one");

    replaceData.SetReplaceString("one one");
    // Only the last "one" is left to replace, and the two in its replacement are not searched
    // again.
    Send(wxEVT_FIND_REPLACE_ALL, replaceDialog);
    EXPECT_EQ(Text(), "uno two one one");

    replaceData.SetFindString("");
    Send(wxEVT_FIND_REPLACE_ALL, replaceDialog);
    EXPECT_EQ(Text(), "uno two one one");
}

TEST_F(TextPageTest, SavePageAsksForANameOnlyWhenItHasToAndCancelWritesNothing) {
    TempDir dir;
    struct Asked {
        wxString folder, name;
    };
    std::vector<Asked> asked;
    wxString answer;
    // Reads the answer at the time of each call, so the test sets it beforehand; an empty answer
    // stands for Cancel.
    auto prompt = [&](const wxString& folder, const wxString& name) {
        asked.push_back({folder, name});
        return answer;
    };
    wxFileName file;  // an "Untitled" page
    SetText("draft");

    answer.clear();  // Cancel
    EXPECT_FALSE(TextPage::SavePage(editor, file, false, dir.Path(), prompt));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].folder, dir.Path());
    EXPECT_EQ(asked[0].name, "");
    EXPECT_TRUE(editor->IsModified());
    EXPECT_FALSE(file.IsOk() && !file.GetFullPath().empty());

    answer = dir.File("notes.txt");
    EXPECT_TRUE(TextPage::SavePage(editor, file, false, "/elsewhere", prompt));
    EXPECT_EQ(file.GetFullPath(), answer);
    EXPECT_EQ(ReadFileBytes(dir.File("notes.txt")), "draft");
    EXPECT_FALSE(editor->IsModified());

    asked.clear();
    // The caret is still at the start from SetText, so the file becomes "more draft".
    editor->AddText("more ");
    EXPECT_TRUE(TextPage::SavePage(editor, file, false, "/elsewhere", prompt));  // named: no question
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(ReadFileBytes(dir.File("notes.txt")), "more draft");

    answer.clear();
    EXPECT_FALSE(TextPage::SavePage(editor, file, true, "/elsewhere", prompt));  // Save As always asks
    ASSERT_EQ(asked.size(), 1u);
    // A named page proposes its own folder, not the one passed in, and its name without the
    // extension. Cancel then leaves the page's path as it was.
    EXPECT_EQ(asked[0].folder, dir.Path());
    EXPECT_EQ(asked[0].name, "notes");
    EXPECT_EQ(file.GetFullPath(), dir.File("notes.txt"));
}
