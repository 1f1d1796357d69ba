// Undo of the recorded edits.
#include <vtkContextView.h>
#include <vtkLODActor.h>
#include <vtkPlaneCollection.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderer.h>

#include "base/AppBase.h"
#include "scene/EditAction.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

namespace {

// Takes off the plane added last: of three planes, the one at index 2. The mapper is marked as
// modified so that the next render takes up the change. A null mapper or an empty collection is
// left alone.
void RemoveLastPlane(vtkMapper* mapper) {
    vtkPlaneCollection* planes = mapper ? mapper->GetClippingPlanes() : nullptr;
    if (!planes || planes->GetNumberOfItems() <= 0) return;
    planes->RemoveItem(planes->GetNumberOfItems() - 1);
    mapper->Modified();
}

}  // namespace

// Restores the snapshots of the newest record, then repairs the scene according to the record's
// name. Several records that belong to one edit are undone in a single call. The names are
// therefore a contract with the code that writes the records.
void Scene3D::Undo(bool render) {
    if (undoList.empty()) return;
    SetPickingMode(PickingKind::PickOff, false, false);

    // Index of an object's part in an assembly (0 when it has none), 0 in other scenes.
    auto partIndexOf = [this](const std::shared_ptr<SceneData>& object) {
        if (sceneKind != SceneKind::Assembly || !object) return 0;
        for (size_t i = 0; i < partActors.size(); ++i) {
            if (partActors[i] && partActors[i] == object->actor) return static_cast<int>(i);
        }
        return 0;
    };
    auto refresh = [&](const std::shared_ptr<SceneData>& object) {
        if (!object) return;
        RefreshPart(object);
        UpdatePartMapper(partIndexOf(object), object->dataSet);
    };
    // Takes the last record off the list, keeping its first snapshot's object.
    auto dropLast = [this]() {
        // The returned pointer keeps the object alive after its record is gone. The list must not
        // be empty here, which every caller has checked.
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        std::shared_ptr<SceneData> object =
            undoList.back().snapshots.empty() ? nullptr : undoList.back().snapshots.front().object;
        undoList.pop_back();
        return object;
    };
    auto addBack = [this](const std::shared_ptr<SceneData>& object) {
        if (object) AddSceneData(object, false);
    };

    // This reference into the list dies with dropLast, so the name and the object are read from it
    // beforehand.
    EditAction& last = undoList.back();
    last.Restore();
    const wxString name = last.name;
    if (name == "Cut Plane") {
        // A plane cut sits on the main mapper and on that of the first part, so it is taken off
        // both.
        RemoveLastPlane(mainMapper);
        RemoveLastPlane(partActors.empty() || !partActors[0] ? nullptr : partActors[0]->GetMapper());
        dropLast();
    } else {
        // A record of one snapshot per time step shows the current step's.
        std::shared_ptr<SceneData> object;
        // With five snapshots and currentIndex 2, the object of the third is refreshed; a record
        // with one snapshot uses its first.
        if (sceneKind != SceneKind::Assembly && last.snapshots.size() > 1 && currentIndex >= 0 &&
            currentIndex < static_cast<int>(last.snapshots.size()))
            object = last.snapshots[currentIndex].object;
        else if (!last.snapshots.empty())
            object = last.snapshots.front().object;

        if (name == "Delete") {
            dropLast();
            addBack(object);
        } else if (name == "Difference") {
            refresh(object);
            dropLast();
            // Neighbouring "Difference" records count as one edit: three in a row are all undone
            // by this call.
            while (!undoList.empty() && undoList.back().name == "Difference") {
                undoList.back().Restore();
                refresh(dropLast());
            }
            // The cutter that the same difference removed comes back with it.
            if (!undoList.empty() && undoList.back().name == "Delete" && undoList.back().undoWithNext) {
                undoList.back().Restore();
                addBack(dropLast());
            }
        } else if (name == "Intersect" || name == "Union") {
            refresh(object);
            dropLast();
            // The "MultiDel" records lie directly below their "Intersect" or "Union" record, and
            // each returns one part to the scene.
            while (!undoList.empty() && undoList.back().name == "MultiDel") {
                undoList.back().Restore();
                addBack(dropLast());
            }
        } else if (name == "Cut Volume") {
            {
                std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
                if (!cutParamsList.empty()) cutParamsList.pop_back();
            }
            if (sceneKind == SceneKind::Assembly) refresh(object);
            dropLast();
        } else {
            // Edits such as "Repair", "Split Faces" and "Join" end here: the restored object only
            // needs its part and mapper brought up to date.
            refresh(object);
            dropLast();
        }
    }

    // Skipped without render, because RevertAll selects the step once after its last undo.
    if (sceneKind == SceneKind::TimeSeries && render && currentIndex >= 0) SelectStep(currentIndex, false, 0);
    zoomFactor = 1.0;
    SetViewDirection(0, 0, 1, false);
    if (render) Render();
}

// A chart page only gets its camera reset. Elsewhere the records are undone from newest to oldest
// without rendering; each Undo takes at least one off the list, so the loop ends.
void Scene3D::RevertAll() {
    if (sceneKind == SceneKind::ChartPage) {
        vtkRenderer* chartRenderer = chartView ? chartView->GetRenderer() : renderer.Get();
        if (chartRenderer) chartRenderer->ResetCamera();
        return;
    }
    CancelInteraction();
    while (!undoList.empty()) Undo(false);
    if (sceneKind == SceneKind::Assembly && !objects.empty()) {
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        selectedPart = 0;
    } else if (sceneKind == SceneKind::TimeSeries && currentObject) {
        SelectStep(currentIndex, false, 0);
    }
    SetViewDirection(viewDirection[0], viewDirection[1], viewDirection[2], true);
}
