// The ending on a termination signal inside modal dialogs, in this process: the program's own runs
// are tested in ProgramTest.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include "FrameTestSupport.h"
#include "app/ProgramEnding.h"

using namespace zeblin::test;

namespace {

// This process's error output, into a file while the object lives.
class CapturedErrorOutput {
  public:
    CapturedErrorOutput() : file_(dir_.File("errors.txt")) {
        std::fflush(stderr);
        saved_ = dup(2);
        const int fd = open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    ~CapturedErrorOutput() { Restore(); }
    CapturedErrorOutput(const CapturedErrorOutput&) = delete;
    CapturedErrorOutput& operator=(const CapturedErrorOutput&) = delete;
    // What was written, and the error output back where it was.
    std::string Restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, 2);
            close(saved_);
            saved_ = -1;
        }
        return ReadFileBytes(file_);
    }

  private:
    TempDir dir_;
    std::string file_;
    int saved_ = -1;
};

// Records every modal window that would be shown, and shows none.
class ShownWindows : public wxModalDialogHook {
  public:
    ShownWindows() { Register(); }
    std::vector<wxString> titles;

  protected:
    int Enter(wxDialog* dialog) override {
        titles.push_back(dialog->GetTitle());
        return wxID_ABORT;
    }
};

}  // namespace

// A dialog shown from a dialog: both end, the inner one first, each answering Cancel; and no dialog
// shown once the ending has begun waits for anyone.
TEST(ProgramEnding, NestedDialogsEndInnermostFirstAndNoNewOneWaits) {
    ZEBLIN_REQUIRE_DISPLAY();
    ProgramEnding ending;
    wxDialog outer(nullptr, wxID_ANY, "outer"), inner(&outer, wxID_ANY, "inner"),
        late(nullptr, wxID_ANY, "late");
    int innerAnswer = -1, lateAnswer = -1;
    outer.CallAfter([&] {
        innerAnswer = inner.ShowModal();
        lateAnswer = late.ShowModal();
    });
    // Once the inner dialog runs the ending begins, and the watch turns as its timer would. Should the
    // dialogs not end, the loops are left after some seconds and the test fails.
    int turns = 0;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (++turns > 100) {
            if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->Exit(wxID_ABORT);
            return;
        }
        if (!inner.IsModal() && !ending.Ending()) return;
        ending.Begin();
        ending.Step();
    });
    watch.Start(100);
    const int outerAnswer = outer.ShowModal();
    watch.Stop();
    EXPECT_LT(turns, 100) << "the dialogs did not end";
    EXPECT_EQ(innerAnswer, wxID_CANCEL);
    EXPECT_EQ(outerAnswer, wxID_CANCEL);
    EXPECT_EQ(lateAnswer, wxID_CANCEL);
}

// Once the main window is gone nobody can answer a box: what the toolkit logs, also a message logged
// before and not shown yet, goes to the error output, as does a message box's text, and no modal
// window is shown; each answers Cancel.
TEST(ProgramEnding, OnceTheMainWindowIsGoneNoBoxIsShownAndTheLogGoesToTheErrorOutput) {
    ZEBLIN_REQUIRE_DISPLAY();
    ShownWindows shown;  // registered first, so asked only about what the ending lets through
    ProgramEnding ending;
    wxLog* const testsLog = wxLog::SetActiveTarget(new ProgramLog);
    CapturedErrorOutput errors;
    wxLogError("logged while the window was there");
    ending.MainWindowGone();
    wxLogError("logged after the window went");
    wxLog::FlushActive();  // as the toolkit's clean-up does at the very end
    wxMessageDialog box(nullptr, "a late question", "Late", wxOK);
    const int boxAnswer = box.ShowModal();
    wxDialog dialog(nullptr, wxID_ANY, "a late dialog");
    const int dialogAnswer = dialog.ShowModal();
    const std::string said = errors.Restore();
    delete wxLog::SetActiveTarget(testsLog);

    EXPECT_TRUE(shown.titles.empty()) << shown.titles.front();
    EXPECT_EQ(boxAnswer, wxID_CANCEL);
    EXPECT_EQ(dialogAnswer, wxID_CANCEL);
    for (const char* text :
         {"logged while the window was there", "logged after the window went", "Late: a late question"})
        EXPECT_NE(said.find(text), std::string::npos) << text << " is missing from:\n" << said;
}
