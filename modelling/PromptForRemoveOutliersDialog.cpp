/*
 * Asks for a neighbour count, a radius and a check box state. Both numbers are plain text fields
 * without validators, so ValuesAccepted parses them and fills the members each time the OK button
 * is updated or pressed.
 */
#include "modelling/PromptForRemoveOutliersDialog.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "modelling/PromptNumbers.h"

wxIMPLEMENT_DYNAMIC_CLASS(PromptForRemoveOutliersDialog, PromptDialog);

PromptForRemoveOutliersDialog::PromptForRemoveOutliersDialog() = default;

PromptForRemoveOutliersDialog::PromptForRemoveOutliersDialog(wxWindow* parent, wxWindowID id,
                                                             const wxString& title) {
    Create(parent, id, title);
}

PromptForRemoveOutliersDialog::~PromptForRemoveOutliersDialog() = default;

void PromptForRemoveOutliersDialog::CreateControls() {
    wxFlexGridSizer* grid = BeginLayout(3);
    neighborsText = AddTextField(grid, _("&Minimum Neighbors:"), 10002, "4", wxDefaultValidator);
    radiusText = AddTextField(grid, _("Search &Radius:"), 10003, "1.0", wxDefaultValidator);
    allScenesCheck = new wxCheckBox(this, 10001, _("All Scenes"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "check");
    grid->Add(allScenesCheck, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // An empty cell beside the check box completes the third row of the two-column grid.
    grid->Add(0, 0);
    EndLayout();
    allScenesCheck->SetValue(true);
}

bool PromptForRemoveOutliersDialog::ValuesAccepted() {
    // Both texts are read into locals first, so the members change together or not at all: "4"
    // with a radius of "0" leaves the earlier pair in place.
    int neighbors = 0;
    double searchRadius = 0;
    if (!ParseWholeNumber(neighborsText->GetValue(), &neighbors) ||
        !ParsePointNumber(radiusText->GetValue(), &searchRadius) || !(neighbors > 0) || !(searchRadius > 0))
        return false;
    minNeighbors = neighbors;
    radius = searchRadius;
    return true;
}
