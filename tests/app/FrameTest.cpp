/*
 * Drives the main window through its life in a real event loop and checks what the user sees and
 * what gets stored. Most tests set up a settings fixture, make a frame, act on it, then call Close
 * followed by RunPending. Close only starts the end: the frame goes when the pending events run,
 * so its pointer is not used after that, and stored values are read from the settings instead.
 * Anything posted, such as log lines, page status or a UI sync, likewise shows up only after
 * RunPending. Settings and filter history must be in place before the frame is made.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/regex.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>

#include "FrameTestSupport.h"
#include "base/FrameEvents.h"
#include "app/TextPage.h"
#include "scene/ScenePanel.h"
#include "app/ZeblinAboutBox.h"
#include "app/ProgramEnding.h"

using namespace zeblin::test;

namespace {

// Builds a text page in memory and selects it; nothing is written to disk, so a file found at the
// path later was written by a save. No save point is set after SetText, so a page with text counts
// as modified. Callers that want an unmodified page call SetSavePoint on the returned page's
// editor.
ScenePanel* AddTextPage(ZeblinFrame* frame, const wxString& path, const wxString& text) {
    auto* page = new ScenePanel(frame, 4, nullptr);
    page->CreateTextEditor();
    page->file = wxFileName(path);
    page->textEditor->SetText(text);
    frame->notebook->AddPage(page, path.empty() ? wxString("Untitled") : page->file.GetFullName(), true);
    return page;
}

}  // namespace

TEST(FrameTest, FirstStartIsDefaultSizeCentredAndCloseStoresTheRectangle) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture fixture;
    ZeblinFrame* frame = MakeFrame();
    frame->CreateFileBrowser();  // as start-up does with the pane shown by default
    // -1 is the state that parsing gives for an empty setting, so it means that no rectangle was
    // stored.
    EXPECT_EQ(frame->windowRect.state, -1);
    EXPECT_EQ(frame->GetSize(), wxSize(1366, 768));
    const wxRect screen = wxDisplay(0u).GetClientArea();
    // On a client area 1080 high starting at 0, the top is expected at (1080 - 768) / 2 = 156,
    // give or take 2 pixels.
    EXPECT_NEAR(frame->GetPosition().y, screen.y + (screen.height - 768) / 2, 2);
    // Centred on a display narrower than the window, its left edge (the menus) stays on the display.
    if (screen.width >= 1366)
        EXPECT_NEAR(frame->GetPosition().x, screen.x + (screen.width - 1366) / 2, 2);
    else
        EXPECT_EQ(frame->GetPosition().x, screen.x);
    // Taken now because the frame no longer exists once RunPending has handled the close.
    const wxPoint pos = frame->GetPosition();
    frame->Close(true);
    RunPending();
    const WindowRect stored = ParseWindowPosition(fixture.Settings().Read("/General/WindowPosition", ""));
    EXPECT_EQ(stored.state, 0);
    EXPECT_EQ(wxPoint(stored.x, stored.y), pos);
    EXPECT_EQ(wxSize(stored.width, stored.height), wxSize(1366, 768));
    // 80 is also the log height that parsing falls back to, so a first run must not store less
    // than that.
    EXPECT_GE(stored.logHeight, 80);
    EXPECT_EQ(fixture.Settings().Read("/General/ShowFileBrowser", ""), "1 240");
    // The pane shows "All files" for the unset index and keeps that choice.
    EXPECT_EQ(fixture.Settings().ReadLong("/Activity/OpenFileFilterIndex", 99), 15);
}

TEST(FrameTest, StoredRectangleIsUsed) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture fixture;
    // The order is x, y, width, height, state, log height. The text must be written before
    // ReadSettings, and ReadSettings must run before MakeFrame, or the frame would start with its
    // default size.
    fixture.Settings().Write("/General/WindowPosition", "40,30,900,640,0,120");
    fixture.Settings().Write("/General/ShowFileBrowser", "0 500");
    wxGetApp().ReadSettings();
    ZeblinFrame* frame = MakeFrame();
    EXPECT_EQ(frame->windowRect.state, 0);
    EXPECT_EQ(frame->windowRect.logHeight, 120);
    EXPECT_EQ(frame->GetSize(), wxSize(900, 640));
    frame->Close(true);
    RunPending();
    const WindowRect stored = ParseWindowPosition(fixture.Settings().Read("/General/WindowPosition", ""));
    EXPECT_EQ(wxSize(stored.width, stored.height), wxSize(900, 640));
    // CreateFileBrowser is not called here, so there is no pane to take values from, and the
    // stored pair has to survive the close as it was.
    EXPECT_EQ(fixture.Settings().Read("/General/ShowFileBrowser", ""), "0 500");
}

// Works on plain values, so unlike the other tests it needs neither a display nor a frame.
TEST(FrameTest, WindowPositionParsingAndWritingRules) {
    struct ParseCase {
        const char* text;
        int state, logHeight, width;
    };
    // A text counts only when all six numbers are there. "1,2,3,4,0" has five, so it gives the
    // same result as an empty one: state -1, log height 80, width 0. None of its numbers is kept,
    // not even the valid width 3.
    const ParseCase parses[] = {{"", -1, 80, 0},
                                {"1,2,3,4,2,90", 2, 90, 3},
                                {"1,2,3,4,0", -1, 80, 0},
                                {"garbage", -1, 80, 0},
                                {"10,20,800,600,1,100", 1, 100, 800}};
    for (const ParseCase& c : parses) {
        SCOPED_TRACE(c.text);
        const WindowRect r = ParseWindowPosition(c.text);
        EXPECT_EQ(r.state, c.state);
        EXPECT_EQ(r.logHeight, c.logHeight);
        EXPECT_EQ(r.width, c.width);
    }

    const WindowRect none = ParseWindowPosition("");
    const WindowRect saved = ParseWindowPosition("5,6,700,500,2,90");
    const WindowRect current = ParseWindowPosition("11,12,1000,700,0,150");
    struct WriteCase {
        const char* name;
        // A reference, so the rectangles above must outlive the table.
        const WindowRect& atStart;
        bool iconized, maximized;
        const char* expected;  // null: key left as it was
    };
    // A normal window writes its current rectangle. A maximised one must not store its
    // screen-filling size as the normal size, so it writes back the rectangle it started with,
    // here 5,6,700,500. Without a stored rectangle there is nothing good to write, and the key
    // stays unset, so the next start is again a first start.
    const WriteCase writes[] = {
        {"normal after first start", none, false, false, "11,12,1000,700,0,150"},
        {"maximised after first start", none, false, true, nullptr},
        {"minimised after first start", none, true, false, nullptr},
        {"maximised with a stored rectangle", saved, false, true, "5,6,700,500,2,90"},
        {"normal with a stored rectangle", saved, false, false, "11,12,1000,700,0,150"},
    };
    for (const WriteCase& c : writes) {
        SCOPED_TRACE(c.name);
        wxString text;
        const bool write = WindowPositionToWrite(c.atStart, current, c.iconized, c.maximized, &text);
        EXPECT_EQ(write, c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(text, c.expected);
        }
    }
}

TEST(FrameTest, ToolbarAndStatusBarHoldTheirItemsInOrder) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture fixture;
    // Loaded before the frame is made, since the filter box is expected to hold both entries from
    // the beginning.
    ZeblinApp::LoadFilterHistory({"x > 1", "speed < 3"});
    ZeblinFrame* frame = MakeFrame();

    enum Kind { Tool, Check, Sep, Control };
    // One expected toolbar entry. Besides -1 for a label, the id -2 marks the field choice, which
    // is compared by pointer instead of by id.
    struct Item {
        Kind kind;
        int id;  // for controls: the control's id, or -1 for a label
    };
    const Item expected[] = {
        {Tool, ID_OPEN_FILE},
        {Tool, ID_RESET_VIEW},
        {Sep, 0},
        {Tool, ID_SETTINGS},
        {Sep, 0},
        {Tool, ID_CUT_X},
        {Tool, ID_CUT_Y},
        {Tool, ID_CUT_Z},
        {Tool, ID_ZOOM_IN},
        {Tool, ID_ZOOM_OUT},
        {Control, ID_POINT_SIZE},
        {Sep, 0},
        {Tool, ID_PREV_FRAME},
        {Tool, ID_PLAY},
        {Tool, ID_NEXT_FRAME},
        {Check, ID_SYNCHRONIZE},
        {Sep, 0},
        {Control, -1},
        {Control, -2},
        {Control, -1},
        {Control, ID_FILTER_BOX},
        {Control, ID_CLEAR_FILTER},
    };
    wxAuiToolBar* bar = frame->toolBar;
    // Must stop the test on a mismatch, because the loop uses the toolbar's index to read the
    // table and would run past its end if the bar held more items.
    ASSERT_EQ(size_t(bar->GetToolCount()), std::size(expected));
    for (int i = 0; i < int(bar->GetToolCount()); ++i) {
        SCOPED_TRACE(i);
        wxAuiToolBarItem* item = bar->FindToolByIndex(i);
        const Item& e = expected[i];
        switch (e.kind) {
            case Tool:
            case Check:
                EXPECT_EQ(item->GetKind(), e.kind == Tool ? wxITEM_NORMAL : wxITEM_CHECK);
                EXPECT_EQ(item->GetId(), e.id);
                EXPECT_TRUE(item->GetBitmapBundle().IsOk());
                // The toolbar shows no labels; the overflow menu lists a tool by its label.
                EXPECT_FALSE(item->GetLabel().empty());
                // BeforeFirst returns the whole text when there is no line break, so a one-line
                // help such as "Open File" must equal the label, while a longer help needs only
                // its first line to match.
                EXPECT_EQ(item->GetLabel(), item->GetShortHelp().BeforeFirst('\n'));
                EXPECT_FALSE(item->GetShortHelp().empty());
                break;
            case Sep:
                EXPECT_EQ(item->GetKind(), wxITEM_SEPARATOR);
                break;
            case Control:
                // Stops here on null, since the branches below look into the window.
                ASSERT_NE(item->GetWindow(), nullptr);
                if (e.id == -1) {
                    EXPECT_NE(dynamic_cast<wxStaticText*>(item->GetWindow()), nullptr);
                } else if (e.id == -2) {
                    EXPECT_EQ(item->GetWindow(), frame->fieldChoice);
                } else {
                    EXPECT_EQ(item->GetWindow()->GetId(), e.id);
                }
                break;
        }
    }
    EXPECT_EQ(bar->FindToolByIndex(0)->GetShortHelp(), "Open File");
    EXPECT_EQ(bar->FindToolByIndex(0)->GetLongHelp(), "Open a file.");
    // Index 19 is the second label in the table above. The cast relies on that order, so adding a
    // tool before it means changing this number too.
    EXPECT_EQ(static_cast<wxStaticText*>(bar->FindToolByIndex(19)->GetWindow())->GetLabel(), " Filter: ");

    EXPECT_EQ(frame->pointSizeControl->GetMin(), 1);
    EXPECT_EQ(frame->pointSizeControl->GetMax(), 99);
    EXPECT_EQ(frame->pointSizeControl->GetValue(), 5);
    // Wide enough for GTK's text and both buttons (at 50 pixels the buttons had no room).
    EXPECT_GE(frame->pointSizeControl->GetSize().x, std::max(50, frame->pointSizeControl->GetBestSize().x));
    ASSERT_EQ(frame->filterBox->GetCount(), 2u);
    EXPECT_EQ(frame->filterBox->GetString(1), "speed < 3");
    // No page has been opened yet, so there are no fields to choose from.
    EXPECT_EQ(frame->fieldChoice->GetCount(), 0u);

    EXPECT_EQ(frame->statusBar->GetFieldsCount(), 2);
    // A positive width is fixed in pixels, while a negative one is a share of what remains. The
    // page status thus keeps 100 pixels and the first field takes the rest.
    EXPECT_EQ(frame->statusBar->GetStatusWidth(1), 100);
    EXPECT_EQ(frame->statusBar->GetStatusWidth(0), -1);
    EXPECT_TRUE(frame->sceneTree->GetRootItem().IsOk());
    EXPECT_EQ(frame->sceneTree->GetItemText(frame->sceneTree->GetRootItem()), "Scenes");
    EXPECT_EQ(frame->sceneTreeImages->GetImageCount(), 3);
    // The log has all its rows from the start and fills them from the top, so the item count says
    // nothing about how many lines were logged.
    EXPECT_EQ(frame->messageLog->GetItemCount(), 200);
    frame->Close(true);
    RunPending();
}

TEST(FrameTest, MessageLogKeepsTheLast200LinesWithColours) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture fixture;
    ZeblinFrame* frame = MakeFrame();
    wxListView* log = frame->messageLog;
    frame->AddLogLine("warn", "YELLOW");
    frame->AddLogLine("plain");
    // The first line lands in row 0 and the next in row 1; column 0 holds the time and column 1
    // the text.
    EXPECT_EQ(log->GetItemBackgroundColour(0), wxColour("YELLOW"));
    EXPECT_NE(log->GetItemBackgroundColour(1), wxColour("YELLOW"));
    EXPECT_TRUE(wxRegEx("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}$")
                    .Matches(log->GetItemText(0, 0)));
    EXPECT_TRUE(log->GetItemText(2, 0).empty());  // rows not yet used stay empty

    for (int i = 2; i < 201; ++i) frame->AddLogLine(wxString::Format("line %d", i));
    EXPECT_EQ(log->GetItemCount(), 200);
    EXPECT_EQ(log->GetItemText(0, 1), "plain");  // "warn" went
    EXPECT_EQ(log->GetItemText(199, 1), "line 200");
    // The colour must move up with its line: "plain" now sits in the row that was yellow and must
    // not inherit that colour.
    EXPECT_NE(log->GetItemBackgroundColour(0), wxColour("YELLOW"));
    // The log is already full, so this also checks that the newest line brings its own colour into
    // the last row.
    frame->AddLogLine("line 201", "CORAL");
    EXPECT_EQ(log->GetItemCount(), 200);
    EXPECT_EQ(log->GetItemText(199, 1), "line 201");
    EXPECT_EQ(log->GetItemBackgroundColour(199), wxColour("CORAL"));
    frame->Close(true);
    RunPending();
}

TEST(FrameTest, PostedLinesAndStatusArriveOnTheGuiThreadAndStopWhenClosing) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture fixture;
    ZeblinFrame* frame = MakeFrame();
    auto* page = new ScenePanel(frame, 0, nullptr);
    // Added as the selected page, so its status is the one shown in the status bar.
    frame->notebook->AddPage(page, "page", true);

    std::thread worker([&] {
        PostLogMessage("from worker", "YELLOW");
        frame->PostPageStatus(page, "File 1 / 2");
        PostSyncUI(frame);
    });
    // Joining first makes the next check certain: all three posts are done, yet no event has been
    // handled on this thread.
    worker.join();
    // Nothing touched the windows from the worker: the line waits in the frame's queue.
    EXPECT_TRUE(frame->messageLog->GetItemText(0, 1).empty());
    RunPending();
    EXPECT_EQ(frame->messageLog->GetItemText(0, 1), "from worker");
    EXPECT_EQ(frame->messageLog->GetItemBackgroundColour(0), wxColour("YELLOW"));
    EXPECT_EQ(frame->statusBar->GetStatusText(1), "File 1 / 2");
    // The page keeps its own copy of the text besides the one in the status bar.
    EXPECT_EQ(page->statusText, "File 1 / 2");

    // A status for a page that has gone finds no page.
    frame->PostPageStatus(page, "late");
    frame->notebook->DeletePage(0);
    RunPending();
    EXPECT_EQ(frame->statusBar->GetStatusText(1), "File 1 / 2");

    // Set by hand to test the closing state while the frame still exists. Both ways in, the direct
    // call and the posted message, must leave row 1 empty; row 0 holds the worker's line.
    frame->closing = true;
    frame->AddLogLine("after close");
    PostLogMessage("posted after close");
    RunPending();
    EXPECT_TRUE(frame->messageLog->GetItemText(1, 1).empty());
    // Put back so that the real close starts from an open frame.
    frame->closing = false;
    frame->Close(true);
    RunPending();
}

TEST(FrameTest, RecorderInstalledAfterTheFrameWinsAndOutlivesIt) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture fixture;
    ZeblinFrame* frame = MakeFrame();
    {
        // Installed after the frame, so it receives the lines in its place. The inner scope ends
        // its life before the last message is posted.
        LogRecorder recorder;
        PostLogMessage("to recorder", "CORAL");
        frame->Close(true);
        RunPending();  // the frame goes while the recorder is still installed
        PostLogMessage("still recorded");
        // One line came while the frame lived and one after it had gone, so the recorder does not
        // depend on the frame.
        ASSERT_EQ(recorder.Lines().size(), 2u);
        EXPECT_EQ(recorder.Lines()[0].colour, "CORAL");
    }
    PostLogMessage("nobody listens");  // the route is dead, not dangling
    // Handles whatever the message may have queued, so that a route still pointing at the
    // destroyed frame would show up here.
    RunPending();
}

TEST(FrameTest, ErrorEventShowsAnErrorBoxOnTheFrame) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture fixture;
    ZeblinFrame* frame = MakeFrame();
    MessageRecorder boxes;
    // wxQueueEvent takes ownership, so the event must be on the heap and must not be touched after
    // it is queued.
    auto* event = new wxCommandEvent(EVT_ERROR_MESSAGE, 0);
    event->SetString("cannot read x.stl");
    wxQueueEvent(frame, event);
    RunPending();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].caption, "Error");
    EXPECT_EQ(boxes.Messages()[0].text, "cannot read x.stl");
    frame->Close(true);
    RunPending();
}

TEST(FrameTest, ClosingAsksAboutEachModifiedTextPage) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture fixture;
    TempDir dir;
    const wxString first = wxString::FromUTF8(dir.File("first.txt"));
    const wxString second = wxString::FromUTF8(dir.File("second.txt"));
    ZeblinFrame* frame = MakeFrame();
    AddTextPage(frame, first, "one");
    AddTextPage(frame, second, "two");
    AddTextPage(frame, "", "")->textEditor->SetSavePoint();  // unmodified: not asked

    {
        // The script answers the prompts in order and notes what was asked. Close(false) lets the
        // frame refuse, which it reports by returning false.
        SavePromptScript prompts({wxCANCEL});
        EXPECT_FALSE(frame->Close(false));
        ASSERT_EQ(prompts.asked.size(), 1u);  // Cancel on the first: the second is not asked
        EXPECT_EQ(prompts.asked[0], "File 'first.txt' has been modified.  Do you want to save the changes?");
        EXPECT_EQ(prompts.captions[0], "File Changed");
        EXPECT_FALSE(frame->IsClosing());
    }
    {
        SavePromptScript prompts({wxCANCEL});
        // The Exit command has to go through the same questions as closing the window, so Cancel
        // stops it at the first page as well.
        wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
        frame->ProcessWindowEvent(exit);
        EXPECT_EQ(prompts.asked.size(), 1u);
        EXPECT_FALSE(frame->IsClosing());
        // Run while the script is still in place, so that anything the command queued is handled
        // under it.
        RunPending();
    }
    {
        // The answers follow the page order: No drops the text of first.txt, and Yes saves
        // second.txt. Both pages are asked again because the cancelled attempts saved nothing.
        SavePromptScript prompts({wxNO, wxYES});
        EXPECT_TRUE(frame->Close(false));
        ASSERT_EQ(prompts.asked.size(), 2u);
        EXPECT_EQ(prompts.asked[1], "File 'second.txt' has been modified.  Do you want to save the changes?");
        EXPECT_TRUE(frame->IsClosing());
    }
    RunPending();
    // Neither file existed before, so the missing first file proves that No wrote nothing, and the
    // second proves that Yes did.
    EXPECT_FALSE(wxFileExists(first));
    EXPECT_EQ(ReadFileBytes(second.utf8_string()), "two");
}

TEST(FrameTest, UntitledPageAndFailedSaveKeepTheFrameOpen) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture fixture;
    ZeblinFrame* frame = MakeFrame();
    AddTextPage(frame, "", "text");
    {
        SavePromptScript prompts({wxYES});  // Yes, then Cancel in the save dialog: the save fails
        // An empty path is what a cancelled save dialog gives. The save then fails, and the frame
        // must stay open so that the text is not lost.
        TextPage::SetPathPrompt([](bool, const wxString&, const wxString&) { return wxString(); });
        EXPECT_FALSE(frame->Close(false));
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0], "File 'Untitled' has been modified.  Do you want to save the changes?");
        EXPECT_FALSE(frame->IsClosing());
        // The prompt is static and would otherwise still be in force in later tests.
        TextPage::SetPathPrompt(TextPage::PathPrompt());
    }
    // With the save point set, the last close finds no modified page to ask about, now that the
    // script has gone.
    frame->GetCurrentPage()->textEditor->SetSavePoint();
    frame->Close(true);
    RunPending();
}

// Ending on a signal asks nothing: each modified text is kept in a new file beside its own (never over
// an older copy), in the documents folder when it has no file or its folder cannot take one.
TEST(FrameTest, EndingOnASignalKeepsEveryModifiedTextInANewFileWithoutAsking) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture fixture;
    TempDir dir;
    const std::string documents = dir.File("documents"), locked = dir.File("locked");
    ASSERT_TRUE(wxFileName::Mkdir(documents) && wxFileName::Mkdir(locked));
    // The application object is shared between tests, so the real folder is put back at the end.
    const wxString savedDocuments = wxGetApp().documentsFolder;
    wxGetApp().documentsFolder = wxString::FromUTF8(documents);
    dir.Write("notes.txt", "saved");
    // Occupies the first choice of name, so the copy of "edited" has to go to notes.txt.2.unsaved.
    dir.Write("notes.txt.unsaved", "an older copy");
    ZeblinFrame* frame = MakeFrame();
    AddTextPage(frame, wxString::FromUTF8(dir.File("notes.txt")), "edited");
    AddTextPage(frame, "", "new text");
    AddTextPage(frame, wxString::FromUTF8(locked + "/plan.txt"), "planned");
    AddTextPage(frame, wxString::FromUTF8(dir.File("kept.txt")), "as saved")->textEditor->SetSavePoint();
    // Takes away write permission only after the page is set up, so plan.txt cannot be kept beside
    // its own path and must go to the documents folder.
    chmod(locked.c_str(), 0500);
    // True means that the folder can be written to in spite of its mode; the copy of plan.txt is
    // then expected there instead of in the documents folder.
    const bool lockedHolds = access(locked.c_str(), W_OK) == 0;  // so it is for the superuser

    // Holds no answers, because no question may be asked.
    SavePromptScript prompts({});
    // Must be in place and begun before Close(false), which would otherwise ask about each
    // modified page.
    wxGetApp().ending = std::make_unique<ProgramEnding>();
    wxGetApp().ending->Begin();
    EXPECT_TRUE(frame->Close(false));
    wxGetApp().ending.reset();
    RunPending();
    // Gives write permission back, without which the folder's content could not be deleted.
    chmod(locked.c_str(), 0700);
    wxGetApp().documentsFolder = savedDocuments;

    EXPECT_TRUE(prompts.asked.empty());
    // The text on disk stays as last saved; the edit exists only in the new copy.
    EXPECT_EQ(ReadFileBytes(dir.File("notes.txt")), "saved");
    EXPECT_EQ(ReadFileBytes(dir.File("notes.txt.unsaved")), "an older copy");
    EXPECT_EQ(ReadFileBytes(dir.File("notes.txt.2.unsaved")), "edited");
    EXPECT_EQ(ReadFileBytes(documents + "/Untitled.unsaved"), "new text");
    EXPECT_EQ(ReadFileBytes(lockedHolds ? locked + "/plan.txt.unsaved" : documents + "/plan.txt.unsaved"),
              "planned");
    EXPECT_FALSE(wxFileExists(dir.File("kept.txt.unsaved")));
}

TEST(FrameTest, TextPageSyncAttachesTextMenusAndClearsStatus) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture fixture;
    ZeblinFrame* frame = MakeFrame();
    EXPECT_EQ(frame->GetMenuBar(), frame->sceneMenuBar);
    // Puts an old text in the page status field, so that an empty field afterwards shows that the
    // sync cleared it.
    frame->statusBar->SetStatusText("old", 1);
    AddTextPage(frame, "", "")->textEditor->SetSavePoint();
    // The menu bar changes through the posted sync, not through adding the page, so the events
    // must run before the checks.
    PostSyncUI(frame);
    RunPending();
    EXPECT_EQ(frame->GetMenuBar(), frame->textMenuBar);
    EXPECT_TRUE(frame->statusBar->GetStatusText(1).empty());
    frame->Close(true);
    RunPending();
}

namespace {

// A page whose destructor calls back into the frame, as a scene's does.
class CallingBackPage : public ScenePanel {
  public:
    CallingBackPage(ZeblinFrame* frame, std::vector<bool>* seen)
        : ScenePanel(frame, 0, nullptr), frame_(frame), seen_(seen) {}
    // Notes two facts about the frame at the moment the page dies: its pane manager is still bound
    // to it, and its scene tree still has a root. The log line then uses a third part of the
    // frame, which must also still be there.
    ~CallingBackPage() override {
        seen_->push_back(frame_->GetAuiManager().GetManagedWindow() == frame_);
        seen_->push_back(frame_->sceneTree && frame_->sceneTree->GetRootItem().IsOk());
        frame_->AddLogLine("page going");
    }

  private:
    ZeblinFrame* frame_;
    // Not owned. The destructor writes to it, so the vector has to outlive the page; the test
    // declares it before making the frame.
    std::vector<bool>* seen_;
};

}  // namespace

TEST(FrameTest, PagesGoBeforeTheFrameMembers) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture fixture;
    std::vector<bool> seen;
    ZeblinFrame* frame = MakeFrame();
    frame->notebook->AddPage(new CallingBackPage(frame, &seen), "a", true);
    frame->notebook->AddPage(new CallingBackPage(frame, &seen), "b", false);
    frame->Close(true);
    RunPending();
    // Two pages with two notes each make four. A page that was not destroyed would leave the
    // vector shorter, so the comparison also proves that both went, the unselected one included.
    EXPECT_EQ(seen, std::vector<bool>(4, true));
}

TEST(FrameTest, AboutBoxShowsNameVersionAndDescription) {
    ZEBLIN_REQUIRE_DISPLAY();
    AppSettingsFixture fixture;
    // Needed before the info is built, so that the icon checked below is available.
    wxGetApp().LoadImages();
    const wxAboutDialogInfo info = ZeblinAboutInfo();
    EXPECT_EQ(info.GetName(), "Zeblin");
    EXPECT_EQ(info.GetVersion(), "3.0.0.0");
    EXPECT_EQ(info.GetDescription(),
              "A high-performance, pre/post-processor and visualization tool for point cloud data.");
    EXPECT_TRUE(info.GetIcon().IsOk());
    ZeblinFrame* frame = MakeFrame();
    ZeblinAboutBox* box = CreateZeblinAboutBox(frame);
    EXPECT_EQ(box->GetTitle(), "About Zeblin");
    EXPECT_EQ(box->GetParent(), frame);
    // The box is a child of the frame and is never shown, so it is destroyed here before its
    // parent closes.
    box->Destroy();
    frame->Close(true);
    RunPending();
}
