// How a scene looks: its widgets and overlays, display modes, part selection, vectors, sized
// spheres, lighting and the background image.

#include <sstream>

#include <vtkAxesActor.h>
#include <vtkBoxRepresentation.h>
#include <vtkBoxWidget2.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCaptionActor2D.h>
#include <vtkCellData.h>
#include <vtkCoordinate.h>
#include <vtkDataArray.h>
#include <vtkHedgeHog.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkImageMapper.h>
#include <vtkImageViewer2.h>
#include <vtkImplicitPlaneWidget.h>
#include <vtkInteractorStyle.h>
#include <vtkInteractorStyleImage.h>
#include <vtkLODActor.h>
#include <vtkLookupTable.h>
#include <vtkOrientationMarkerWidget.h>
#include <vtkPointData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPropPicker.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkScalarBarActor.h>
#include <vtkScalarBarWidget.h>
#include <vtkSphereSource.h>
#include <vtkTextActor.h>
#include <vtkTextProperty.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/menu.h>

#include "base/AppBase.h"
#include "base/ReaderReporter.h"
#include "scene/CadShapePicker.h"
#include "scene/FieldArrays.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"
#include "scene/SceneLODActor.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The five mode items have consecutive ids, 10069 to 10073. SetDisplayMode finds the item of a
// mode by adding the index from AppBase::GetDisplayModeIndex, so the order of the menu items and
// that index have to agree.
constexpr int FirstDisplayModeItem = 10069;
constexpr int DisplayModeItemCount = 5;
constexpr int LightingItem = 10081;
// Counted from zero, so this is the third menu of the bar. SetDisplayMode checks that the bar has
// more menus than this before it asks for it.
constexpr int ViewMenuPosition = 2;

// The cast succeeds only where the host object is also a wxFrame. A null host, a host of another
// kind and a frame without a menu bar all give null, so callers test the result before touching a
// menu.
wxMenuBar* HostMenuBar(SceneHost* host) {
    auto* window = dynamic_cast<wxFrame*>(host);
    return window ? window->GetMenuBar() : nullptr;
}

// Wraps a member function of the scene as a VTK command. VTK hands a callback a single data
// pointer, while a member call needs both the scene and the handler, so the two travel together in
// a heap-allocated Target. The scene pointer is raw and does not keep the scene alive: the command
// must not fire after the scene is gone.
vtkSmartPointer<vtkCallbackCommand> MakeObserver(Scene3D* scene, void (Scene3D::*handler)(unsigned long)) {
    struct Target {
        Scene3D* scene;
        void (Scene3D::*handler)(unsigned long);
    };
    auto command = vtkSmartPointer<vtkCallbackCommand>::New();
    auto* target = new Target{scene, handler};
    command->SetClientData(target);
    // The command owns the Target from here on. VTK runs this callback when the command is
    // destroyed, so the Target stays valid for as long as a widget still holds the command, even
    // if the scene has dropped its own reference.
    command->SetClientDataDeleteCallback([](void* data) { delete static_cast<Target*>(data); });
    // The lambda captures nothing, because VTK takes a plain function pointer here; the scene and
    // the handler come in through the client data.
    command->SetCallback([](vtkObject*, unsigned long eventId, void* data, void*) {
        auto* t = static_cast<Target*>(data);
        (t->scene->*(t->handler))(eventId);
    });
    return command;
}

const double* Rgb(const ProfileColor& color) {
    return color.data();
}

}  // namespace

// Builds what the scene kind needs: an image stack gets a viewer and a mouse style, a chart page
// nothing, the others the box widget, axes and picker, and a time series also its actor, plane
// widget, scalar bar, caption, frame image and vector filter. Without an interactor the widgets
// are still created but neither attached nor enabled. A time series needs the renderer beforehand,
// since actors are added to it unchecked.
void Scene3D::CreateWidgets() {
    vtkRenderWindow* window = interactor ? interactor->GetRenderWindow() : nullptr;
    if (sceneKind == SceneKind::ImageStack) {
        imageViewer = vtkSmartPointer<vtkImageViewer2>::New();
        if (window) imageViewer->SetRenderWindow(window);
        if (interactor) {
            // The viewer's own interactor set-up would take and later drop the view window's render
            // window; the image style is installed here instead.
            vtkNew<vtkInteractorStyleImage> style;
            style->AutoAdjustCameraClippingRangeOn();
            interactor->SetInteractorStyle(style);
        }
        return;
    }
    if (sceneKind == SceneKind::ChartPage) return;
    const ProfileColor textColor = profile ? profile->TextColor : ProfileColor{0, 0, 0, 1};

    boxWidget = vtkSmartPointer<vtkBoxWidget2>::New();
    // VTK widgets switch themselves on and off with a key by default. That is turned off for each
    // widget here, so that keys act on the view through OnChar alone.
    boxWidget->KeyPressActivationOff();
    boxWidget->CreateDefaultRepresentation();
    if (auto* box = vtkBoxRepresentation::SafeDownCast(boxWidget->GetRepresentation())) {
        box->SetPlaceFactor(1.05);
        box->PickableOff();
        box->GetFaceProperty()->SetColor(1, 1, 0);
        box->GetFaceProperty()->SetOpacity(0.1);
        box->GetSelectedFaceProperty()->SetColor(1, 1, 0);
        box->GetSelectedFaceProperty()->SetOpacity(0.2);
    }
    // With rotation, scaling and translation off, the box stays aligned with the axes and is
    // shaped by moving its faces.
    boxWidget->RotationEnabledOff();
    boxWidget->ScalingEnabledOff();
    boxWidget->TranslationEnabledOff();
    if (interactor) boxWidget->SetInteractor(interactor);
    boxObserver = MakeObserver(this, &Scene3D::OnBoxWidgetEvent);
    // One command is registered for all three phases of a drag. MakeObserver passes the event id
    // on, so the handler can tell the start, the movement and the end apart.
    for (unsigned long id :
         {vtkCommand::StartInteractionEvent, vtkCommand::InteractionEvent, vtkCommand::EndInteractionEvent})
        boxWidget->AddObserver(id, boxObserver, 0.0f);

    if (sceneKind == SceneKind::TimeSeries) {
        mainMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
        mainActor = vtkSmartPointer<SceneLODActor>::New();
        mainActor->SetMapper(mainMapper);
        // The actor joins the renderer at once but stays hidden and unpickable, because its mapper
        // has no input yet.
        mainActor->VisibilityOff();
        mainActor->PickableOff();
        renderer->AddActor(mainActor);

        planeWidget = vtkSmartPointer<vtkImplicitPlaneWidget>::New();
        planeWidget->KeyPressActivationOff();
        if (interactor) planeWidget->SetInteractor(interactor);
        planeWidget->GetPlaneProperty()->SetColor(1, 1, 0);
        planeWidget->GetPlaneProperty()->SetOpacity(0.1);
        planeWidget->GetSelectedPlaneProperty()->SetColor(1, 1, 1);
        // VTK draws the plane with the selected property while it is grabbed. Opacity 0 makes it
        // vanish during the drag, which leaves the data behind it in view.
        planeWidget->GetSelectedPlaneProperty()->SetOpacity(0);
        planeWidget->GetOutlineProperty()->SetColor(1, 1, 1);
        planeWidget->SetPlaceFactor(1.05);
        planeWidget->OutsideBoundsOn();
        planeWidget->OutlineTranslationOff();
        planeWidget->OriginTranslationOff();
        planeObserver = MakeObserver(this, &Scene3D::OnPlaneWidgetEvent);
        for (unsigned long id : {vtkCommand::StartInteractionEvent, vtkCommand::InteractionEvent,
                                 vtkCommand::EndInteractionEvent})
            planeWidget->AddObserver(id, planeObserver, 0.0f);

        scalarBarActor = vtkSmartPointer<vtkScalarBarActor>::New();
        scalarBarActor->SetOrientationToVertical();
        scalarBarActor->UseOpacityOn();
        scalarBarActor->SetBarRatio(1.0);
        scalarBarActor->SetMaximumWidthInPixels(60);
        scalarBarActor->UnconstrainedFontSizeOn();
        scalarBarActor->AnnotationTextScalingOff();
        scalarBarActor->VisibilityOff();
        scalarBarActor->SetAboveRangeAnnotation("Over");
        scalarBarActor->SetBelowRangeAnnotation("Under");
        scalarBarActor->SetNanAnnotation("NaN");
        ApplyTextStyle(scalarBarActor->GetTitleTextProperty(), Rgb(textColor), 16);
        ApplyTextStyle(scalarBarActor->GetLabelTextProperty(), Rgb(textColor), 12);
        ApplyTextStyle(scalarBarActor->GetAnnotationTextProperty(), Rgb(textColor), 12);
        scalarBarWidget = vtkSmartPointer<vtkScalarBarWidget>::New();
        scalarBarWidget->KeyPressActivationOff();
        scalarBarWidget->RepositionableOn();
        scalarBarWidget->ResizableOn();
        if (interactor) scalarBarWidget->SetInteractor(interactor);
        scalarBarWidget->SetScalarBarActor(scalarBarActor);
        // A VTK widget can be enabled only once it has an interactor, so without one the bar's
        // widget stays off while its actor is still added to the renderer.
        if (interactor) scalarBarWidget->EnabledOn();
        renderer->AddActor(scalarBarActor);
    }

    axesActor = vtkSmartPointer<vtkAxesActor>::New();
    for (vtkCaptionActor2D* caption :
         {axesActor->GetXAxisCaptionActor2D(), axesActor->GetYAxisCaptionActor2D(),
          axesActor->GetZAxisCaptionActor2D()})
        ApplyTextStyle(caption->GetCaptionTextProperty(), Rgb(textColor), 0);
    axesWidget = vtkSmartPointer<vtkOrientationMarkerWidget>::New();
    axesWidget->KeyPressActivationOff();
    axesWidget->SetOrientationMarker(axesActor);
    if (interactor) {
        axesWidget->SetInteractor(interactor);
        // The order matters: vtkOrientationMarkerWidget accepts a change of its interactive state
        // only when it has an interactor and is already enabled.
        axesWidget->EnabledOn();
        axesWidget->InteractiveOn();
    }

    if (sceneKind == SceneKind::TimeSeries) {
        captionActor = vtkSmartPointer<vtkTextActor>::New();
        captionActor->SetTextScaleMode(vtkTextActor::TEXT_SCALE_MODE_VIEWPORT);
        captionActor->GetPositionCoordinate()->SetCoordinateSystemToNormalizedViewport();
        captionActor->GetPosition2Coordinate()->SetCoordinateSystemToNormalizedViewport();
        // The numbers are read in the coordinate system chosen above, as fractions of the
        // viewport. In a view of 1000 by 500 pixels the caption starts at pixel (10, 460), and it
        // keeps that place near the upper left corner when the window is resized.
        captionActor->SetPosition(0.01, 0.92);
        captionActor->SetPosition2(0, 0);
        ApplyTextStyle(captionActor->GetTextProperty(), Rgb(textColor), 0);
        captionActor->VisibilityOff();
        renderer->AddActor(captionActor);

        frameImageMapper = vtkSmartPointer<vtkImageMapper>::New();
        // Window and level map the values from 127.5 - 127.5 = 0 to 127.5 + 127.5 = 255 onto the
        // full brightness range, so 8-bit pixels are shown as they are.
        frameImageMapper->SetColorWindow(255);
        frameImageMapper->SetColorLevel(127.5);
        frameImageActor = vtkSmartPointer<vtkActor2D>::New();
        frameImageActor->SetMapper(frameImageMapper);
        frameImageActor->VisibilityOff();
        renderer->AddActor(frameImageActor);
    }

    propPicker = vtkSmartPointer<vtkPropPicker>::New();

    if (sceneKind == SceneKind::TimeSeries) {
        hedgeHog = vtkSmartPointer<vtkHedgeHog>::New();
        hedgeHog->SetVectorModeToUseVector();
    }
}

// Takes the widgets off the interactor before their last references go, so that none of them
// reacts to an event while it is being dismantled. The interactor must therefore still exist when
// this runs. The active balloon index is reset along with the lists it points into.
void Scene3D::ReleaseWidgets() {
    for (auto& widget : balloonWidgets) {
        widget->EnabledOff();
        widget->SetInteractor(nullptr);
    }
    balloonWidgets.clear();
    balloonRepresentations.clear();
    activeBalloon = -1;
    // The casts to the common base let one loop handle four widget types. Widgets that this scene
    // kind did not create are null and are skipped.
    for (vtkInteractorObserver* widget :
         {static_cast<vtkInteractorObserver*>(axesWidget),
          static_cast<vtkInteractorObserver*>(scalarBarWidget),
          static_cast<vtkInteractorObserver*>(boxWidget), static_cast<vtkInteractorObserver*>(planeWidget)}) {
        if (!widget) continue;
        // Disabling comes first because the widget removes its observers and props through the
        // interactor, which must still be set at that moment.
        widget->EnabledOff();
        widget->SetInteractor(nullptr);
    }
    axesWidget = nullptr;
    scalarBarWidget = nullptr;
    boxWidget = nullptr;
    planeWidget = nullptr;
    imageViewer = nullptr;
}

// Changes one part when index names it, or all parts of an assembly when index is negative; other
// scene kinds have a single actor and ignore the index. Setting the current mode again for the
// whole scene does nothing, except for Vectors, which runs again so that a new vector definition
// is taken up. A scene without objects returns before the mode is recorded.
void Scene3D::SetDisplayMode(int index, const std::string& mode, bool updateMenu, bool render) {
    // Remembered before displayMode is overwritten, since both the clean-up below and the
    // reselection of the step depend on the mode being left.
    const bool wasVectors = displayMode == "Vectors";
    if (displayMode == mode && index < 0 && !wasVectors) return;
    if (objects.empty()) return;

    if (wasVectors) {
        for (const auto& object : objects)
            if (object->dataSet)
                object->dataSet->GetPointData()->SetActiveAttribute(-1, vtkDataSetAttributes::VECTORS);
    }

    // An index beyond the actors leaves this list empty. No part changes then, but the background
    // mesh, the recorded mode and the menu still follow the new mode.
    std::vector<vtkLODActor*> affected;
    if (sceneKind == SceneKind::Assembly && index >= 0) {
        if (index < static_cast<int>(partActors.size())) affected.push_back(partActors[index]);
    } else if (sceneKind == SceneKind::Assembly) {
        for (auto& actor : partActors) affected.push_back(actor);
    } else if (!partActors.empty()) {
        affected.push_back(partActors[0]);
    }
    for (vtkLODActor* actor : affected) {
        vtkProperty* property = actor->GetProperty();
        if (mode == "Solid") {
            property->SetRepresentationToSurface();
        } else if (mode == "Spheres") {
            property->RenderPointsAsSpheresOn();
            property->SetRepresentationToPoints();
        } else if (mode == "Points") {
            // Spheres and Points use the same representation and differ by this flag alone. The
            // property keeps the flag, so Points has to clear it or the parts would stay spheres
            // after a change from that mode.
            property->RenderPointsAsSpheresOff();
            property->SetRepresentationToPoints();
        } else if (mode == "Vectors") {
            property->SetLineWidth(1.0f);
            property->SetRepresentationToWireframe();
        } else if (mode == "Wireframe") {
            property->SetRepresentationToWireframe();
        } else {
            property->SetRepresentationToPoints();
        }
    }
    if (backgroundMeshActor) {
        // The background mesh is never reduced to points: Vectors and Wireframe draw it as lines,
        // and the other modes leave it a surface.
        const bool wire = mode == "Vectors" || mode == "Wireframe";
        backgroundMeshActor->GetProperty()->SetRepresentation(wire ? VTK_WIREFRAME : VTK_SURFACE);
    }

    // One value serves the whole scene, so after a call for a single part it holds the mode of
    // that part, whatever the others show.
    displayMode = mode;

    if (render) {
        // Entering or leaving Vectors changes what is drawn and not just how, so the step is
        // selected again; for the other modes the changed properties are enough. This happens only
        // with render set, so a caller that passes false has to reselect the step itself.
        if (wasVectors || mode == "Vectors") SelectStep(currentIndex, true, 0);
        Render();
    }
    if (updateMenu) {
        wxMenuBar* bar = HostMenuBar(frame);
        wxMenu* menu =
            bar && bar->GetMenuCount() > ViewMenuPosition ? bar->GetMenu(ViewMenuPosition) : nullptr;
        if (menu) {
            // A mode with index 2 gives id 10071: that item is checked and the other four are
            // cleared. Items that are absent or not checkable are passed over.
            const int checked = FirstDisplayModeItem + static_cast<int>(AppBase::GetDisplayModeIndex(mode));
            for (int id = FirstDisplayModeItem; id < FirstDisplayModeItem + DisplayModeItemCount; ++id) {
                wxMenuItem* item = menu->FindItem(id);
                if (item && item->IsCheckable()) item->Check(id == checked);
            }
        }
    }
    viewChanged = true;
}

// Mode 0 deselects, 1 selects and any other value toggles; callers here pass -1 for that. A bad
// index or an unchanged state returns early, without drawing and without using up a selection
// number.
void Scene3D::SetPartSelected(int index, int mode, bool render) {
    if (index < 0 || index >= static_cast<int>(objects.size())) return;
    SceneData& part = *objects[index];
    const bool newState = mode == 0 ? false : mode == 1 ? true : !part.isSelected;
    if (newState == part.isSelected) return;

    // Counted before the part's flag changes, so the new count is this one plus or minus one: with
    // two parts selected, selecting a third gives 3 and deselecting one gives 1.
    int before = 0;
    for (const auto& object : objects) before += object->isSelected ? 1 : 0;
    SetPartColor(index, newState);
    part.isSelected = newState;
    // The counter only rises here, so the numbers sort the selected parts by when they were
    // selected, and a part selected again moves to the end. Zero marks a part that is not
    // selected.
    part.selectionOrder = newState ? ++selectionCounter : 0;

    if (sceneKind == SceneKind::Assembly) {
        const int selectedCount = newState ? before + 1 : before - 1;
        vtkSmartPointer<vtkLookupTable> table;
        if (profile) {
            table = profile->GetColorTable("Assembly");
            if (!table) table = profile->GetColorTable("_defaultAssemblyColors");
        }
        // A missing table counts as zero colours. The test for that below also keeps the remainder
        // from being taken by zero.
        const vtkIdType colours = table ? table->GetNumberOfTableValues() : 0;
        const double unselected = profile ? profile->UnselectedOpacity : 1.0;
        for (size_t i = 0; i < objects.size() && i < partActors.size(); ++i) {
            // One change of selection can alter the opacity of every part, so all are set again.
            // The table repeats: with 4 colours, part 5 uses entry 1. With a table alpha of 0.8
            // and an unselected opacity of 0.5, a selected part gets 0.8 and an unselected one
            // 0.4, but when nothing is selected all parts are fully opaque.
            double alpha = colours > 0 ? table->GetTableValue(static_cast<vtkIdType>(i) % colours)[3]
                                       : (profile ? profile->PointColor[3] : 1.0);
            if (selectedCount == 0)
                alpha = 1;
            else if (!objects[i]->isSelected)
                alpha *= unselected;
            partActors[i]->GetProperty()->SetOpacity(alpha);
        }
    }
    if (render) Render();
}

// Records the part as current in every scene kind, even when select is false; only an assembly
// goes on to change selection flags. The lock is recursive, so a caller that already holds it may
// call this.
void Scene3D::SelectPart(int index, bool select, bool keepOthers, bool render) {
    Lock lock(AppBase::AppLock());
    selectedPart = index;
    if (sceneKind != SceneKind::Assembly || !select) return;
    if (!keepOthers) {
        for (int i = 0; i < static_cast<int>(objects.size()); ++i)
            if (i != index) SetPartSelected(i, 0, false);
    }
    // The value -1 toggles, so choosing a part that is already selected deselects it. The others
    // were changed without drawing; a toggle always changes a valid part, so this one call can
    // draw everything.
    SetPartSelected(index, -1, render);
}

void Scene3D::SetPartShown(int index, bool shown) {
    if (index < 0) return;
    const std::shared_ptr<SceneData> object =
        index < static_cast<int>(objects.size()) ? objects[index] : std::shared_ptr<SceneData>();
    // The object's own actor is preferred and the part actor of the same index is the fallback.
    // With neither, nothing changes. The caller draws afterwards.
    vtkActor* actor = object && object->actor                       ? object->actor.GetPointer()
                      : index < static_cast<int>(partActors.size()) ? partActors[index].GetPointer()
                                                                    : nullptr;
    if (!actor) return;
    actor->SetVisibility(shown);
    actor->SetPickable(shown);
    // Sub-shapes picked before the part was hidden are not to be picked or shown again with it.
    if (shapePicker && object && object->cadShape) shapePicker->RemoveSelectionModes(object->cadShape);
}

// Turns a comma-separated list of field names into vectorComponents, in the order written. Any
// failure reports an error and clears the list, so a half-read definition is never kept;
// vectorScale changes only on success. Without a current object every name counts as unknown.
bool Scene3D::DefineVectors(const std::string& definition, double scale) {
    if (sceneKind != SceneKind::TimeSeries) return false;
    vectorComponents.clear();
    std::stringstream pieces(definition);
    std::string piece;
    while (std::getline(pieces, piece, ',')) {
        const size_t first = piece.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        // Only the outer blanks go: " vel x " becomes "vel x". Pieces that are blank altogether
        // were skipped above, so "u, v,, w" still gives three components.
        piece = piece.substr(first, piece.find_last_not_of(" \t") - first + 1);
        FieldInfo* field = currentObject ? currentObject->FindField(piece) : nullptr;
        if (!field) {
            vectorComponents.clear();
            reporter->Error(
                wxString::Format(_("Unknown field '%s' in vector definition."), wxString::FromUTF8(piece)));
            return false;
        }
        vectorComponents.push_back(field);
    }
    // A flat object needs two components and any other object three. An empty definition gets this
    // far with none and is refused here.
    const int expected = currentObject && currentObject->isFlat ? 2 : 3;
    if (static_cast<int>(vectorComponents.size()) != expected) {
        vectorComponents.clear();
        reporter->Error(wxString::Format(_("Vector definition is not %d-dimensional."), expected));
        return false;
    }
    vectorScale = scale;
    return true;
}

// Makes no sphere geometry: it notes in the object which array, scale and resolution its glyphs
// use and returns the object's own data set. The same data set comes back when the size field is
// missing or too short, so glyphsBuilt, not the result, tells whether spheres were set up. Once
// that flag is set, later calls change nothing, whatever size field or scale they pass.
vtkSmartPointer<vtkPointSet> Scene3D::CreateSphereGlyphs(std::shared_ptr<SceneData> object,
                                                         const std::string& sizeField, double scale,
                                                         int resolution) {
    if (!object) return nullptr;
    if (!object->dataSet || object->glyphsBuilt) return object->dataSet;
    // The size of point i's sphere is value i of the field: on the points, else on the cells, which
    // then need a value for every point.
    vtkDataArray* size =
        vtkDataArray::SafeDownCast(FindFieldArray(object->dataSet->GetPointData(), sizeField));
    const bool onCells = !size;
    if (!size) size = vtkDataArray::SafeDownCast(FindFieldArray(object->dataSet->GetCellData(), sizeField));
    // With 1000 points, a cell array of 1000 values is accepted and one of 400 is refused, because
    // points 400 to 999 would have no size.
    if (!size || (onCells && size->GetNumberOfTuples() < object->dataSet->GetNumberOfPoints()))
        return object->dataSet;

    const int r = resolution > 0 ? resolution : 30;
    // The scene keeps a single unit sphere for all its objects. Its resolution is that of the
    // latest call, while each object remembers its own in glyphResolution.
    if (!sphereSource) {
        sphereSource = vtkSmartPointer<vtkSphereSource>::New();
        sphereSource->SetCenter(0, 0, 0);
        sphereSource->SetRadius(1.0);
    }
    sphereSource->SetThetaResolution(r);
    sphereSource->SetPhiResolution(r);
    sphereSource->Update();

    object->glyphsBuilt = true;
    // The glyph mapper finds the array by its own name.
    object->glyphSizeField = size->GetName();
    object->glyphSizeOnCells = onCells;
    object->glyphScale = scale;
    object->glyphResolution = r;
    return object->dataSet;
}

// Scene kinds other than time series and assembly return before lightingOn changes, so the flag
// does not drift from what is drawn. The menu item is updated only on request.
void Scene3D::SetLighting(bool on, bool updateMenu) {
    if (sceneKind != SceneKind::TimeSeries && sceneKind != SceneKind::Assembly) return;
    lightingOn = on;
    for (auto& actor : partActors) actor->GetProperty()->SetLighting(on);
    Render();
    if (updateMenu) {
        if (wxMenuBar* bar = HostMenuBar(frame)) {
            wxMenuItem* item = bar->FindItem(LightingItem);
            if (item && item->IsCheckable()) item->Check(on);
        }
    }
    viewChanged = true;
}

// Replaces or, with a null image, removes the picture behind the scene. The old background
// renderer is always taken out first, so repeated calls do not pile up renderers in the window.
void Scene3D::ShowBackgroundImage(vtkImageData* image) {
    vtkRenderWindow* window = interactor ? interactor->GetRenderWindow() : nullptr;
    if (backgroundRenderer) {
        if (window) window->RemoveRenderer(backgroundRenderer);
        backgroundRenderer = nullptr;
    }
    if (!window || !renderer) return;
    window->SetNumberOfLayers(2);
    if (!image) {
        // With the picture gone the scene returns to the bottom layer, since VTK paints the
        // background colour only there.
        renderer->SetLayer(0);
        return;
    }

    backgroundRenderer = vtkSmartPointer<vtkRenderer>::New();
    vtkNew<vtkImageActor> imageActor;
    imageActor->SetInputData(image);
    backgroundRenderer->AddActor(imageActor);
    backgroundRenderer->SetLayer(0);
    backgroundRenderer->InteractiveOff();
    // Higher layers are drawn over lower ones, so the scene lies in front of the picture. The
    // picture's renderer is not interactive, which leaves the mouse to the scene.
    renderer->SetLayer(1);
    window->AddRenderer(backgroundRenderer);
    // Drawing once lets VTK fit the new renderer's camera to the image, so the distance read below
    // is one from which the image can be seen.
    window->Render();

    vtkCamera* camera = backgroundRenderer->GetActiveCamera();
    camera->ParallelProjectionOn();
    double origin[3], spacing[3];
    int extent[6];
    image->GetOrigin(origin);
    image->GetSpacing(spacing);
    image->GetExtent(extent);
    // The centre lies halfway between the first and last pixel: with origin 0, spacing 1 and
    // columns 0 to 639 it is 319.5.
    const double xc = origin[0] + (extent[0] + extent[1]) / 2.0 * spacing[0];
    const double yc = origin[1] + (extent[2] + extent[3]) / 2.0 * spacing[1];
    // The parallel scale is half the height of the view in world units. For rows 0 to 479 at
    // spacing 1 it is 240, so the image exactly fills the height of the window.
    camera->SetParallelScale((extent[3] - extent[2] + 1) * spacing[1] / 2.0);
    const double distance = camera->GetDistance();
    camera->SetFocalPoint(xc, yc, 0);
    camera->SetPosition(xc, yc, distance);
}
