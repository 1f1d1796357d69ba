// Repair and subdivision of the selected parts of an assembly, and joining two picked faces.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/intl.h>

#include "base/AppBase.h"
#include "base/TextEntryPrompt.h"
#include "scene/CadShape.h"
#include "scene/EditAction.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"
#include "scene/SceneServices.h"

namespace {

// The selected parts of an assembly, latest selection first, deselected; false after the warning
// when none is selected, or at once for another kind of scene.
bool TakeSelectedParts(Scene3D& scene, std::vector<int>& selected) {
    if (scene.sceneKind != SceneKind::Assembly) return false;
    scene.GetSelectedIndicesInSelectionOrder(selected, false);
    if (selected.empty()) {
        AppBase::ShowWarning(nullptr, _("No objects selected."), _("Warning"));
        return false;
    }
    for (int index : selected) scene.SetPartSelected(index, 0, false);
    return true;
}

// Runs the operation on each selected part, recording each success under the name; stops at the
// first failure.
bool EditSelectedParts(Scene3D& scene, const wxString& recordName, bool newShapeId,
                       const std::function<bool(SceneData&)>& operation) {
    std::vector<int> selected;
    if (!TakeSelectedParts(scene, selected)) return false;
    // The shapes change under the part property dialogs and picks, so those start again.
    SceneServices::Current().ResetPartProperties(scene);
    bool done = true;
    for (int index : selected) {
        if (index < 0 || index >= static_cast<int>(scene.objects.size())) continue;
        std::shared_ptr<SceneData> part = scene.objects[index];
        EditAction record(recordName, part, nullptr);
        if (!operation(*part)) {
            done = false;
            break;
        }
        if (newShapeId && part->cadShape) part->cadShape->SetId(++scene.shapeIdCounter);
        scene.UpdatePartMapper(index, part->dataSet);
        scene.RefreshPart(part);
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        scene.undoList.push_back(record);
    }
    scene.Render();
    return done;
}

}  // namespace

bool Scene3D::Repair(const AlgoPrecision* precision) {
    if (!precision) return false;
    return EditSelectedParts(*this, "Repair", true, [precision](SceneData& part) {
        return SceneServices::Current().RepairShape(part, *precision);
    });
}

bool Scene3D::SplitFaces(double maxArea) {
    return EditSelectedParts(*this, "Split Faces", false, [maxArea](SceneData& part) {
        return SceneServices::Current().SplitFaces(part, maxArea);
    });
}

bool Scene3D::SplitSurfaces(double maxAngle) {
    return EditSelectedParts(*this, "Split Surfaces", false, [maxAngle](SceneData& part) {
        return SceneServices::Current().SplitSurface(part, maxAngle);
    });
}

void Scene3D::JoinFaces(bool largerRotation) {
    if (!previousPick.valid || !currentPick.valid) return;
    SetPickingMode(PickingKind::PickOff, false, false);

    wxString text;
    if (!AskTextEntry(panel, _("Spacing:"), _("Object Spacing"), "0.0", true, text)) return;
    // Typed with the user's decimal separator or with ".": "2.5" is 2.5 under every language.
    double spacing = 0;
    if (!ReadTypedNumber(text, &spacing)) {
        AppBase::ShowWarning(nullptr, wxString::Format(_("'%s' is not a number."), text), _("Warning"));
        return;
    }

    std::shared_ptr<SceneData> moved = previousPick.object;
    EditAction record("Join", moved, nullptr);
    if (SceneServices::Current().JoinFaces(largerRotation, previousPick, currentPick, spacing)) {
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        undoList.push_back(record);
    }
    if (moved) {
        RefreshPart(moved);
        int index = 0;
        if (sceneKind == SceneKind::Assembly)
            for (size_t i = 0; i < partActors.size(); ++i)
                if (partActors[i] && partActors[i] == moved->actor) index = static_cast<int>(i);
        UpdatePartMapper(index, moved->dataSet);
    }
    Render();
    previousPick.Clear();
    currentPick.Clear();
}
