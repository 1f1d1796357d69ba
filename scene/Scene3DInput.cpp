// Keys and mouse of the 3-D view, measuring, the end of interactions, view directions and rotations.
#include <mutex>

#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkDistanceRepresentation2D.h>
#include <vtkDistanceWidget.h>
#include <vtkLODActor.h>
#include <vtkPointHandleRepresentation2D.h>
#include <vtkPointSet.h>
#include <vtkPropPicker.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkScalarBarActor.h>
#include <wx/intl.h>

#include "base/LogMessages.h"
#include "base/AppBase.h"
#include "scene/CadShapePicker.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"
#include "scene/SceneServices.h"
#include "scene/ViewKeys.h"

namespace {

// Check items of the View menu that keys of the view toggle.
constexpr int kBoundingBoxMenuItem = 10080;
constexpr int kScalarBarMenuItem = 10082;

}  // namespace

// ---- Keys ----------------------------------------------------------------------------------------

bool Scene3D::OnChar(char key) {
    // InterpretViewKey sees only this snapshot and decides what the key means; the switch below
    // carries it out. True tells the caller that the key is used up, false leaves it to others
    // such as the menus. Actions that find nothing to do still count as used, except where a case
    // returns by itself.
    ViewKeyState state;
    state.sceneKind = sceneKind;
    state.interactionState = interactionState;
    state.pickingKind = pickingKind;
    state.pendingKey = pendingKey;
    state.partCount = static_cast<int>(objects.size());
    const ViewKeyCommand command = InterpretViewKey(state, key);
    // Stored before the switch, so that the first key of a sequence is remembered for the next
    // call and a finished sequence is forgotten.
    pendingKey = command.pendingKey;

    switch (command.action) {
        case ViewKeyAction::None:
            // A key without an action is used up only if it is waiting for a second one.
            return pendingKey != 0;
        case ViewKeyAction::EndPickingAndDeselect: {
            // Collects whether anything changed, so the view is drawn once at the end, and not at
            // all if picking was off and no part was selected.
            bool changed = pickingKind != PickingKind::PickOff;
            SetPickingMode(PickingKind::PickOff, false, false);
            for (int i = 0; i < static_cast<int>(objects.size()); ++i) {
                if (!objects[i]->isSelected) continue;
                SetPartSelected(i, 0, false);
                changed = true;
            }
            if (changed) Render();
            break;
        }
        case ViewKeyAction::Zoom:
            // The factor gathers all zoom steps, as the camera does: two steps of 1.1 make 1.21.
            zoomFactor *= command.value;
            if (renderer) renderer->GetActiveCamera()->Zoom(command.value);
            Render();
            viewChanged = true;
            break;
        case ViewKeyAction::ToggleLighting:
            SetLighting(!lightingOn, true);
            break;
        case ViewKeyAction::ToggleMeasuring:
            // Picking and measuring both act on left clicks, so picking ends before measuring is
            // switched.
            if (pickingKind != PickingKind::PickOff) SetPickingMode(PickingKind::PickOff, false, false);
            // The existence of the widget is the on/off state of measuring, so there is no
            // separate flag to keep in step.
            SetMeasuring(!measureWidget);
            Render();
            break;
        case ViewKeyAction::RestartMeasuring:
            if (measureWidget) measureWidget->SetWidgetStateToStart();
            Render();
            break;
        case ViewKeyAction::StopAnimation:
            SceneServices::Current().Animate(*this, false, 0, 0, 0);
            if (frame) frame->SetAnimationButton(false);
            break;
        case ViewKeyAction::ApplyCut:
            if (cutIsVolume)
                ApplyVolumeCut();
            else
                ApplyPlaneCut();
            Render();
            break;
        case ViewKeyAction::CancelCut:
            EnableCutWidget(false, false);
            interactionState = InteractionState::NoInteraction;
            Render();
            break;
        case ViewKeyAction::ToggleCutSide:
            ToggleCutSide();
            break;
        case ViewKeyAction::EndMeasuring:
            SetMeasuring(false);
            break;
        case ViewKeyAction::StartAnimation:
            if (profile)
                SceneServices::Current().Animate(
                    *this, true, static_cast<int>(AppBase::GetAnimationModeIndex(profile->ShowcaseMode)),
                    profile->ShowcaseAngleIncr, profile->ShowcaseAngleMax);
            // A series that cannot play (one step, a filter that does not parse) keeps its Play tool.
            if (frame) frame->SetAnimationButton(interactionState == InteractionState::Animating);
            break;
        case ViewKeyAction::ToggleAllParts: {
            // The first part decides for all: if it is selected everything is deselected,
            // otherwise everything is selected. With only the second of three parts selected, all
            // three end up selected. This action needs at least one object, because front() is
            // read unchecked.
            const int mode = objects.front()->isSelected ? 0 : 1;
            for (int i = 0; i < static_cast<int>(objects.size()); ++i) SetPartSelected(i, mode, false);
            Render();
            break;
        }
        case ViewKeyAction::HidePart:
            if (selectedPart >= 0 && selectedPart < static_cast<int>(partActors.size()) &&
                partActors[selectedPart]) {
                SetPartShown(selectedPart, !partActors[selectedPart]->GetVisibility());
                Render();
            }
            break;
        case ViewKeyAction::JoinFaces:
            JoinFaces(command.flag);
            break;
        case ViewKeyAction::NextStep:
            NextStep();
            break;
        case ViewKeyAction::PreviousStep:
            PreviousStep();
            break;
        case ViewKeyAction::NextPart:
        case ViewKeyAction::PreviousPart: {
            if (pickingKind != PickingKind::PickOff) SetPickingMode(PickingKind::PickOff, false, false);
            const int n = static_cast<int>(objects.size());
            if (n >= 2) {
                std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
                // Both directions wrap around, and an index of -1 enters at the near end. With
                // three parts, next goes from 2 to 0 and from -1 to 0, and previous goes from 0 to
                // 2 and from -1 to 2.
                if (command.action == ViewKeyAction::NextPart)
                    selectedPart = selectedPart + 1 >= n || selectedPart < 0 ? 0 : selectedPart + 1;
                else
                    selectedPart = selectedPart <= 0 || selectedPart > n ? n - 1 : selectedPart - 1;
                for (int i = 0; i < n; ++i)
                    if (i != selectedPart) SetPartSelected(i, 0, false);
                // The others were deselected without drawing, and this call draws once for all of
                // them.
                SetPartSelected(selectedPart, -1, true);
            } else if (n == 1) {
                // With a single part there is nothing to move to, so the key switches its
                // selection on and off.
                SetPartSelected(0, -1, true);
            }
            break;
        }
        case ViewKeyAction::SubShapeChoice:
            subShapeChoice = command.number;
            PostLogMessage(wxString::Format(_("Pick Face offset is %d."), command.number), "YELLOW");
            break;
        case ViewKeyAction::DeletePart:
            // Only a selected part: without one the key is left to the Object menu's Delete, which
            // deletes what is selected or says that nothing is.
            if (selectedPart < 0 || selectedPart >= static_cast<int>(objects.size()) ||
                !objects[selectedPart]->isSelected)
                return false;
            DeletePart(selectedPart, true);
            break;
        case ViewKeyAction::RotateCamera:
            RotateCamera(command.value, command.flag, true);
            break;
        case ViewKeyAction::PlaneCut:
            StartPlaneCut(command.normal[0], command.normal[1], command.normal[2]);
            break;
        case ViewKeyAction::VolumeCut:
            StartVolumeCut();
            break;
        case ViewKeyAction::EditPartProperties:
            SceneServices::Current().EditPartProperties(*this, command.flag);
            break;
        case ViewKeyAction::ClearPointHistory:
            pointHistory.clear();
            PostLogMessage("Point History cleared.");
            break;
        case ViewKeyAction::SetPickingKind:
            SetPickingMode(command.pickingKind, true, false);
            break;
        case ViewKeyAction::ToggleAnimationRange:
            useAnimationRange[0] = !useAnimationRange[0];
            viewChanged = true;
            PostLogMessage(
                wxString::Format("Aggregate Scalar Bar Range is %s", useAnimationRange[0] ? "On" : "Off"));
            break;
        case ViewKeyAction::EditScalarBarSettings:
            if (frame) frame->QueueScalarBarSettings(this);
            break;
        case ViewKeyAction::ToggleScalarBar:
            showScalarBar = !showScalarBar;
            // showScalarBar is the user's wish, and the menu item follows it. The bar itself also
            // needs a colour field, so the item can be checked while no bar is visible.
            if (scalarBarActor) scalarBarActor->SetVisibility(showScalarBar && !colorFieldName.empty());
            Render();
            if (frame) frame->CheckViewMenuItem(kScalarBarMenuItem, showScalarBar);
            viewChanged = true;
            break;
        case ViewKeyAction::ToggleBoundingBox:
            ShowBoundingBox(!boundingBoxActor);
            // The actor is looked at again after the call, so the menu shows whether a box is
            // really there and not what was asked for.
            if (frame) frame->CheckViewMenuItem(kBoundingBoxMenuItem, boundingBoxActor != nullptr);
            break;
        case ViewKeyAction::SetDisplayMode:
            SetDisplayMode(-1, command.mode, true, true);
            break;
        case ViewKeyAction::ShowVectors:
            // Vectors is set even if it is already the current mode: SetDisplayMode does not
            // return early for it, so a changed definition is drawn.
            if (frame && frame->SetupVectors(this)) SetDisplayMode(-1, "Vectors", true, true);
            break;
    }
    return true;
}

// ---- Mouse ---------------------------------------------------------------------------------------

void Scene3D::OnMouse(unsigned long eventId) {
    // Deals with mouse events that the interactor also offers to the camera style. A case that
    // uses a click sets the abort flag on the command registered for it, which stops the event
    // there; returning without the flag lets the camera have it.
    if (!interactor) return;
    switch (eventId) {
        case vtkCommand::RightButtonPressEvent: {
            if (sceneKind != SceneKind::Assembly || !renderer) return;
            if (!propPicker) propPicker = vtkSmartPointer<vtkPropPicker>::New();
            const int* position = interactor->GetEventPosition();
            // A click beside the parts goes on to the camera style.
            if (!propPicker->Pick(position[0], position[1], 0.0, renderer)) return;
            if (pickingKind != PickingKind::PickOff) SetPickingMode(PickingKind::PickOff, false, false);
            int index = 0;
            if (vtkProp* prop = propPicker->GetViewProp()) {
                for (size_t i = 0; i < partActors.size(); ++i)
                    if (partActors[i].GetPointer() == prop) index = static_cast<int>(i);
                // Shift keeps the other parts selected. SelectPart toggles, so a second click on
                // the same part deselects it.
                SelectPart(index, true, interactor->GetShiftKey() != 0, true);
            }
            if (vtkCommand* command = interactor->GetCommand(rightPressTag)) command->AbortFlagOn();
            return;
        }
        case vtkCommand::LeftButtonPressEvent: {
            // With picking off, a left press is left entirely to the camera.
            if (pickingKind == PickingKind::PickOff) return;
            const bool picked =
                pickingKind == PickingKind::PickPoint
                    ? OnPointPicked()
                    : OnShapePicked(interactor->GetShiftKey() != 0, interactor->GetControlKey() != 0);
            // A consumed click does not turn the camera.
            if (picked)
                if (vtkCommand* command = interactor->GetCommand(leftPressTag)) command->AbortFlagOn();
            return;
        }
        case vtkCommand::InteractionEvent:
            viewChanged = true;
            return;
        default:
            return;
    }
}

// ---- Measuring -----------------------------------------------------------------------------------

void Scene3D::SetMeasuring(bool on) {
    // Switching on builds the widget, its representation and a picker; switching off drops them,
    // so each measurement starts afresh. Asking for the state that already holds, or for measuring
    // without an interactor, changes nothing.
    if (on && !measureWidget && interactor) {
        measureWidget = vtkSmartPointer<vtkDistanceWidget>::New();
        measureWidget->SetInteractor(interactor);
        measureRepresentation = vtkSmartPointer<vtkDistanceRepresentation2D>::New();
        vtkNew<vtkPointHandleRepresentation2D> handle;
        // VTK uses this handle as a model from which it makes those of the two ends, so it is set
        // before the representation goes to the widget.
        measureRepresentation->SetHandleRepresentation(handle);
        measureWidget->SetRepresentation(measureRepresentation);
        // The command is made once and used again each time measuring is switched on. It holds a
        // raw pointer to the scene.
        if (!measureObserver_) {
            measureObserver_ = vtkSmartPointer<vtkCallbackCommand>::New();
            measureObserver_->SetClientData(this);
            measureObserver_->SetCallback(
                [](vtkObject*, unsigned long eventId, void* clientData, void* callData) {
                    static_cast<Scene3D*>(clientData)->OnMeasureInteraction(eventId, callData);
                });
        }
        measureWidget->AddObserver(vtkCommand::StartInteractionEvent, measureObserver_);
        measureWidget->AddObserver(vtkCommand::EndInteractionEvent, measureObserver_);
        measureWidget->AddObserver(vtkCommand::PlacePointEvent, measureObserver_);
        // Its own picker: the ends snap to data points without changing the view's picker.
        pointPicker = vtkSmartPointer<vtkCellPicker>::New();
        pointPicker->PickClippingPlanesOff();
        // The tolerance is a fraction of the window's diagonal: with a diagonal of 1000 pixels, a
        // data point within about 5 pixels is found.
        pointPicker->SetTolerance(0.005);
        interactionState = InteractionState::Measuring;
        measureWidget->On();
    } else if (!on && measureWidget) {
        if (interactor) interactor->SetPicker(nullptr);
        pointPicker = nullptr;
        measureWidget->Off();
        // Removing by command takes off all three registrations at once.
        measureWidget->RemoveObserver(measureObserver_);
        measureWidget = nullptr;
        measureRepresentation = nullptr;
        interactionState = InteractionState::NoInteraction;
    }
    // The message reads the widget and not the argument, so it says Off when measuring could not
    // be started.
    PostLogMessage(wxString::Format("Measuring is %s", measureWidget ? "On" : "Off"));
}

// Moves the end that was just placed or dragged onto the data point under it. If no point is found
// there, the end stays where the user put it.
void Scene3D::OnMeasureInteraction(unsigned long eventId, void* callData) {
    if (!measureWidget || !measureRepresentation) return;
    int handle = -1;
    switch (eventId) {
        case vtkCommand::StartInteractionEvent:
            // No distance label while an end is dragged.
            measureRepresentation->SetLabelFormat("");
            return;
        case vtkCommand::EndInteractionEvent:
            measureRepresentation->SetLabelFormat("%g");
            // While the line is still being defined, ends are reported by PlacePointEvent, so this
            // event moves an end only afterwards. The label format is restored before the test and
            // thus comes back in either case.
            if (measureWidget->GetWidgetState() != vtkDistanceWidget::Manipulate || !callData) return;
            handle = *static_cast<int*>(callData);
            break;
        case vtkCommand::PlacePointEvent:
            if (!callData) return;
            handle = *static_cast<int*>(callData);
            break;
        default:
            return;
    }
    // The picker goes when picking is switched meanwhile.
    if ((handle != 0 && handle != 1) || !pointPicker || !renderer) return;
    double display[3] = {0, 0, 0};
    if (handle == 0)
        measureRepresentation->GetPoint1DisplayPosition(display);
    else
        measureRepresentation->GetPoint2DisplayPosition(display);
    if (!pointPicker->Pick(display[0], display[1], 0.0, renderer)) return;
    const vtkIdType point = pointPicker->GetPointId();
    if (point < 0 || !pointPicker->GetActor()) return;
    std::shared_ptr<SceneData> object;
    // In a time series the actor does not say which step it shows, so the object comes from the
    // current index. In the other kinds the picked actor leads to its object.
    if (sceneKind == SceneKind::TimeSeries) {
        if (currentIndex >= 0 && currentIndex < static_cast<int>(objects.size()))
            object = objects[currentIndex];
    } else {
        object = FindSceneDataOfActor(pointPicker->GetActor());
    }
    if (!object) return;
    // The picker's point number counts in the data that is drawn. Point 5 of the filtered data is
    // in general another point than number 5 of the full set, so the filtered data is used
    // whenever it exists.
    vtkPointSet* data = object->filteredDataSet ? static_cast<vtkPointSet*>(object->filteredDataSet)
                                                : object->dataSet.GetPointer();
    if (!data || point >= data->GetNumberOfPoints()) return;
    double world[3];
    data->GetPoint(point, world);
    if (handle == 0) {
        measureRepresentation->SetPoint1WorldPosition(world);
        // When the first end has just been placed, the second is put on the same spot, so the line
        // starts with zero length at the snapped point and not where the click was.
        if (measureWidget->GetWidgetState() == vtkDistanceWidget::Define)
            measureRepresentation->SetPoint2WorldPosition(world);
    } else {
        measureRepresentation->SetPoint2WorldPosition(world);
    }
}

// ---- Ending interactions -------------------------------------------------------------------------

void Scene3D::CancelInteraction() {
    // Each kind of interaction is ended by its own routine, which also puts its tools and widgets
    // away.
    switch (interactionState) {
        case InteractionState::Animating:
            SceneServices::Current().Animate(*this, false, 0, 0, 0);
            break;
        case InteractionState::CutWidgetActive:
            // Off also ends a plane cut that was not accepted, with its live plane and its tool, as
            // the tool's Cancel does: else the page would keep cutting after it was left.
            EnableCutWidget(false, false);
            interactionState = InteractionState::NoInteraction;
            break;
        case InteractionState::Measuring:
            SetMeasuring(false);
            break;
        case InteractionState::EditingGeometry:
            // The edit's changes and record stay; the dialog must not hold on to the page.
            if (frame) frame->EditGeometryEnded(this);
            break;
        default:
            break;
    }
    // Picking is kept in pickingKind and not in the interaction state, so it is ended here
    // whatever was running.
    SetPickingMode(PickingKind::PickOff, false, false);
    interactionState = InteractionState::NoInteraction;
}

void Scene3D::EndEditGeometry(bool cancelled) {
    // Acts only while an edit is open, so a second call for the same edit does nothing.
    if (interactionState != InteractionState::EditingGeometry) return;
    // A cancelled edit leaves no record to undo (the dialog has put the object back already).
    if (cancelled) {
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        // The last record is removed only if it is that of the geometry edit, so an earlier action
        // stays undoable when the edit had recorded nothing.
        if (!undoList.empty() && undoList.back().name == "Edit Geometry") undoList.pop_back();
    }
    // Cleared before the host is told, so that a call back into this method returns at once.
    interactionState = InteractionState::NoInteraction;
    if (frame) frame->EditGeometryEnded(this);
    if (sceneKind == SceneKind::TimeSeries) SelectStep(currentIndex, true, 0);
}

// ---- Camera --------------------------------------------------------------------------------------

void Scene3D::SetViewDirection(double dx, double dy, double dz, bool render) {
    // The direction is the offset from the scene centre to the camera, so (0, 0, 1) looks down
    // from above. Without an active object there is no centre to aim at; the camera is merely
    // reset and the stored direction stays.
    if (!renderer) return;
    std::shared_ptr<SceneData> active = GetActiveSceneData();
    if (!active) {
        renderer->ResetCamera();
        if (interactor) interactor->Render();
        return;
    }
    viewDirection[0] = dx;
    viewDirection[1] = dy;
    viewDirection[2] = dz;
    rotationDone = 0;
    // A flat object is seen from above its own plane, wherever that plane lies.
    const double z = active->isFlat ? active->bounds[5] + 1.0 : sceneCenter[2] + dz;
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->SetPosition(sceneCenter[0] + dx, sceneCenter[1] + dy, z);
    // The up vector must not be parallel to the line of sight. Looking along y therefore needs z
    // as up: with dy = -1 it is (0, 0, 1), and with dy = 1 it is (0, 0, -1). Without a y part, y
    // itself can be up.
    if (dy != 0)
        camera->SetViewUp(0, 0, -dy);
    else
        camera->SetViewUp(0, 1, 0);
    camera->SetFocalPoint(sceneCenter);
    // Keeps the direction set above and moves the camera along it until the scene bounds fit, so
    // the length of the given offset does not matter.
    renderer->ResetCamera(sceneBounds);
    if (render) Render();
    viewChanged = true;
}

// Turns the camera by an angle in degrees around its focal point, sideways for azimuth and up or
// down otherwise. Without an active object the view is only reset.
void Scene3D::RotateCamera(double angle, bool azimuth, bool render) {
    if (!renderer) return;
    if (!GetActiveSceneData()) {
        renderer->ResetCamera();
        if (interactor) interactor->Render();
        return;
    }
    vtkCamera* camera = renderer->GetActiveCamera();
    if (azimuth) {
        camera->Azimuth(angle);
    } else {
        camera->Elevation(angle);
        // Elevation leaves the up vector alone, so repeated steps would bring the line of sight
        // parallel to it and the view would break down. Azimuth turns about the up vector and does
        // not need this.
        camera->OrthogonalizeViewUp();
    }
    if (render) Render();
    viewChanged = true;
}
