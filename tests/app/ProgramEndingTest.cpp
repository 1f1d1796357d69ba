// The ending on a termination signal inside modal dialogs, in this process: the program's own runs
// are tested in ProgramTest.
#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include "FrameTestSupport.h"
#include "app/ProgramEnding.h"

using namespace zeblin::test;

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
