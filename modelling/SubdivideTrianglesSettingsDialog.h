#pragma once

#include "modelling/PromptDialog.h"

// Asks for the four limits of the adaptive subdivision of a mesh's triangles: the longest edge that
// may remain (0 allowed), the largest triangle area, the number of passes and the number of triangles
// that may be made (all above 0). The lengths are read in the user's locale, the counts as whole
// 32-bit numbers.
class SubdivideTrianglesSettingsDialog : public PromptDialog {
  public:
    SubdivideTrianglesSettingsDialog();
    SubdivideTrianglesSettingsDialog(wxWindow* parent, wxWindowID id, const wxString& title);
    ~SubdivideTrianglesSettingsDialog() override;

    void CreateControls() override;

    wxTextCtrl* edgeLengthText = nullptr;
    wxTextCtrl* iterationsText = nullptr;
    wxTextCtrl* trianglesText = nullptr;
    wxTextCtrl* triangleAreaText = nullptr;
    double maxEdgeLength = 0;
    int maxIterations = 0;
    int maxTriangles = 0;
    double maxTriangleArea = 0;

  protected:
    bool ValuesAccepted() override;

  private:
    wxDECLARE_DYNAMIC_CLASS(SubdivideTrianglesSettingsDialog);
};
