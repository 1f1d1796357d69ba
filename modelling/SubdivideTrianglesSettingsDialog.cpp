/*
 * Lays out four numeric fields, each given the address of the member that holds its value, sets
 * the starting values and decides which entries pass. The field pointers stay null until
 * CreateControls has run.
 */
#include "modelling/SubdivideTrianglesSettingsDialog.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(SubdivideTrianglesSettingsDialog, PromptDialog);

SubdivideTrianglesSettingsDialog::SubdivideTrianglesSettingsDialog() = default;

SubdivideTrianglesSettingsDialog::SubdivideTrianglesSettingsDialog(wxWindow* parent, wxWindowID id,
                                                                   const wxString& title) {
    Create(parent, id, title);
}

SubdivideTrianglesSettingsDialog::~SubdivideTrianglesSettingsDialog() = default;

void SubdivideTrianglesSettingsDialog::CreateControls() {
    wxFlexGridSizer* grid = BeginLayout(4);
    edgeLengthText = AddNumberField(grid, _("Maximum &Edge Length:"), 10003, &maxEdgeLength);
    edgeLengthText->SetToolTip(_("Edges longer than this will be divided in half."));
    triangleAreaText = AddNumberField(grid, _("Maximum Triangle &Area:"), 10004, &maxTriangleArea);
    triangleAreaText->SetToolTip(_("Triangles with an area larger than this will be divided."));
    iterationsText = AddWholeNumberField(grid, _("Maximum Number of &Iterations:"), 10001, &maxIterations);
    iterationsText->SetToolTip(_("Set this to limit the number of iterations."));
    trianglesText = AddWholeNumberField(grid, _("Maximum Number of &Triangles:"), 10002, &maxTriangles);
    trianglesText->SetToolTip(_("Set this to limit the number of triangles generated."));
    EndLayout();
    // Whatever the members held before is overwritten here, so a caller's own starting values must
    // be set after CreateControls and transferred again. The assignments come before
    // TransferDataToWindow because it copies from the members into the fields.
    maxEdgeLength = 1.0;
    maxTriangles = 1000000;
    maxIterations = 10;
    maxTriangleArea = 1000000.0;
    TransferDataToWindow();
}

bool SubdivideTrianglesSettingsDialog::ValuesAccepted() {
    // An edge length of 0 passes, but 0 iterations, 0 triangles or an area of 0 is refused.
    return maxEdgeLength >= 0 && maxIterations > 0 && maxTriangleArea > 0 && maxTriangles > 0;
}
