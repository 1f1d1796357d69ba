#pragma once

#include <cstdint>
#include <vector>

#include <wx/dialog.h>

#include "modelling/SizeGroup.h"

class wxCheckBox;
class wxStaticText;
class wxTextCtrl;
class wxUpdateUIEvent;

// The settings of a point-cloud file of the solid parts: the point size (with the largest possible
// number of points), the scanner, and for interior points the size groups, the seed, the wall limits,
// the scan directions and the spacing on six sides. The caller sets modelBounds, then calls Create.
// The point-size and group texts are read with "." whatever the locale; OK is enabled only while they
// hold, and ends the dialog only when every field transfers.
class CreatePointCloudDialog : public wxDialog {
  public:
    CreatePointCloudDialog();
    ~CreatePointCloudDialog() override;

    // Blocks events, makes the window (identifier 10000, resizable, name "dialog"), builds the
    // controls, fits the layout and centres the dialog.
    bool Create(wxWindow* parent, const wxString& title);
    void CreateControls();

    // The estimate of the point-size text; the controls of interior points follow their check box.
    void OnPointSizeChanged(wxCommandEvent& event);
    void OnInteriorPointsChecked(wxCommandEvent& event);

    // The OK rule on the texts as they are now: stores pointSize and, for interior points,
    // groupEntries; true when OK may be pressed.
    bool SettingsAccepted();

    double modelBounds[6] = {0, 0, 0, 0, 0, 0};
    double modelSize[3] = {0, 0, 0};
    double pointSize = 1;
    uint32_t seed = 0;
    int minWallThickness = 0;
    int maxWallThickness = 0;
    // Voxels kept free next to the walls from min X, max X, min Y, max Y, min Z, max Z.
    int outsideSpacing[6] = {0, 0, 0, 0, 0, 0};
    std::vector<SizeGroup> groupEntries;

    wxStaticText* headerLabel = nullptr;
    wxTextCtrl* pointSizeText = nullptr;
    wxStaticText* estimateLabel = nullptr;
    wxCheckBox* meshScannerCheck = nullptr;
    wxCheckBox* interiorPointsCheck = nullptr;
    wxTextCtrl* groupSizesText = nullptr;
    wxTextCtrl* groupVolumesText = nullptr;
    wxCheckBox* singleParticleCheck = nullptr;
    wxTextCtrl* seedText = nullptr;
    wxTextCtrl* minWallText = nullptr;
    wxTextCtrl* maxWallText = nullptr;
    wxCheckBox* scanXCheck = nullptr;
    wxCheckBox* scanYCheck = nullptr;
    wxCheckBox* scanZCheck = nullptr;
    wxTextCtrl* spacingTexts[6] = {};  // in the order of outsideSpacing

  private:
    // The largest point size: the smallest model extent (extents of 0 count as 1).
    double LargestPointSize() const;
    void OnUpdateOK(wxUpdateUIEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CreatePointCloudDialog);
    wxDECLARE_EVENT_TABLE();
};
