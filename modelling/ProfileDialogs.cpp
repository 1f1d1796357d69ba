/*
 * Gathers a number, a typed outline and an axis for two kinds of swept shape. The update event of
 * the OK button does the reading: it transfers the number, applies the subclass's rule and parses
 * the text into points, which decides whether OK is enabled. Pressing OK then adds the axis vector
 * and ends the dialog. The subclasses supply the labels, start values and the array that receives
 * the vector.
 */
#include "modelling/ProfileDialogs.h"

#include <string>

#include <wx/intl.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "modelling/ProfileCoordinates.h"

wxIMPLEMENT_DYNAMIC_CLASS(CreateExtrusionDialog, wxDialog);
wxIMPLEMENT_DYNAMIC_CLASS(CreateRevolutionDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(ProfileShapeDialog, CreateShapeDialog)
    EVT_BUTTON(wxID_OK, ProfileShapeDialog::OnOK)
    EVT_UPDATE_UI(wxID_OK, ProfileShapeDialog::OnUpdateProfileOK)
wxEND_EVENT_TABLE();
// clang-format on

void ProfileShapeDialog::BuildControls(const wxString& valueLabel, double* value, double initialValue,
                                       const wxString& axisTitle, int initialAxis) {
    wxFlexGridSizer* grid = BeginLayout(wxEXPAND | wxALL);
    valueText = AddNumberField(grid, valueLabel, 10001, value);
    // The label and field of the value row sit centred beside each other.
    for (size_t i = 0; i < 2; ++i) grid->GetItem(i)->SetFlag(wxALIGN_CENTER_VERTICAL | wxALL);
    grid->Add(new wxStaticText(this, wxID_ANY, _("X-Y &Coordinates:")), 0, wxALL, 5);
    coordinatesText =
        new wxTextCtrl(this, 10003, wxEmptyString, wxDefaultPosition, wxSize(200, 200), wxTE_MULTILINE);
    coordinatesText->SetToolTip(
        _("X-Y coordinates separated by space or comma. Three or more lines of coordinates required."));
    grid->Add(coordinatesText, 0, wxALL, 5);
    // The order is fixed: TakeAxisChoice uses the selection as the index into the X, Y, Z vector.
    const wxString choices[] = {"&X", "&Y", "&Z"};
    axisBox = new wxRadioBox(this, 10002, axisTitle, wxDefaultPosition, wxDefaultSize, 3, choices, 3,
                             wxRA_SPECIFY_COLS);
    GetSizer()->Add(axisBox, 0, wxEXPAND | wxALL, 8);
    axisBox->SetSelection(initialAxis);
    *value = initialValue;
    EndLayout();
}

void ProfileShapeDialog::OnUpdateProfileOK(wxUpdateUIEvent& event) {
    // ValuesAccepted looks at the member that the transfer has just written, so it comes last. On
    // a refusal, points keeps its earlier content.
    if (!(Validate() && TransferDataFromWindow() && ValuesAccepted())) {
        event.Enable(false);
        return;
    }
    // GTK counts a trailing line feed as one more, empty line; it counts towards the three.
    std::vector<std::string> lines;
    for (int i = 0; i < coordinatesText->GetNumberOfLines(); ++i)
        lines.push_back(coordinatesText->GetLineText(i).utf8_string());
    event.Enable(ReadProfileCoordinates(lines, points));
}

void ProfileShapeDialog::TakeAxisChoice() {
    double* vector = AxisVector();
    // Clearing comes first because the dialog is reused: changing from Z to Y would otherwise give
    // {0, 1, 1} and not {0, 1, 0}.
    for (int i = 0; i < 3; ++i) vector[i] = 0;
    const int chosen = axisBox->GetSelection();
    // With no selection the index is negative and the vector stays zero.
    if (chosen >= 0 && chosen < 3) vector[chosen] = 1;
}

void ProfileShapeDialog::OnOK(wxCommandEvent&) {
    TakeAxisChoice();
    EndModal(wxID_OK);
}

void CreateExtrusionDialog::CreateControls() {
    // Choice 2 is Z, so an untouched radio box gives the direction {0, 0, 1}.
    BuildControls(_("Extrusion &Length:"), &length, 100.0, _("Extrusion Direction"), 2);
}

void CreateRevolutionDialog::CreateControls() {
    BuildControls(_("&Angle of Revolution (degrees):"), &angle, 0.0, _("Axis of Revolution"), 1);
}
