/*
 * Records the state of scene objects before an operation and writes it back on undo. The
 * constructor and the two factories differ in what a snapshot holds: deep copies, nothing but the
 * object, or references to its present data. Restore tells them apart only by HasCopies(), so a
 * snapshot without a data set or shape copy is passed over.
 */
#include "scene/EditAction.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <vtkPolyData.h>

#include "scene/CadObject.h"
#include "scene/CadShape.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

void EditActionSceneData::TakeCopies() {
    // A second call must not replace the recorded state with one the operation has already
    // changed.
    if (!object || HasCopies()) return;
    if (object->dataSet) {
        // NewInstance hands over a reference; Take adopts it without counting it again, which
        // would leak the copy.
        polyDataCopy = vtkSmartPointer<vtkPointSet>::Take(object->dataSet->NewInstance());
        polyDataCopy->DeepCopy(object->dataSet);
    }
    if (!object->shape.IsNull()) {
        // Geometry copied, the triangulation is not: the display data is meshed again on restore.
        BRepBuilderAPI_Copy copier(object->shape, true, false);
        shapeCopy = std::make_shared<CadShape>(copier.Shape());
    }
}

// Separate from TakeCopies: an operation that changes the field table has to call this too, before
// the change. A repeated call overwrites the earlier copy.
void EditActionSceneData::TakeFieldTableCopy() {
    if (object && object->fieldTable)
        fieldTableCopy = std::make_shared<FieldInfoMap>(CopyFieldInfoMap(*object->fieldTable));
}

EditAction::EditAction(const wxString& actionName, const std::shared_ptr<SceneData>& current,
                       const std::vector<std::shared_ptr<SceneData>>* objects)
    : name(actionName) {
    if (objects) {
        snapshots.reserve(objects->size());
        for (const auto& object : *objects) {
            EditActionSceneData snapshot;
            snapshot.object = object;
            // A null entry is never current, even when current is null as well.
            snapshot.isCurrent = object && object == current;
            if (snapshot.isCurrent) snapshot.TakeCopies();
            snapshots.push_back(std::move(snapshot));
        }
        return;
    }
    EditActionSceneData snapshot;
    if (current) {
        snapshot.object = current;
        snapshot.isCurrent = true;
        snapshot.TakeCopies();
    }
    snapshots.push_back(std::move(snapshot));
}

// With a null current, no entry is marked or copied, so Restore skips this record.
EditAction EditAction::Removal(const wxString& name, const std::shared_ptr<SceneData>& part) {
    const std::vector<std::shared_ptr<SceneData>> list{part};
    EditAction record(name, nullptr, &list);
    return record;
}

// Holds the part's own data set and shape, not deep copies. The old state survives only if the
// operation gives the part new ones; an in-place edit would change the record too.
EditAction EditAction::Sharing(const wxString& name, const std::shared_ptr<SceneData>& part) {
    EditAction record = Removal(name, part);
    EditActionSceneData& snapshot = record.snapshots.front();
    snapshot.isCurrent = true;
    if (part) {
        snapshot.polyDataCopy = part->dataSet;
        snapshot.shapeCopy = part->cadShape;
    }
    return record;
}

EditAction::~EditAction() = default;

void EditAction::Restore() {
    for (EditActionSceneData& snapshot : snapshots) {
        SceneData* object = snapshot.object.get();
        if (!object || !snapshot.HasCopies()) continue;
        if (snapshot.shapeCopy) {
            // A filter the object already has keeps the display mode the scene gave its CAD parts.
            ReplaceCadShape(*object, snapshot.shapeCopy);
        } else {
            object->SetDataSet(snapshot.polyDataCopy);
        }
        object->UpdateBounds();
        if (object->dataSet) object->dataSet->Modified();
        if (snapshot.fieldTableCopy) {
            // Copied again because the object owns its table, while the record keeps its own
            // unchanged.
            object->fieldTable = std::make_unique<FieldInfoMap>(CopyFieldInfoMap(*snapshot.fieldTableCopy));
        }
    }
}
