// The host's header comes first on purpose: it must not bring in anything that breaks VTK headers.
#include "scene/wxVTKRenderWindowInteractor.h"

#include <gtest/gtest.h>

#include <vtkCommand.h>
#include <vtkDataArray.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkRenderer.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "support/TestSupport.h"
#include "ViewTestSupport.h"

using namespace zeblin::test;

namespace {

// The recorder sees only the ids listed here, so the exact comparisons of rec.Ids() below prove
// silence for these events and no others. TimerEvent and ConfigureEvent are included so that a
// disabled host which still passed on a tick or a size change would show up as an extra entry.
const std::vector<unsigned long> kInputEvents = {vtkCommand::MouseMoveEvent,
                                                 vtkCommand::LeftButtonPressEvent,
                                                 vtkCommand::LeftButtonReleaseEvent,
                                                 vtkCommand::MiddleButtonPressEvent,
                                                 vtkCommand::MiddleButtonReleaseEvent,
                                                 vtkCommand::RightButtonPressEvent,
                                                 vtkCommand::RightButtonReleaseEvent,
                                                 vtkCommand::MouseWheelForwardEvent,
                                                 vtkCommand::MouseWheelBackwardEvent,
                                                 vtkCommand::KeyPressEvent,
                                                 vtkCommand::KeyReleaseEvent,
                                                 vtkCommand::CharEvent,
                                                 vtkCommand::TimerEvent,
                                                 vtkCommand::ConfigureEvent,
                                                 vtkCommand::EnterEvent,
                                                 vtkCommand::LeaveEvent};

// A shown frame whose client area is the host.
class HostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        frame = new wxFrame(nullptr, wxID_ANY, "host", wxPoint(0, 0), wxSize(320, 240));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        host = new wxVTKRenderWindowInteractor(frame, wxNewId());
        sizer->Add(host, 1, wxEXPAND);
        frame->SetSizer(sizer);
        // No default style: the tests look at the events the host sends, not at what a style does.
        host->SetInteractorStyle(nullptr);
        // Pure blue gives the paint test an exact pixel to look for: red 0, green 0, blue 255.
        renderer->SetBackground(0.0, 0.0, 1.0);
        host->GetRenderWindow()->AddRenderer(renderer);
        frame->Show();
        frame->Layout();
        // Window creation and sizing finish in the event loop, so the fixture pumps until the GL
        // context is ready and VTK's height equals the client height. Without the second condition
        // a test could compute a flipped y from one height while the host used another.
        ASSERT_TRUE(PumpUntil([&] { return host->IsGLReady() && VtkSize()[1] == host->GetClientSize().y; }));
    }
    // GoogleTest runs this even when SetUp stopped early, hence the null checks. The host is
    // deleted before its parent frame, so the frame no longer has it as a child to destroy.
    // wxWidgets defers the destruction of a top-level window to idle time, and the short pump lets
    // that happen before the next test.
    void TearDown() override {
        if (host) host->Delete();
        if (frame) frame->Destroy();
        PumpFor(20);
    }

    // Builds the event by hand and runs it through the host's handlers synchronously, so its
    // effects are recorded when the call returns. Going straight to the event handler also
    // bypasses the toolkit's own blocking of input to disabled windows, which leaves the decision
    // to the host. With the delta at 120, a wheel value of 120 is one notch forward and -120 one
    // notch back.
    void Send(wxEventType type, int x, int y, bool shift = false, bool ctrl = false, int wheel = 0) {
        wxMouseEvent event(type);
        event.SetEventObject(host);
        event.m_x = x;
        event.m_y = y;
        event.SetShiftDown(shift);
        event.SetControlDown(ctrl);
        event.m_wheelRotation = wheel;
        event.m_wheelDelta = 120;
        host->GetEventHandler()->ProcessEvent(event);
    }
    void SendKey(wxEventType type, int code) {
        wxKeyEvent event(type);
        event.SetEventObject(host);
        event.m_keyCode = code;
        host->GetEventHandler()->ProcessEvent(event);
    }
    // wxWidgets counts y down from the top and VTK counts it up from the bottom, so a wx y is
    // expected to arrive in VTK as Height() - 1 - y.
    int Height() const { return host->GetClientSize().y; }
    // The interactor's Size (the wx window has a GetSize of its own).
    int* VtkSize() const { return static_cast<vtkRenderWindowInteractor*>(host)->GetSize(); }

    wxFrame* frame = nullptr;
    wxVTKRenderWindowInteractor* host = nullptr;
    // The fixture keeps its own reference, so the renderer outlives the host and its render
    // window, which TearDown deletes first.
    vtkNew<vtkRenderer> renderer;
};

// The host follows one button at a time. The right press and release inside the left press are
// dropped, as is the middle release that had no press, so seven toolkit events leave four VTK
// events. The final right pair shows that the left release really freed the host for a new press.
TEST_F(HostTest, ButtonsFollowThePressedButtonAndFlipY) {
    VtkEventRecorder rec(host, kInputEvents);
    Send(wxEVT_LEFT_DOWN, 0, 0, true, false);
    Send(wxEVT_RIGHT_DOWN, 5, 5);  // a second button while the first is held
    Send(wxEVT_RIGHT_UP, 5, 5);    // its release
    Send(wxEVT_MIDDLE_UP, 5, 5);   // a release of a button never pressed
    Send(wxEVT_LEFT_UP, 7, 9, false, true);
    Send(wxEVT_RIGHT_DOWN, 1, 2);  // the first press is over: a new one counts
    Send(wxEVT_RIGHT_UP, 1, 2);
    ASSERT_EQ(rec.Ids(), (std::vector<unsigned long>{
                             vtkCommand::LeftButtonPressEvent, vtkCommand::LeftButtonReleaseEvent,
                             vtkCommand::RightButtonPressEvent, vtkCommand::RightButtonReleaseEvent}));
    const int h = Height();
    ASSERT_GT(h, 10);
    EXPECT_EQ(rec.events[0].x, 0);
    // The press at wx y 0 becomes h - 1 and the release at y 9 becomes h - 10. For a height of 200
    // these are 199 and 190.
    EXPECT_EQ(rec.events[0].y, h - 1);
    EXPECT_EQ(rec.events[0].shift, 1);
    EXPECT_EQ(rec.events[0].ctrl, 0);
    EXPECT_EQ(rec.events[1].x, 7);
    EXPECT_EQ(rec.events[1].y, h - 10);
    EXPECT_EQ(rec.events[1].ctrl, 1);
    EXPECT_EQ(rec.events[1].keyCode, 0);
}

TEST_F(HostTest, CaptureLostEndsThePress) {
    VtkEventRecorder rec(host, kInputEvents);
    Send(wxEVT_MIDDLE_DOWN, 3, 3);
    // Losing the capture must make the host forget the held button without sending a release. The
    // left press at the end proves it: if the middle button still counted as held, that press
    // would be dropped like the second button in the test above.
    wxMouseCaptureLostEvent lost(host->GetId());
    lost.SetEventObject(host);
    host->GetEventHandler()->ProcessEvent(lost);
    Send(wxEVT_MIDDLE_UP, 3, 3);  // the press is over: no release
    Send(wxEVT_LEFT_DOWN, 3, 3);
    EXPECT_EQ(rec.Ids(), (std::vector<unsigned long>{vtkCommand::MiddleButtonPressEvent,
                                                     vtkCommand::LeftButtonPressEvent}));
}

// Codes up to 255 pass through unchanged and larger ones arrive as 0, as the rows for 255 and 256
// show. F1, the arrow and the modifier keys have wx codes above 255. Pressing Shift or Control
// sends nothing, yet releasing Shift does send a KeyReleaseEvent with code 0.
TEST_F(HostTest, KeyCodesAndModifierKeys) {
    struct Case {
        wxEventType type;
        int code;
        unsigned long expected;  // NoEvent: nothing sent
        int keyCode;
    };
    const Case cases[] = {
        {wxEVT_KEY_DOWN, WXK_SHIFT, vtkCommand::NoEvent, 0},
        {wxEVT_KEY_DOWN, WXK_CONTROL, vtkCommand::NoEvent, 0},
        {wxEVT_KEY_DOWN, 'A', vtkCommand::KeyPressEvent, 'A'},
        {wxEVT_KEY_DOWN, WXK_F1, vtkCommand::KeyPressEvent, 0},
        {wxEVT_KEY_DOWN, 255, vtkCommand::KeyPressEvent, 255},
        {wxEVT_KEY_DOWN, 256, vtkCommand::KeyPressEvent, 0},
        {wxEVT_CHAR, 'c', vtkCommand::CharEvent, 'c'},
        {wxEVT_CHAR, WXK_LEFT, vtkCommand::CharEvent, 0},
        {wxEVT_KEY_UP, WXK_SHIFT, vtkCommand::KeyReleaseEvent, 0},
        {wxEVT_KEY_UP, 'x', vtkCommand::KeyReleaseEvent, 'x'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A new recorder for each row keeps events of earlier rows out of the comparison.
        VtkEventRecorder rec(host, kInputEvents);
        SendKey(c.type, c.code);
        if (c.expected == vtkCommand::NoEvent) {
            EXPECT_TRUE(rec.events.empty());
        } else {
            ASSERT_EQ(rec.Ids(), std::vector<unsigned long>{c.expected});
            EXPECT_EQ(rec.events[0].keyCode, c.keyCode);
        }
    }
}

TEST_F(HostTest, DisabledHostSendsOnlyTheWheel) {
    host->Disable();
    VtkEventRecorder rec(host, kInputEvents);
    Send(wxEVT_MOTION, 4, 4);
    Send(wxEVT_LEFT_DOWN, 4, 4);
    Send(wxEVT_LEFT_UP, 4, 4);
    Send(wxEVT_ENTER_WINDOW, 4, 4);
    SendKey(wxEVT_KEY_DOWN, 'a');
    SendKey(wxEVT_CHAR, 'a');
    SendKey(wxEVT_KEY_UP, 'a');
    Send(wxEVT_MOUSEWHEEL, 4, 4, false, false, 120);
    Send(wxEVT_MOUSEWHEEL, 4, 4, false, false, -120);
    // The timer is created while the host is disabled and has time for several ticks in the 60 ms,
    // none of which may reach the recorder.
    const int timerId = host->CreateRepeatingTimer(10);
    PumpFor(60);
    // A size event only resizes.
    frame->SetClientSize(260, 180);
    // The two widths already agree before the resize, so equality alone could end the wait at
    // once. The limit of 300 makes it hold out for the new width of 260.
    ASSERT_TRUE(
        PumpUntil([&] { return VtkSize()[0] == host->GetClientSize().x && host->GetClientSize().x < 300; }));
    EXPECT_EQ(rec.Ids(), (std::vector<unsigned long>{vtkCommand::MouseWheelForwardEvent,
                                                     vtkCommand::MouseWheelBackwardEvent}));
    const int* rwSize = host->GetRenderWindow()->GetSize();
    EXPECT_EQ(rwSize[0], host->GetClientSize().x);
    EXPECT_EQ(rwSize[1], host->GetClientSize().y);

    // Enabled again, the same timer reaches VTK and so does the motion.
    host->Enable();
    EXPECT_TRUE(PumpUntil([&] { return rec.Count(vtkCommand::TimerEvent, timerId) >= 1; }));
    Send(wxEVT_MOTION, 4, 4);
    // Just one motion counts: the one sent while the host was disabled must be lost, not queued
    // for later.
    EXPECT_EQ(rec.Count(vtkCommand::MouseMoveEvent), 1);
    host->DestroyTimer(timerId);
}

TEST_F(HostTest, EachVtkTimerHasItsOwnToolkitTimer) {
    VtkEventRecorder rec(host, {vtkCommand::TimerEvent});
    const int repeating = host->CreateRepeatingTimer(10);
    const int oneShot = host->CreateOneShotTimer(100);
    ASSERT_NE(repeating, oneShot);
    ASSERT_TRUE(PumpUntil([&] { return rec.Count(vtkCommand::TimerEvent, oneShot) == 1; }));
    const int repeatsBefore = rec.Count(vtkCommand::TimerEvent, repeating);
    // About ten ticks of 10 ms fit before the one-shot at 100 ms. Asking for only two keeps the
    // test steady on a slow machine.
    EXPECT_GE(repeatsBefore, 2);
    // The repeating timer goes on after the one-shot; the one-shot does not come again.
    ASSERT_TRUE(PumpUntil([&] { return rec.Count(vtkCommand::TimerEvent, repeating) >= repeatsBefore + 5; }));
    // Longer than the one-shot's 100 ms, so a timer that wrongly repeated would have fired a
    // second time by now.
    PumpFor(150);
    EXPECT_EQ(rec.Count(vtkCommand::TimerEvent, oneShot), 1);

    host->DestroyTimer(repeating);
    host->DestroyTimer(oneShot);
    EXPECT_EQ(host->ActiveTimerCount(), 0);
    const int after = rec.Count(vtkCommand::TimerEvent, repeating);
    PumpFor(60);
    EXPECT_EQ(rec.Count(vtkCommand::TimerEvent, repeating), after);

    // A timer destroyed from inside its own event stops cleanly.
    vtkNew<vtkCallbackCommand> stopper;
    stopper->SetClientData(host);
    // VTK passes the timer id by pointer as the call data of TimerEvent. The callback destroys
    // whichever timer has just fired, and by now both earlier timers are gone, so it meets only
    // selfStopping.
    stopper->SetCallback([](vtkObject*, unsigned long, void* clientData, void* callData) {
        static_cast<wxVTKRenderWindowInteractor*>(clientData)->DestroyTimer(*static_cast<int*>(callData));
    });
    host->AddObserver(vtkCommand::TimerEvent, stopper);
    const int selfStopping = host->CreateRepeatingTimer(10);
    ASSERT_TRUE(PumpUntil([&] { return rec.Count(vtkCommand::TimerEvent, selfStopping) == 1; }));
    PumpFor(60);
    EXPECT_EQ(rec.Count(vtkCommand::TimerEvent, selfStopping), 1);
}

TEST_F(HostTest, StartReturnsAtOnce) {
    // The warning switch is global to VTK, so its value is saved and put back for the tests that
    // follow. If Start did enter a loop, the test would hang rather than fail.
    const int warnings = vtkObject::GetGlobalWarningDisplay();
    vtkObject::GlobalWarningDisplayOff();
    host->Start();
    vtkObject::SetGlobalWarningDisplay(warnings);
    SUCCEED();  // reaching this line is the test: Start ran no loop
}

TEST_F(HostTest, PaintsResizesAndRedrawsWhenUncovered) {
    vtkNew<vtkCallbackCommand> counter;
    int renders = 0;
    counter->SetClientData(&renders);
    // The render window invokes EndEvent when a render finishes, so this counts completed renders.
    counter->SetCallback([](vtkObject*, unsigned long, void* n, void*) { ++*static_cast<int*>(n); });
    host->GetRenderWindow()->AddObserver(vtkCommand::EndEvent, counter);

    auto image = CaptureWindow(host->GetRenderWindow());
    const Rgb px = PixelAt(image, 5, 5);
    EXPECT_EQ(px.r, 0);
    EXPECT_EQ(px.g, 0);
    EXPECT_EQ(px.b, 255);

    frame->SetClientSize(400, 300);
    ASSERT_TRUE(PumpUntil([&] { return host->GetClientSize() == wxSize(400, 300); }));
    ASSERT_TRUE(PumpUntil([&] {
        const int* s = host->GetRenderWindow()->GetSize();
        return s[0] == 400 && s[1] == 300;
    }));
    EXPECT_EQ(VtkSize()[1], 300);

    // Cover the view with another window, then uncover it: the exposed view renders again.
    PumpFor(50);
    // At 420 by 340 the cover is larger than the 400 by 300 client area, which leaves room for the
    // frame's border and title bar when both start at the same screen position.
    auto* cover = new wxFrame(nullptr, wxID_ANY, "cover", frame->GetScreenPosition(), wxSize(420, 340));
    cover->Show();
    cover->Raise();
    PumpFor(100);
    // Read only after the cover has settled, so renders caused by showing it are not taken for the
    // redraw after uncovering.
    const int before = renders;
    cover->Destroy();
    EXPECT_TRUE(PumpUntil([&] { return renders > before; }));
    image = CaptureWindow(host->GetRenderWindow());
    // The last pixel of the 400 by 300 view lies outside the original area, so blue here shows
    // that the enlarged part is painted too.
    const Rgb corner = PixelAt(image, 399, 299);
    EXPECT_EQ(corner.b, 255);
    EXPECT_EQ(corner.r, 0);
}

TEST_F(HostTest, StereoAndCaptureFlags) {
    host->StereoOn();
    EXPECT_EQ(host->GetStereo(), 1);
    EXPECT_TRUE(host->GetRenderWindow()->GetStereoCapableWindow());
    EXPECT_EQ(host->GetRenderWindow()->GetStereoType(), VTK_STEREO_CRYSTAL_EYES);
    host->StereoOff();
    EXPECT_EQ(host->GetStereo(), 0);

    // With capture on, a press captures the mouse and its release lets it go.
    host->UseCaptureMouseOn();
    Send(wxEVT_LEFT_DOWN, 2, 2);
    EXPECT_TRUE(host->HasCapture());
    Send(wxEVT_LEFT_UP, 2, 2);
    EXPECT_FALSE(host->HasCapture());
}

}  // namespace
