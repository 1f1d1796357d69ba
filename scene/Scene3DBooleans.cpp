// Booleans of the selected parts of an assembly and the triangle subdivision of an object, with
// their undo records.
#include <mutex>
#include <string>
#include <vector>

#include <vtkAdaptiveSubdivisionFilter.h>
#include <vtkDataSetSurfaceFilter.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkTriangleFilter.h>
#include <wx/intl.h>
#include <wx/window.h>

#include "base/AppBase.h"
#include "scene/CadShape.h"
#include "scene/EditAction.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"
#include "scene/SceneServices.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
using ObjectList = std::vector<std::shared_ptr<SceneData>>;

// The selected parts of an assembly, the latest selected first, deselected; false after the warning
// when fewer than two are selected.
bool SelectedForBoolean(Scene3D& scene, ObjectList& parts) {
    // Emptied before the checks, so a caller gets an empty list on every false return. A scene
    // that is not an assembly fails without a warning.
    parts.clear();
    if (scene.sceneKind != SceneKind::Assembly) return false;
    std::vector<int> selected;
    scene.GetSelectedIndicesInSelectionOrder(selected, false);
    if (selected.size() < 2) {
        AppBase::ShowWarning(scene.DialogParent(), _("Not enough objects selected."), _("Warning"));
        return false;
    }
    // The list holds shared pointers because callers go on using the parts after RemovePart, when
    // an index may no longer fit. The deselection is not reverted if the boolean later fails.
    for (int index : selected) {
        scene.SetPartSelected(index, 0, false);
        parts.push_back(scene.objects[index]);
    }
    return true;
}

void GiveNewShapeId(Scene3D& scene, SceneData& part) {
    // The counter holds the last id given: at 7, the part gets 8 and the counter stays at 8. A
    // part without a shape uses up no id.
    if (part.shape.IsNull() || !part.cadShape) return;
    part.cadShape->SetId(++scene.shapeIdCounter);
}

// Intersect or Union ("name") of the selected parts into the part selected last.
bool CombineSelected(Scene3D& scene, const wxString& name, const AlgoPrecision* precision) {
    ObjectList parts;
    if (!precision || !SelectedForBoolean(scene, parts)) return false;
    const std::shared_ptr<SceneData> first = parts.front();
    // Taken before the boolean runs, because the result replaces the shape of this part.
    EditAction record = EditAction::Sharing(name, first);
    const bool done = name == "Union" ? SceneServices::Current().Union(parts, *precision)
                                      : SceneServices::Current().Intersect(parts, *precision);
    // The record is dropped here, so a failed boolean leaves no undo entry.
    if (!done) return false;

    GiveNewShapeId(scene, *first);
    scene.UpdatePartMapper(first->index, first->dataSet);
    // If parts 2, 5 and 7 were selected in that order, first is 7 and others holds 5, 2. The undo
    // list then receives the removals of 2 and 5, followed by the record of 7 on top.
    const ObjectList others(parts.begin() + 1, parts.end());
    scene.RemovePart(others, false, false);
    scene.RefreshPart(first);
    scene.SetViewDirection(scene.viewDirection[0], scene.viewDirection[1], scene.viewDirection[2], true);
    Lock lock(AppBase::AppLock());
    for (auto other = others.rbegin(); other != others.rend(); ++other)
        scene.undoList.push_back(EditAction::Removal("MultiDel", *other));
    scene.undoList.push_back(std::move(record));
    return true;
}

}  // namespace

bool Scene3D::Difference(const AlgoPrecision* precision, bool keepCutter) {
    ObjectList selected;
    if (!precision || !SelectedForBoolean(*this, selected)) return false;
    // The part selected last is the tool the user cuts with; every part selected before it is cut.
    const std::shared_ptr<SceneData> cutter = selected.front();
    const ObjectList targets(selected.begin() + 1, selected.end());
    std::vector<EditAction> records;
    // One record per target must exist before Subtract changes any shape, since the failure branch
    // restores from them.
    for (const auto& target : targets) records.push_back(EditAction::Sharing("Difference", target));

    const bool done = SceneServices::Current().Subtract(targets, {cutter}, *precision);
    if (!done) {
        // Targets cut before the one that failed get their shapes back.
        for (EditAction& record : records) record.Restore();
        // The single result does not tell which target failed, so every target is redrawn,
        // including those never cut. Nothing reaches the undo list and the cutter stays.
        for (const auto& target : targets) {
            UpdatePartMapper(target->index, target->dataSet);
            RefreshPart(target);
        }
        Render();
        return false;
    }
    for (const auto& target : targets) {
        GiveNewShapeId(*this, *target);
        UpdatePartMapper(target->index, target->dataSet);
        RefreshPart(target);
    }
    // The removal comes before the Difference records are pushed, so the flag on the last entry
    // links it to the first of them. The check is needed because back() on an empty list is
    // undefined.
    if (!keepCutter) {
        RemovePart({cutter}, true, false);
        Lock lock(AppBase::AppLock());
        if (!undoList.empty()) undoList.back().undoWithNext = true;
    }
    SetViewDirection(viewDirection[0], viewDirection[1], viewDirection[2], true);
    Lock lock(AppBase::AppLock());
    for (EditAction& record : records) undoList.push_back(std::move(record));
    return true;
}

bool Scene3D::Intersect(const AlgoPrecision* precision) {
    return CombineSelected(*this, "Intersect", precision);
}

// The text must match the comparison in CombineSelected exactly; any other name would run
// Intersect.
bool Scene3D::Union(const AlgoPrecision* precision) {
    return CombineSelected(*this, "Union", precision);
}

void Scene3D::SubdivideTriangles(int index, int maxPasses, int maxTriangles, double maxEdgeLength,
                                 double maxTriangleArea) {
    if (index < 0 || index >= static_cast<int>(objects.size())) return;
    const std::shared_ptr<SceneData> object = objects[index];
    if (!object || !object->dataSet) return;

    // The subdivision works on triangles, so polygons and strips are split first.
    vtkNew<vtkTriangleFilter> triangles;
    if (auto* poly = vtkPolyData::SafeDownCast(object->dataSet)) {
        triangles->SetInputData(poly);
    } else {
        // Other data sets, such as volume grids, are reduced to their outer surface, so the object
        // holds only a surface afterwards. The filter input keeps the surface output alive beyond
        // this block.
        vtkNew<vtkDataSetSurfaceFilter> surface;
        surface->SetInputData(object->dataSet);
        surface->Update();
        triangles->SetInputData(surface->GetOutput());
    }
    triangles->Update();
    vtkNew<vtkAdaptiveSubdivisionFilter> subdivision;
    subdivision->SetInputConnection(triangles->GetOutputPort());
    // Triangles over the edge or area limit are split, but the caps on passes and triangle count
    // can stop this early, leaving some larger ones.
    subdivision->SetMaximumEdgeLength(maxEdgeLength);
    subdivision->SetMaximumNumberOfTriangles(maxTriangles);
    subdivision->SetMaximumNumberOfPasses(maxPasses);
    subdivision->SetMaximumTriangleArea(maxTriangleArea);
    subdivision->Update();

    // The record keeps the data and the field table as they were, so undo brings the fields back.
    EditAction record("Subdivide Triangles", object, nullptr);
    // The copy has to precede the erase loop below, which empties the live table of all but the
    // coordinates.
    record.snapshots.front().TakeFieldTableCopy();
    {
        Lock lock(AppBase::AppLock());
        undoList.push_back(std::move(record));
        if (object->fieldTable) {
            // The new points carry none of the old point values: only the coordinates stay fields.
            for (auto it = object->fieldTable->begin(); it != object->fieldTable->end();) {
                if (it->first == "X" || it->first == "Y" || it->first == "Z") {
                    ++it;
                    continue;
                }
                // erase returns the next valid iterator, so the loop advances only for entries it
                // keeps.
                it = object->fieldTable->erase(it);
            }
        }
    }
    GiveNewShapeId(*this, *object);
    // The smart pointer keeps the mesh alive after the filter is destroyed on return.
    vtkSmartPointer<vtkPolyData> result = subdivision->GetOutput();
    object->SetDataSet(result);
    object->UpdateBounds();
    result->Modified();

    // A time series uses mapper 0 whichever step is changed: index 3 updates mapper 0, while
    // SetDisplayMode still gets 3.
    UpdatePartMapper(sceneKind == SceneKind::TimeSeries ? 0 : index, object->dataSet);
    if (sceneKind == SceneKind::Assembly)
        RefreshPart(object);
    else if (sceneKind == SceneKind::TimeSeries)
        SetDisplayMode(index, "Wireframe", true, false);
    Render();
}
