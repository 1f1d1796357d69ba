#include "scene/Scene3D.h"

#include <limits>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkContextView.h>
// A 2-D context header here registers the OpenGL chart device; without it a chart page has no
// device to draw with and crashes on its first paint.
#include <vtkContextInteractorStyle.h>
#include <vtkContextScene.h>
#include <vtkInteractorStyleTrackballActor.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <wx/app.h>
#include <wx/sizer.h>
#include <wx/window.h>

#include "base/AppBase.h"
#include "base/ReaderReporter.h"
#include "scene/CutTools.h"
#include "scene/PartProperties.h"
#include "scene/SceneHost.h"
#include "scene/ScenePanel.h"
#include "scene/SceneServices.h"
#include "scene/wxVTKRenderWindowInteractor.h"

namespace {

wxVTKRenderWindowInteractor* MakeViewWindow(wxWindow* parent, wxBoxSizer* sizer) {
    auto* host = new wxVTKRenderWindowInteractor(parent, wxNewId(), wxDefaultPosition, wxDefaultSize,
                                                 wxWANTS_CHARS, wxT("panel"));
    if (sizer) sizer->Add(host, 1, wxEXPAND);
    return host;
}

}  // namespace

Scene3D::Scene3D(wxWindow* parent, wxBoxSizer* sizer, std::shared_ptr<Profile> sceneProfile)
    : profile(std::move(sceneProfile)), liveness_(std::make_shared<Scene3D*>(this)) {
    panel = dynamic_cast<ScenePanel*>(parent);
    frame = FindSceneHost();
    pageReporter_ = std::make_unique<StandardReaderReporter>(DialogParent());
    reporter = pageReporter_.get();
    ResetState();

    interactor = MakeViewWindow(parent, sizer);

    actorStyle = vtkSmartPointer<vtkInteractorStyleTrackballActor>::New();
    cameraStyle = vtkSmartPointer<vtkInteractorStyleTrackballCamera>::New();
    for (vtkInteractorStyle* style :
         {static_cast<vtkInteractorStyle*>(actorStyle), static_cast<vtkInteractorStyle*>(cameraStyle)}) {
        style->KeyPressActivationOff();
        style->RemoveObservers(vtkCommand::CharEvent);
        style->RemoveObservers(vtkCommand::KeyPressEvent);
    }
    if (interactor) {
        interactor->SetInteractorStyle(cameraStyle);
        // The styles' own keys ("e" quits, "w" wireframe, ...) would fight the scene's key commands.
        interactor->RemoveObservers(vtkCommand::CharEvent);
        CreateObservers();
    }

    ResetRenderer();
}

Scene3D::Scene3D(wxWindow* parent, std::shared_ptr<Profile> sceneProfile,
                 vtkSmartPointer<vtkContextView> view)
    : profile(std::move(sceneProfile)), liveness_(std::make_shared<Scene3D*>(this)) {
    panel = dynamic_cast<ScenePanel*>(parent);
    frame = FindSceneHost();
    pageReporter_ = std::make_unique<StandardReaderReporter>(DialogParent());
    reporter = pageReporter_.get();
    chartView = std::move(view);
    ResetState();
    sceneKind = SceneKind::ChartPage;
    // The chart draws into a view window of the page, so its keys and mouse reach VTK through the
    // toolkit like those of a 3-D page. The window goes with the page.
    wxBoxSizer* sizer = parent ? dynamic_cast<wxBoxSizer*>(parent->GetSizer()) : nullptr;
    wxVTKRenderWindowInteractor* host = MakeViewWindow(parent, sizer);
    if (chartView) {
        chartView->SetRenderWindow(host->GetRenderWindow());
        chartView->SetInteractor(host);
        interactor = chartView->GetInteractor();
        // The view's own context style stays with the interactor the view made for itself, so the
        // page's interactor gets one bound to the view's scene: the chart pans with the left button
        // and zooms with the wheel.
        vtkNew<vtkContextInteractorStyle> style;
        style->SetScene(chartView->GetScene());
        interactor->SetInteractorStyle(style);
        // Keys belong to the page's own key observer, as on 3-D pages.
        interactor->RemoveObservers(vtkCommand::CharEvent);
    }
}

wxWindow* Scene3D::DialogParent() const {
    return panel ? wxGetTopLevelParent(panel) : nullptr;
}

// Beside the destructor, which needs it for a scene that goes while it plays; the rest of playing is
// in views/.
void Scene3D::DropAnimationTimer() {
    if (interactor) {
        if (animationTimerId) interactor->DestroyTimer(animationTimerId);
        if (animationTimerTag) interactor->RemoveObserver(animationTimerTag);
    }
    animationTimerId = 0;
    animationTimerTag = 0;
    animationCallback = nullptr;
}

Scene3D::~Scene3D() {
    // Hand-overs still queued for this scene find it gone from here on.
    liveness_.reset();
    if (interactor) interactor->Disable();

    if (sceneKind != SceneKind::ChartPage) {
        SceneServices::Current().CancelFileLoad(*this, loadGeneration);
        // The loader must never touch a scene that is going.
        JoinLoaderThreads();
        if (interactionState == InteractionState::Animating) {
            // Only the timer goes: stopping the regular way would step, render and retitle a page
            // that is being destroyed.
            DropAnimationTimer();
            if (captionActor) captionActor->VisibilityOff();
            interactionState = InteractionState::NoInteraction;
        }
        if (interactionState == InteractionState::CutWidgetActive) EnableCutWidget(false, false);
        if (interactionState == InteractionState::Measuring) SetMeasuring(false);
        SetPickingMode(PickingKind::PickOff, false, false);
        // The hidden cut dialogs would otherwise keep this scene's pointer and its object (a whole
        // step) until the next cut.
        if (frame) {
            if (CutPlaneTool* tool = frame->GetPlaneCutTool(false)) tool->ReleaseScene(this);
            if (CutVolumeTool* tool = frame->GetVolumeCutTool(false)) tool->ReleaseScene(this);
        }
        // Nothing further may reach the host, which may be going too. The loader read the pointer, so
        // it is dropped only now that the loader has been joined.
        frame = nullptr;
        ClearObjects();
        SceneServices::Current().ClearAnimationFrames(*this, true);
        partPropertyItems.clear();
        // Widgets and the image viewer hold the interactor; they let go of it while it still lives.
        ReleaseWidgets();
        if (interactor) interactor->Delete();  // destroys the view window with it
        interactor = nullptr;
    } else if (auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(interactor)) {
        // The chart view keeps its render window; the view window of the page goes with the page.
        if (vtkRenderWindow* window = host->GetRenderWindow()) window->SetInteractor(nullptr);
        host->Delete();
        interactor = nullptr;
    }
    // Members go in reverse order of declaration.
}

void Scene3D::ResetState() {
    boxCounter = coneCounter = diskCounter = objectCounter = pipeCounter = plateCounter = sphereCounter =
        torusCounter = wedgeCounter = 0;
    shapeIdCounter = 0;
    interactionState = InteractionState::NoInteraction;
    boundsChanged = false;
    selectedPart = 0;
    currentObject.reset();
    currentIndex = -1;
    currentSlice = 0;
    useAnimationRange[0] = true;
    useAnimationRange[1] = false;
    animationTimerId = 0;
    animationTimerTag = 0;
    lightingOn = true;
    showScalarBar = true;
    feModel.reset();
    filterValid = true;
    highlightActor = nullptr;
    highlightMapper = nullptr;
    highlightData = nullptr;
    highlightedObject.reset();
    pickingKind = PickingKind::PickOff;
    viewChanged = false;
    hasShapes = false;
    selectionCounter = 0;
    sceneKind = SceneKind::TimeSeries;
    exportTemplate = nullptr;
    sceneFolder = wxFileName::DirName(AppBase::GetMostRecentFolder());
}

// ---- Input observers -----------------------------------------------------------------------------

void Scene3D::CreateObservers() {
    keyObserver_ = vtkSmartPointer<vtkCallbackCommand>::New();
    keyObserver_->SetClientData(this);
    keyObserver_->SetCallback([](vtkObject* caller, unsigned long, void* clientData, void*) {
        auto* scene = static_cast<Scene3D*>(clientData);
        // Keys mean nothing in an empty view.
        if (scene->objects.empty()) return;
        // A key the view takes is used up: the host then stops it before the menu shortcuts.
        if (scene->OnChar(static_cast<vtkRenderWindowInteractor*>(caller)->GetKeyCode()))
            scene->keyObserver_->AbortFlagOn();
    });
    interactor->AddObserver(vtkCommand::CharEvent, keyObserver_, 0.0f);

    mouseObserver_ = vtkSmartPointer<vtkCallbackCommand>::New();
    mouseObserver_->SetClientData(this);
    mouseObserver_->SetCallback([](vtkObject*, unsigned long eventId, void* clientData, void*) {
        auto* scene = static_cast<Scene3D*>(clientData);
        if (scene->objects.empty()) return;
        scene->OnMouse(eventId);
    });
    interactor->AddObserver(vtkCommand::MouseWheelBackwardEvent, mouseObserver_, 0.0f);
    interactor->AddObserver(vtkCommand::MouseWheelForwardEvent, mouseObserver_, 0.0f);
    interactor->AddObserver(vtkCommand::MiddleButtonPressEvent, mouseObserver_, 0.0f);
    leftPressTag = interactor->AddObserver(vtkCommand::LeftButtonPressEvent, mouseObserver_, 1.0f);
    rightPressTag = interactor->AddObserver(vtkCommand::RightButtonPressEvent, mouseObserver_, 1.0f);
    interactor->AddObserver(vtkCommand::InteractionEvent, mouseObserver_, 1.0f);
}

// ---- Loader state ----------------------------------------------------------------------------------

int Scene3D::NextLoadGeneration() {
    std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
    // Wraps from the largest value to 1 without overflowing; 0 never names a load.
    loadGeneration =
        loadGeneration >= std::numeric_limits<int>::max() || loadGeneration < 0 ? 1 : loadGeneration + 1;
    return loadGeneration;
}

void Scene3D::StartLoaderThread(
    std::function<void(std::shared_ptr<std::atomic<bool>> cancel, int generation)> body) {
    std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
    if (loaderThread) {
        // Never two loaders of one generation: the old one stops after its current file.
        if (loadCancelFlag) loadCancelFlag->store(true);
        forgottenLoaders_.push_back(std::move(*loaderThread));
        loaderThread.reset();
    }
    loadCancelFlag = std::make_shared<std::atomic<bool>>(false);
    loaderThread = std::make_unique<std::thread>(std::move(body), loadCancelFlag, loadGeneration);
}

void Scene3D::ForgetLoaderThread() {
    std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
    if (!loaderThread) return;
    forgottenLoaders_.push_back(std::move(*loaderThread));
    loaderThread.reset();
}

void Scene3D::JoinLoaderThreads() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        threads.swap(forgottenLoaders_);
        if (loaderThread) {
            threads.push_back(std::move(*loaderThread));
            loaderThread.reset();
        }
    }
    // Outside the lock: the loader takes it to read the scene's state.
    for (std::thread& t : threads) {
        if (t.joinable()) t.join();
    }
}

Scene3D* Scene3D::AcceptHandOver(const std::weak_ptr<Scene3D*>& token, int generation) {
    std::shared_ptr<Scene3D*> alive = token.lock();
    if (!alive) return nullptr;
    Scene3D* scene = *alive;
    std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
    return scene->loadGeneration == generation ? scene : nullptr;
}
