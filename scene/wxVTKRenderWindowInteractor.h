#pragma once

// The window of a 3-D page: a GL canvas that drives a generic VTK OpenGL render window and is at the
// same time that window's VTK interactor. <wx/glcanvas.h> only declares GLX types here (no Xlib), so
// this header can be included before VTK headers; the GLX calls stay in the .cpp.

#include <memory>
#include <vector>

#include <vtkRenderWindowInteractor.h>
#include <wx/glcanvas.h>
#include <wx/timer.h>

class vtkGenericOpenGLRenderWindow;
class vtkObject;

class wxVTKRenderWindowInteractor : public wxGLCanvas, public vtkRenderWindowInteractor {
  public:
    // The toolkit's GL canvas has no two-step creation, so the window is always made as a child.
    wxVTKRenderWindowInteractor(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                                const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS,
                                const wxString& name = wxT("panel"));
    ~wxVTKRenderWindowInteractor() override;

    // VTK's factory form needs a parent window, which it cannot pass: it returns null.
    static wxVTKRenderWindowInteractor* New() { return nullptr; }
    vtkTypeMacro(wxVTKRenderWindowInteractor, vtkRenderWindowInteractor);
    void PrintSelf(ostream& os, vtkIndent indent) override;

    // VTK side.
    void Initialize() override;
    void Start() override;
    void Enable() override;
    void Disable() override;
    void UpdateSize(int x, int y) override;
    int CreateTimer(int timerType) override;
    int DestroyTimer() override;
    void TerminateApp() override {}
    void Render() override;
    using vtkRenderWindowInteractor::CreateTimer;
    using vtkRenderWindowInteractor::DestroyTimer;

    // wx side: the window's own enabling, separate from VTK's Enable.
    bool Enable(bool enable) override;

    virtual int GetStereo();
    virtual void StereoOn();
    virtual void StereoOff();
    virtual void SetStereo(int capable);
    virtual void SetUseCaptureMouse(int capture);
    virtual void UseCaptureMouseOn();
    virtual void UseCaptureMouseOff();

    // The generic GL window this host renders into (the interactor's render window).
    vtkGenericOpenGLRenderWindow* GetGLRenderWindow() const;
    // Whether the GL context has been handed to the render window (after the first paint).
    bool IsGLReady() const { return WindowHandle != nullptr; }
    // Number of wx timers currently serving VTK timers.
    int ActiveTimerCount() const;

  protected:
    int InternalCreateTimer(int timerId, int timerType, unsigned long duration) override;
    int InternalDestroyTimer(int platformTimerId) override;

    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnButtonDown(wxMouseEvent& event);
    void OnButtonUp(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnSize(wxSizeEvent& event);

    // The first wx timer id; each further concurrently running VTK timer takes the next one.
    static constexpr int FirstTimerId = 1001;

    wxEventType PressedButton = wxEVT_NULL;
    int Stereo = 0;
    void* WindowHandle = nullptr;
    int RenderIfParentDisabled = 1;
    int UseCaptureMouse = 0;

  private:
    struct TimerSlot {
        std::unique_ptr<wxTimer> timer;
        bool inUse = false;
        bool legacy = false;  // started by the one-argument CreateTimer
    };

    void SetUpVtkSide();
    // Hands the canvas's GL context to the render window; false while the window cannot show GL.
    bool MakeGLReady();
    bool MakeContextCurrent();
    static void MakeCurrentCallback(vtkObject*, unsigned long, void* clientData, void*);
    static void IsCurrentCallback(vtkObject*, unsigned long, void* clientData, void* callData);
    static void FrameCallback(vtkObject*, unsigned long, void* clientData, void*);
    void SetMouseEventInformation(const wxMouseEvent& event);
    void SetKeyEventInformation(const wxKeyEvent& event);
    int StartTimerSlot(unsigned long duration, bool oneShot, bool legacy);

    // One wx timer per VTK timer: a one-shot never replaces a repeating one.
    std::vector<TimerSlot> timers_;
    std::unique_ptr<wxGLContext> context_;
    void* glxContext_ = nullptr;
    unsigned long observerTags_[3] = {0, 0, 0};

    wxDECLARE_CLASS(wxVTKRenderWindowInteractor);
    wxDECLARE_EVENT_TABLE();
};
