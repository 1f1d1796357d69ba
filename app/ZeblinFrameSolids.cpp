// Object and Tools commands on whole parts of an assembly: the extrusion and revolution of a typed
// outline, the Booleans, Delete, Set Object Color and Select by Group Name.
#include <algorithm>
#include <memory>
#include <vector>

#include <wx/colordlg.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include "app/ZeblinFrame.h"
#include "base/AppBase.h"
#include "import/OpenFileOptionsDialog.h"
#include "modelling/AlgoPrecision.h"
#include "modelling/ProfileDialogs.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

namespace {

// One prompt serves all frames. It is returned by reference so that SetPartDialogPrompt can move
// the old one out and put a new one in its place.
ZeblinFrame::PartDialogPrompt& CurrentPartDialogPrompt() {
    static ZeblinFrame::PartDialogPrompt prompt;
    return prompt;
}

// An installed prompt replaces ShowModal, and its result is compared with wxID_OK in the same way.
// The colour and group name dialogs go through here; the extrusion and revolution dialogs do not.
int AskPartDialog(wxDialog* dialog) {
    if (CurrentPartDialogPrompt()) return CurrentPartDialogPrompt()(dialog);
    return dialog->ShowModal();
}

// The profile dialog the frame keeps in slot, made with the title on first use; shows it and, after
// OK, adds the solid create(dialog, object) made as "Object%d" of the scene's object counter.
template <class Dialog, class Creator>
void InsertProfileSolid(wxWindow* parent, Scene3D* scene, wxDialog*& slot, const wxString& title,
                        Creator create) {
    if (!scene) return;
    // The slot is a reference to the frame's own pointer, so the dialog made here is found again
    // by the next call, and the title is applied only once.
    if (!slot) {
        auto* made = new Dialog;
        made->Create(parent, title);
        slot = made;
    }
    // The cast is unchecked: a slot must be used with the same Dialog type in every call.
    auto* dialog = static_cast<Dialog*>(slot);
    if (dialog->ShowModal() != wxID_OK) return;

    wxBusyCursor busy;
    // The solid is made before the scene is changed. If create fails, the object is released on
    // return and neither the picking mode nor the counter has moved.
    auto object = std::make_shared<SceneData>(scene);
    if (!create(*dialog, *object)) return;
    scene->SetPickingMode(PickingKind::PickOff, false, false);
    // The counter is raised first: at 4 it becomes 5 and the name is "Object5".
    const wxString name = wxString::Format("Object%d", ++scene->objectCounter);
    object->sourceFile = scene->sceneFolder;
    object->sourceFile.SetName(name);
    object->sourceFile.ClearExt();
    object->partName = name;
    // Added last, once the object has its geometry, file name and part name.
    scene->AddSceneData(object, false);
}

// The tolerances of the Tools menu's Booleans.
const AlgoPrecision& BooleanPrecision() {
    // Built on the first call and kept until the program ends, so the address the Booleans receive
    // stays valid.
    static const AlgoPrecision precision;
    return precision;
}

}  // namespace

// Returns the prompt that was in force, so a caller can put it back afterwards. The change reaches
// every frame, not just one.
ZeblinFrame::PartDialogPrompt ZeblinFrame::SetPartDialogPrompt(PartDialogPrompt prompt) {
    PartDialogPrompt previous = std::move(CurrentPartDialogPrompt());
    CurrentPartDialogPrompt() = std::move(prompt);
    return previous;
}

// The lambda runs inside InsertProfileSolid after OK; its result decides whether the object joins
// the scene.
void ZeblinFrame::OnInsertExtrusion(wxCommandEvent&) {
    InsertProfileSolid<CreateExtrusionDialog>(
        this, GetCurrentScene(), extrusionDialog, _("Create Extruded Surface"),
        [](CreateExtrusionDialog& d, SceneData& object) {
            return object.CreateExtrusion(d.points, d.direction, d.length);
        });
}

void ZeblinFrame::OnInsertRevolution(wxCommandEvent&) {
    InsertProfileSolid<CreateRevolutionDialog>(this, GetCurrentScene(), revolutionDialog,
                                               _("Create Revolved Surface"),
                                               [](CreateRevolutionDialog& d, SceneData& object) {
                                                   return object.CreateRevolution(d.points, d.axis, d.angle);
                                               });
}

void ZeblinFrame::OnDifference(wxCommandEvent&) {
    if (Scene3D* scene = GetCurrentScene()) {
        wxBusyCursor busy;
        scene->Difference(&BooleanPrecision(), false);
    }
}

// Differs from OnDifference only in the flag passed as true; the tolerances are the same object.
void ZeblinFrame::OnDifferenceCutOnly(wxCommandEvent&) {
    if (Scene3D* scene = GetCurrentScene()) {
        wxBusyCursor busy;
        scene->Difference(&BooleanPrecision(), true);
    }
}

void ZeblinFrame::OnIntersect(wxCommandEvent&) {
    if (Scene3D* scene = GetCurrentScene()) {
        wxBusyCursor busy;
        scene->Intersect(&BooleanPrecision());
    }
}

void ZeblinFrame::OnUnion(wxCommandEvent&) {
    if (Scene3D* scene = GetCurrentScene()) {
        wxBusyCursor busy;
        scene->Union(&BooleanPrecision());
    }
}

void ZeblinFrame::OnDelete(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene) return;
    std::vector<int> indices;
    // The reverse walk below needs these indices in ascending order: with 1 and 3, part 3 goes
    // first and part 1 keeps its place.
    scene->GetSelectedIndices(indices);
    if (indices.empty()) {
        AppBase::ShowWarning(this, _("No objects selected."), _("Warning"));
        return;
    }
    // Deselection comes before any deletion, while each index still names the part it was
    // collected for.
    for (int index : indices) scene->SetPartSelected(index, 0, false);
    // From the last to the first, so that the indices still to come stay valid.
    for (auto index = indices.rbegin(); index != indices.rend(); ++index) scene->DeletePart(*index, false);
    scene->Render();
}

void ZeblinFrame::OnSetObjectColor(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene) return;
    wxColourDialog dialog(this);
    dialog.Centre(wxBOTH);
    if (AskPartDialog(&dialog) != wxID_OK) return;
    const wxColour chosen = dialog.GetColourData().GetColour();
    // Channels of 0 to 255 become 0 to 1, so 128 gives about 0.502. The fourth value is fixed at
    // 1, whatever alpha the dialog's colour has.
    const double color[4] = {chosen.Red() / 255.0, chosen.Green() / 255.0, chosen.Blue() / 255.0, 1.0};
    bool changed = false;
    for (size_t i = 0; i < scene->objects.size(); ++i) {
        SceneData& part = *scene->objects[i];
        // Parts that are not selected keep their colour; with none selected, changed stays false
        // and nothing is redrawn.
        if (!part.isSelected) continue;
        std::copy(color, color + 4, part.color);
        // Colouring a part also deselects it, and the flag is cleared before SetPartColor is
        // called.
        part.isSelected = false;
        scene->SetPartColor(static_cast<int>(i), false);
        changed = true;
    }
    if (changed) scene->Render();
}

void ZeblinFrame::OnSelectByGroupName(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene) return;
    wxTextEntryDialog dialog(this, _("Group Name:"), _("Select Objects by Group Name"), wxString(),
                             wxOK | wxCANCEL | wxCENTRE);
    // The text starts with the group name in the open-file options, if that dialog exists and has
    // the field; otherwise it starts empty.
    if (auto* options = dynamic_cast<OpenFileOptionsDialog*>(openFileOptionsDialog))
        if (options->groupNameText) dialog.SetValue(options->groupNameText->GetValue());
    if (AskPartDialog(&dialog) != wxID_OK) return;
    // The match is exact, including case, and replaces the former selection, since parts that
    // differ are deselected. An empty entry selects the parts whose group name is empty.
    const wxString group = dialog.GetValue();
    for (size_t i = 0; i < scene->objects.size(); ++i)
        scene->SetPartSelected(static_cast<int>(i), scene->objects[i]->groupName == group ? 1 : 0, false);
    scene->Render();
}
