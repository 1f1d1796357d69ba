// A text page saved with Ctrl+S in the real window, as a user presses it, when the disk is full: the
// good file on the disk stays as it was, the page stays marked modified and the toolkit's log says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/aui/auibook.h>
#include <wx/stc/stc.h>

#include "FrameTestSupport.h"
#include "RealWindowInput.h"
#include "ToolkitLogRecorder.h"
#include "app/TextPage.h"
#include "scene/ScenePanel.h"

using namespace zeblin::test;

namespace {

class TextPageRealWindowTest : public ShownFrameTest {};

}  // namespace

TEST_F(TextPageRealWindowTest, CtrlSOnAFullDiskKeepsTheGoodFileAndThePageModified) {
    if (!HaveXdotool()) GTEST_SKIP() << "xdotool missing";
    ScopedSmallFileSystem disk(1 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "no right to mount a small file system";
    // Some 300 KB of text: much more than the few bytes a full disk still takes.
    std::string good;
    for (int i = 0; i < 30000; ++i) good += "line " + std::to_string(i) + "\n";
    const std::string path = disk.File("notes.txt");
    {
        TempDir staging;
        ASSERT_TRUE(
            wxCopyFile(wxString::FromUTF8(staging.Write("notes.txt", good)), wxString::FromUTF8(path)));
    }
    TextPage::SetPathPrompt([&](bool, const wxString&, const wxString&) { return wxString::FromUTF8(path); });
    Command(ID_OPEN_TEXT_FILE);
    TextPage::SetPathPrompt(TextPage::PathPrompt());
    ScenePanel* page = frame->GetCurrentPage();
    ASSERT_TRUE(page && page->textEditor);
    wxStyledTextCtrl* editor = page->textEditor;
    ASSERT_EQ(editor->GetLength(), static_cast<int>(good.size()));
    disk.Fill();

    ASSERT_NO_FATAL_FAILURE(FocusTopLevel(frame));
    ASSERT_TRUE(XdotoolHere("mousemove " + MiddleOf(editor) + " click 1"));
    ASSERT_TRUE(XdotoolHere("type --delay 30 'more'"));
    ASSERT_TRUE(editor->IsModified()) << "the keys did not reach the page";
    ToolkitLogRecorder log;
    ASSERT_TRUE(XdotoolHere("key --clearmodifiers ctrl+s"));
    PumpFor(300);

    EXPECT_TRUE(ReadFileBytes(path) == good) << "the good file changed";
    EXPECT_EQ(FolderEntries(disk.Path()), (std::vector<std::string>{".filler", "notes.txt"}));
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(frame->notebook->GetPageText(frame->notebook->GetPageIndex(page)), "*notes");
    const std::vector<wxString> errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "Cannot write the file '" + wxString::FromUTF8(path) + "' (No space left on device).");
    editor->SetSavePoint();  // the frame closes without asking
}
