/*
 * Joins a wx GL canvas and a VTK interactor in one object: wx events become VTK events, and the
 * VTK render window draws into a GL context owned by the canvas. The constructor only connects the
 * two; MakeGLReady creates the context on the first Render with the window on screen. From then on
 * the render window calls back to make the context current, to ask whether it is, and to swap
 * buffers. Timers live in reusable slots, with FirstTimerId plus the index as id. Motion, button,
 * key and timer handlers do nothing while Enabled is 0.
 */
#include "scene/wxVTKRenderWindowInteractor.h"

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkIndent.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>

#include <wx/dcclient.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

// Xlib macros break VTK headers, so GLX comes last.
#include <GL/glx.h>

wxIMPLEMENT_CLASS(wxVTKRenderWindowInteractor, wxWindow);

// clang-format off
wxBEGIN_EVENT_TABLE(wxVTKRenderWindowInteractor, wxGLCanvas)
    EVT_PAINT(wxVTKRenderWindowInteractor::OnPaint)
    EVT_ERASE_BACKGROUND(wxVTKRenderWindowInteractor::OnEraseBackground)
    EVT_MOTION(wxVTKRenderWindowInteractor::OnMotion)
    EVT_LEFT_DOWN(wxVTKRenderWindowInteractor::OnButtonDown)
    EVT_MIDDLE_DOWN(wxVTKRenderWindowInteractor::OnButtonDown)
    EVT_RIGHT_DOWN(wxVTKRenderWindowInteractor::OnButtonDown)
    EVT_LEFT_UP(wxVTKRenderWindowInteractor::OnButtonUp)
    EVT_MIDDLE_UP(wxVTKRenderWindowInteractor::OnButtonUp)
    EVT_RIGHT_UP(wxVTKRenderWindowInteractor::OnButtonUp)
    EVT_ENTER_WINDOW(wxVTKRenderWindowInteractor::OnEnter)
    EVT_LEAVE_WINDOW(wxVTKRenderWindowInteractor::OnLeave)
    EVT_MOUSEWHEEL(wxVTKRenderWindowInteractor::OnMouseWheel)
    EVT_MOUSE_CAPTURE_LOST(wxVTKRenderWindowInteractor::OnMouseCaptureLost)
    EVT_KEY_DOWN(wxVTKRenderWindowInteractor::OnKeyDown)
    EVT_KEY_UP(wxVTKRenderWindowInteractor::OnKeyUp)
    EVT_CHAR(wxVTKRenderWindowInteractor::OnChar)
    EVT_TIMER(wxID_ANY, wxVTKRenderWindowInteractor::OnTimer)
    EVT_SIZE(wxVTKRenderWindowInteractor::OnSize)
wxEND_EVENT_TABLE();
// clang-format on

namespace {
wxGLAttributes DisplayAttributes() {
    wxGLAttributes attrs;
    // EndList closes the attribute list, so it has to stay last.
    attrs.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).Stencil(8).EndList();
    return attrs;
}

}  // namespace

// The full-repaint style makes a resize invalidate the whole canvas, not just the uncovered strip,
// as the scene is always drawn whole.
wxVTKRenderWindowInteractor::wxVTKRenderWindowInteractor(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                         const wxSize& size, long style, const wxString& name)
    : wxGLCanvas(parent, DisplayAttributes(), id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name) {
    SetUpVtkSide();
}

void wxVTKRenderWindowInteractor::SetUpVtkSide() {
    vtkGenericOpenGLRenderWindow* window = vtkGenericOpenGLRenderWindow::New();
    window->SetOwnContext(false);
    // Keeps the render window from drawing before MakeGLReady has given it a context.
    window->SetReadyForRendering(false);

    // Pairs each event with its static handler; the handlers find the object again through the
    // client data.
    struct Hook {
        unsigned long event;
        void (*callback)(vtkObject*, unsigned long, void*, void*);
    };
    const Hook hooks[3] = {{vtkCommand::WindowMakeCurrentEvent, &MakeCurrentCallback},
                           {vtkCommand::WindowIsCurrentEvent, &IsCurrentCallback},
                           {vtkCommand::WindowFrameEvent, &FrameCallback}};
    for (int i = 0; i < 3; ++i) {
        // The window's observer list takes its own reference, so the command outlives this loop
        // pass. It holds a plain pointer to this object, which is why the destructor removes it by
        // tag.
        vtkNew<vtkCallbackCommand> command;
        command->SetCallback(hooks[i].callback);
        command->SetClientData(this);
        observerTags_[i] = window->AddObserver(hooks[i].event, command);
    }

    SetRenderWindow(window);
    window->Delete();  // the interactor holds the only reference
}

wxVTKRenderWindowInteractor::~wxVTKRenderWindowInteractor() {
    // Timers stop first, so that none starts a new tick during the teardown.
    for (auto& slot : timers_) {
        if (slot.timer) slot.timer->Stop();
    }
    if (vtkRenderWindow* window = RenderWindow) {
        // Release the GL objects while our context still exists, then cut the render window's
        // hooks into this object: it may outlive us.
        if (IsGLReady() && MakeContextCurrent()) window->Finalize();
        for (unsigned long tag : observerTags_) window->RemoveObserver(tag);
        if (auto* generic = vtkGenericOpenGLRenderWindow::SafeDownCast(window))
            generic->SetReadyForRendering(false);
    }
    // The observers are gone by now, so if this drops the last reference the dying window cannot
    // call back into this object.
    SetRenderWindow(nullptr);
    SetInteractorStyle(nullptr);
    timers_.clear();
    // The context goes last, after the render window has released what it kept there.
    context_.reset();
}

// Prints the vtkObject part only, not the interactor's settings.
void wxVTKRenderWindowInteractor::PrintSelf(ostream& os, vtkIndent indent) {
    vtkObject::PrintSelf(os, indent);
}

// Null when there is no render window or when it is of another kind.
vtkGenericOpenGLRenderWindow* wxVTKRenderWindowInteractor::GetGLRenderWindow() const {
    return vtkGenericOpenGLRenderWindow::SafeDownCast(RenderWindow);
}

// ---- GL context ------------------------------------------------------------------------------

bool wxVTKRenderWindowInteractor::MakeContextCurrent() {
    // Before the first successful MakeGLReady there may be no context, and callers get false.
    if (!context_) return false;
    return context_->SetCurrent(*this);
}

// Prepares GL once and is asked again by each Render. False means not yet: nothing is drawn, and
// the next Render tries again from the step that failed.
bool wxVTKRenderWindowInteractor::MakeGLReady() {
    if (IsGLReady()) return true;
    vtkGenericOpenGLRenderWindow* window = GetGLRenderWindow();
    // A GL context can be made current only on a window that really exists on screen.
    if (!window || !IsShownOnScreen()) return false;
    if (!context_) {
        wxGLContextAttrs attrs;
        attrs.PlatformDefaults().CoreProfile().OGLVersion(3, 2).EndList();
        context_ = std::make_unique<wxGLContext>(this, nullptr, &attrs);
        if (!context_->IsOK()) {
            // Dropped so that the next call makes a new one instead of using the broken one.
            context_.reset();
            return false;
        }
    }
    if (!MakeContextCurrent()) return false;
    // The toolkit keeps its GLX context private; the current one is it.
    glxContext_ = glXGetCurrentContext();
    if (!glxContext_) return false;
    WindowHandle = GetHandle();
    // The size is taken now, since the canvas may have been laid out before GL was ready.
    const wxSize size = GetClientSize();
    window->SetSize(size.x, size.y);
    window->SetIsCurrent(true);
    // Loads the GL functions from the current context, so it must follow MakeContextCurrent;
    // drawing is allowed only after it.
    window->InitializeFromCurrentContext();
    window->SetReadyForRendering(true);
    return true;
}

void wxVTKRenderWindowInteractor::MakeCurrentCallback(vtkObject*, unsigned long, void* clientData, void*) {
    static_cast<wxVTKRenderWindowInteractor*>(clientData)->MakeContextCurrent();
}

void wxVTKRenderWindowInteractor::IsCurrentCallback(vtkObject*, unsigned long, void* clientData,
                                                    void* callData) {
    // VTK passes a bool to be filled in. The null test matters because before setup both the
    // stored and the current context can be null, and comparing them alone would answer true.
    auto* host = static_cast<wxVTKRenderWindowInteractor*>(clientData);
    *static_cast<bool*>(callData) =
        host->glxContext_ != nullptr && glXGetCurrentContext() == static_cast<GLXContext>(host->glxContext_);
}

void wxVTKRenderWindowInteractor::FrameCallback(vtkObject*, unsigned long, void* clientData, void*) {
    auto* host = static_cast<wxVTKRenderWindowInteractor*>(clientData);
    // A caller can switch swapping off in the render window to keep a finished frame from being
    // shown.
    if (host->RenderWindow && host->RenderWindow->GetSwapBuffers()) host->SwapBuffers();
}

// ---- VTK side --------------------------------------------------------------------------------

void wxVTKRenderWindowInteractor::Initialize() {
    // Without a render window the interactor stays uninitialized. No GL is needed here: only the
    // size is copied, which UpdateSize compares with and the event handlers use to flip rows.
    if (!RenderWindow) return;
    const int* size = RenderWindow->GetSize();
    Enable();
    Size[0] = size[0];
    Size[1] = size[1];
    Initialized = 1;
}

void wxVTKRenderWindowInteractor::Start() {
    // The toolkit's main loop drives this window.
    vtkErrorMacro(<< "wxVTKRenderWindowInteractor::Start() interactor cannot control event loop.");
}

void wxVTKRenderWindowInteractor::Enable() {
    // Returning early avoids a new modification time when nothing changed.
    if (Enabled) return;
    Enabled = 1;
    Modified();
}

void wxVTKRenderWindowInteractor::Disable() {
    if (!Enabled) return;
    Enabled = 0;
    Modified();
}

// Enables the wx window and leaves VTK's Enabled flag alone; the overload without an argument does
// the reverse.
bool wxVTKRenderWindowInteractor::Enable(bool enable) {
    return wxGLCanvas::Enable(enable);
}

void wxVTKRenderWindowInteractor::UpdateSize(int x, int y) {
    // An unchanged size causes no repaint.
    if (!RenderWindow || (x == Size[0] && y == Size[1])) return;
    Size[0] = x;
    Size[1] = y;
    RenderWindow->SetSize(x, y);
    // Only queues a repaint; the drawing happens later in OnPaint.
    Refresh(true);
}

// Takes the first free slot, or appends one, and returns its wx timer id; 0 means the timer did
// not start. With slots 0 and 2 in use, slot 1 is reused and the id is FirstTimerId + 1.
int wxVTKRenderWindowInteractor::StartTimerSlot(unsigned long duration, bool oneShot, bool legacy) {
    size_t index = 0;
    while (index < timers_.size() && timers_[index].inUse) ++index;
    if (index == timers_.size()) {
        timers_.emplace_back();
        timers_.back().timer = std::make_unique<wxTimer>(this, FirstTimerId + static_cast<int>(index));
    }
    TimerSlot& slot = timers_[index];
    // On failure the slot stays free, and its wx timer serves a later call.
    if (!slot.timer->Start(static_cast<int>(duration), oneShot)) return 0;
    slot.inUse = true;
    slot.legacy = legacy;
    return FirstTimerId + static_cast<int>(index);
}

// Starts a single 10 ms shot. The caller gets only success or failure, not an id, so OnTimer frees
// the slot itself.
int wxVTKRenderWindowInteractor::CreateTimer(int) {
    return StartTimerSlot(10, true, true) != 0 ? 1 : 0;
}

// A timer of the one-argument form fires once, so there is nothing to stop.
int wxVTKRenderWindowInteractor::DestroyTimer() {
    return 1;
}

// The returned wx id is VTK's platform id for the timer. The slot stays in use after a one-shot
// has fired, until InternalDestroyTimer frees it.
int wxVTKRenderWindowInteractor::InternalCreateTimer(int, int timerType, unsigned long duration) {
    return StartTimerSlot(duration, timerType == OneShotTimer, false);
}

int wxVTKRenderWindowInteractor::InternalDestroyTimer(int platformTimerId) {
    // Ids outside the slots are ignored and still reported as destroyed.
    const int index = platformTimerId - FirstTimerId;
    if (index >= 0 && index < static_cast<int>(timers_.size())) {
        // The wx timer is kept (it may be the one whose event is running) and reused later.
        timers_[index].timer->Stop();
        timers_[index].inUse = false;
    }
    return 1;
}

int wxVTKRenderWindowInteractor::ActiveTimerCount() const {
    int count = 0;
    // Both tests are needed: a one-shot that has fired keeps its slot but no longer runs.
    for (const auto& slot : timers_) count += slot.inUse && slot.timer->IsRunning();
    return count;
}

void wxVTKRenderWindowInteractor::Render() {
    // As VTK's own interactors do, a caller may hold the drawing while it changes several things.
    if (IsFrozen() || !RenderWindow || !GetEnableRender()) return;
    // A modal dialog disables the other top-level windows; unless RenderIfParentDisabled is set,
    // the view is not redrawn meanwhile.
    if (!RenderIfParentDisabled) {
        wxWindow* top = wxGetTopLevelParent(this);
        if (top && !top->IsEnabled()) return;
    }
    // Not an error: a window that is not yet on screen is drawn by a later paint.
    if (!MakeGLReady()) return;
    RenderWindow->Render();
}

int wxVTKRenderWindowInteractor::GetStereo() {
    vtkDebugMacro(<< " returning Stereo of " << Stereo);
    return Stereo;
}

void wxVTKRenderWindowInteractor::SetStereo(int capable) {
    if (Stereo == capable) return;
    Stereo = capable;
    if (RenderWindow) {
        RenderWindow->StereoCapableWindowOn();
        RenderWindow->SetStereoType(VTK_STEREO_CRYSTAL_EYES);
    }
    Modified();
}

void wxVTKRenderWindowInteractor::StereoOn() {
    SetStereo(1);
}

void wxVTKRenderWindowInteractor::StereoOff() {
    SetStereo(0);
}

// OnButtonDown reads the setting at each press and captures the mouse only when it is non-zero.
void wxVTKRenderWindowInteractor::SetUseCaptureMouse(int capture) {
    vtkDebugMacro(<< " setting UseCaptureMouse to " << capture);
    if (UseCaptureMouse == capture) return;
    UseCaptureMouse = capture;
    Modified();
}

void wxVTKRenderWindowInteractor::UseCaptureMouseOn() {
    SetUseCaptureMouse(1);
}

void wxVTKRenderWindowInteractor::UseCaptureMouseOff() {
    SetUseCaptureMouse(0);
}

// ---- wx events -------------------------------------------------------------------------------

void wxVTKRenderWindowInteractor::SetMouseEventInformation(const wxMouseEvent& event) {
    // wx counts rows from the top, VTK from the bottom. The key symbol stays as it is.
    SetEventPosition(event.GetX(), Size[1] - event.GetY() - 1, 0);
    SetControlKey(event.ControlDown() ? 1 : 0);
    SetShiftKey(event.ShiftDown() ? 1 : 0);
    // Cleared so that a mouse event does not carry the code of an earlier key.
    SetKeyCode(0);
    SetRepeatCount(0);
    SetPointerIndex(0);
    Modified();
}

void wxVTKRenderWindowInteractor::SetKeyEventInformation(const wxKeyEvent& event) {
    // The pointer is read from the system, so the position may lie outside the canvas, even at
    // negative coordinates.
    const wxPoint mouse = ScreenToClient(wxGetMousePosition());
    const int code = event.GetKeyCode();
    // Same row flip as for the mouse: with a height of 600, row 0 becomes 599 and row 599 becomes
    // 0.
    SetEventPosition(mouse.x, Size[1] - mouse.y - 1, 0);
    SetControlKey(event.ControlDown() ? 1 : 0);
    SetShiftKey(event.ShiftDown() ? 1 : 0);
    // VTK's key code is one char. Keys such as the arrows have wx codes above 255 and are passed
    // as 0.
    SetKeyCode(code >= 0 && code < 256 ? static_cast<char>(code) : 0);
    SetRepeatCount(0);
    SetPointerIndex(0);
    Modified();
}

void wxVTKRenderWindowInteractor::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);  // the toolkit needs a paint context opened in every paint handler
    Render();
}

void wxVTKRenderWindowInteractor::OnEraseBackground(wxEraseEvent&) {
    // Not skipped: the view covers the whole window, so erasing would only flicker.
}

void wxVTKRenderWindowInteractor::OnMotion(wxMouseEvent& event) {
    if (!Enabled) return;
    SetMouseEventInformation(event);
    InvokeEvent(vtkCommand::MouseMoveEvent, nullptr);
}

void wxVTKRenderWindowInteractor::OnButtonDown(wxMouseEvent& event) {
    // One button at a time: while one is held, presses of the others are ignored.
    if (!Enabled || PressedButton != wxEVT_NULL) return;
    const wxEventType type = event.GetEventType();
    // Set before the observers run, so that a capture lost meanwhile can clear it and the test at
    // the end sees that.
    PressedButton = type;
    // Key events go to the focused window, so a click brings them here.
    SetFocus();
    SetMouseEventInformation(event);
    if (type == wxEVT_RIGHT_DOWN)
        InvokeEvent(vtkCommand::RightButtonPressEvent, nullptr);
    else if (type == wxEVT_LEFT_DOWN)
        InvokeEvent(vtkCommand::LeftButtonPressEvent, nullptr);
    else if (type == wxEVT_MIDDLE_DOWN)
        InvokeEvent(vtkCommand::MiddleButtonPressEvent, nullptr);
    // A capture lost while VTK handled the press ended it already.
    if (PressedButton != wxEVT_NULL && UseCaptureMouse && !HasCapture()) CaptureMouse();
}

void wxVTKRenderWindowInteractor::OnButtonUp(wxMouseEvent& event) {
    if (!Enabled || PressedButton == wxEVT_NULL) return;
    const wxEventType type = event.GetEventType();
    // Stays NoEvent when the released button is not the held one: with the left button down,
    // releasing the right changes nothing.
    unsigned long release = vtkCommand::NoEvent;
    if (PressedButton == wxEVT_RIGHT_DOWN && type == wxEVT_RIGHT_UP)
        release = vtkCommand::RightButtonReleaseEvent;
    else if (PressedButton == wxEVT_LEFT_DOWN && type == wxEVT_LEFT_UP)
        release = vtkCommand::LeftButtonReleaseEvent;
    else if (PressedButton == wxEVT_MIDDLE_DOWN && type == wxEVT_MIDDLE_UP)
        release = vtkCommand::MiddleButtonReleaseEvent;
    if (release == vtkCommand::NoEvent) return;
    SetFocus();
    SetMouseEventInformation(event);
    InvokeEvent(release, nullptr);
    // wx does not allow releasing a capture that the window does not hold.
    if (UseCaptureMouse && HasCapture()) ReleaseMouse();
    // Cleared last, so a press arriving while observers handle the release is still ignored.
    PressedButton = wxEVT_NULL;
}

void wxVTKRenderWindowInteractor::OnEnter(wxMouseEvent& event) {
    if (!Enabled) return;
    SetMouseEventInformation(event);
    InvokeEvent(vtkCommand::EnterEvent, nullptr);
}

void wxVTKRenderWindowInteractor::OnLeave(wxMouseEvent& event) {
    if (!Enabled) return;
    SetMouseEventInformation(event);
    InvokeEvent(vtkCommand::LeaveEvent, nullptr);
}

void wxVTKRenderWindowInteractor::OnMouseWheel(wxMouseEvent& event) {
    // Also while disabled: the scene zooms through its own wheel observer.
    SetMouseEventInformation(event);
    // Only the sign of the rotation counts: each wx event gives one step, however far the wheel
    // turned.
    InvokeEvent(event.GetWheelRotation() > 0 ? vtkCommand::MouseWheelForwardEvent
                                             : vtkCommand::MouseWheelBackwardEvent,
                nullptr);
}

// wx requires a window that captures the mouse to handle this event. The matching button-up may
// never come, and without the reset each later press would be ignored.
void wxVTKRenderWindowInteractor::OnMouseCaptureLost(wxMouseCaptureLostEvent&) {
    PressedButton = wxEVT_NULL;
}

void wxVTKRenderWindowInteractor::OnKeyDown(wxKeyEvent& event) {
    // wx produces the character event only if the key-down is skipped, so OnChar depends on this
    // line.
    event.Skip();
    if (!Enabled) return;
    const int code = event.GetKeyCode();
    // A modifier pressed alone is not reported as a key; its state reaches VTK with the next
    // event. Its release does pass through OnKeyUp.
    if (code == WXK_SHIFT || code == WXK_CONTROL) return;
    SetKeyEventInformation(event);
    InvokeEvent(vtkCommand::KeyPressEvent, nullptr);
}

void wxVTKRenderWindowInteractor::OnKeyUp(wxKeyEvent& event) {
    event.Skip();
    if (!Enabled) return;
    SetKeyEventInformation(event);
    InvokeEvent(vtkCommand::KeyReleaseEvent, nullptr);
}

void wxVTKRenderWindowInteractor::OnChar(wxKeyEvent& event) {
    event.Skip();
    if (!Enabled) return;
    SetKeyEventInformation(event);
    // An observer that takes the key sets its abort flag; the key is then used up here, so that a
    // menu accelerator of the same key does not act on it a second time.
    if (InvokeEvent(vtkCommand::CharEvent, nullptr)) event.Skip(false);
}

void wxVTKRenderWindowInteractor::OnTimer(wxTimerEvent& event) {
    if (!Enabled) return;
    const int index = event.GetId() - FirstTimerId;
    // Drops a tick that was already queued when its slot was freed.
    if (index < 0 || index >= static_cast<int>(timers_.size()) || !timers_[index].inUse) return;
    if (timers_[index].legacy) {
        // The one-argument form is a one-shot that VTK does not track.
        timers_[index].inUse = false;
        // The slot is free before the observers run, so one that asks for the next timer can take
        // it again at once.
        int timerId = GetCurrentTimerId();
        InvokeEvent(vtkCommand::TimerEvent, &timerId);
        return;
    }
    // Observers know the timer by VTK's id, not by the wx id of its slot.
    int timerId = GetVTKTimerId(event.GetId());
    InvokeEvent(vtkCommand::TimerEvent, &timerId);
}

void wxVTKRenderWindowInteractor::OnSize(wxSizeEvent& event) {
    const wxSize size = GetClientSize();
    // The size is updated before the event goes out, so observers of ConfigureEvent already see
    // the new one.
    UpdateSize(size.x, size.y);
    if (Enabled) InvokeEvent(vtkCommand::ConfigureEvent, nullptr);
    event.Skip();
}
