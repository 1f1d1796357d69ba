// The frame's text-page, help, field-choice and filter-box commands and its page synchronisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkImplicitPlaneWidget.h>
#include <vtkLODActor.h>
#include <vtkPlaneCollection.h>
#include <vtkPolyDataMapper.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderer.h>
#include <wx/aui/auibook.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/fdrepdlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>

#include "FrameTestSupport.h"
#include "base/FilterHistory.h"
#include "app/FrameCutCommands.h"
#include "base/FrameEvents.h"
#include "app/HelpDocuments.h"
#include "app/TextPage.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"
#include "scene/ViewTestSupport.h"
#include "scene/wxVTKRenderWindowInteractor.h"

using namespace zeblin::test;

namespace {

// A shown frame under temporary settings, closed at the end.
class FrameCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        // Made before the frame and dropped after it in TearDown, so the frame lives wholly under
        // the temporary settings.
        settings = std::make_unique<AppSettingsFixture>();
        ZeblinApp& app = wxGetApp();
        // These values belong to the application object, which outlives the test, so tests may
        // overwrite them and TearDown puts them back.
        savedFilterIndex = app.openFileFilterIndex;
        savedShowBrowser = app.showFileBrowser;
        savedExeFolder = app.exeFolder;
        frame = MakeFrame();
    }
    // The order matters: prompts first, then the frame, then the application's values, and the
    // settings last, because a closing frame may still use them. The prompts that tests install
    // refer to locals of the test body, which are gone by now, so they must be out before the
    // frame closes.
    void TearDown() override {
        TextPage::SetPathPrompt(TextPage::PathPrompt());
        TextPage::SetLinePrompt(TextPage::LinePrompt());
        SetViewerLauncher(ViewerLauncher());
        if (frame) {
            for (size_t i = 0; i < frame->notebook->GetPageCount(); ++i) {
                // Gives null for a page of another class, and a scene page has no editor; both are
                // passed over.
                auto* page = dynamic_cast<ScenePanel*>(frame->notebook->GetPage(i));
                if (page && page->textEditor) page->textEditor->SetSavePoint();  // no close prompt
            }
            // A forced close cannot be refused, but wxWidgets deletes a top-level window later, so
            // RunPending lets that happen while the settings still exist.
            frame->Close(true);
            RunPending();
        }
        ZeblinApp& app = wxGetApp();
        app.openFileFilterIndex = savedFilterIndex;
        app.showFileBrowser = savedShowBrowser;
        app.exeFolder = savedExeFolder;
        settings.reset();
    }

    // The tests pass this event straight to a handler, so the id matters only where the handler
    // tells two commands apart by it.
    wxCommandEvent Command(int id = wxID_ANY) { return wxCommandEvent(wxEVT_MENU, id); }
    wxString TabText() const { return frame->notebook->GetPageText(frame->notebook->GetSelection()); }

    // A time-series page with one cloud of three points at x = -1, 0, 1 with the field "Temperature".
    ScenePanel* AddScenePage(SceneKind kind, std::shared_ptr<Profile> profile, bool withObject = true) {
        // The page gets its sizer before the scene, which is built into it. The object is put
        // straight into the scene's list without AddSceneData, so it has no actor; tests that look
        // at what is drawn use AddLoadedPage.
        auto* page = new ScenePanel(frame, kind, profile);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(sizer);
        page->scene = std::make_unique<Scene3D>(page, sizer, profile);
        page->scene->sceneKind = kind;
        if (withObject) {
            auto poly = vtkSmartPointer<vtkPolyData>::New();
            vtkNew<vtkPoints> points;
            vtkNew<vtkCellArray> verts;
            vtkNew<vtkFloatArray> t;
            t->SetName("Temperature");
            for (int i = 0; i < 3; ++i) {
                vtkIdType id = points->InsertNextPoint(i - 1, 0, 0);
                // One vertex cell for each point: a vtkPolyData without cells draws nothing.
                verts->InsertNextCell(1, &id);
                // The values are 0, 10 and 20, so "Temperature > 5" keeps two points and
                // "Temperature < 5" keeps one.
                t->InsertNextValue(10.f * i);
            }
            poly->SetPoints(points);
            poly->SetVerts(verts);
            poly->GetPointData()->AddArray(t);
            auto object = std::make_shared<SceneData>(page->scene.get());
            object->InitFromPointSet(poly);
            (*object->fieldTable)["Temperature"] =
                std::make_unique<FieldInfo>("Temperature", "float", false, "", "Other");
            page->scene->objects.push_back(object);
        }
        // The last argument makes the page current, and the frame's commands act on the current
        // page.
        frame->notebook->AddPage(page, "scene", true);
        return page;
    }

    // A time-series page whose step entered as a loaded one does, with the actor that shows it.
    ScenePanel* AddLoadedPage() {
        // Takes the object out again and enters it through AddSceneData, which gives it an actor.
        // The shared pointer step keeps it alive while the list is empty; the widgets are created
        // first, and SelectStep then makes step 0 the current one.
        ScenePanel* page = AddScenePage(SceneKind::TimeSeries, nullptr);
        Scene3D* scene = page->scene.get();
        std::shared_ptr<SceneData> step = scene->objects[0];
        scene->objects.clear();
        scene->CreateWidgets();
        EXPECT_TRUE(scene->AddSceneData(step, false));
        scene->SelectStep(0, false, 0);
        return page;
    }
    // Points of what the page's step actor shows.
    static vtkIdType ShownPoints(Scene3D* scene) {
        // Reads the input of the actor's mapper and not the step's own data, so the count follows
        // the filter. It needs an actor at index 0, as AddLoadedPage provides, and gives -1 where
        // the input is not poly data.
        auto* input = vtkPolyData::SafeDownCast(scene->partActors[0]->GetMapper()->GetInputDataObject(0, 0));
        return input ? input->GetNumberOfPoints() : -1;
    }

    // Held by pointer so that it is made after the display check and can be dropped at a chosen
    // point of TearDown.
    std::unique_ptr<AppSettingsFixture> settings;
    // Not owned here: wxWidgets deletes the frame after Close. It stays null if SetUp ends early,
    // which TearDown allows for.
    ZeblinFrame* frame = nullptr;
    int savedFilterIndex = -1;
    bool savedShowBrowser = false;
    wxString savedExeFolder;
};

// Takes the base class that wxChoice and wxComboBox share, so it reads both the field choice and
// the filter box.
std::vector<wxString> Items(const wxItemContainerImmutable& control) {
    std::vector<wxString> items;
    for (unsigned i = 0; i < control.GetCount(); ++i) items.push_back(control.GetString(i));
    return items;
}

}  // namespace

// ---- Help documents ------------------------------------------------------------------------------

TEST_F(FrameCommandsTest, HelpCommandsHandTheirDocumentToThePdfViewer) {
    // The folder holds no Docs at all; the commands build the path from exeFolder and hand it on
    // without looking for the file.
    TempDir program;
    wxGetApp().exeFolder = wxString::FromUTF8(program.Path());
    std::vector<std::pair<wxString, wxString>> opened;
    // Returning true says that a viewer has taken the file, so no message box may follow; the next
    // test returns false.
    SetViewerLauncher([&](const wxString& extension, const wxString& path, std::function<void()>) {
        opened.emplace_back(extension, path);
        return true;
    });
    MessageRecorder boxes;
    const wxString docs = wxString::FromUTF8(program.Path()) + "/Docs/";
    // Plain functions rather than member pointers: GCC 12's UBSan reports the member-pointer call
    // through this frame class as an access at a bogus address.
    using Handler = void (*)(ZeblinFrame&, wxCommandEvent&);
    // The guide and the quick reference lie in the language folder en, the release notes directly
    // in Docs.
    const struct {
        Handler command;
        wxString path;
    } cases[] = {
        {[](ZeblinFrame& f, wxCommandEvent& e) { f.OnDocumentation(e); }, docs + "en/Zeblin_User_Guide.pdf"},
        {[](ZeblinFrame& f, wxCommandEvent& e) { f.OnQuickReference(e); },
         docs + "en/Zeblin_Quick_Reference.pdf"},
        {[](ZeblinFrame& f, wxCommandEvent& e) { f.OnReleaseNotes(e); }, docs + "ReleaseNotes.pdf"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that a size of 1 means this command started the viewer exactly
        // once.
        opened.clear();
        wxCommandEvent event = Command();
        c.command(*frame, event);
        ASSERT_EQ(opened.size(), 1u) << c.path;
        EXPECT_EQ(opened[0].first, "pdf");
        EXPECT_EQ(opened[0].second, c.path);
    }
    opened.clear();
    frame->OpenHtmlFile("/tmp/report.html");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::make_pair(wxString("html"), wxString("/tmp/report.html")));
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(FrameCommandsTest, WithoutAViewerEachCommandShowsItsMessageOnceWithTheFilesPath) {
    TempDir program;
    wxGetApp().exeFolder = wxString::FromUTF8(program.Path());
    const wxString docs = wxString::FromUTF8(program.Path()) + "/Docs/";
    // Refuses every file, as on a system that has no program for the extension.
    SetViewerLauncher([](const wxString&, const wxString&, std::function<void()>) { return false; });
    MessageRecorder boxes;
    const wxString pdf =
        "Unable to identify file type '.pdf'.  Do you have a PDF Reader such as Acrobat Reader installed?";
    wxCommandEvent event = Command();
    frame->OnDocumentation(event);
    frame->OnQuickReference(event);
    frame->OnReleaseNotes(event);
    frame->OpenHtmlFile("/tmp/report.html");
    // Four calls give four boxes, so no command reports twice; the recorder keeps them in the
    // order of the calls.
    ASSERT_EQ(boxes.Messages().size(), 4u);
    const wxString expected[] = {
        pdf + "\n\nThe file is '" + docs + "en/Zeblin_User_Guide.pdf'.",
        pdf + "\n\nThe file is '" + docs + "en/Zeblin_Quick_Reference.pdf'.",
        pdf + "\n\nThe file is '" + docs + "ReleaseNotes.pdf'.",
        "Unable to identify file type '.html'.  Do you have a browser installed?\n\nThe file is "
        "'/tmp/report.html'.",
    };
    for (int i = 0; i < 4; ++i) EXPECT_EQ(boxes.Messages()[i].text, expected[i]);
    for (const RecordedMessage& m : boxes.Messages()) EXPECT_EQ(m.caption, "Error");
}

// ---- Text pages ----------------------------------------------------------------------------------

TEST_F(FrameCommandsTest, NewTextPageIsUntitledMarkedWhileModifiedAndShowsTheCaret) {
    wxCommandEvent event = Command(10035);
    frame->OnNewTextFile(event);
    ScenePanel* page = frame->GetCurrentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->pageKind, 4);
    EXPECT_FALSE(page->profile);
    EXPECT_TRUE(page->file.GetFullPath().empty());
    ASSERT_NE(page->textEditor, nullptr);
    EXPECT_EQ(TabText(), "Untitled");

    // The star in the tab follows the editor's save point. The text went in as one undo step, so a
    // single Undo is back there and the star goes.
    page->textEditor->AddText("hello");
    EXPECT_EQ(TabText(), "*Untitled");
    page->textEditor->Undo();
    EXPECT_EQ(TabText(), "Untitled");  // back at the saved state

    page->textEditor->GotoPos(0);
    wxStyledTextEvent update(wxEVT_STC_UPDATEUI, page->textEditor->GetId());
    update.SetEventObject(page->textEditor);
    page->textEditor->GetEventHandler()->ProcessEvent(update);
    EXPECT_EQ(frame->statusBar->GetStatusText(1), "Line 1, Col 1");
}

TEST_F(FrameCommandsTest, OpenEditAndSaveTextFiles) {
    TempDir dir;
    const std::string path = dir.Write("notes.txt", "one\r\ntwo\r\n");
    const std::string other = dir.File("renamed.log");
    // Any value other than 0 would do: the check after the cancelled dialog shows that the command
    // sets the index to 0 even when no file is opened.
    wxGetApp().openFileFilterIndex = 5;
    std::vector<std::pair<bool, wxString>> asked;  // (save, proposed name)
    // Handed out from the front, one for each question: cancel the first open, open notes.txt,
    // save as renamed.log. There is none for a fourth question, so the commands below may ask
    // three times at most.
    std::vector<wxString> answers = {"", wxString::FromUTF8(path), wxString::FromUTF8(other)};
    TextPage::SetPathPrompt([&](bool save, const wxString&, const wxString& name) {
        asked.emplace_back(save, name);
        wxString answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });

    wxCommandEvent open = Command(10047);
    frame->OnOpenTextFile(open);  // Cancel: no page
    EXPECT_EQ(frame->notebook->GetPageCount(), 0u);
    EXPECT_EQ(wxGetApp().openFileFilterIndex, 0);

    frame->OnOpenTextFile(open);
    ScenePanel* page = frame->GetCurrentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TabText(), "notes");
    EXPECT_EQ(page->file.GetFullPath(), wxString::FromUTF8(path));
    EXPECT_TRUE(page->profile);  // the frame's current profile when it opened
    EXPECT_FALSE(page->textEditor->IsModified());

    // The file already ends in a line break, so NewLine leaves an empty line before "three". The
    // new break is CR LF like the others in the file, which the byte comparison after saving
    // shows.
    page->textEditor->DocumentEnd();
    page->textEditor->NewLine();
    page->textEditor->AddText("three");
    EXPECT_EQ(TabText(), "*notes");
    wxCommandEvent save = Command(10011);
    frame->OnSaveFile(save);  // a named page is written without asking
    EXPECT_EQ(ReadFileBytes(path), "one\r\ntwo\r\n\r\nthree");
    EXPECT_EQ(TabText(), "notes");

    // The id tells Save As (10012) from Save (10011), as both go to the same handler.
    wxCommandEvent saveAs = Command(10012);
    frame->OnSaveFile(saveAs);  // always asks, proposing the name without its extension
    // Two questions for opening and one for Save As; the plain Save in between has asked nothing.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2], std::make_pair(true, wxString("notes")));
    EXPECT_EQ(ReadFileBytes(other), "one\r\ntwo\r\n\r\nthree");
    EXPECT_EQ(TabText(), "renamed");
}

TEST_F(FrameCommandsTest, FindCommandsWorkOnTheCurrentTextPageOnly) {
    wxCommandEvent event = Command();
    frame->OnNewTextFile(event);
    wxStyledTextCtrl* editor = frame->GetCurrentPage()->textEditor;
    editor->SetText("alpha beta alpha");
    editor->GotoPos(0);

    frame->OnFindNext(event);  // no dialog yet: it is shown
    ASSERT_NE(frame->findDialog, nullptr);
    frame->findData.SetFindString("alpha");
    frame->OnFindNext(event);
    EXPECT_EQ(editor->GetSelectionStart(), 0);
    // The search goes on behind the current selection: in "alpha beta alpha" the second match
    // starts at 6 + 5 = 11.
    frame->OnFindNext(event);
    EXPECT_EQ(editor->GetSelectionStart(), 11);
    frame->OnFindPrevious(event);
    EXPECT_EQ(editor->GetSelectionStart(), 0);

    frame->OnReplace(event);  // the Find dialog goes, the Replace dialog comes
    EXPECT_EQ(frame->findDialog, nullptr);
    ASSERT_NE(frame->replaceDialog, nullptr);
    frame->replaceData.SetFindString("alpha");
    // The replacement contains the search text. Replace All must go on behind what it has
    // inserted, or it would find its own output again and not end; two matches become exactly four
    // words.
    frame->replaceData.SetReplaceString("alpha alpha");
    wxFindDialogEvent all(wxEVT_FIND_REPLACE_ALL, frame->replaceDialog->GetId());
    all.SetEventObject(frame->replaceDialog);
    frame->OnFindDialogEvent(all);
    EXPECT_EQ(editor->GetText(), "alpha alpha beta alpha alpha");

    // With a scene page current the same event leaves every editor alone.
    AddScenePage(SceneKind::TimeSeries, nullptr, false);
    frame->OnFindDialogEvent(all);
    EXPECT_EQ(editor->GetText(), "alpha alpha beta alpha alpha");
    // The event refers to the replace dialog, so it is built while the dialog still exists;
    // closing sets the frame's pointer back to null.
    wxFindDialogEvent close(wxEVT_FIND_CLOSE, frame->replaceDialog->GetId());
    close.SetEventObject(frame->replaceDialog);
    frame->OnFindDialogEvent(close);
    EXPECT_EQ(frame->replaceDialog, nullptr);
}

TEST_F(FrameCommandsTest, GoToLineOffersTheLinesAndMovesTheCaret) {
    wxCommandEvent event = Command(10017);
    frame->OnGoToLine(event);  // no text page: nothing asked
    frame->OnNewTextFile(event);
    wxStyledTextCtrl* editor = frame->GetCurrentPage()->textEditor;
    editor->SetText("1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
    // The editor counts lines from 0 and the prompt from 1, so this caret line is offered as 3.
    editor->GotoLine(2);
    struct Asked {
        wxString message, prompt, caption;
        long value, min, max;
    };
    std::vector<Asked> asked;
    long answer = 0;
    TextPage::SetLinePrompt([&](const wxString& message, const wxString& prompt, const wxString& caption,
                                long value, long min, long max) {
        asked.push_back({message, prompt, caption, value, min, max});
        return answer;
    });
    // The cases run one after the other on the same editor. Answer 10 goes to line index 9 and 1
    // to index 0; -1 means cancelled and leaves the caret at 0; 4 goes to index 3.
    const struct {
        long answer;
        int line;  // the caret's line afterwards, from 0
    } cases[] = {{10, 9}, {1, 0}, {-1, 0}, {4, 3}};
    for (const auto& c : cases) {
        answer = c.answer;
        frame->OnGoToLine(event);
        EXPECT_EQ(editor->GetCurrentLine(), c.line) << c.answer;
        EXPECT_EQ(editor->GetCurrentPos(), editor->PositionFromLine(c.line));
    }
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].message, "Line number range is 1 to 10.");
    EXPECT_EQ(asked[0].prompt, "&Line number:");
    EXPECT_EQ(asked[0].caption, "Go To Line");
    EXPECT_EQ(asked[0].value, 3);
    EXPECT_EQ(asked[0].min, 1);
    EXPECT_EQ(asked[0].max, 10);
    // The second question proposes the line that the first answer moved to.
    EXPECT_EQ(asked[1].value, 10);
}

// ---- Field choice and filter box -----------------------------------------------------------------

TEST(FilterHistoryModel, FindMoveAndAddKeepTheMostRecentTwentyFirst) {
    wxArrayString list;
    for (const char* e : {"a > 1", "B < 2", "c = 3"}) list.Add(e);
    // Case is ignored, so "b < 2" finds "B < 2" at index 1.
    EXPECT_EQ(FilterHistory::Find(list, "b < 2"), 1);
    EXPECT_EQ(FilterHistory::Find(list, "d"), wxNOT_FOUND);

    // The entry at index 2 is taken out and put first in the spelling given here; the others keep
    // their order.
    FilterHistory::MoveFirst(list, 2, "C = 3");
    EXPECT_EQ(std::vector<wxString>(list.begin(), list.end()),
              (std::vector<wxString>{"C = 3", "a > 1", "B < 2"}));

    wxArrayString full;
    // Fills the list to its limit of 20, from "X > 0" to "X > 19". Adding one more drops "X > 19",
    // so "X > 18" becomes the last.
    for (int i = 0; i < 20; ++i) full.Add(wxString::Format("X > %d", i));
    FilterHistory::AddFirst(full, "new");
    ASSERT_EQ(full.size(), 20u);
    EXPECT_EQ(full[0], "new");
    EXPECT_EQ(full[19], "X > 18");  // the oldest went
}

TEST_F(FrameCommandsTest, FieldChoiceListsColourFieldsAndSelectFieldPostsTheChoice) {
    auto table = std::make_unique<FieldInfoMap>();
    auto& x = (*table)["X"];
    x = std::make_unique<FieldInfo>("X", "float", false, "", "Geometry");
    // A field marked as a coordinate is not offered for colouring, so X is missing from the choice
    // below.
    x->isX = true;
    (*table)["Temperature"] = std::make_unique<FieldInfo>("Temperature", "float", false, "", "Other");
    (*table)["Id"] = std::make_unique<FieldInfo>("Id", "int", false, "", "Other");
    frame->FillFieldChoice(*table);
    EXPECT_EQ(Items(*frame->fieldChoice), (std::vector<wxString>{"(Default)", "Id", "Temperature"}));

    // Shared with the handler: the frame keeps it bound, and later selections still reach it after the
    // test body has returned.
    auto posted = std::make_shared<std::vector<long>>();
    // Skip passes the event on, so the frame's own handler still gets it after this one has noted
    // the index.
    frame->Bind(EVT_FIELD_SELECTED, [posted](wxCommandEvent& e) {
        posted->push_back(e.GetExtraLong());
        e.Skip();
    });
    frame->SelectField("temperature");
    frame->SelectField("Pressure");  // not there: the default
    frame->SelectField("");
    RunPending();
    // Matched without regard to case, "temperature" is entry 2 behind "(Default)" and "Id". An
    // unknown name and an empty one both post 0.
    EXPECT_EQ(*posted, (std::vector<long>{2, 0, 0}));

    frame->filterBox->SetValue("Id > 1");
    frame->ResetFieldControls();
    EXPECT_EQ(Items(*frame->fieldChoice), std::vector<wxString>{"(Default)"});
    EXPECT_EQ(frame->fieldChoice->GetSelection(), 0);
    EXPECT_TRUE(frame->filterBox->GetValue().empty());
}

TEST_F(FrameCommandsTest, EnteredExpressionsBuildTheHistoryMostRecentFirst) {
    // The scene is needed: without one an entered expression is not remembered.
    ScenePanel* page = AddScenePage(SceneKind::TimeSeries, nullptr);
    wxComboBox& box = *frame->filterBox;
    wxCommandEvent enter(wxEVT_TEXT_ENTER, 10022);
    auto type = [&](const wxString& text) {
        // ChangeValue sends no text event, so the handler called next is the one thing that acts
        // on the new text.
        box.ChangeValue(text);
        frame->OnFilterEnter(enter);
    };
    type("Temperature > 5");
    type("X > 0");
    EXPECT_EQ(Items(box), (std::vector<wxString>{"X > 0", "Temperature > 5"}));
    EXPECT_EQ(page->scene->FilterText(), "X > 0");
    EXPECT_TRUE(ZeblinApp::FilterHistoryChanged());
    EXPECT_EQ(ZeblinApp::GetFilterHistory(), (std::vector<wxString>{"X > 0", "Temperature > 5"}));

    type("TEMPERATURE > 5");  // the same in other case: moves first in its new spelling
    EXPECT_EQ(Items(box), (std::vector<wxString>{"TEMPERATURE > 5", "X > 0"}));
    EXPECT_EQ(box.GetSelection(), 0);
    type("X > 0");  // known and identical: chosen, and so first
    EXPECT_EQ(Items(box), (std::vector<wxString>{"X > 0", "TEMPERATURE > 5"}));

    // Twenty new expressions, -100 to -119, push out both older ones; the last one typed stands
    // first.
    for (int i = 0; i < 20; ++i) type(wxString::Format("Temperature > %d", -100 - i));
    EXPECT_EQ(box.GetCount(), 20u);
    EXPECT_EQ(box.GetString(0), "Temperature > -119");
    EXPECT_EQ(ZeblinApp::GetFilterHistory().size(), 20u);

    type("");  // an empty box drops the filter and keeps the history
    EXPECT_EQ(box.GetCount(), 20u);
    EXPECT_TRUE(page->scene->FilterText().empty());

    box.ChangeValue("X > 0");
    wxCommandEvent clear(wxEVT_BUTTON, 10001);
    frame->OnClearFilter(clear);
    EXPECT_TRUE(box.GetValue().empty());
    EXPECT_TRUE(page->scene->FilterText().empty());
}

TEST_F(FrameCommandsTest, AnExpressionThatDoesNotParseIsShownWhyAndTheStepShowsWhole) {
    Scene3D* scene = AddLoadedPage()->scene.get();
    // Keeps a hold on the step, so that its filtered data can be checked after the failed filter.
    std::shared_ptr<SceneData> step = scene->objects[0];
    auto shownPoints = [&] { return ShownPoints(scene); };
    ASSERT_EQ(shownPoints(), 3);

    wxComboBox& box = *frame->filterBox;
    wxCommandEvent enter(wxEVT_TEXT_ENTER, 10022);
    auto type = [&](const wxString& text) {
        box.ChangeValue(text);
        frame->OnFilterEnter(enter);
    };
    // Of the values 0, 10 and 20 two are above 5, so a filter is in force when the bad expression
    // comes.
    type("Temperature > 5");
    EXPECT_TRUE(scene->filterValid);
    EXPECT_EQ(shownPoints(), 2);

    MessageRecorder boxes;
    type("Temprature > 5");
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].caption, "Error");
    EXPECT_EQ(boxes.Messages()[0].text,
              "Invalid expression 'Temprature > 5'.\n\nUnknown field name 'Temprature'.");
    EXPECT_FALSE(scene->filterValid);
    EXPECT_TRUE(box.GetValue().empty());
    EXPECT_TRUE(scene->FilterText().empty());
    EXPECT_EQ(Items(box), std::vector<wxString>{"Temperature > 5"});  // not remembered
    EXPECT_EQ(ZeblinApp::GetFilterHistory(), std::vector<wxString>{"Temperature > 5"});
    // The filtered data of the former expression must go too, or the actor would keep showing two
    // points under an empty filter box.
    EXPECT_FALSE(step->filteredDataSet);
    EXPECT_EQ(shownPoints(), 3);  // the whole step, not the last filter's points

    // Spaces only are no expression: the box says so and the history does not keep them.
    boxes.Clear();
    type("   ");
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Thresholder output not found.");
    EXPECT_TRUE(box.GetValue().empty());
    EXPECT_EQ(Items(box), std::vector<wxString>{"Temperature > 5"});
    EXPECT_EQ(ZeblinApp::GetFilterHistory(), std::vector<wxString>{"Temperature > 5"});

    // The next expression is applied again.
    boxes.Clear();
    type("Temperature < 5");
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_TRUE(scene->filterValid);
    EXPECT_EQ(shownPoints(), 1);

    // A remembered entry that no longer parses (its field went) leaves the list and the history.
    box.Append("Pressure > 1");
    // Goes in behind the two remembered entries, at index 2. Selecting it from code sends no
    // event, so the handler is called by hand.
    box.SetSelection(2);
    wxCommandEvent chosen(wxEVT_COMBOBOX, 10022);
    frame->OnFilterSelected(chosen);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text,
              "Invalid expression 'Pressure > 1'.\n\nUnknown field name 'Pressure'.");
    EXPECT_EQ(Items(box), (std::vector<wxString>{"Temperature < 5", "Temperature > 5"}));
    // The bad entry was the selected one; once it is removed the box selects none of the others.
    EXPECT_EQ(box.GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(ZeblinApp::GetFilterHistory(), (std::vector<wxString>{"Temperature < 5", "Temperature > 5"}));
    EXPECT_EQ(shownPoints(), 3);
}

TEST(CutToolNormal, AlongTheAxisWithShiftTurningItRoundZTheOtherWay) {
    // The axes count 0, 1, 2 for X, Y, Z. Without Shift X and Y give +1 and Z gives -1; Shift
    // turns each round.
    const struct {
        int axis;
        bool shift;
        std::array<double, 3> normal;
    } cases[] = {{0, false, {1, 0, 0}}, {0, true, {-1, 0, 0}},  {1, false, {0, 1, 0}},
                 {1, true, {0, -1, 0}}, {2, false, {0, 0, -1}}, {2, true, {0, 0, 1}}};
    for (const auto& c : cases) EXPECT_EQ(CutToolNormal(c.axis, c.shift), c.normal) << c.axis << c.shift;
}

TEST_F(FrameCommandsTest, CutUndoOutlineAndResetViewActOnTheCurrentScene) {
    Scene3D* scene = AddLoadedPage()->scene.get();
    wxCommandEvent command = Command();
    frame->OnCutZ(command);  // no Shift held: (0, 0, -1)
    ASSERT_EQ(scene->interactionState, InteractionState::CutWidgetActive);
    const double* n = scene->planeWidget->GetNormal();
    EXPECT_EQ((std::array<double, 3>{n[0], n[1], n[2]}), (std::array<double, 3>{0, 0, -1}));
    // 13 is the Enter key, which accepts the cut: the plane now clips the mapper and the edit goes
    // on the undo list.
    scene->OnChar(13);  // accepted
    ASSERT_EQ(scene->undoList.size(), 1u);
    frame->OnUndo(command);
    EXPECT_TRUE(scene->undoList.empty());
    // Undo must take the plane off the mapper as well as the entry off the list, or the part would
    // stay cut with nothing left to undo.
    EXPECT_EQ(scene->mainMapper->GetClippingPlanes()->GetNumberOfItems(), 0);

    wxCommandEvent outline(wxEVT_MENU, ID_BOUNDING_BOX);
    // A check item's menu event carries its new state as the integer: 1 shows the box, 0 removes
    // it.
    outline.SetInt(1);
    frame->OnBoundingBox(outline);
    EXPECT_TRUE(scene->boundingBoxActor);
    outline.SetInt(0);
    frame->OnBoundingBox(outline);
    EXPECT_FALSE(scene->boundingBoxActor);

    // Reset View: the filter goes, every edit is undone, and Camera marks Front alone.
    wxComboBox& box = *frame->filterBox;
    box.ChangeValue("Temperature > 5");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, 10022);
    frame->OnFilterEnter(enter);
    ASSERT_EQ(ShownPoints(scene), 2);
    // Gives Reset View an accepted edit to undo besides the filter, so the checks below do not
    // hold merely because nothing was there.
    frame->OnCutX(command);
    scene->OnChar(13);
    // Marked by hand, so that the reset has to take this mark away as well as set Front.
    frame->GetMenuBar()->Check(ID_CAMERA_TOP, true);
    frame->OnResetView(command);
    EXPECT_TRUE(box.GetValue().empty());
    EXPECT_EQ(box.GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(box.GetCount(), 1u);  // the history stays
    EXPECT_TRUE(scene->undoList.empty());
    EXPECT_EQ(scene->mainMapper->GetClippingPlanes()->GetNumberOfItems(), 0);
    EXPECT_EQ(ShownPoints(scene), 3);
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(ID_CAMERA_FRONT));
    EXPECT_FALSE(frame->GetMenuBar()->IsChecked(ID_CAMERA_TOP));
    EXPECT_EQ(scene->viewDirection[2], 1);
}

TEST_F(FrameCommandsTest, FilterCommandsWithoutASceneOnlyEmptyTheBox) {
    frame->filterBox->ChangeValue("X > 0");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, 10022);
    frame->OnFilterEnter(enter);
    EXPECT_EQ(frame->filterBox->GetCount(), 0u);  // nothing to filter: not remembered
    wxCommandEvent clear(wxEVT_BUTTON, 10001);
    frame->OnClearFilter(clear);
    EXPECT_TRUE(frame->filterBox->GetValue().empty());
    // Neither command has touched the history, so there is nothing new to store in the settings.
    EXPECT_FALSE(ZeblinApp::FilterHistoryChanged());
}

// ---- Page synchronisation and profile ----------------------------------------------------------

TEST_F(FrameCommandsTest, FirstSyncAppliesTheProfileDefaultsAndLaterOnesThePageState) {
    auto profile = std::make_shared<Profile>();
    // Written in another case than the field "Temperature": the choice still finds it, while the
    // page and the scene keep the profile's spelling.
    profile->DefaultField = "temperature";
    profile->ViewType = "Points";
    // The page holds whole pixels and the fraction is cut off, not rounded: 7.9 gives 7.
    profile->PointSize = 7.9f;
    ScenePanel* page = AddScenePage(SceneKind::TimeSeries, profile);
    // Zoom and filter box get values that the first sync must clear, so the checks for 1.0 and for
    // an empty box prove something.
    page->scene->zoomFactor = 3;
    frame->filterBox->Append("X > 0");
    frame->filterBox->SetSelection(0);

    // This posts an event, so the state changes only once RunPending has handled it.
    PostSyncUI(frame);
    RunPending();
    EXPECT_FALSE(page->firstSyncPending);
    EXPECT_EQ(page->fieldName, "temperature");
    EXPECT_EQ(page->pointSize, 7);
    EXPECT_EQ(page->displayModeIndex, 0);  // "Points"
    EXPECT_EQ(page->cameraView, 0);
    EXPECT_EQ(frame->pointSizeControl->GetValue(), 7);
    EXPECT_EQ(Items(*frame->fieldChoice), (std::vector<wxString>{"(Default)", "Temperature"}));
    EXPECT_EQ(frame->fieldChoice->GetSelection(), 1);
    EXPECT_TRUE(frame->filterBox->GetValue().empty());
    EXPECT_EQ(page->scene->zoomFactor, 1.0);
    EXPECT_EQ(page->scene->colorFieldName, "temperature");
    EXPECT_EQ(page->scene->currentIndex, 0);
    EXPECT_EQ(frame->GetMenuBar(), frame->sceneMenuBar);

    // Coming back to the page: what it remembered, not the profile's defaults.
    page->fieldName = "";
    page->pointSize = 12;
    // Differs in case from the entry "X > 0" in the box; the sync picks that entry and the scene
    // takes its spelling.
    page->filterExpression = "x > 0";
    page->statusText = "File 2 / 2";
    PostSyncUI(frame);
    RunPending();
    EXPECT_EQ(frame->pointSizeControl->GetValue(), 12);
    EXPECT_EQ(frame->fieldChoice->GetSelection(), 0);
    EXPECT_EQ(frame->filterBox->GetValue(), "X > 0");
    EXPECT_EQ(page->scene->FilterText(), "X > 0");
    EXPECT_EQ(frame->statusBar->GetStatusText(1), "File 2 / 2");
}

TEST_F(FrameCommandsTest, EmptyAssemblyOnlySwitchesTheMenuBar) {
    ScenePanel* page = AddScenePage(SceneKind::Assembly, std::make_shared<Profile>(), false);
    // A marker value: it is still there after the sync, which shows that the controls were left
    // alone.
    frame->pointSizeControl->SetValue(33);
    PostSyncUI(frame);
    RunPending();
    EXPECT_EQ(frame->GetMenuBar(), frame->assemblyMenuBar);
    EXPECT_TRUE(page->firstSyncPending);  // kept for the first part
    EXPECT_EQ(frame->pointSizeControl->GetValue(), 33);
}

TEST_F(FrameCommandsTest, CurrentProfileIsThePagesElseTheActiveOne) {
    // Names the active profile, which is used while no page is open.
    settings->Settings().Write("/Activity/Profile", "Default");
    std::shared_ptr<Profile> active = frame->GetCurrentProfile();  // no page
    ASSERT_TRUE(active);
    EXPECT_EQ(active->name, "Default");

    auto own = std::make_shared<Profile>();
    own->name = "Lab";
    AddScenePage(SceneKind::TimeSeries, own, false);
    EXPECT_EQ(frame->GetCurrentProfile(), own);

    wxCommandEvent event = Command();
    frame->OnNewTextFile(event);
    EXPECT_FALSE(frame->GetCurrentProfile());  // a new text page has none, and no fallback
}

namespace {

// A bar laid out like the frame's: View third (10069..10073), Camera fourth (10074..10079), and the
// check items of the bounding box, the file browser and the lighting.
wxMenuBar* MakeCheckBar() {
    auto* bar = new wxMenuBar;
    auto* file = new wxMenu;
    file->AppendCheckItem(10056, "Show &File Browser");
    bar->Append(file, "&File");
    bar->Append(new wxMenu, "&Edit");
    auto* view = new wxMenu;
    for (int id = 10069; id <= 10073; ++id) view->AppendCheckItem(id, wxString::Format("mode %d", id));
    view->AppendCheckItem(10080, "&Bounding Box");
    view->AppendCheckItem(10081, "&Lighting");
    bar->Append(view, "&View");
    auto* camera = new wxMenu;
    for (int id = 10074; id <= 10079; ++id) camera->AppendCheckItem(id, wxString::Format("camera %d", id));
    bar->Append(camera, "&Camera");
    return bar;
}

// Both ends are included. Every id in the range must be in the bar, since the item found is used
// without a check for null.
std::vector<int> Checked(wxMenuBar* bar, int first, int last) {
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        if (bar->FindItem(id)->IsChecked()) ids.push_back(id);
    return ids;
}

}  // namespace

TEST_F(FrameCommandsTest, SyncAndCameraCommandsSetTheCheckMarks) {
    wxMenuBar* bar = MakeCheckBar();
    wxMenuBar* old = frame->sceneMenuBar;
    // SetMenuBar detaches the old bar without deleting it, so the test does that, after both the
    // frame and sceneMenuBar point to the new one.
    frame->SetMenuBar(bar);
    frame->sceneMenuBar = bar;
    delete old;
    auto profile = std::make_shared<Profile>();
    profile->ViewType = "Wireframe";
    ScenePanel* page = AddScenePage(SceneKind::TimeSeries, profile);
    page->boundingBoxShown = true;
    page->scene->lightingOn = false;
    wxGetApp().showFileBrowser = true;
    // Marked before the sync, so that finding 10074 alone shows the old camera mark being cleared.
    bar->FindItem(10076)->Check(true);

    PostSyncUI(frame);
    RunPending();
    // "Wireframe" is the last of the five view modes, 10073; the camera goes back to its first
    // entry, 10074.
    EXPECT_EQ(Checked(bar, 10069, 10073), std::vector<int>{10073});
    EXPECT_EQ(Checked(bar, 10074, 10079), std::vector<int>{10074});
    EXPECT_TRUE(bar->FindItem(10080)->IsChecked());
    EXPECT_FALSE(bar->FindItem(10081)->IsChecked());
    EXPECT_TRUE(bar->FindItem(10056)->IsChecked());

    // The three numbers are the view direction, which the scene stores as given; the id says which
    // Camera entry is marked alone.
    frame->SetCameraView(10077, 0, 1, 0);
    EXPECT_EQ(Checked(bar, 10074, 10079), std::vector<int>{10077});
    EXPECT_EQ(std::vector<double>(page->scene->viewDirection, page->scene->viewDirection + 3),
              (std::vector<double>{0, 1, 0}));

    wxCommandEvent event = Command();
    frame->OnNewTextFile(event);  // no scene: the camera command does nothing
    // Puts the test's bar back in place after the page change, so the check looks at the bar that
    // the camera command would mark.
    frame->SetMenuBar(bar);
    frame->SetCameraView(10079, 0, 0, -1);
    EXPECT_EQ(Checked(bar, 10074, 10079), std::vector<int>{10077});
}

TEST_F(FrameCommandsTest, LoadFinishedFitsAWidenedSeriesOrAnAssemblyAndRedrawRendersTheCurrentScene) {
    ScenePanel* page = AddScenePage(SceneKind::TimeSeries, nullptr);
    Scene3D* scene = page->scene.get();
    scene->currentObject = scene->objects[0];
    // A cube around the origin, so a camera that has been fitted must look at 0.
    const double bounds[6] = {-1, 1, -1, 1, -1, 1};
    std::copy(bounds, bounds + 6, scene->sceneBounds);
    auto* view = dynamic_cast<wxVTKRenderWindowInteractor*>(scene->interactor);
    ASSERT_TRUE(view);
    // Rendering needs the GL context, which is there once the window has been laid out and shown;
    // without the wait the counts below would mean little.
    ASSERT_TRUE(PumpUntil([&] {
        frame->Layout();
        return view->IsGLReady();
    }));
    int renders = 0;
    vtkNew<vtkCallbackCommand> counter;
    counter->SetClientData(&renders);
    // VTK takes a plain function pointer, so the lambda captures nothing and the counter reaches
    // it as client data.
    counter->SetCallback([](vtkObject*, unsigned long, void* count, void*) { ++*static_cast<int*>(count); });
    scene->renderer->AddObserver(vtkCommand::StartEvent, counter);
    vtkCamera* camera = scene->renderer->GetActiveCamera();
    auto post = [this](wxEventType type) {
        wxPostEvent(frame, wxCommandEvent(type));
        RunPending();
    };

    const struct {
        SceneKind kind;
        bool widened, fitted;
    } cases[] = {{SceneKind::TimeSeries, false, false},
                 {SceneKind::TimeSeries, true, true},
                 {SceneKind::Assembly, false, true},  // its loader's parts are in view too
                 {SceneKind::Assembly, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " " << c.widened);
        scene->sceneKind = c.kind;
        scene->boundsChanged = c.widened;
        // Moves the camera away from the scene for each case. A focal point still at 4 means it
        // was left alone, one at 0 that it was fitted.
        camera->SetPosition(5, 5, 5);
        camera->SetFocalPoint(4, 4, 4);
        post(EVT_LOAD_FINISHED);
        const double* focal = camera->GetFocalPoint();
        const double* direction = camera->GetDirectionOfProjection();
        if (c.fitted) {  // looked at from the scene's view direction, onto its centre
            EXPECT_NEAR(focal[0], 0, 1e-9);
            EXPECT_NEAR(focal[2], 0, 1e-9);
            // The scene's view direction points from the centre towards the viewer, here +z, so
            // the camera looks along -z.
            EXPECT_NEAR(direction[2], -1, 1e-9);
        } else {
            EXPECT_NEAR(focal[0], 4, 1e-9);
        }
        EXPECT_EQ(scene->boundsChanged, c.widened);  // the flag stays
    }

    scene->sceneKind = SceneKind::TimeSeries;
    // The fits above have rendered too, so the count starts again for the redraw.
    renders = 0;
    post(EVT_REDRAW_SCENE);
    // At least one and not exactly one, as the window may also repaint by itself.
    EXPECT_GE(renders, 1);
    wxCommandEvent none;
    frame->OnNewTextFile(none);  // a text page is current: nothing to redraw
    RunPending();
    // Set to zero after the page change has been handled, so that renders caused by the change are
    // not counted.
    renders = 0;
    post(EVT_REDRAW_SCENE);
    post(EVT_LOAD_FINISHED);
    EXPECT_EQ(renders, 0);
}

TEST_F(FrameCommandsTest, EndSceneInteractionHidesTheEditDialog) {
    ScenePanel* page = AddScenePage(SceneKind::Assembly, std::make_shared<Profile>(), false);
    frame->editGeometryDialog = new wxDialog(frame, wxID_ANY, "Edit Geometry");
    frame->editGeometryDialog->Show();
    // Set by hand, as if a geometry edit were under way. Ending it must both hide the dialog and
    // return the scene to NoInteraction; the dialog is a child of the frame and goes with it.
    page->scene->interactionState = InteractionState::EditingGeometry;
    frame->EndSceneInteraction();
    EXPECT_FALSE(frame->editGeometryDialog->IsShown());
    EXPECT_EQ(page->scene->interactionState, InteractionState::NoInteraction);
}
