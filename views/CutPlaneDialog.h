#pragma once

#include <memory>

#include <wx/dialog.h>

#include "scene/CutTools.h"

class SceneData;
class Scene3D;
class wxCommandEvent;
class wxKeyEvent;
class wxSpinCtrlDouble;
class wxSpinDoubleEvent;
class wxStaticText;

// The modeless tool window of a plane cut: it shows the object's size and its extent on the cut axis,
// moves the plane along that axis, flips the kept side, returns to the start and keeps or drops the
// cut. The geometry is the scene's; the dialog only passes the user's choices on.
class CutPlaneDialog : public wxDialog, public CutPlaneTool {
  public:
    // Builds no controls; Create does.
    CutPlaneDialog() = default;
    CutPlaneDialog(wxWindow* parent, wxWindowID id, const wxString& caption);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption);
    void CreateControls();

    // A new cut of object along axis (0-2), the plane through start on that axis.
    void Setup(Scene3D* scene, const std::shared_ptr<SceneData>& object, int axis, double start) override;
    // The two information lines from bounds (x min, x max, ...); null leaves them alone.
    void UpdateInfo(const double* bounds);

    int GetCutAxis() const override { return axis; }
    void ShowCutPosition(double value) override;
    void ShowTool(bool show) override { Show(show); }
    bool IsToolShown() const override { return IsShown(); }
    void ReleaseScene(Scene3D* goingScene) override;

    wxStaticText* rangeText = nullptr;
    double position = 0;
    double startPosition = 0;
    double rangeMax = 0;
    double rangeMin = 0;
    int axis = 0;
    wxStaticText* axisLabel = nullptr;
    Scene3D* scene = nullptr;  // not owned
    std::shared_ptr<SceneData> object;
    wxStaticText* sizeText = nullptr;
    wxSpinCtrlDouble* positionSpin = nullptr;

  private:
    void OnPositionChanged(wxSpinDoubleEvent& event);
    void OnPositionEnter(wxCommandEvent& event);
    // Enter in the spin control takes its text here, before the toolkit would press the default
    // button or read text that is no number as 0; Tab out of such text shows the plane's position
    // again.
    void OnPositionKey(wxKeyEvent& event);
    void MoveToTypedPosition();
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnInvert(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CutPlaneDialog);
    wxDECLARE_EVENT_TABLE();
};
