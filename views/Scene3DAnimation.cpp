// Playing a time series: a repeating 10 ms timer of the page's interactor shows the next step once the
// profile's frame interval has passed, with the showcase rotation on the last step. Every frame shown
// live is recorded in the frame folder; frames recorded before are shown again in place of the scene.
// An image page of several objects plays through them on the same timer, without recording.
#include <algorithm>
#include <cmath>

#include <sys/stat.h>

#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkLODActor.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTextActor.h>
#include <wx/app.h>
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/intl.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "base/AppBase.h"
#include "base/Helpers.h"
#include "base/LogMessages.h"
#include "base/PathText.h"
#include "base/ReaderReporter.h"
#include "scene/FieldInfo.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"
#include "views/AnimationClock.h"
#include "views/AnimationNames.h"

namespace {

int64_t SteadyNow() {
    return CurrentAnimationClock().MonotonicNanoseconds();
}

// The mouse input a playing animation keeps from the camera; the wheel and the keys still pass.
const unsigned long BlockedInputEvents[] = {
    vtkCommand::MouseMoveEvent,           vtkCommand::LeftButtonPressEvent,
    vtkCommand::LeftButtonReleaseEvent,   vtkCommand::MiddleButtonPressEvent,
    vtkCommand::MiddleButtonReleaseEvent, vtkCommand::RightButtonPressEvent,
    vtkCommand::RightButtonReleaseEvent};

wxString ApplicationName() {
    const wxString name = wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
    return name.empty() ? wxString("Zeblin") : name;
}

}  // namespace

void Scene3D::AnimationInputCallback(vtkObject*, unsigned long, void* clientData, void*) {
    auto* scene = static_cast<Scene3D*>(clientData);
    if (scene && scene->animationCommand) scene->animationCommand->SetAbortFlag(1);
}

// The repeating timer of the view that shows the next step once the frame interval has passed.
static void StartAnimationTimer(Scene3D& scene) {
    scene.lastFrameTime = SteadyNow();
    scene.frameInterval =
        scene.profile && scene.profile->AnimationTime > 0 ? scene.profile->AnimationTime : 200;
    scene.animationCallback = vtkSmartPointer<vtkCallbackCommand>::New();
    scene.animationCallback->SetClientData(&scene);
    scene.animationCallback->SetCallback([](vtkObject*, unsigned long, void* clientData, void* callData) {
        auto* self = static_cast<Scene3D*>(clientData);
        // Other timers of the view (widgets, the host's own) tick through the same event.
        if (callData && *static_cast<int*>(callData) == self->animationTimerId) self->AnimationTick();
    });
    scene.animationTimerId = scene.interactor->CreateRepeatingTimer(10);
    scene.animationTimerTag =
        scene.interactor->AddObserver(vtkCommand::TimerEvent, scene.animationCallback, 0.0f);
}

void Scene3D::Animate(bool start, int mode, double degreesPerFrame, double totalDegrees) {
    if (!start) {
        StopAnimation();
        return;
    }
    if ((sceneKind != SceneKind::TimeSeries && sceneKind != SceneKind::ImageStack) || !interactor) return;
    {
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        if (!currentObject || objects.size() < 2) return;
    }
    if (sceneKind == SceneKind::ImageStack) {
        // The objects of an image page (the files of a DICOM series) are shown one after the other
        // from the first, each at its first slice; an image page has no caption or recorded frames.
        if (currentIndex != 0) SelectStep(0, true, 0);
        ShowStepStatus();
        StartAnimationTimer(*this);
        interactionState = InteractionState::Animating;
        Render();
        return;
    }
    if (!filterValid) {
        reporter->Error(_("Invalid filter."));
        return;
    }

    rotationMode = mode;
    const double sign = mode == 1 ? -1.0 : 1.0;
    rotationStep = sign * degreesPerFrame;
    rotationTotal = sign * totalDegrees;
    rotationDone = 0;
    const std::string expression = FilterText();
    const wxDateTime now = CurrentAnimationClock().LocalTime();

    // Frames recorded before are replayed unless the view changed since; a new folder otherwise.
    if (!frameFolder.empty() && wxDirExists(frameFolder)) {
        if (viewChanged) {
            std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
            for (const auto& step : objects) step->recordedFrameCount = 0;
            ClearAnimationFrames(false);
        }
    } else {
        wxString parent;
        {
            std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
            parent = objects.front()->sourceFile.GetPath(wxPATH_GET_VOLUME);
        }
        // A series that came from no file has no folder to record in: its frame writes fail and say so.
        frameFolder = parent.empty() ? wxString() : AnimationFolderPath(parent, ApplicationName(), now);
        if (!frameFolder.empty()) ::mkdir(PathBytes(frameFolder).c_str(), 0777);
    }

    framesShown = false;
    if (currentIndex != 0) SelectStep(0, true, 0);
    ShowStepStatus();
    animationStartDate = now.Format("%Y-%m-%d").utf8_string();
    animationStartTime = now.Format("%H:%M:%S").utf8_string();

    // The elapsed-time conversion comes from a profile file: only one floating conversion may format.
    elapsedTimeFormat = DefaultElapsedTimeFormat;
    if (profile) {
        if (IsElapsedTimeFormat(profile->AnimationElapsedTimeFormat))
            elapsedTimeFormat = profile->AnimationElapsedTimeFormat.utf8_string();
        else
            PostLogMessage(
                wxString::Format(_("Invalid elapsed time format '%s'."), profile->AnimationElapsedTimeFormat),
                "YELLOW");
    }

    // One colour range over all steps, so that the colours mean the same on every step.
    useAnimationRange[1] = false;
    if (currentObject && !colorFieldName.empty() && currentObject->FindField(colorFieldName)) {
        std::vector<std::shared_ptr<SceneData>> steps;
        {
            std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
            steps = objects;
        }
        bool seeded = false;
        wxBusyCursor busy;
        for (const auto& step : steps) {
            if (!step->filteredDataSet) ApplyFilterExpression(step, expression);
            FieldInfo* field = step->FindField(colorFieldName);
            double range[2];
            if (!field || !ApplyRangeFilter(step, field, range, true)) continue;
            if (!seeded) {
                animationColorRange[0] = range[0];
                animationColorRange[1] = range[1];
                seeded = true;
            } else {
                animationColorRange[0] = std::min(animationColorRange[0], range[0]);
                animationColorRange[1] = std::max(animationColorRange[1], range[1]);
            }
        }
        useAnimationRange[1] = true;
    }

    UpdateCaption(0);
    if (captionActor) captionActor->VisibilityOn();
    Render();
    interactor->ReInitialize();

    // Mouse moves and presses stop at the animation's own observer, before the camera style sees them.
    for (unsigned long tag : inputObserverTags) interactor->RemoveObserver(tag);
    inputObserverTags.clear();
    animationCommand = vtkSmartPointer<vtkCallbackCommand>::New();
    animationCommand->SetCallback(&Scene3D::AnimationInputCallback);
    animationCommand->SetClientData(this);
    for (unsigned long event : BlockedInputEvents)
        inputObserverTags.push_back(interactor->AddObserver(event, animationCommand, 1.0f));

    StartAnimationTimer(*this);
    viewChanged = false;
    interactionState = InteractionState::Animating;
    Render();
}

void Scene3D::AnimationTick() {
    if (interactionState != InteractionState::Animating) return;
    if ((SteadyNow() - lastFrameTime) / 1000000 <= frameInterval) return;
    int count = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        count = static_cast<int>(objects.size());
    }
    if (count == 0 || !currentObject) return;
    if (sceneKind == SceneKind::ImageStack) {
        SelectStep((currentIndex + 1) % count, true, 0);
        ShowStepStatus();
        Render();
        lastFrameTime = SteadyNow();
        return;
    }
    bool save = false;
    if (rotationMode != 0) {
        SceneData& step = *currentObject;
        // The showcase turn happens on the last step once its own frame is recorded, one increment per
        // frame, until the total is reached; later passes replay the turn's frames.
        if (currentIndex == count - 1 && step.recordedFrameCount > 0 &&
            std::abs(rotationDone) < std::abs(rotationTotal)) {
            if (!partActors.empty() && partActors.front()) partActors.front()->Modified();
            RotateCamera(rotationStep, rotationMode == 2, false);
            rotationDone += rotationStep;
            ++step.recordedFrameIndex;
            save = true;
        } else if (++step.recordedFrameIndex < step.recordedFrameCount) {
            Render();
            lastFrameTime = SteadyNow();
            return;
        }
    }
    if (!save) {
        const int next = (currentIndex + 1) % count;
        SelectStep(next, true, 0);
        ShowStepStatus();
        UpdateCaption(next);
        Render();
        save = !currentObject || currentObject->recordedFrameCount == 0;
    }
    if (save && SaveAnimationFrame() != 0 && animationTimerId) {
        // The page keeps showing the last frame; a stop ends the animation as usual.
        if (interactor) interactor->DestroyTimer(animationTimerId);
        animationTimerId = 0;
    }
    lastFrameTime = SteadyNow();
}

void Scene3D::UpdateCaption(int step) {
    if (!captionActor || !profile) return;
    wxString text = profile->AnimationTitle;
    wxString fileName;
    int64_t points = 0;
    if (currentObject) {
        fileName = currentObject->sourceFile.GetName();
        points = currentObject->pointCount;
    }
    char elapsed[2048];
    std::snprintf(elapsed, sizeof elapsed, ("%" + elapsedTimeFormat).c_str(),
                  (step + 1) * profile->AnimationElapsedTimeScale);
    // Each marker is replaced over what the previous ones left, so a file name holding "%S" has it
    // replaced too.
    text.Replace("%D", wxString::FromUTF8(animationStartDate));
    text.Replace("%F", fileName);
    text.Replace("%P", wxString::FromUTF8(FormatCount(static_cast<long long>(points))));
    text.Replace("%S", wxString::Format("%d", step + 1));
    text.Replace("%T", wxString::FromUTF8(animationStartTime));
    text.Replace("%E", wxString::FromUTF8(elapsed));
    captionActor->SetInput(text.utf8_string().c_str());
}

void Scene3D::StopAnimation() {
    if (interactionState != InteractionState::Animating) return;
    playbackActive = false;
    DropAnimationTimer();
    if (interactor) {
        interactor->ReInitialize();
        for (unsigned long tag : inputObserverTags) interactor->RemoveObserver(tag);
    }
    inputObserverTags.clear();
    if (framesShown) {
        // The props that recorded frames covered come back as they were.
        if (frameImageActor) frameImageActor->VisibilityOff();
        vtkProp* props[5] = {axesActor, mainActor, partActors.empty() ? nullptr : partActors.front().Get(),
                             captionActor, scalarBarActor};
        for (int i = 0; i < 5; ++i)
            if (props[i]) props[i]->SetVisibility(savedVisibility[i]);
        framesShown = false;
    }
    frameReader = nullptr;
    if (captionActor) captionActor->VisibilityOff();
    interactionState = InteractionState::NoInteraction;
    SelectStep(0, true, 0);
    ShowStepStatus();
    Render();
}
