// The Tools commands that ask for values and then change the geometry of a page's objects: Edit
// Geometry, Create Hollow Solid, Repair Shape and the three subdivisions.
#include <vector>

#include <wx/utils.h>

#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "modelling/EditGeometryDialog.h"
#include "modelling/PromptForAngleDialog.h"
#include "modelling/PromptForAreaDialog.h"
#include "modelling/PromptForThicknessDialog.h"
#include "modelling/PromptForTolerancesDialog.h"
#include "modelling/SubdivideTrianglesSettingsDialog.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

namespace {

// Asks through the prompt; true with the value it asked for when OK gave one other than 0.
template <class Prompt>
bool AskValueOtherThanZero(wxWindow* parent, const wxString& title, double Prompt::*member, double* value) {
    // Prompt is deduced from the member pointer, so a caller names just the field, such as
    // &PromptForAreaDialog::area. The caller's value is written only when the result is true.
    Prompt dialog(parent, 10000, title);
    // The tests run left to right, so the field is read only after OK and accepted input. An
    // entered 0 ends the command just as Cancel does.
    if (dialog.ShowModal() != wxID_OK || !dialog.InputAccepted() || dialog.*member == 0) return false;
    *value = dialog.*member;
    return true;
}

}  // namespace

// The frame keeps one dialog for all pages and shows it without blocking, so the user can switch
// pages while it is open. That is why the dialog must first let go of its former scene, then
// receive the new scene and object, and only then be shown.
void ZeblinFrame::OnEditGeometry(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    std::shared_ptr<SceneData> object = scene ? scene->GetActiveSceneData() : nullptr;
    if (!object) return;
    auto* dialog = dynamic_cast<EditGeometryDialog*>(editGeometryDialog);
    if (!dialog) {
        // The cast gives null for a missing dialog and for one of another type; the latter is
        // destroyed before its pointer is overwritten.
        if (editGeometryDialog) editGeometryDialog->Destroy();
        dialog = new EditGeometryDialog(this);
        editGeometryDialog = dialog;
    }
    // A dialog still editing another page's object gives it up with its changes and record kept.
    if (Scene3D* previous = dialog->GetScene()) previous->EndEditGeometry(false);

    scene->previousPick.Clear();
    scene->currentPick.Clear();
    scene->SetPickingMode(PickingKind::PickOff, false, false);
    if (!scene->objects.empty()) {
        // An assembly uses its selected part; other scene kinds use index 0, which the check for
        // an empty list makes valid.
        scene->SetPartSelected(scene->sceneKind == SceneKind::Assembly ? scene->selectedPart : 0, 1, false);
        scene->Render();
    }
    dialog->SetObject(scene, object);
    // EndSceneInteraction tests this state to decide whether the dialog has to be hidden.
    scene->interactionState = InteractionState::EditingGeometry;
    dialog->Show();
}

// Does nothing while no geometry dialog exists; otherwise the dialog is told which scene has ended
// its edit.
void ZeblinFrame::EditGeometryEnded(Scene3D* scene) {
    if (auto* dialog = dynamic_cast<EditGeometryDialog*>(editGeometryDialog)) dialog->ReleaseObject(scene);
}

// Works on the face held in currentPick, so the face has to be picked before the command is
// chosen. Outside an assembly only the view is set again.
void ZeblinFrame::OnHollowSolid(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene) return;
    if (scene->sceneKind == SceneKind::Assembly) {
        // Every part is deselected before the face is checked, so the selection is gone even when
        // the command ends with the warning or a cancelled prompt.
        for (int i = 0; i < static_cast<int>(scene->objects.size()); ++i) scene->SetPartSelected(i, 0, false);
        if (!scene->currentPick.valid || !scene->currentPick.object) {
            ZeblinApp::ShowWarning(this, _("No face selected."), _("Warning"));
            return;
        }
        double thickness = 0;
        if (AskValueOtherThanZero(this, _("Create Hollow Solid"), &PromptForThicknessDialog::thickness,
                                  &thickness)) {
            scene->SetPickingMode(PickingKind::PickOff, false, true);
            wxBusyCursor busy;
            std::shared_ptr<SceneData> part = scene->currentPick.object;
            // The mapper and the part are refreshed only when the offset succeeded; after a
            // failure the displayed part stays as it was.
            if (part->AddObjectOffset(scene->currentPick, thickness)) {
                scene->UpdatePartMapper(part->index, part->dataSet);
                scene->RefreshPart(part);
            }
            // The face is used up whether or not the solid could be made.
            scene->currentPick.Clear();
        }
    }
    // Passing the present direction back fits the view without turning it. A cancelled thickness
    // prompt gets here too.
    scene->SetViewDirection(scene->viewDirection[0], scene->viewDirection[1], scene->viewDirection[2], true);
}

// The tolerances belong to the local dialog, so the pointer given to Repair is good only for the
// duration of that call.
void ZeblinFrame::OnRepairShape(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene) return;
    PromptForTolerancesDialog dialog(this, 10000, _("Tolerances"));
    if (dialog.ShowModal() != wxID_OK || !dialog.InputAccepted()) return;
    wxBusyCursor busy;
    scene->Repair(&dialog.tolerances);
}

void ZeblinFrame::OnSubdivideFaces(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene) return;
    double area = 0;
    if (!AskValueOtherThanZero(this, _("Subdivide Faces"), &PromptForAreaDialog::area, &area)) return;
    wxBusyCursor busy;
    scene->SplitFaces(area);
}

void ZeblinFrame::OnSubdivideSurfaces(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene) return;
    double angle = 0;
    if (!AskValueOtherThanZero(this, _("Subdivide Surfaces"), &PromptForAngleDialog::angle, &angle)) return;
    wxBusyCursor busy;
    scene->SplitSurfaces(angle);
}

// The target is one index: the current step, or in an assembly the front of the list in selection
// order. A list of 4, 1 subdivides part 4 and leaves part 1 alone.
void ZeblinFrame::OnSubdivideTriangles(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene) return;
    int target = scene->currentIndex;
    if (scene->sceneKind == SceneKind::Assembly) {
        std::vector<int> indices;
        scene->GetSelectedIndicesInSelectionOrder(indices, true);
        // Checked before the prompt, so no values are asked for in vain, and before front(), which
        // needs a list that is not empty.
        if (indices.empty()) {
            ZeblinApp::ShowWarning(this, _("No objects selected."), _("Warning"));
            return;
        }
        target = indices.front();
    }
    SubdivideTrianglesSettingsDialog dialog(this, 10000, _("Triangle Subdivision Settings"));
    if (dialog.ShowModal() != wxID_OK || !dialog.InputAccepted()) return;
    wxBusyCursor busy;
    scene->SubdivideTriangles(target, dialog.maxIterations, dialog.maxTriangles, dialog.maxEdgeLength,
                              dialog.maxTriangleArea);
    // Runs only after the subdivision call has returned; a cancelled dialog leaves the field
    // controls untouched.
    ResetFieldControls();
}
