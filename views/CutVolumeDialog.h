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

// The modeless tool window of a volume cut: the six bounds of the scene's box widget in spin controls
// and the box's size. Spin changes place the box; dragging the box writes its bounds back here.
class CutVolumeDialog : public wxDialog, public CutVolumeTool {
  public:
    // Builds no controls; Create does.
    CutVolumeDialog() = default;
    CutVolumeDialog(wxWindow* parent, wxWindowID id, const wxString& caption);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption);
    void CreateControls();

    void Setup(Scene3D* scene, const std::shared_ptr<SceneData>& object) override;
    // Shows the bounds (x min, x max, y min, y max, z min, z max) and the size; null does nothing.
    void SetBounds(const double* bounds) override;
    void ShowTool(bool show) override { Show(show); }
    bool IsToolShown() const override { return IsShown(); }
    void ReleaseScene(Scene3D* goingScene) override;

    double startBounds[6] = {0, 0, 0, 0, 0, 0};
    Scene3D* scene = nullptr;  // not owned
    std::shared_ptr<SceneData> object;
    wxStaticText* sizeText = nullptr;
    wxSpinCtrlDouble* xMinSpin = nullptr;
    wxSpinCtrlDouble* xMaxSpin = nullptr;
    wxSpinCtrlDouble* yMinSpin = nullptr;
    wxSpinCtrlDouble* yMaxSpin = nullptr;
    wxSpinCtrlDouble* zMinSpin = nullptr;
    wxSpinCtrlDouble* zMaxSpin = nullptr;
    double bounds[6] = {0, 0, 0, 0, 0, 0};

  private:
    wxSpinCtrlDouble* Spin(int index) const;
    void PlaceBox(const double* box);
    void OnBoundChanged(wxSpinDoubleEvent& event);
    // Enter in a spin control takes its text as that bound, before the toolkit would press the
    // default button or read text that is no number as 0; Tab out of such text shows the bound again.
    void OnBoundKey(wxKeyEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnInvert(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CutVolumeDialog);
    wxDECLARE_EVENT_TABLE();
};
