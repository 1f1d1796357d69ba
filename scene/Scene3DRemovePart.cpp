// Deleting and removing whole parts of an assembly.
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>

#include <vtkAppendPolyData.h>
#include <vtkBalloonWidget.h>
#include <vtkLODActor.h>
#include <vtkRenderer.h>
#include <wx/treectrl.h>

#include "base/AppBase.h"
#include "scene/EditAction.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"
#include "scene/ScenePanel.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// A null object never counts as contained, so an empty pick or highlight is not mistaken for a
// removed part.
bool Contains(const std::vector<std::shared_ptr<SceneData>>& list, const std::shared_ptr<SceneData>& object) {
    return object && std::find(list.begin(), list.end(), object) != list.end();
}

}  // namespace

// The braces copy the shared pointer into a list of its own, so the part stays alive while
// RemovePart erases it from objects.
void Scene3D::DeletePart(int index, bool resetView) {
    if (index < 0 || index >= static_cast<int>(objects.size())) return;
    RemovePart({objects[index]}, true, resetView);
}

// Called by RemovePart under its lock, while the removed list still owns the parts. That keeps
// each address unique, so the address test on the pick keys cannot hit another object.
void Scene3D::DropPicksOf(const std::vector<std::shared_ptr<SceneData>>& removed) {
    // A pick that names a removed part would let a later join or hollow solid move that part and put
    // its data into another part's mapper.
    for (PickedFace* pick : {&previousPick, &currentPick})
        if (Contains(removed, pick->object)) pick->Clear();

    bool highlightChanged = false;
    for (const auto& object : removed) {
        // Pick keys carry the address of the picked object in their second field.
        const std::string mark = "." + std::to_string(reinterpret_cast<std::uintptr_t>(object.get())) + ".";
        // The dots around the address matter: ".4096." is not found in a key holding ".14096.".
        // Erasing yields the next iterator, so the loop steps forward itself only when it keeps an
        // entry.
        for (auto it = pickedCells.begin(); it != pickedCells.end();) {
            if (it->first.find(mark) == std::string::npos) {
                ++it;
                continue;
            }
            // The input has to leave the highlight while the map entry still names it; after the
            // erase there is nothing left to identify it by.
            if (highlightData) highlightData->RemoveInputData(it->second);
            if (pickedName == it->first) pickedName.clear();
            it = pickedCells.erase(it);
            highlightChanged = true;
        }
    }
    if (Contains(removed, highlightedObject)) {
        highlightedObject.reset();
        highlightChanged = true;
    }
    if (!highlightChanged || !highlightActor) return;
    // With no picked cell left the actor is hidden, and the highlight data is not updated without
    // inputs.
    if (pickedCells.empty()) {
        highlightActor->VisibilityOff();
    } else if (highlightData) {
        highlightData->Update();
    }
}

// Works in assemblies only. A part that is not in objects still loses its tree item and its actor,
// but gets no undo record and leaves the other lists alone.
void Scene3D::RemovePart(const std::vector<std::shared_ptr<SceneData>>& parts, bool recordUndo,
                         bool resetView) {
    if (sceneKind != SceneKind::Assembly || objects.empty()) return;
    wxTreeCtrl* tree = frame ? frame->GetSceneTree() : nullptr;
    std::vector<std::shared_ptr<SceneData>> removed;
    {
        Lock lock(AppBase::AppLock());
        for (const std::shared_ptr<SceneData>& part : parts) {
            if (!part) continue;
            if (part->treeItem.IsOk()) {
                if (tree) tree->Delete(part->treeItem);
                // The undo record may keep the part alive, so the id of the deleted item is
                // cleared and cannot be deleted a second time.
                part->treeItem = wxTreeItemId();
            }
            if (renderer && part->actor) renderer->RemoveActor(part->actor);
            auto found = std::find(objects.begin(), objects.end(), part);
            // A part listed twice ends here the second time, so it is recorded once.
            if (found == objects.end()) continue;
            // The position is taken before the erase, which invalidates the iterator. It then
            // serves the balloon and actor lists, which run parallel to objects but may be
            // shorter, hence the size checks.
            const size_t i = static_cast<size_t>(found - objects.begin());
            objects.erase(found);
            if (i < balloonWidgets.size()) {
                if (balloonWidgets[i]) balloonWidgets[i]->EnabledOff();
                balloonWidgets.erase(balloonWidgets.begin() + i);
            }
            if (i < balloonRepresentations.size())
                balloonRepresentations.erase(balloonRepresentations.begin() + i);
            if (i < partActors.size()) partActors.erase(partActors.begin() + i);
            // One record per part: after removing three parts, three records named "Delete" are on
            // the list, and Undo matches that name to add a part back.
            if (recordUndo) undoList.push_back(EditAction::Removal("Delete", part));
            removed.push_back(part);
        }
        activeBalloon = -1;
        for (size_t i = 0; i < objects.size(); ++i) {
            // Later parts have moved down: after part 1 of 0 to 3 is removed, the old parts 2 and
            // 3 become 1 and 2.
            objects[i]->index = static_cast<int>(i);
            SetPartColor(static_cast<int>(i), false);
        }
        selectedPart = 0;
        DropPicksOf(removed);
    }
    if (resetView) SetViewDirection(viewDirection[0], viewDirection[1], viewDirection[2], true);

    if (objects.empty()) {
        if (panel) {
            // The next synchronisation that finds an object on the page applies the page defaults.
            panel->firstSyncPending = true;
            if (panel->treeItem.IsOk()) {
                if (tree) tree->Delete(panel->treeItem);
                panel->treeItem = wxTreeItemId();
            }
        }
        {
            Lock lock(AppBase::AppLock());
            // While a loader thread exists, the file count and the page status are left as they
            // are.
            if (!loaderThread) {
                loadedFileCount = 0;
                if (frame) frame->PostPageStatus(panel, wxEmptyString);
            }
            sceneFolder.Clear();
        }
        displayMode.clear();
    }
    ComputeSceneBounds(objects, false, sceneBounds, sceneCenter);
}
