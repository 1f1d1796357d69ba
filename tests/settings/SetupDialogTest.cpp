// The settings dialog: its pages and buttons, and the protocol by which pages keep, apply and give up
// their edits.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

#include "support/SettingsTestSupport.h"
#include "scene/Profile.h"
#include "settings/SetupDialog.h"
#include "settings/SetupDialogPanel.h"

using namespace zeblin::test;

namespace {

// A page that records, into a log shared with the test, that it was applied.
class RecordingPage : public SetupDialogPanel {
  public:
    // The log is not owned and has to outlive the page.
    RecordingPage(std::shared_ptr<Profile> profile, int tag, std::vector<int>* log)
        : SetupDialogPanel(std::move(profile)), tag_(tag), log_(log) {}

  protected:
    // Logs the tag instead of writing anything, so the log shows which pages were applied and in
    // what order. It does not touch the profile's changed flag; that is set by the code around
    // this call.
    void WriteToProfile() override { log_->push_back(tag_); }

  private:
    int tag_;
    std::vector<int>* log_;
};

// Each test gets its own profile, parent frame and dialog. The dialog is created but not run
// modally, so the tests send it events directly.
class SetupDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        parent = new wxFrame(nullptr, wxID_ANY, "parent");
        dialog = new SetupDialog(profile);
        ASSERT_TRUE(dialog->Create(parent, "Setup"));
    }
    // Runs even when SetUp stopped early, for instance without a display, so both pointers may
    // still be null.
    void TearDown() override {
        if (dialog) dialog->Destroy();
        if (parent) parent->Destroy();
        RunPendingEvents();
    }

    std::shared_ptr<Profile> profile = std::make_shared<Profile>();
    wxFrame* parent = nullptr;
    SetupDialog* dialog = nullptr;
};

}  // namespace

TEST_F(SetupDialogTest, SixPagesOnNotebook10001ThenOkAndCancelWithoutDefault) {
    EXPECT_EQ(dialog->GetId(), 10000);
    EXPECT_EQ(dialog->GetName(), "dialog");
    EXPECT_FALSE(dialog->HasFlag(wxCLOSE_BOX));
    EXPECT_FALSE(dialog->HasFlag(wxSYSTEM_MENU));
    wxNotebook* notebook = dialog->GetNotebook();
    ASSERT_TRUE(notebook);
    EXPECT_EQ(notebook->GetId(), 10001);
    EXPECT_EQ(notebook->GetName(), "notebook");

    const char* titles[] = {"General", "Scalar Colors", "Discrete Colors", "Fields", "Charts", "Animation"};
    // Fatal, because the loop asks for a page for every title.
    ASSERT_EQ(dialog->GetPageCount(), std::size(titles));
    for (size_t i = 0; i < std::size(titles); ++i) {
        SCOPED_TRACE(titles[i]);
        EXPECT_EQ(notebook->GetPageText(i), titles[i]);
        SetupDialogPanel* page = dialog->GetPage(i);
        ASSERT_TRUE(page);
        // Every page has the same id, and the dialog has it too, so pages are reached by index and
        // not by a search for their id.
        EXPECT_EQ(page->GetId(), 10000);
        EXPECT_EQ(page->GetName(), "panel");
        EXPECT_EQ(page->GetBackgroundColour(), wxColour(240, 240, 240));
        EXPECT_FALSE(page->IsModified());
        // Compares pointers: all pages work on the one shared profile, not on copies.
        EXPECT_EQ(page->GetProfile(), profile);
    }

    // The button row: OK, then Cancel; neither is the default.
    std::vector<int> buttons;
    // A std::function because the lambda calls itself. It follows nested sizers in layout order
    // but does not enter the sizers of child windows, so the buttons on the notebook pages are not
    // collected.
    std::function<void(wxSizer*)> walk = [&](wxSizer* sizer) {
        for (wxSizerItem* item : sizer->GetChildren()) {
            if (item->IsSizer()) walk(item->GetSizer());
            if (auto* b = dynamic_cast<wxButton*>(item->GetWindow())) buttons.push_back(b->GetId());
        }
    };
    walk(dialog->GetSizer());
    EXPECT_EQ(buttons, (std::vector<int>{wxID_OK, wxID_CANCEL}));
    EXPECT_EQ(dialog->GetDefaultItem(), dialog->FindWindow(wxID_OK));  // Enter takes OK
    EXPECT_FALSE(profile->changed);
}

TEST_F(SetupDialogTest, PagesKeepApplyOrGiveUpTheirEditsAsTheAnswersSay) {
    const wxString saveQuestion = "Data has been modified.  Do you want to save the changes?";
    const wxString cancelQuestion = "There are unsaved changes.  Are you sure you want to cancel?";
    enum Action { PressOk, PressCancel, LeaveFirstPage, SaveAsking };
    struct Case {
        const char* name;
        // The order of the edits does not matter: {1, 0} is still applied as {0, 1}, in page
        // order.
        std::vector<int> modify;  // recording pages edited first
        Action action;
        std::vector<int> answers;
        std::vector<wxString> asked;
        std::vector<int> applied;  // in this order
        std::vector<bool> stillModified;
        int returnCode;   // the dialog's, -1 while it stays open
        // True means that the caller may go on, not that the edits were stored. Answering No
        // returns true and leaves the page modified; only Cancel returns false.
        bool saveResult;  // SaveChanges(false), for SaveAsking
    };
    // Where an answer gives up the edits they are just not applied: after a confirmed cancel page
    // 1 still counts as modified, but its tag is not in the log.
    const Case cases[] = {
        {"cancel, nothing modified", {}, PressCancel, {}, {}, {}, {false, false}, wxID_CANCEL, true},
        {"ok applies all, in order", {1, 0}, PressOk, {}, {}, {0, 1}, {false, false}, wxID_OK, true},
        {"leaving applies silently", {0, 1}, LeaveFirstPage, {}, {}, {0}, {false, true}, -1, true},
        {"save asked, yes", {0}, SaveAsking, {wxID_YES}, {saveQuestion}, {0}, {false, false}, -1, true},
        {"save asked, no", {0}, SaveAsking, {wxID_NO}, {saveQuestion}, {}, {true, false}, -1, true},
        {"save asked, cancel", {0}, SaveAsking, {wxID_CANCEL}, {saveQuestion}, {}, {true, false}, -1, false},
        {"cancel asked, no", {1}, PressCancel, {wxID_NO}, {cancelQuestion}, {}, {false, true}, -1, true},
        {"cancel asked, yes",
         {1},
         PressCancel,
         {wxID_YES},
         {cancelQuestion},
         {},
         {false, true},
         wxID_CANCEL,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> log;
        // Two recording pages after the six: the first becomes the selected one.
        SetupDialog* d = new SetupDialog(profile);
        d->Create(parent, "Setup");
        RecordingPage* pages[2];
        for (int i = 0; i < 2; ++i) {
            pages[i] = new RecordingPage(profile, i, &log);
            // The page's window has to exist before the notebook can take it. The six regular
            // pages come first, so these two get the indexes 6 and 7.
            pages[i]->CreatePage(d->GetNotebook());
            d->GetNotebook()->AddPage(pages[i], wxString::Format("R%d", i), false);
        }
        // Unlike SetSelection, this sends no page events, so the leaving protocol does not run
        // during the set-up.
        d->GetNotebook()->ChangeSelection(6);
        // A value that neither button sets, which shows later that the dialog stayed open.
        d->SetReturnCode(-1);
        // The cases share one profile, so the flag left by the previous case has to be cleared.
        profile->changed = false;
        for (int i : c.modify) pages[i]->MarkModified();

        QuestionScript questions(c.answers);
        bool saved = true;
        switch (c.action) {
            case PressOk:
            case PressCancel: {
                wxCommandEvent press(wxEVT_BUTTON, c.action == PressOk ? wxID_OK : wxID_CANCEL);
                d->FindWindow(press.GetId())->ProcessWindowEvent(press);
                break;
            }
            case LeaveFirstPage:
                // This one does send the page events. Only the page being left is applied, so in
                // {0, 1} page 1 keeps its edits.
                d->GetNotebook()->SetSelection(7);
                break;
            case SaveAsking:
                saved = pages[0]->SaveChanges(false);
                break;
        }
        // Compares the whole list, so an extra question fails the case as much as a missing one.
        EXPECT_EQ(questions.asked, c.asked);
        for (const wxString& caption : questions.captions) EXPECT_EQ(caption, "Data Changed");
        EXPECT_EQ(log, c.applied);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(pages[i]->IsModified(), c.stillModified[i]) << "page " << i;
        EXPECT_EQ(d->GetReturnCode(), c.returnCode);
        EXPECT_EQ(saved, c.saveResult);
        EXPECT_EQ(profile->changed, !c.applied.empty()) << "every applied write marks the profile";
        // The pages point to this round's log, so they have to be gone before it goes out of
        // scope.
        d->Destroy();
        RunPendingEvents();
    }
}

TEST_F(SetupDialogTest, QuestionsUseTheirButtonsDefaultsAndIcon) {
    SetupDialogPanel* general = dialog->GetPage(0);
    general->MarkModified();
    // Cancel answers the save question and No the cancel question. After the first answer the page
    // is still modified, which is what makes OnCancel ask at all.
    QuestionScript questions({wxID_CANCEL, wxID_NO});
    EXPECT_FALSE(general->SaveChanges(false));
    wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
    dialog->OnCancel(press);
    ASSERT_EQ(questions.styles.size(), 2u);
    // The default button is in both questions the answer that loses nothing: Cancel here, No for
    // the question about cancelling.
    EXPECT_EQ(questions.styles[0], wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_EXCLAMATION);
    EXPECT_EQ(questions.styles[1], wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION);
}

TEST_F(SetupDialogTest, SilentSavesAlwaysSucceedWithoutAQuestion) {
    // The colour, field and chart pages: a silent save applies without asking.
    for (size_t i : {1, 2, 3, 4}) {
        SetupDialogPanel* page = dialog->GetPage(i);
        page->MarkModified();
        // With true the edits are applied without asking, so the page is unmodified afterwards.
        EXPECT_TRUE(page->SaveChanges(true));
        EXPECT_FALSE(page->IsModified());
        // With nothing left to save, the page agrees to being left as well as to being shown.
        EXPECT_TRUE(page->PageActivated(false));
        EXPECT_TRUE(page->PageActivated(true));
    }
}
