// Objects entering a scene, their actors and tree items, and moving through steps, slices and parts.

#include <algorithm>
#include <regex>

#include <vtkBalloonRepresentation.h>
#include <vtkBalloonWidget.h>
#include <vtkCamera.h>
#include <vtkCellData.h>
#include <vtkCellType.h>
#include <vtkGeometryFilter.h>
#include <vtkHedgeHog.h>
#include <vtkImageData.h>
#include <vtkImageViewer2.h>
#include <vtkImplicitPlaneWidget.h>
#include <vtkLODActor.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkProperty2D.h>
#include <vtkRenderer.h>
#include <vtkTextProperty.h>
#include <wx/event.h>
#include <wx/intl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "base/FrameEvents.h"
#include "base/Helpers.h"
#include "base/LogMessages.h"
#include "base/AppBase.h"
#include "scene/CadShape.h"
#include "scene/FieldArrays.h"
#include "scene/ImageGreyRange.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"
#include "scene/SceneLODActor.h"
#include "scene/ScenePanel.h"
#include "scene/ScenePolyDataMapper.h"
#include "scene/vtkHoverCallback.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Mappers draw poly data; any other point set goes through its surface.
vtkSmartPointer<vtkPolyData> AsPolyData(vtkPointSet* data) {
    // Null goes through as null, so SetMapperInput can use it to empty a mapper.
    if (!data) return nullptr;
    // Poly data is handed on as the same object, not copied, so the mapper sees later changes made
    // to it.
    if (auto* poly = vtkPolyData::SafeDownCast(data)) return poly;
    vtkNew<vtkGeometryFilter> surface;
    surface->SetInputData(data);
    surface->Update();
    // The returned smart pointer takes its own reference to the output before the local filter is
    // destroyed. The surface is a snapshot: changes to the source data need another call.
    return surface->GetOutput();
}

// The part name a profile's name filter gives a file name: the one capture group of an expression
// that matches the whole name. Anything else (no match, a partial match, no group or several, an
// invalid expression) gives an empty name.
wxString PartNameFromFilter(const wxString& filter, const wxString& fileName) {
    // An empty filter is answered here because an empty expression is valid and would be compiled
    // for nothing.
    if (filter.empty()) return wxString();
    try {
        // Both building the expression and matching with it can throw regex_error, so both stand
        // inside the try block.
        const std::regex expression(filter.utf8_string(), std::regex::ECMAScript);
        // Groups are counted before any matching, and non-capturing groups do not count. With the
        // filter "(.+)_v[0-9]+\.stl" the file "Wheel_v3.stl" gives "Wheel"; with parentheses
        // around the digits too, the count is 2 and the result is empty.
        if (expression.mark_count() != 1) return wxString();
        // The match holds iterators into this string, so it must be a named variable that lives
        // until the group has been read.
        const std::string name = fileName.utf8_string();
        std::smatch match;
        if (!std::regex_match(name, match, expression)) return wxString();
        return wxString::FromUTF8(match[1].str());
    } catch (const std::regex_error&) {
        return wxString();
    }
}

// The line that says what entered the scene, with its size text: a CAD part (its points are those of
// its display mesh), a mesh (line, surface or volume cells) or a cloud of points.
wxString CreatedText(const SceneData& object, const wxString& size) {
    const wxString count = wxString::FromUTF8(FormatCount(static_cast<long long>(object.pointCount)));
    // Indexes count from 0 and the texts shown to the user from 1, so index 0 reads "#1".
    const int number = object.index + 1;
    if (object.cadShape || !object.shape.IsNull())
        return wxString::Format(_("#%d CAD Part created with %s mesh points.  %s"), number, count, size);
    // The object's own flag is enough to call it a mesh; otherwise the cells decide. Poly data has
    // counts to ask, while other point sets are searched cell by cell.
    bool mesh = object.isShape;
    if (auto* poly = vtkPolyData::SafeDownCast(object.dataSet.Get())) {
        mesh = mesh || poly->GetNumberOfLines() + poly->GetNumberOfPolys() + poly->GetNumberOfStrips() > 0;
    } else if (object.dataSet) {
        // The search ends at the first cell that is not a vertex. Data without cells never enters
        // the loop and counts as a point cloud unless the flag was set.
        for (vtkIdType i = 0; i < object.dataSet->GetNumberOfCells() && !mesh; ++i) {
            const int type = object.dataSet->GetCellType(i);
            mesh = type != VTK_VERTEX && type != VTK_POLY_VERTEX;
        }
    }
    if (mesh) return wxString::Format(_("#%d Mesh created with %s points.  %s"), number, count, size);
    return wxString::Format(_("#%d Point Cloud created with %s points.  %s"), number, count, size);
}

// The viewer leaves its camera where the first slice put it: the slices of a volume deeper than the
// camera's distance to that slice came to lie before its near plane or behind it, and showed nothing.
// The camera moves with the slice, so each is seen as the first one was, at the zoom and pan the user
// chose.
void FollowSlice(vtkImageViewer2* viewer, int from) {
    vtkImageData* image = viewer->GetInput();
    vtkRenderer* renderer = viewer->GetRenderer();
    vtkCamera* camera = renderer ? renderer->GetActiveCamera() : nullptr;
    const int axis = viewer->GetSliceOrientation();
    // The orientation doubles as the index of the axis the slices are stacked along: YZ is 0 (X),
    // XZ is 1 (Y) and XY is 2 (Z). Anything outside that range must not reach the array accesses
    // below.
    if (!image || !camera || axis < 0 || axis > 2) return;
    // The viewer's slice is read after the change, so a request that was clamped moves the camera
    // only as far as the slice really went. From slice 4 to 10 with a spacing of 2.5 the shift is
    // 15.
    const double shift = double(viewer->GetSlice() - from) * image->GetSpacing()[axis];
    double position[3], focus[3];
    camera->GetPosition(position);
    camera->GetFocalPoint(focus);
    // Position and focal point move by the same amount, which keeps the viewing direction and the
    // distance between them.
    position[axis] += shift;
    focus[axis] += shift;
    camera->SetPosition(position);
    camera->SetFocalPoint(focus);
    // The near and far planes were set for the old position and have to be worked out again for
    // the new one.
    renderer->ResetCameraClippingRange();
}

// Null data empties the mapper. Callers that update the mapper afterwards therefore check GetInput
// first.
void SetMapperInput(vtkPolyDataMapper* mapper, vtkPointSet* data) {
    if (!mapper) return;
    mapper->SetInputData(AsPolyData(data));
}

}  // namespace

// Takes an object into the scene in stages: it gets its index and place in the list under the
// lock, then its tree items, then its actor by kind of scene, and last its balloon and the scene
// bounds under the lock again. The order matters, since the later stages read the index and expect
// the object in the list. False means the scene was left unchanged.
bool Scene3D::AddSceneData(std::shared_ptr<SceneData> object, bool select) {
    if (!object) return false;
    // Image stacks are exempt from the check because they are shown from imageData and need no
    // points.
    if (sceneKind != SceneKind::ImageStack && object->pointCount == 0) {
        PostLogMessage(
            wxString::Format(_("Ignoring file '%s': no points."), object->sourceFile.GetFullName()),
            "YELLOW");
        return false;
    }

    {
        Lock lock(AppBase::AppLock());
        // The index is the position the object is about to take, so reading the size and appending
        // must stay under the same lock; otherwise two arrivals could get the same index.
        object->index = static_cast<int>(objects.size());
        // An image page writes its own line in AddImageActor, with slices and pixel range instead
        // of a size.
        if (sceneKind == SceneKind::TimeSeries || sceneKind == SceneKind::Assembly) {
            // Bounds come as minimum and maximum per axis, so X from -1 to 3 gives a size of 4.
            const double* b = object->bounds;
            const wxString size =
                wxString::Format(_("Size: %g x %g x %g.  Bounds: X %g to %g, Y %g to %g, Z %g to %g."),
                                 b[1] - b[0], b[3] - b[2], b[5] - b[4], b[0], b[1], b[2], b[3], b[4], b[5]);
            PostLogMessage(CreatedText(*object, size));
            if (!object->shape.IsNull()) {
                hasShapes = true;
                // The counter advances for any object with a shape, even if there is no cadShape
                // to receive the number.
                ++shapeIdCounter;
                if (object->cadShape) object->cadShape->SetId(shapeIdCounter);
            }
        }
        objects.push_back(object);
    }

    // Scene tree: the page's own item with the first object, then one item per object under it.
    wxTreeCtrl* tree = frame ? frame->GetSceneTree() : nullptr;
    if (tree && panel) {
        if (object->index == 0) {
            const wxTreeItemId root = frame->GetSceneTreeRoot();
            if (root.IsOk()) {
                // The tree takes ownership of the item data and deletes it with the item, so
                // nothing here frees it.
                const wxTreeItemId item = tree->AppendItem(root, object->sourceFile.GetName(), -1, -1,
                                                           new ZeblinTreeItemData(panel, nullptr));
                panel->treeItem = item;
                tree->SetItemImage(item, sceneKind == SceneKind::Assembly ? 1 : 0);
                tree->EnsureVisible(item);
            }
        }
        // Without a page item, for instance when the tree has no root, the object simply gets no
        // item of its own.
        if (panel->treeItem.IsOk()) {
            wxString text;
            if (sceneKind == SceneKind::Assembly) {
                // A name the part already has wins, then the profile's filter, then the file name.
                // The filter sees the name with its extension, while the fallback drops it:
                // "Wheel.stl" becomes "Wheel".
                if (object->partName.empty() && profile)
                    object->partName =
                        PartNameFromFilter(profile->NameFilter, object->sourceFile.GetFullName());
                if (object->partName.empty()) object->partName = object->sourceFile.GetName();
                text = object->partName;
            } else {
                text = wxString::Format("#%d %s", object->index + 1, object->sourceFile.GetName());
            }
            object->treeItem =
                tree->AppendItem(panel->treeItem, text, -1, -1, new ZeblinTreeItemData(panel, object));
        }
    }

    // The lock is not held here; the functions called take it themselves where they need it.
    switch (sceneKind) {
        case SceneKind::TimeSeries:
            AddStepActor(object);
            break;
        case SceneKind::Assembly:
            AddPartActor(object, select);
            break;
        case SceneKind::ImageStack:
            AddImageActor(object);
            break;
        default:
            break;
    }

    {
        Lock lock(AppBase::AppLock());
        // There is one balloon per actor: each part of an assembly has its own, while the steps of
        // a series share the actor, and so the balloon, of the first step.
        if (object->actor && (sceneKind == SceneKind::Assembly ||
                              (sceneKind == SceneKind::TimeSeries && object->index == 0))) {
            auto representation = vtkSmartPointer<vtkBalloonRepresentation>::New();
            representation->VisibilityOff();
            representation->PickableOff();
            // The profile's text colour on a plain field that sets it off: light behind dark text (the
            // usual case), dark behind light text. The field is the text's own background: the balloon
            // draws its frame after the text, so a visible frame would cover the text.
            double text[3] = {0, 0, 0};
            // Without a profile the text stays black.
            if (profile)
                for (int i = 0; i < 3; ++i) text[i] = profile->TextColor[i];
            // Black text has luminance 0 and gets a field of 0.97; white text has 1 and gets 0.15.
            // The blue share is lowered by a tenth, so the light field becomes 0.97, 0.97, 0.873,
            // a faint yellow.
            const double luminance = 0.2126 * text[0] + 0.7152 * text[1] + 0.0722 * text[2];
            const double field = luminance > 0.5 ? 0.15 : 0.97;
            ApplyTextStyle(representation->GetTextProperty(), text, 0);
            representation->GetTextProperty()->SetBackgroundColor(field, field, field * 0.9);
            representation->GetTextProperty()->SetBackgroundOpacity(1);
            representation->SetPadding(0);
            representation->GetFrameProperty()->SetOpacity(0);
            auto widget = vtkSmartPointer<vtkBalloonWidget>::New();
            widget->KeyPressActivationOff();
            if (interactor) widget->SetInteractor(interactor);
            widget->SetRepresentation(representation);
            widget->EnabledOff();
            widget->AddBalloon(object->actor, "", nullptr);
            widget->SetTimerDuration(100);
            vtkNew<vtkHoverCallback> hover;
            // The widget's observer list keeps its own reference to the callback, which therefore
            // outlives the local variable.
            widget->AddObserver(vtkCommand::TimerEvent, hover, 0.0f);
            widget->AddObserver(vtkCommand::EndInteractionEvent, hover, 0.0f);
            // The two lists grow together, so one index, such as activeBalloon, finds both the
            // representation and its widget.
            balloonRepresentations.push_back(representation);
            balloonWidgets.push_back(widget);
        }
        if (sceneKind == SceneKind::TimeSeries || sceneKind == SceneKind::Assembly)
            ComputeSceneBounds(objects, false, sceneBounds, sceneCenter);
        if (sceneKind == SceneKind::TimeSeries) {
            if (profile && profile->PointQuality > 0 && !profile->SizeField.empty()) {
                if (FieldInfo* size = object->FindField(profile->SizeField)) {
                    // Spheres are scaled by radius, so a field that holds diameters is halved: a
                    // diameter of 6 gives a radius of 3.
                    const double scale = size->contentDetail == "Diameter" ? 0.5 : 1.0;
                    // The result replaces the step's dataSet, so that is what SelectStep finds
                    // when the step is shown.
                    object->dataSet =
                        CreateSphereGlyphs(object, profile->SizeField, scale, profile->PointQuality);
                }
            }
            // All steps are drawn by the mapper of the first actor. It is given the bounds of the
            // whole series, so the extent it reports does not change from step to step.
            if (!partActors.empty()) {
                if (auto* mapper = ScenePolyDataMapper::SafeDownCast(partActors[0]->GetMapper())) {
                    double shown[6];
                    // Bounds fixed by an earlier step are what the mapper shows now; before that,
                    // the bounds of its input serve for the comparison.
                    if (mapper->HasFixedBounds())
                        std::copy(mapper->GetFixedBounds(), mapper->GetFixedBounds() + 6, shown);
                    else
                        mapper->GetBounds(shown);
                    if (!std::equal(shown, shown + 6, sceneBounds)) {
                        mapper->SetFixedBounds(sceneBounds);
                        // The first step has no earlier bounds to differ from, so it does not
                        // raise the flag.
                        if (object->index != 0) boundsChanged = true;
                    }
                }
            }
            // A volume cut reaches a step that arrives later when the step is shown.
            AddStepToVolumeCuts(object);
        }
    }

    if (sceneKind == SceneKind::Assembly && frame) {
        // Later parts, and a first part on a page that has already been synchronised, need only a
        // redraw. The first part on an active page still waiting for its first synchronisation
        // asks for that instead.
        if (objects.size() > 1 || (panel && !panel->firstSyncPending)) {
            // The event is queued, not handled here, so this also works from a loader thread. The
            // queue takes ownership of the event.
            if (auto* handler = dynamic_cast<wxEvtHandler*>(frame))
                wxQueueEvent(handler, new wxCommandEvent(EVT_REDRAW_SCENE, 0));
        } else if (objects.size() == 1 && panel && panel->activated) {
            frame->PostSyncUI();
        }
    }
    return true;
}

namespace {

// The actor starts with a mapper that has no input, and the caller supplies the data. Scalar
// colouring is off, so the actor's own colour shows until a field is chosen.
vtkSmartPointer<vtkLODActor> MakePartActor(vtkRenderer* renderer) {
    auto mapper = vtkSmartPointer<ScenePolyDataMapper>::New();
    vtkSmartPointer<vtkLODActor> actor = vtkSmartPointer<SceneLODActor>::New();
    actor->SetMapper(mapper);
    if (renderer) renderer->AddActor(actor);
    mapper->ScalarVisibilityOff();
    return actor;
}

// Both callers run this after SetDisplayMode, so the interpolation, edge, vertex and lighting
// settings made here are the ones in force when they return.
void SetPartProperty(vtkActor* actor, bool lighting) {
    vtkProperty* property = actor->GetProperty();
    property->SetInterpolation(VTK_PHONG);
    property->EdgeVisibilityOff();
    property->VertexVisibilityOff();
    property->SetLighting(lighting);
}

}  // namespace

// Gives a part its own actor. Parts and actors are matched by position, so this must run once per
// object, in the order in which AddSceneData appends them.
void Scene3D::AddPartActor(std::shared_ptr<SceneData> object, bool select) {
    if (!object) return;
    Lock lock(AppBase::AppLock());
    vtkSmartPointer<vtkLODActor> actor = MakePartActor(renderer);
    object->actor = actor;
    partActors.push_back(actor);
    auto* mapper = vtkPolyDataMapper::SafeDownCast(actor->GetMapper());
    SetMapperInput(mapper, object->dataSet);

    if (profile) actor->GetProperty()->SetPointSize(profile->PointSize);
    viewChanged = true;
    // RefreshPart finds the part by looking for its actor in partActors, so the actor has to be in
    // the list by now.
    RefreshPart(object);

    const int index = static_cast<int>(partActors.size()) - 1;
    std::string mode = displayMode;
    // The mode chosen for the page comes first; without one, shapes are drawn solid and everything
    // else follows the profile, or as points if there is none.
    if (mode.empty()) mode = object->isShape ? "Solid" : (profile ? profile->ViewType : "Points");
    SetDisplayMode(index, mode, false, false);
    // Updating a mapper without input makes VTK report an error, and a part without data leaves
    // the input empty.
    if (mapper->GetInput()) mapper->Update();
    SetPartProperty(actor, lightingOn);

    if (select) {
        selectedPart = index;
        if (sceneKind == SceneKind::Assembly) {
            // The other parts are deselected before the new one is selected, so two are never left
            // selected together.
            for (int i = 0; i < static_cast<int>(objects.size()); ++i)
                if (i != index) SetPartSelected(i, 0, false);
            SetPartSelected(index, -1, false);
        }
    }
    if (index == 0) sceneFolder = object->sourceFile;
}

// The first step creates the actor and sets its display mode and look; later steps only borrow it.
// What is set here from the first object therefore holds for the whole series.
void Scene3D::AddStepActor(std::shared_ptr<SceneData> object) {
    if (!object) return;
    Lock lock(AppBase::AppLock());
    if (partActors.size() == 1) {
        // Every step of a series is shown by the one actor.
        object->actor = partActors[0];
        return;
    }
    vtkSmartPointer<vtkLODActor> actor = MakePartActor(renderer);
    object->actor = actor;
    partActors.push_back(actor);
    if (profile) actor->GetProperty()->SetPointSize(profile->PointSize);
    viewChanged = true;
    if (!objects.empty()) SetPartColor(0, false);

    std::string mode = displayMode;
    if (mode.empty()) mode = object->isShape ? "Solid" : (profile ? profile->ViewType : "Points");
    SetDisplayMode(0, mode, false, false);
    // The mapper gets its input when a step is selected.
    SetPartProperty(actor, lightingOn);
}

// Creates no actor, since the image viewer draws the slices. The first image is reported in the
// log, and later ones only update the grey range.
void Scene3D::AddImageActor(std::shared_ptr<SceneData> object) {
    if (!object || !object->imageData) return;
    // An image that arrives later (the other files of a series) can widen the page's grey range.
    if (object->index != 0) {
        // The other files arrive on the loader thread while the page may be drawn and stepped.
        Lock lock(AppBase::AppLock());
        // The new image is already in the list, so the range is worked out with it included. A
        // viewer without input has nothing to adjust yet.
        if (imageViewer && imageViewer->GetInput()) ApplyImageGreyRange(imageViewer, objects);
        return;
    }
    double range[2] = {0, 0};
    object->imageData->GetScalarRange(range);
    const int orientation =
        imageViewer ? imageViewer->GetSliceOrientation() : vtkImageViewer2::SLICE_ORIENTATION_XY;
    const char* names[] = {"YZ", "XZ", "XY"};
    const char* orientationName = orientation >= 0 && orientation <= 2 ? names[orientation] : "XY";
    PostLogMessage(wxString::Format(
        _("Loaded Image: slices=%d, pixel range=%g %g, orientation=%s, data type=%d."), object->sliceCount,
        range[0], range[1], orientationName, object->imageData->GetScalarType()));
}

// Shows one object of a page. Image stacks use the index and the slice and ignore keepFilters;
// time series use the index and keepFilters and ignore the slice; other scenes are left alone. It
// takes the lock itself, which is recursive, so MoveStep can call it while holding the lock.
void Scene3D::SelectStep(int index, bool keepFilters, int slice) {
    if (sceneKind == SceneKind::ImageStack) {
        {
            Lock lock(AppBase::AppLock());
            // The current index, or one outside the list, keeps the object on show, but the slice
            // below is still applied to it.
            if (index != currentIndex && index >= 0 && index < static_cast<int>(objects.size())) {
                currentObject = objects[index];
                if (imageViewer && currentObject->imageData)
                    ShowImageInViewer(imageViewer, currentObject->imageData, objects);
                currentIndex = index;
            }
            if (currentObject && currentObject->sliceCount > 1 && imageViewer) {
                // The old slice is read after a possible change of image, so FollowSlice measures
                // from the slice the viewer really had.
                if (const int from = imageViewer->GetSlice(); slice != from) {
                    imageViewer->SetSlice(slice);
                    FollowSlice(imageViewer, from);
                }
                // The viewer keeps the slice inside the image.
                currentSlice = imageViewer->GetSlice();
            }
        }
        if (frame) frame->UpdatePageTitle(panel);
        return;
    }
    if (sceneKind != SceneKind::TimeSeries) return;

    {
        Lock lock(AppBase::AppLock());
        // An index outside the list (an empty scene, a stale caller) leaves the page as it is.
        if (index < 0 || index >= static_cast<int>(objects.size())) return;
        currentIndex = index;
        currentObject = objects[index];
        currentObject->recordedFrameIndex = 0;
        if (backgroundMeshActor) {
            auto* mapper = vtkPolyDataMapper::SafeDownCast(backgroundMeshActor->GetMapper());
            // The mapper is touched only when the background mesh differs. A step without one
            // empties the mapper, which must then not be updated.
            if (mapper && mapper->GetInput() != currentObject->backgroundMesh) {
                mapper->SetInputData(currentObject->backgroundMesh);
                if (currentObject->backgroundMesh) mapper->Update();
            }
        }
        if (!keepFilters) ResetFilters();
        // While recorded frames of this step are being animated, the filters, colours and mapper
        // inputs below are left as the animation has them.
        const bool playback =
            interactionState == InteractionState::Animating && currentObject->recordedFrameCount > 0;
        if (!playback) {
            // Pending cuts come first, because they can change the filtered data that is chosen
            // for display below.
            ApplyPendingVolumeCuts();
            // A copy, so that ColorByField does not work on a reference to the member it may
            // itself be changing.
            const std::string field = colorFieldName;
            ColorByField(field, false);
            // The filtered data, if the step has any, takes precedence over the full data.
            vtkPointSet* shown = currentObject->filteredDataSet
                                     ? static_cast<vtkPointSet*>(currentObject->filteredDataSet)
                                     : currentObject->dataSet.GetPointer();
            UpdatePartMapper(0, shown);
            if (planeWidget && shown) {
                planeWidget->SetInputData(shown);
                // The widget is placed by the bounds of the step itself, not of the filtered data,
                // with the plane's origin at the minimum corner.
                planeWidget->PlaceWidget(currentObject->bounds);
                const double* b = currentObject->bounds;
                planeWidget->SetOrigin(b[0], b[2], b[4]);
            }
            if (mainMapper) {
                SetMapperInput(mainMapper, shown);
                if (mainMapper->GetInput()) mainMapper->Update();
            }
        }
    }
    if (frame) frame->UpdatePageTitle(panel);
    // The open balloon describes a point picked in the step that has just been left, so it is
    // hidden and forgotten.
    if (pickingKind == PickingKind::PickPoint && pointPicker && activeBalloon >= 0) {
        if (activeBalloon < static_cast<int>(balloonWidgets.size())) {
            balloonRepresentations[activeBalloon]->VisibilityOff();
            balloonWidgets[activeBalloon]->EnabledOff();
        }
        activeBalloon = -1;
    }
}

namespace {

enum class StepDirection { Next, Previous };

}  // namespace

// The shared body of NextStep and PreviousStep. It does nothing during an interaction or
// animation. Otherwise the new position is chosen and applied under the lock, and the rendering
// waits until that lock is released.
static void MoveStep(Scene3D& scene, StepDirection direction) {
    if (scene.interactionState != InteractionState::NoInteraction) return;
    const bool next = direction == StepDirection::Next;

    if (scene.sceneKind == SceneKind::ImageStack) {
        int index = 0, slice = 0, oldIndex = 0, oldSlice = 0;
        {
            Lock lock(AppBase::AppLock());
            const int n = static_cast<int>(scene.objects.size());
            if (n == 0 || !scene.currentObject) return;
            const int s = scene.currentObject->sliceCount;
            const int c = scene.currentIndex;
            int d = scene.currentSlice;
            // Going back starts from the slice the viewer has now, not from the remembered one.
            if (!next && scene.imageViewer) d = scene.imageViewer->GetSlice();
            oldIndex = index = c;
            oldSlice = slice = d;
            if (next) {
                // The slices of the current object are used up before the next object comes. With
                // objects of 3 and 2 slices, the last slice of the first leads to slice 0 of the
                // second, and the last slice of the second wraps to slice 0 of the first.
                if (s > 1 && d + 1 < s) {
                    slice = d + 1;
                } else if (s > 1 && n == 1) {
                    // A single volume wraps round within itself.
                    slice = 0;
                } else if (n > 1) {
                    // Crossing to the next object starts at its first slice.
                    index = c + 1 < n ? c + 1 : 0;
                    slice = (s > 1 || index == 0) ? 0 : d;
                }
            } else {
                if (s > 1 && d - 1 >= 0) {
                    slice = d - 1;
                } else if (s > 1 && n == 1) {
                    slice = s - 1;
                } else if (n > 1) {
                    if (c - 1 >= 0) {
                        index = c - 1;
                        // Crossing to the previous object ends at its last slice.
                        const int previousSlices = scene.objects[index]->sliceCount;
                        slice = s > 1 ? std::max(previousSlices - 1, 0) : d;
                    } else {
                        index = n - 1;
                        slice = 0;
                    }
                }
            }
            scene.SelectStep(index, true, slice);
        }
        if (index != oldIndex) scene.ShowStepStatus();
        // A single image of one slice has nowhere to go, so nothing is drawn again.
        if (index != oldIndex || slice != oldSlice) scene.Render();
        return;
    }

    const int n = static_cast<int>(scene.objects.size());
    if (n <= 1) {
        scene.Render();
        return;
    }
    if (scene.sceneKind == SceneKind::Assembly) {
        {
            Lock lock(AppBase::AppLock());
            int target = scene.selectedPart;
            if (target < 0 || target >= n) target = 0;
            // A target that is not selected yet is selected first, without moving on. Adding n
            // before subtracting keeps the dividend from going negative: with 5 parts, going back
            // from 0 gives (0 + 5 - 1) % 5 = 4.
            if (scene.objects[target]->isSelected) target = next ? (target + 1) % n : (target + n - 1) % n;
            scene.selectedPart = target;
            for (int i = 0; i < n; ++i)
                if (i != target) scene.SetPartSelected(i, 0, false);
            scene.SetPartSelected(target, -1, true);
        }
        scene.Render();
        return;
    }
    if (scene.sceneKind == SceneKind::TimeSeries) {
        {
            Lock lock(AppBase::AppLock());
            const int c = scene.currentIndex;
            // Both ends wrap: of 4 steps, 3 is followed by 0, and 0 is preceded by 3.
            const int index = next ? (c + 1 < n ? c + 1 : 0) : (c - 1 >= 0 ? c - 1 : n - 1);
            scene.SelectStep(index, true, 0);
            scene.ShowStepStatus();
            // Other scenes are synchronised after this one has its new step, so they have the new
            // index to follow.
            if (scene.frame) scene.frame->SynchronizeScenes(&scene);
        }
        scene.Render();
    }
}

// Reads the index and the list without locking; ShowStepStatus holds the lock around the call.
wxString Scene3D::StepStatusText() const {
    if (sceneKind != SceneKind::TimeSeries && sceneKind != SceneKind::ImageStack) return wxString();
    // Index 0 of 12 objects reads "File 1 / 12". An index of -1 gives 0 here and so an empty text.
    const int shown = currentIndex + 1, count = static_cast<int>(objects.size());
    // An image page of one object keeps what its load said.
    if (shown < 1 || shown > count || (sceneKind == SceneKind::ImageStack && count < 2)) return wxString();
    return wxString::Format(_("File %d / %d"), shown, count);
}

void Scene3D::ShowStepStatus() {
    if (!frame || !panel) return;
    wxString text;
    {
        Lock lock(AppBase::AppLock());
        text = StepStatusText();
    }
    // An empty text means there is nothing to say, and the status already shown is kept.
    if (!text.empty()) frame->SetPageStatusText(panel, text, 1);
}

void Scene3D::NextStep() {
    MoveStep(*this, StepDirection::Next);
}

void Scene3D::PreviousStep() {
    MoveStep(*this, StepDirection::Previous);
}

void Scene3D::RefreshPart(std::shared_ptr<SceneData> object) {
    if (!object) return;
    object->UpdateSelectionColors();
    int index = 0;
    // A series has a single actor, so its index stays 0. Only an assembly has to search for the
    // position of the object's actor.
    if (sceneKind == SceneKind::Assembly) {
        auto found = std::find_if(
            partActors.begin(), partActors.end(),
            [&](const vtkSmartPointer<vtkLODActor>& a) { return a.GetPointer() == object->actor; });
        if (found != partActors.end()) index = static_cast<int>(found - partActors.begin());
    }
    if (index < static_cast<int>(objects.size())) SetPartColor(index, object->isSelected);
}

// Decides what an actor draws: the data as given, vector lines made from it, or spheres at its
// points. Null data empties the mapper.
void Scene3D::UpdatePartMapper(int index, vtkPointSet* dataSet) {
    vtkSmartPointer<vtkPointSet> shown = dataSet;
    if (sceneKind == SceneKind::TimeSeries && displayMode == "Vectors" && dataSet && currentObject &&
        hedgeHog) {
        bool haveVectors = dataSet->GetPointData()->GetArray("_Vector") != nullptr;
        if (!haveVectors) {
            // The vector is defined on the current object, while the data to draw may be a
            // filtered set, so that set is asked again whether it now has the array.
            haveVectors = currentObject->DefineVector(vectorComponents, "_Vector") != nullptr &&
                          dataSet->GetPointData()->GetArray("_Vector") != nullptr;
        }
        if (haveVectors) {
            dataSet->GetPointData()->SetActiveVectors("_Vector");
            hedgeHog->SetScaleFactor(vectorScale);
            hedgeHog->SetInputData(dataSet);
            hedgeHog->Update();
            auto lines = vtkSmartPointer<vtkPolyData>::New();
            // The lines get their own poly data, so arrays added below do not land in the filter's
            // output and its next run does not replace what the mapper holds.
            lines->ShallowCopy(hedgeHog->GetOutput());
            if (!colorFieldName.empty()) {
                if (!FindFieldArray(lines->GetPointData(), colorFieldName)) {
                    // Each vector is a line of two points: both ends take the value of its point.
                    if (FieldInfo* field = currentObject->FindField(colorFieldName)) {
                        try {
                            vtkSmartPointer<vtkAbstractArray> found = currentObject->GetFilteredArray(field);
                            vtkDataArray* values = vtkDataArray::SafeDownCast(found);
                            // Every input point gives two line points, so 100 values need 200 of
                            // them. Any other ratio means the values belong to a different set of
                            // points and are not used.
                            if (values && values->GetNumberOfTuples() * 2 == lines->GetNumberOfPoints()) {
                                // NewInstance gives an array of the same type along with a
                                // reference to it. Take adopts that reference instead of adding
                                // another, which would leak the array.
                                vtkSmartPointer<vtkDataArray> doubled =
                                    vtkSmartPointer<vtkDataArray>::Take(values->NewInstance());
                                // The array's own name; the coordinates' values have none.
                                const char* own = values->GetName();
                                doubled->SetName(own && *own ? own : colorFieldName.c_str());
                                doubled->SetNumberOfComponents(values->GetNumberOfComponents());
                                doubled->SetNumberOfTuples(lines->GetNumberOfPoints());
                                for (vtkIdType i = 0; i < values->GetNumberOfTuples(); ++i) {
                                    doubled->SetTuple(2 * i, i, values);
                                    doubled->SetTuple(2 * i + 1, i, values);
                                }
                                lines->GetPointData()->AddArray(doubled);
                            }
                        } catch (const std::exception&) {
                            // No values of that field: the lines stay uncoloured.
                        }
                    }
                }
                ActivateFieldScalars(lines->GetPointData(), colorFieldName);
            }
            shown = lines;
        }
    }

    if (index < 0 || index >= static_cast<int>(partActors.size())) return;
    // Null data skips this check, so an assembly part can still be emptied.
    if (sceneKind == SceneKind::Assembly && dataSet) {
        // The data of a part that has left the scene must not take the place of another part's.
        const bool inScene = std::any_of(objects.begin(), objects.end(), [dataSet](const auto& object) {
            return object && (object->dataSet.GetPointer() == dataSet ||
                              object->filteredDataSet.GetPointer() == dataSet);
        });
        if (!inScene) return;
    }
    auto* mapper = vtkPolyDataMapper::SafeDownCast(partActors[index]->GetMapper());
    SetMapperInput(mapper, shown);
    if (auto* sceneMapper = ScenePolyDataMapper::SafeDownCast(mapper)) {
        // Spheres sized by a field show the points of a step, never its vector lines.
        const bool spheres = sceneKind == SceneKind::TimeSeries && currentObject &&
                             currentObject->glyphsBuilt && sphereSource && shown.GetPointer() == dataSet;
        if (spheres)
            sceneMapper->SetSphereGlyphs(sphereSource, currentObject->glyphSizeField,
                                         currentObject->glyphScale, currentObject->glyphSizeOnCells);
        else
            sceneMapper->ClearSphereGlyphs();
    }
    // An assembly's extent follows the data its parts have now, whereas a series has its bounds
    // worked out as its steps arrive.
    if (sceneKind == SceneKind::Assembly) ComputeSceneBounds(objects, false, sceneBounds, sceneCenter);
}

// Joins the bounds of the objects that have a dataSet, and sets the center halfway between them;
// center may be null. X from 0 to 2 joined with -1 to 1 gives -1 to 2 and a center of 0.5.
void ComputeSceneBounds(const std::vector<std::shared_ptr<SceneData>>& list, bool onlySelected,
                        double bounds[6], double center[3]) {
    auto setCenter = [&] {
        if (!center) return;
        for (int axis = 0; axis < 3; ++axis) center[axis] = (bounds[2 * axis] + bounds[2 * axis + 1]) / 2;
    };
    if (list.empty()) {
        std::fill(bounds, bounds + 6, 0.0);
        if (center) std::fill(center, center + 3, 0.0);
        return;
    }
    bool first = true;
    for (const auto& object : list) {
        if (!object || !object->dataSet) continue;
        if (onlySelected && !object->isSelected) continue;
        double b[6];
        object->dataSet->GetBounds(b);
        // The first object's bounds are copied whole, so no starting value has to be invented that
        // could end up in the result.
        if (first) {
            std::copy(b, b + 6, bounds);
            first = false;
            continue;
        }
        for (int axis = 0; axis < 3; ++axis) {
            bounds[2 * axis] = std::min(bounds[2 * axis], b[2 * axis]);
            bounds[2 * axis + 1] = std::max(bounds[2 * axis + 1], b[2 * axis + 1]);
        }
    }
    // With onlySelected and nothing selected, the bounds keep what the caller put in them and the
    // center is taken from those, so such a caller must pass bounds that are already filled.
    if (first && !onlySelected) std::fill(bounds, bounds + 6, 0.0);
    setCenter();
}

void Scene3D::ReapplyFilter() {
    // The busy cursor lasts until this object is destroyed at the end of the function.
    wxBusyCursor busy;
    ApplyPendingVolumeCuts();
    const std::string expression = FilterText();
    // The loop runs over a copy of the list, whose shared pointers keep the objects alive and the
    // iteration valid even if the scene's own list changes meanwhile.
    for (const auto& object : std::vector<std::shared_ptr<SceneData>>(objects)) {
        // Checked on every pass, so the remaining objects are skipped as soon as the filter is
        // marked invalid.
        if (!filterValid) break;
        // An object that still has filtered data keeps it. To have the filter run again on an
        // object, its filteredDataSet must be cleared first.
        if (!object->filteredDataSet) ApplyFilterExpression(object, expression);
    }
}
