#pragma once

#include "modelling/PromptDialog.h"

class wxCheckBox;
class wxFilePickerCtrl;
class wxTextCtrl;

// The file picker's wildcard, translated, as the command has always spelt it: the writers' table's
// Points to Surface rows less PLY, which the command writes all the same when the name asks for it.
wxString PointsToSurfaceWildcard();

// The settings of Points to Surface: the mesh file, the Delaunay alpha ("Maximum Search Radius"), the
// hole size to fill, the alignment of the points, and whether to build a volume mesh, save text and
// keep every polygon of a volume mesh. The three numbers start at 0 and are read in the user's locale;
// OK is enabled while all three are numbers, negative ones included. The file picker's browse dialog
// starts in the most recent folder.
class PointsToSurfaceSettingsDialog : public PromptDialog {
  public:
    PointsToSurfaceSettingsDialog();
    PointsToSurfaceSettingsDialog(wxWindow* parent, wxWindowID id, const wxString& title);
    ~PointsToSurfaceSettingsDialog() override;

    void CreateControls() override;

    wxCheckBox* mesh3DCheck = nullptr;
    wxCheckBox* allPolygonsCheck = nullptr;
    wxCheckBox* saveAsTextCheck = nullptr;
    wxTextCtrl* searchRadiusText = nullptr;
    wxTextCtrl* maxHoleSizeText = nullptr;
    wxTextCtrl* alignmentText = nullptr;
    wxFilePickerCtrl* filePicker = nullptr;
    double searchRadius = 0;
    double maxHoleSize = 0;
    double alignment = 0;

  private:
    wxDECLARE_DYNAMIC_CLASS(PointsToSurfaceSettingsDialog);
};
