// Plane cuts, volume cuts and the outline of the scene bounds.
#include <algorithm>
#include <cmath>

#include <vtkBoxRepresentation.h>
#include <vtkBoxWidget2.h>
#include <vtkCellArray.h>
#include <vtkImplicitPlaneWidget.h>
#include <vtkLODActor.h>
#include <vtkPlane.h>
#include <vtkPlaneCollection.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <wx/app.h>
#include <wx/intl.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "base/LogMessages.h"
#include "base/AppBase.h"
#include "scene/CutTools.h"
#include "scene/EditAction.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"
#include "scene/SceneServices.h"

namespace {

// StartPlaneCut refuses a further cut once the main mapper holds this many planes. VTK's mappers
// support no more than six clipping planes, and the message shown on refusal spells out the
// number, so both must change together.
constexpr int MaxClippingPlanes = 6;

// A mapper has no plane collection until a first plane is added, so a null mapper and a missing
// collection both count as zero.
int PlaneCount(vtkMapper* mapper) {
    vtkPlaneCollection* planes = mapper ? mapper->GetClippingPlanes() : nullptr;
    return planes ? planes->GetNumberOfItems() : 0;
}

// In both scene kinds only the first actor's mapper is clipped alongside the main mapper. Null
// when there is no actor, which the plane helpers accept.
vtkMapper* FirstPartMapper(const std::vector<vtkSmartPointer<vtkLODActor>>& actors) {
    return actors.empty() || !actors[0] ? nullptr : actors[0]->GetMapper();
}

// The plane being dragged is the last one, because StartPlaneCut appends it; the planes before it
// belong to cuts already accepted. Collection indices start at 0, hence n - 1. The collection is
// edited behind the mapper's back, so the mapper is marked modified by hand.
void RemoveLastPlane(vtkMapper* mapper) {
    const int n = PlaneCount(mapper);
    if (n <= 0) return;
    mapper->GetClippingPlanes()->RemoveItem(n - 1);
    mapper->Modified();
}

// Swaps only the plane of the cut in progress and leaves accepted cuts alone. With no planes it
// does nothing rather than add one, so the count never grows while dragging.
void ReplaceLastPlane(vtkMapper* mapper, vtkPlane* plane) {
    const int n = PlaneCount(mapper);
    if (n <= 0) return;
    mapper->GetClippingPlanes()->ReplaceItem(n - 1, plane);
    mapper->Modified();
}

// A mapper without input would only complain.
void UpdateMapper(vtkMapper* mapper) {
    if (mapper && mapper->GetInputAlgorithm()) mapper->Update();
}

// Null both when there is no widget and when its representation is of another class, so callers
// need a single check.
vtkBoxRepresentation* BoxOf(vtkBoxWidget2* widget) {
    return widget ? vtkBoxRepresentation::SafeDownCast(widget->GetRepresentation()) : nullptr;
}

// Keys go back to the 3-D view once a tool dialog is shown.
void FocusView(vtkRenderWindowInteractor* interactor) {
    // The cast succeeds only when the interactor is also a wx window; with any other interactor
    // the focus stays where it is.
    if (auto* window = dynamic_cast<wxWindow*>(interactor)) window->SetFocus();
}

}  // namespace

// Sizes the plane widget's normal arrow relative to the diagonal of the bounds. For bounds of 100
// x 10 x 10 the diagonal is about 101: a cut along x gives 0.6 * 100 / 101, about 0.59, while a
// cut along z gives about 0.06 and is raised to the minimum of 0.35.
double Scene3D::PlaneCutDiagonalRatio(const double normal[3], const double bounds[6], int* axis) {
    double extent = 0;
    int cutAxis = 0;
    for (int i = 0; i < 3; ++i) {
        // The last non-zero component wins, so an oblique normal such as (1, 0, 1) is treated as
        // axis 2. A zero normal leaves axis 0 and extent 0, which ends at the minimum ratio.
        if (normal[i] != 0) {
            extent = bounds[2 * i + 1] - bounds[2 * i];
            cutAxis = i;
        }
    }
    if (axis) *axis = cutAxis;
    const double dx = bounds[1] - bounds[0], dy = bounds[3] - bounds[2], dz = bounds[5] - bounds[4];
    const double diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The tests keep a flat or inverted box from dividing by zero or giving a negative ratio.
    const double ratio = extent > 0 && diagonal > 0 ? 0.6 * extent / diagonal : 0.0;
    return std::max(0.35, ratio);
}

// ---- Plane cuts ----------------------------------------------------------------------------------

void Scene3D::StartPlaneCut(double nx, double ny, double nz) {
    if (boxWidget) boxWidget->Off();
    SetPickingMode(PickingKind::PickOff, false, false);
    if (!planeWidget || !currentObject || !mainMapper) return;
    // Checked before the widget or any state is touched, so a refused cut leaves the accepted
    // planes and planeCutLive as they were.
    if (PlaneCount(mainMapper) >= MaxClippingPlanes) {
        PostLogMessage(_("Maximum of 6 clipping planes allowed."), "CORAL");
        return;
    }

    const double normal[3] = {nx, ny, nz};
    int axis = 0;
    planeWidget->SetDiagonalRatio(PlaneCutDiagonalRatio(normal, currentObject->bounds, &axis));
    // The widget may clamp the origin it is given into its outline, so it gets a copy.
    double origin[3] = {currentObject->center[0], currentObject->center[1], currentObject->center[2]};
    planeWidget->SetOrigin(origin);
    planeWidget->SetNormal(nx, ny, nz);
    planeWidget->UpdatePlacement();
    interactionState = InteractionState::CutWidgetActive;
    cutIsVolume = false;
    if (planeWidget->GetInteractor()) planeWidget->On();
    viewChanged = true;

    vtkNew<vtkPlane> plane;
    planeWidget->GetPlane(plane);
    mainMapper->AddClippingPlane(plane);
    // From here on the last plane is provisional: UpdateCutPlane moves it, ApplyPlaneCut keeps it
    // and EnableCutWidget(false, ...) takes it off. It must be set before the UpdateCutPlane call
    // below, which returns at once without it.
    planeCutLive = true;
    UpdateMapper(mainMapper);
    if (vtkMapper* partMapper = FirstPartMapper(partActors)) partMapper->AddClippingPlane(plane);
    if (mainActor) mainActor->VisibilityOn();

    UpdateCutPlane(false);
    Render();

    if (CutPlaneTool* tool = frame ? frame->GetPlaneCutTool(true) : nullptr) {
        tool->Setup(this, currentObject, axis, currentObject->center[axis]);
        tool->ShowTool(true);
        FocusView(interactor);
    }
}

// Moves the plane along one axis and keeps the other two origin coordinates. The tool's position
// is not written back, as the new value is the caller's own.
void Scene3D::SetCutPlanePosition(double position, int axis) {
    if (!planeWidget || axis < 0 || axis > 2) return;
    double origin[3];
    planeWidget->GetOrigin(origin);
    origin[axis] = position;
    planeWidget->SetOrigin(origin);
    planeWidget->UpdatePlacement();
    UpdateCutPlane(false);
    Render();
}

// Copies the widget's plane into a fresh vtkPlane and puts that one object in place of the last
// plane of both mappers, so they clip alike. Pass writeBack when the change came from the view, so
// that the tool shows the new position. Rendering is left to the caller.
void Scene3D::UpdateCutPlane(bool writeBack) {
    if (!planeCutLive || !planeWidget || PlaneCount(mainMapper) <= 0) return;
    vtkNew<vtkPlane> plane;
    planeWidget->GetPlane(plane);
    ReplaceLastPlane(mainMapper, plane);
    UpdateMapper(mainMapper);
    ReplaceLastPlane(FirstPartMapper(partActors), plane);
    if (!writeBack) return;
    if (CutPlaneTool* tool = frame ? frame->GetPlaneCutTool(false) : nullptr) {
        const int axis = tool->GetCutAxis();
        if (axis >= 0 && axis <= 2) tool->ShowCutPosition(plane->GetOrigin()[axis]);
    }
}

void Scene3D::ApplyPlaneCut() {
    if (CutPlaneTool* tool = frame ? frame->GetPlaneCutTool(false) : nullptr) tool->ShowTool(false);
    // Only a live plane is kept and recorded: a record without its plane would make undo take off
    // the plane of an earlier cut (a seventh cut that was refused, then accepted by key).
    if (planeCutLive) {
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        undoList.push_back(EditAction("Cut Plane", currentObject, nullptr));
        // Must be cleared before EnableCutWidget below, which would otherwise remove the plane
        // just accepted.
        planeCutLive = false;
    }
    EnableCutWidget(false, false);
    interactionState = InteractionState::NoInteraction;
}

void Scene3D::OnPlaneWidgetEvent(unsigned long eventId) {
    if (eventId == vtkCommand::StartInteractionEvent) {
        if (mainActor) mainActor->VisibilityOn();
    } else if (eventId == vtkCommand::InteractionEvent) {
        UpdateCutPlane(true);
    }
}

// ---- Volume cuts ---------------------------------------------------------------------------------

namespace {

// A volume cut works on the selected part of an assembly, or on the current step of a time series.
// Null when no valid part is selected.
std::shared_ptr<SceneData> VolumeCutTarget(Scene3D& scene) {
    if (scene.sceneKind == SceneKind::Assembly) {
        if (scene.selectedPart < 0 || scene.selectedPart >= static_cast<int>(scene.objects.size()))
            return nullptr;
        return scene.objects[scene.selectedPart];
    }
    return scene.currentObject;
}

}  // namespace

void Scene3D::StartVolumeCut() {
    SetPickingMode(PickingKind::PickOff, false, false);
    // Each volume cut starts by keeping the inside; ToggleCutSide flips this while the box is
    // shown.
    keepOutside = false;
    std::shared_ptr<SceneData> target = VolumeCutTarget(*this);
    vtkBoxRepresentation* box = BoxOf(boxWidget);
    if (!target || !box) return;
    // The box is fitted to what is displayed, so a filtered subset gets a box of its own size.
    vtkPointSet* data =
        target->filteredDataSet ? static_cast<vtkPointSet*>(target->filteredDataSet) : target->dataSet.Get();
    if (!data) return;

    box->PlaceWidget(data->GetBounds());
    // Read back after placing, since the representation may scale the bounds it is given.
    // ApplyVolumeCut compares against these values to tell whether the box was moved.
    const double* placed = box->GetBounds();
    std::copy(placed, placed + 6, volumeCutStartBounds);
    interactionState = InteractionState::CutWidgetActive;
    cutIsVolume = true;
    box->SetInteractionState(vtkBoxRepresentation::Outside);
    if (boxWidget->GetInteractor()) boxWidget->On();
    viewChanged = true;
    Render();

    if (CutVolumeTool* tool = frame ? frame->GetVolumeCutTool(true) : nullptr) {
        tool->Setup(this, target);
        tool->ShowTool(true);
        FocusView(interactor);
    }
}

void Scene3D::OnBoxWidgetEvent(unsigned long eventId) {
    if (eventId != vtkCommand::InteractionEvent) return;
    vtkBoxRepresentation* box = BoxOf(boxWidget);
    CutVolumeTool* tool = frame ? frame->GetVolumeCutTool(true) : nullptr;
    if (box && tool) tool->SetBounds(box->GetBounds());
}

void Scene3D::ApplyVolumeCut() {
    if (CutVolumeTool* tool = frame ? frame->GetVolumeCutTool(false) : nullptr) tool->ShowTool(false);
    EnableCutWidget(false, false);
    interactionState = InteractionState::NoInteraction;

    vtkBoxRepresentation* box = BoxOf(boxWidget);
    std::shared_ptr<SceneData> target = VolumeCutTarget(*this);
    if (!box || !target) return;
    double bounds[6];
    // GetBounds returns storage owned by the representation, so the values are copied before
    // further use.
    std::copy(box->GetBounds(), box->GetBounds() + 6, bounds);
    // An untouched box yields the very same doubles, so exact comparison works. Nothing is cut or
    // recorded then, whichever side is chosen.
    if (std::equal(bounds, bounds + 6, volumeCutStartBounds)) return;

    const EditActionCutParams params(bounds, keepOutside);
    const bool assembly = sceneKind == SceneKind::Assembly;
    // In a time series the record holds every step; the current one is copied now, the others when
    // the cut reaches them.
    EditAction record("Cut Volume", assembly ? target : currentObject, assembly ? nullptr : &objects);
    bool cut = false;
    {
        std::unique_ptr<wxBusyCursor> busy(wxTheApp ? new wxBusyCursor : nullptr);
        cut = SceneServices::Current().IntersectWithBoundingBox(*target, bounds, keepOutside);
    }
    // The record and its parameters are still local here, so a failed cut leaves no undo entry.
    if (!cut) return;  // the operation has shown its message

    {
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        // Both lists grow together: ApplyPendingVolumeCuts pairs the k-th "Cut Volume" record with
        // the k-th parameters. Code that removes one must remove the other.
        undoList.push_back(std::move(record));
        cutParamsList.push_back(params);
    }
    if (assembly) {
        RefreshPart(target);
        UpdatePartMapper(selectedPart, target->dataSet);
    } else {
        ResetFilters();
        SelectStep(currentIndex, false, 0);
    }
}

// Brings the current step up to date with volume cuts made while another step was shown. Cuts are
// replayed in undo order, so with two pending cuts the first snapshot holds the uncut step and the
// second holds the step after the first cut.
void Scene3D::ApplyPendingVolumeCuts() {
    if (sceneKind != SceneKind::TimeSeries || currentIndex < 0) return;
    size_t k = 0;
    for (EditAction& record : undoList) {
        // Plane cuts and other edits share the undo list but have no entry in cutParamsList, so k
        // advances only on volume cuts.
        if (record.name != "Cut Volume") continue;
        if (k >= cutParamsList.size()) break;
        const EditActionCutParams& params = cutParamsList[k++];
        if (currentIndex >= static_cast<int>(record.snapshots.size())) continue;
        EditActionSceneData& snapshot = record.snapshots[currentIndex];
        // A step already cut, or already tried, is passed over; this makes repeated calls
        // harmless.
        if (snapshot.isCurrent || !snapshot.object) continue;
        // The step's state before this cut, taken only now that the cut reaches it.
        snapshot.TakeCopies();
        if (SceneServices::Current().IntersectWithBoundingBox(*snapshot.object, params.box,
                                                              params.keepOutside)) {
            // The filtered data was made from the uncut geometry and no longer matches.
            snapshot.object->filteredDataSet = nullptr;
        } else {
            // The step did not change, so there is nothing for undo to restore and the copies are
            // released.
            snapshot.polyDataCopy = nullptr;
            snapshot.shapeCopy = nullptr;
        }
        // Also after a failure, so that the step is not tried again.
        snapshot.isCurrent = true;
    }
}

// Gives a newly added step a place in each earlier volume cut without cutting it yet. Snapshots
// are looked up by step index, so steps must be added in the same order as in objects.
void Scene3D::AddStepToVolumeCuts(const std::shared_ptr<SceneData>& step) {
    if (sceneKind != SceneKind::TimeSeries || !step) return;
    std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
    for (EditAction& record : undoList) {
        if (record.name != "Cut Volume") continue;
        EditActionSceneData snapshot;
        snapshot.object = step;
        record.snapshots.push_back(std::move(snapshot));
    }
}

// ---- Turning the widgets on and off ---------------------------------------------------------------

void Scene3D::EnableCutWidget(bool on, bool volume) {
    if (on) {
        cutIsVolume = volume;
        if (volume) {
            if (vtkBoxRepresentation* box = BoxOf(boxWidget)) {
                box->SetInteractionState(vtkBoxRepresentation::Outside);
                if (boxWidget->GetInteractor()) boxWidget->On();
            }
        } else if (planeWidget && planeWidget->GetInteractor()) {
            planeWidget->On();
        }
        return;
    }

    if (boxWidget) boxWidget->Off();
    if (frame) {
        CutVolumeTool* volumeTool = frame->GetVolumeCutTool(false);
        if (volumeTool && volumeTool->IsToolShown()) volumeTool->ShowTool(false);
        CutPlaneTool* planeTool = frame->GetPlaneCutTool(false);
        if (planeTool && planeTool->IsToolShown()) planeTool->ShowTool(false);
    }
    if (!planeWidget) return;
    // A plane still live at this point was never accepted, so switching off cancels the cut and
    // restores both mappers to their earlier planes.
    if (planeCutLive) {
        RemoveLastPlane(mainMapper);
        RemoveLastPlane(FirstPartMapper(partActors));
        planeCutLive = false;
    }
    planeWidget->Off();
}

// For a volume cut only the flag changes, and ApplyVolumeCut reads it later. For a plane cut the
// normal is reversed, which shows at once because VTK keeps the side the normal points to.
void Scene3D::ToggleCutSide() {
    if (cutIsVolume) {
        keepOutside = !keepOutside;
        PostLogMessage(wxString::Format("Cut Volume: %s", keepOutside ? "Outside" : "Inside"));
        return;
    }
    if (!planeWidget) return;
    double normal[3];
    planeWidget->GetNormal(normal);
    planeWidget->SetNormal(-normal[0], -normal[1], -normal[2]);
    UpdateCutPlane(true);
    Render();
}

// ---- Bounding box --------------------------------------------------------------------------------

void Scene3D::ShowBoundingBox(bool show) {
    if (sceneKind != SceneKind::TimeSeries) return;
    // The outline is built from the bounds and background at this moment. Showing it again while
    // it exists changes nothing; hiding drops the actor, so the next show picks up new values.
    if (show && !boundingBoxActor) {
        vtkNew<vtkPolyDataMapper> mapper;
        boundingBoxActor = vtkSmartPointer<vtkActor>::New();
        // Picks must reach the model rather than the box around it.
        boundingBoxActor->PickableOff();
        boundingBoxActor->SetMapper(mapper);
        boundingBoxActor->GetProperty()->SetRepresentation(VTK_WIREFRAME);
        double luminance = 0;
        if (profile) {
            const auto& c = profile->BackgroundColor;
            luminance = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
        }
        // White lines on a dark background, black on a light one: a grey of 0.2 gives luminance
        // 0.2 and white, a grey of 0.5 gives black. Without a profile the luminance stays 0 and
        // the lines are white.
        const double shade = luminance < 0.4 ? 1.0 : 0.0;
        boundingBoxActor->GetProperty()->SetColor(shade, shade, shade);

        const double* b = sceneBounds;
        vtkNew<vtkPoints> points;
        points->Allocate(8, 1000);
        // Corners 0 to 3 go round the low z face and 4 to 7 lie above them in the same order, so
        // corner 6 is (b[1], b[3], b[5]). The face table below depends on this numbering.
        for (int z = 0; z < 2; ++z) {
            points->InsertNextPoint(b[0], b[2], b[4 + z]);
            points->InsertNextPoint(b[1], b[2], b[4 + z]);
            points->InsertNextPoint(b[1], b[3], b[4 + z]);
            points->InsertNextPoint(b[0], b[3], b[4 + z]);
        }
        static const vtkIdType faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {7, 6, 2, 3},
                                              {4, 5, 1, 0}, {0, 4, 7, 3}, {5, 1, 2, 6}};
        vtkNew<vtkCellArray> polys;
        for (const auto& face : faces) polys->InsertNextCell(4, face);
        vtkNew<vtkPolyData> outline;
        outline->SetPoints(points);
        outline->SetPolys(polys);
        mapper->SetInputData(outline);
        if (renderer) renderer->AddActor(boundingBoxActor);
        boundingBoxActor->VisibilityOn();
    } else if (!show && boundingBoxActor) {
        boundingBoxActor->VisibilityOff();
        if (renderer) renderer->RemoveActor(boundingBoxActor);
        boundingBoxActor = nullptr;
    }
    Render();
}
