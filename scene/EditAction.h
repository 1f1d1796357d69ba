#pragma once

// Undo records. An operation that changes objects in place builds a record from the objects before
// it changes them and pushes it onto the scene's undo list when it succeeded; undo puts the recorded
// state back (EditAction::Restore) and drops the record.

#include <memory>
#include <vector>

#include <vtkPointSet.h>
#include <vtkSmartPointer.h>
#include <wx/string.h>

class CadShape;
class SceneData;

// What one record keeps of one object. Copying a snapshot copies isCurrent and shares the object and
// the copies.
class EditActionSceneData {
  public:
    EditActionSceneData() = default;
    EditActionSceneData(const EditActionSceneData&) = default;
    EditActionSceneData& operator=(const EditActionSceneData&) = default;
    virtual ~EditActionSceneData() = default;

    // Copies the object's present data set and CAD shape into the snapshot, unless it holds copies
    // already. An object whose data set is still null gives no data copy.
    void TakeCopies();
    bool HasCopies() const { return polyDataCopy || shapeCopy; }

    // The object that was current when the record was made. In a time series "Cut Volume" record (one
    // snapshot per step) it also tells that the cut has reached this step.
    bool isCurrent = false;
    std::shared_ptr<SceneData> object;  // keeps a removed object alive
    // A deep copy of the data set, of the data set's own type (a mesh read as an unstructured grid
    // keeps its cells).
    vtkSmartPointer<vtkPointSet> polyDataCopy;
    std::shared_ptr<CadShape> shapeCopy;  // a copy of the CAD shape; null for objects without one
};

// One undo record: an action name and snapshots of objects, in the order the objects were given.
// Records live by value in Scene3D::undoList; copying one shares its snapshots' copies.
class EditAction {
  public:
    // With an object list that is not empty: one snapshot per object of the list, the current one
    // marked. Only the current object is copied at once; the others are copied (TakeCopies) when the
    // operation first changes them, so that a cut of a long time series does not copy every step in
    // one go. An empty list gives no snapshot. Without a list: one snapshot of current, copied at
    // once; an empty snapshot when current is null.
    EditAction(const wxString& name, const std::shared_ptr<SceneData>& current,
               const std::vector<std::shared_ptr<SceneData>>* objects);
    // A record of a part taken out of the scene ("Delete", "MultiDel"): one snapshot that keeps the
    // part without copies, since nothing changes a part while it is out of the scene; undo puts the
    // part itself back.
    static EditAction Removal(const wxString& name, const std::shared_ptr<SceneData>& part);
    EditAction(const EditAction& other) = default;
    EditAction& operator=(const EditAction& other) = default;
    virtual ~EditAction();

    // Puts every snapshot that holds copies back into its object: a shape copy with a new shape id
    // and rebuilt display data, else the data-set copy. Snapshots without an object or without copies
    // (a step that a cut never reached) leave their object as it is. The record does not change.
    void Restore();

    wxString name;
    std::vector<EditActionSceneData> snapshots;
    // Set on a "Delete" record that one operation pushed directly before its own records (a
    // difference that removed its cutter): undoing that operation takes this record along. A record
    // of a separate, earlier deletion does not have it.
    bool undoWithNext = false;
};
