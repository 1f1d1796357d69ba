/*
 * Builds the form that asks for a mesh file, three numbers and three options. The numbers are tied
 * to members by validators, while the check boxes and the file picker hold their own state, which
 * is read through the public pointers. CreateControls makes the controls first and then sets the
 * numbers to 0 and transfers them to the fields.
 */
#include "modelling/PointsToSurfaceSettingsDialog.h"

#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include "base/AppBase.h"
#include "base/Helpers.h"

wxIMPLEMENT_DYNAMIC_CLASS(PointsToSurfaceSettingsDialog, PromptDialog);

wxString PointsToSurfaceWildcard() {
    // Descriptions and patterns alternate between the bars, and the whole list is one translated
    // text, so a translation has to keep the bars and the patterns. It is looked up at each call
    // and follows the current language.
    return _(
        "Mesh Files (*.stl,*.obj,*.vtk,*.vtp)|*.stl;*.obj;*.vtk;*.vtp|Stereolithography Files "
        "(*.stl)|*.stl|Visualization Toolkit Files (*.vtk,*.vtp)|*.vtk;*.vtp|Wavefront Files "
        "(*.obj)|*.obj|All files (*.*)|*.*");
}

// Leaves the control pointers null; wxWidgets needs this constructor to make the dialog by its
// class name.
PointsToSurfaceSettingsDialog::PointsToSurfaceSettingsDialog() = default;

PointsToSurfaceSettingsDialog::PointsToSurfaceSettingsDialog(wxWindow* parent, wxWindowID id,
                                                             const wxString& title) {
    // Called from this class's own constructor, so that virtual calls made within it reach the
    // overrides of this class.
    Create(parent, id, title);
}

PointsToSurfaceSettingsDialog::~PointsToSurfaceSettingsDialog() = default;

void PointsToSurfaceSettingsDialog::CreateControls() {
    wxFlexGridSizer* grid = BeginLayout(7);
    // Labels and boxes share one width so that the fields line up, or the width their text needs.
    const wxSize width(140, -1);
    const auto label = [&](const wxString& text) {
        auto* l = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, width, 0, "staticText");
        SetWidthAtLeastBest(l, width.x);
        grid->Add(l, 0, wxALL, 5);
    };
    // The label is made just before its field because on Windows its mnemonic moves the focus to
    // the next control. The validator keeps the member's address and shows up to nine decimals
    // without trailing zeros, so 2.5 appears as "2.5".
    const auto number = [&](const wxString& text, wxWindowID id, double* member, const wxString& tip) {
        label(text);
        auto* field =
            new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                           wxFloatingPointValidator<double>(9, member, wxNUM_VAL_NO_TRAILING_ZEROES), "text");
        field->SetToolTip(tip);
        grid->Add(field, 0, wxALL, 5);
        return field;
    };
    const auto check = [&](wxWindowID id, const wxString& text, const wxString& tip) {
        auto* box = new wxCheckBox(this, id, text, wxDefaultPosition, width, 0, wxDefaultValidator, "check");
        SetWidthAtLeastBest(box, width.x);
        box->SetToolTip(tip);
        grid->Add(box, 0, wxALL, 5);
        // An empty cell, so that a check box takes up two cells of the grid as a label with its
        // field does.
        grid->Add(0, 0, 0, wxALL, 5);
        return box;
    };

    label(_("&File Name:"));
    // The title is put together from two translated texts: "Save %s As" with "Mesh" gives "Save
    // Mesh As".
    filePicker =
        new wxFilePickerCtrl(this, wxID_ANY, wxEmptyString, wxString::Format(_("Save %s As"), _("Mesh")),
                             PointsToSurfaceWildcard(), wxDefaultPosition, wxSize(400, -1),
                             wxFLP_SAVE | wxFLP_OVERWRITE_PROMPT | wxFLP_USE_TEXTCTRL | wxFLP_SMALL,
                             wxDefaultValidator, "filepicker");
    filePicker->SetInitialDirectory(AppBase::GetMostRecentFolder());
    grid->Add(filePicker, 0, wxALL, 5);
    searchRadiusText = number(_("Maximum Search &Radius:"), 10004, &searchRadius,
                              _("If non-zero, only output generated objects that fall within this radius."));
    maxHoleSizeText = number(_("Maximum &Hole Size:"), 10005, &maxHoleSize,
                             _("If non-zero, fill holes larger than this circumsphere radius."));
    alignmentText = number(_("&Alignment:"), 10006, &alignment,
                           _("If non-zero, clean polygons and align coordinates to this factor."));
    mesh3DCheck =
        check(10007, _("&3D Mesh"), _("Create 3D mesh, othwerise 2D mesh by ignoring Z coordinate."));
    saveAsTextCheck =
        check(10007, _("Save as &Text"), _("Check to save as ASCII text, otherwise save as binary data."));
    allPolygonsCheck =
        check(10003, _("All &Polygons"),
              _("Save all polygons (hexahdron, tetrahedon, etc.), otherwise save as triangles.  "
                "Requires a vtk or vtp file type."));
    EndLayout();

    // Overwrites whatever the members held before, so other starting values have to be set after
    // this method. The fields are created empty and show the zeros through the transfer.
    searchRadius = 0;
    maxHoleSize = 0;
    alignment = 0;
    TransferDataToWindow();
}
