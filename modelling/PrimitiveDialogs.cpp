/*
 * Lays out the input dialogs for basic shapes and decides which numbers each of them accepts.
 * Every CreateControls opens the layout, ties number fields to members, assigns the starting
 * values and closes the layout; the matching ValuesAccepted looks only at those members and
 * changes nothing. The rules differ in whether a limit itself is allowed, which decides if a flat
 * or wall-less shape can be entered. The box dialog also has a choice that is no number, which it
 * stores when OK is pressed.
 */
#include "modelling/PrimitiveDialogs.h"

#include <algorithm>
#include <cmath>

#include <wx/intl.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(CreateBoxDialog, wxDialog);
wxIMPLEMENT_DYNAMIC_CLASS(CreateSolidBoxDialog, wxDialog);
wxIMPLEMENT_DYNAMIC_CLASS(CreateWedgeDialog, wxDialog);
wxIMPLEMENT_DYNAMIC_CLASS(CreateConeDialog, wxDialog);
wxIMPLEMENT_DYNAMIC_CLASS(CreateSolidDiskDialog, wxDialog);
wxIMPLEMENT_DYNAMIC_CLASS(CreatePipeDialog, wxDialog);
wxIMPLEMENT_DYNAMIC_CLASS(CreateTorusDialog, wxDialog);
wxIMPLEMENT_DYNAMIC_CLASS(CreateSphereDialog, wxDialog);

// Every rule is written as comparisons that hold, so that a value that is no number fails them.

// clang-format off
wxBEGIN_EVENT_TABLE(CreateBoxDialog, CreateShapeDialog)
    EVT_BUTTON(wxID_OK, CreateBoxDialog::OnOK)
wxEND_EVENT_TABLE();
// clang-format on

void CreateBoxDialog::CreateControls() {
    wxFlexGridSizer* grid = BeginLayout(wxEXPAND | wxALL);
    widthText = AddNumberField(grid, _("&Width:"), 10001, &width);
    heightText = AddNumberField(grid, _("&Height:"), 10002, &height);
    depthText = AddNumberField(grid, _("&Depth:"), 10003, &depth);
    wallThicknessText = AddNumberField(grid, _("Wall &Thickness:"), 10004, &wallThickness);
    // The position in this list is the value that ends up in openFaces: 0 none, 1 front, 2 back, 3
    // both.
    const wxString choices[] = {_("&None"), _("&Front"), _("&Back"), _("Front &and Back")};
    openFacesBox = new wxRadioBox(this, 10005, _("Open Faces"), wxDefaultPosition, wxDefaultSize, 4, choices,
                                  0, wxRA_SPECIFY_COLS);
    // Goes into the dialog's own sizer and not the grid, so that it is not confined to one column.
    GetSizer()->Add(openFacesBox, 0, wxEXPAND | wxALL, 8);
    // These assignments replace anything the members held before, here and in the dialogs below,
    // so a caller's own values must come after CreateControls.
    width = height = depth = 100;
    wallThickness = 2;
    openFacesBox->SetSelection(1);
    EndLayout();
}

bool CreateBoxDialog::ValuesAccepted() const {
    const double t = wallThickness;
    // Walls of 2 need a width and height above 4 and a depth of at least 4. With walls of 0 any
    // positive size will do.
    if (!(width > 0 && height > 0 && depth > 0 && t >= 0)) return false;
    // The depth may be exactly two walls (a box open at both ends); width and height must leave room.
    return t == 0 || (width > 2 * t && height > 2 * t && depth >= 2 * t);
}

// Replaces the dialog's standard handling of OK, which would validate and transfer the fields, so
// the number members must be up to date by now. openFaces is read only here and keeps its old
// value when the dialog is cancelled.
void CreateBoxDialog::OnOK(wxCommandEvent&) {
    openFaces = openFacesBox->GetSelection();
    EndModal(wxID_OK);
}

void CreateSolidBoxDialog::CreateControls() {
    wxFlexGridSizer* grid = BeginLayout(wxALL);
    widthText = AddNumberField(grid, _("&Width:"), 10001, &width);
    heightText = AddNumberField(grid, _("&Height:"), 10002, &height);
    depthText = AddNumberField(grid, _("&Depth:"), 10003, &depth);
    width = height = 96;
    depth = 2;
    EndLayout();
}

bool CreateSolidBoxDialog::ValuesAccepted() const {
    if (!(width >= 0 && height >= 0 && depth >= 0)) return false;
    // Adds up the comparisons to count the sizes that are zero. One may be, which leaves a flat
    // rectangle: 96 x 96 x 0 passes, 96 x 0 x 0 does not.
    return (width == 0) + (height == 0) + (depth == 0) <= 1;
}

void CreateWedgeDialog::CreateControls() {
    wxFlexGridSizer* grid = BeginLayout(wxEXPAND | wxALL);
    widthText = AddNumberField(grid, _("&Width:"), 10001, &width);
    heightText = AddNumberField(grid, _("&Height:"), 10002, &height);
    depthText = AddNumberField(grid, _("&Depth:"), 10003, &depth);
    xMaxText = AddNumberField(grid, _("&X Max:"), 10006, &xMax);
    xMinText = AddNumberField(grid, _("X &Min:"), 10004, &xMin);
    zMaxText = AddNumberField(grid, _("&Z Max:"), 10007, &zMax);
    zMinText = AddNumberField(grid, _("Z Mi&n:"), 10005, &zMin);
    // The start is a cube-sized base of 100 with a top from 20 to 80 on both axes, centred over
    // it.
    depth = height = width = 100;
    xMax = zMax = 80;
    xMin = zMin = 20;
    EndLayout();
}

// Equal limits pass, so the top may shrink to an edge (both X values 50) or, with equal Z values
// as well, to a point.
bool CreateWedgeDialog::ValuesAccepted() const {
    // The top face may be wider than the base or beside it.
    return width > 0 && height > 0 && depth > 0 && xMax >= xMin && zMax >= zMin;
}

void CreateConeDialog::CreateControls() {
    wxFlexGridSizer* grid = BeginLayout(wxALL);
    baseRadiusText = AddNumberField(grid, _("&Base Radius:"), 10001, &baseRadius);
    topRadiusText = AddNumberField(grid, _("&Top Radius:"), 10002, &topRadius);
    heightText = AddNumberField(grid, _("&Height:"), 10003, &height);
    thicknessText = AddNumberField(grid, _("Wall &Thickness:"), 10004, &thickness);
    baseRadius = 50;
    height = 100;
    topRadius = 20;
    thickness = 2;
    EndLayout();
}

bool CreateConeDialog::ValuesAccepted() const {
    const double t = thickness;
    // Equal radii are refused, as that would be a cylinder and not a cone. The comparison with t
    // also turns away a thickness that is no number.
    if (!(height > 0 && height > t && baseRadius >= 0 && topRadius >= 0 && baseRadius != topRadius))
        return false;
    // The inner cone of a wall needs two different radii too.
    return !(t > 0) || std::max(0.0, baseRadius - t) != std::max(0.0, topRadius - t);
}

void CreateSolidDiskDialog::CreateControls() {
    wxFlexGridSizer* grid = BeginLayout(wxALL);
    radiusText = AddNumberField(grid, _("&Radius:"), 10001, &radius);
    depthText = AddNumberField(grid, _("&Depth:"), 10002, &depth);
    radius = 48;
    depth = 2;
    EndLayout();
}

// A depth of 0 is accepted and leaves a flat disk, while a radius of 0 is not.
bool CreateSolidDiskDialog::ValuesAccepted() const {
    return radius > 0 && depth >= 0;
}

void CreatePipeDialog::CreateControls() {
    wxFlexGridSizer* grid = BeginLayout(wxALL);
    innerRadiusText = AddNumberField(grid, _("&Inner Radius:"), 10001, &innerRadius);
    outerRadiusText = AddNumberField(grid, _("&Outer Radius:"), 10002, &outerRadius);
    lengthText = AddNumberField(grid, _("&Length:"), 10003, &length);
    frontCapText = AddNumberField(grid, _("&Front cap thickness:"), 10004, &frontCapThickness);
    rearCapText = AddNumberField(grid, _("&Rear cap thickness:"), 10005, &rearCapThickness);
    length = 100;
    innerRadius = 48;
    frontCapThickness = 0;
    outerRadius = 50;
    rearCapThickness = 0;
    EndLayout();
}

// Equal radii are accepted, which gives a wall without thickness, and so is a length of 0. A cap
// thickness of 0, the starting value of both caps, passes too.
bool CreatePipeDialog::ValuesAccepted() const {
    return length >= 0 && innerRadius >= 0 && outerRadius >= innerRadius && frontCapThickness >= 0 &&
           rearCapThickness >= 0;
}

void CreateTorusDialog::CreateControls() {
    wxFlexGridSizer* grid = BeginLayout(wxALL);
    torusRadiusText = AddNumberField(grid, _("&Torus Radius:"), 10001, &torusRadius);
    tubeInnerRadiusText = AddNumberField(grid, _("Tube &Inner Radius:"), 10002, &tubeInnerRadius);
    tubeOuterRadiusText = AddNumberField(grid, _("Tube &Outer Radius:"), 10003, &tubeOuterRadius);
    angleText = AddNumberField(grid, _("&Angle of Revolution (degrees):"), 10004, &angle);
    // These two have no field in the dialog and take no part in ValuesAccepted, so the user cannot
    // change them here.
    tubeAngle1 = tubeAngle2 = 0;
    angle = 0;
    torusRadius = 45;
    tubeInnerRadius = 3;
    tubeOuterRadius = 5;
    EndLayout();
}

// The ring's radius must exceed the tube's outer radius, which keeps the hole open: 45 with a tube
// of 5 leaves a hole of radius 40. Unlike in the pipe, the tube's two radii must differ; an inner
// radius of 0 passes.
bool CreateTorusDialog::ValuesAccepted() const {
    return torusRadius > tubeOuterRadius && angle >= 0 && angle <= 360 && tubeInnerRadius >= 0 &&
           tubeOuterRadius > tubeInnerRadius;
}

void CreateSphereDialog::CreateControls() {
    wxFlexGridSizer* grid = BeginLayout(wxALL);
    innerRadiusText = AddNumberField(grid, _("&Inner Radius:"), 10001, &innerRadius);
    outerRadiusText = AddNumberField(grid, _("&Outer Radius:"), 10002, &outerRadius);
    angleText = AddNumberField(grid, _("&Angle of Revolution (degrees):"), 10003, &angle);
    innerRadius = 48;
    outerRadius = 50;
    angle = 180;
    EndLayout();
}

// The angle may be negative, down to -360, where the torus asks for 0 or more. The radii must
// differ, so the shell always has some thickness, and an inner radius of 0 is accepted.
bool CreateSphereDialog::ValuesAccepted() const {
    return std::abs(angle) <= 360 && innerRadius >= 0 && innerRadius < outerRadius;
}
