// Playing a time series: a repeating 10 ms timer of the page's interactor shows the next step once the
// profile's frame interval has passed, with the showcase rotation on the last step.
#include <algorithm>
#include <chrono>
#include <cmath>

#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTextActor.h>
#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "base/AppBase.h"
#include "scene/FieldInfo.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"

namespace {

int64_t SteadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void Scene3D::Animate(bool start, int mode, double degreesPerFrame, double totalDegrees) {
    if (!start) {
        StopAnimation();
        return;
    }
    if (sceneKind != TimeSeries || !interactor) return;
    {
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        if (!currentObject || objects.size() < 2) return;
    }
    if (!filterValid) {
        AppBase::ShowError(dynamic_cast<wxWindow*>(frame), _("Invalid filter."), _("Error"));
        return;
    }

    rotationMode = mode;
    const double sign = mode == 1 ? -1.0 : 1.0;
    rotationStep = sign * degreesPerFrame;
    rotationTotal = sign * totalDegrees;
    rotationDone = 0;
    if (currentIndex != 0) SelectStep(0, true, 0);

    const wxDateTime now = wxDateTime::Now();
    animationStartDate = now.Format("%Y-%m-%d").utf8_string();
    animationStartTime = now.Format("%H:%M:%S").utf8_string();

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
            if (!step->filteredDataSet) ApplyFilterExpression(step, filterText);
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

    lastFrameTime = SteadyNow();
    frameInterval = profile && profile->AnimationTime > 0 ? profile->AnimationTime : 200;
    animationCallback = vtkSmartPointer<vtkCallbackCommand>::New();
    animationCallback->SetClientData(this);
    animationCallback->SetCallback([](vtkObject*, unsigned long, void* clientData, void* callData) {
        auto* scene = static_cast<Scene3D*>(clientData);
        // Other timers of the view (widgets, the host's own) tick through the same event.
        if (callData && *static_cast<int*>(callData) == scene->animationTimerId) scene->AnimationTick();
    });
    animationTimerId = interactor->CreateRepeatingTimer(10);
    animationTimerTag = interactor->AddObserver(vtkCommand::TimerEvent, animationCallback, 0.0f);
    viewChanged = false;
    interactionState = Animating;
    Render();
}

void Scene3D::AnimationTick() {
    if (interactionState != Animating) return;
    const int64_t now = SteadyNow();
    if ((now - lastFrameTime) / 1000000 <= frameInterval) return;
    lastFrameTime = now;
    int count = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        count = static_cast<int>(objects.size());
    }
    if (count == 0) return;
    // The showcase turn happens on the last step, one increment per frame, until the total is reached.
    if (rotationMode != 0 && currentIndex == count - 1 && std::abs(rotationDone) < std::abs(rotationTotal)) {
        if (vtkCamera* camera = renderer ? renderer->GetActiveCamera() : nullptr) {
            if (rotationMode == 2) {
                camera->Azimuth(rotationStep);
            } else {
                camera->Elevation(rotationStep);
                camera->OrthogonalizeViewUp();
            }
        }
        rotationDone += rotationStep;
        viewChanged = true;
        Render();
        return;
    }
    SelectStep((currentIndex + 1) % count, true, 0);
    Render();
}

void Scene3D::DropAnimationTimer() {
    if (interactor) {
        if (animationTimerId) interactor->DestroyTimer(animationTimerId);
        if (animationTimerTag) interactor->RemoveObserver(animationTimerTag);
    }
    animationTimerId = 0;
    animationTimerTag = 0;
    animationCallback = nullptr;
}

void Scene3D::StopAnimation() {
    if (interactionState != Animating) return;
    DropAnimationTimer();
    if (framesShown) {
        // The props that recorded frames covered come back as they were.
        if (frameImageActor) frameImageActor->VisibilityOff();
        vtkProp* props[5] = {axesActor, mainActor, partActors.empty() ? nullptr : partActors.front().Get(),
                             captionActor, scalarBarActor};
        for (int i = 0; i < 5; ++i)
            if (props[i]) props[i]->SetVisibility(savedVisibility[i]);
        framesShown = false;
    }
    if (captionActor) captionActor->VisibilityOff();
    interactionState = NoInteraction;
    SelectStep(0, true, 0);
    Render();
}
