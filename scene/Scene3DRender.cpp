#include <vtkActor2D.h>
#include <vtkLODActor.h>
#include <vtkOrientationMarkerWidget.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkScalarBarActor.h>
#include <vtkScalarBarWidget.h>
#include <vtkImageMapper.h>
#include <vtkImageViewer2.h>
#include <vtkJPEGReader.h>

#include "base/AppBase.h"
#include "scene/Scene3D.h"
#include "scene/CadDisplayModeFilter.h"
#include "scene/Profile.h"
#include "scene/SceneData.h"
#include "scene/SceneServices.h"

void Scene3D::ResetRenderer() {
    CancelInteraction();
    framesShown = false;
    rotationDone = 0;
    frameReader = nullptr;
    playbackActive = false;
    animationTimerId = 0;
    animationTimerTag = 0;
    pendingKey = 0;
    viewChanged = false;
    // Only runs with no load running (construction, or after a new open cancelled the last load).
    ForgetLoaderThread();
    viewDirection[0] = 0;
    viewDirection[1] = 0;
    viewDirection[2] = 1;
    ClearObjects();
    loadedFileCount = 0;
    shapeDisplayMode = CadShaded;

    vtkRenderWindow* window = interactor ? interactor->GetRenderWindow() : nullptr;
    if (renderer) {
        if (axesWidget) {
            axesWidget->InteractiveOff();
            axesWidget->EnabledOff();
        }
        if (frameImageActor) renderer->RemoveActor(frameImageActor);
        if (mainActor) renderer->RemoveActor(mainActor);
        for (auto& actor : partActors) renderer->RemoveActor(actor);
        if (scalarBarActor) {
            renderer->RemoveActor(scalarBarActor);
            scalarBarActor->VisibilityOff();
        }
        if (scalarBarWidget) scalarBarWidget->EnabledOff();
        // The outline goes with the old content: kept, it would hold the old bounds, stay out of the
        // new renderer and make the next "show" a no-op.
        if (boundingBoxActor) renderer->RemoveActor(boundingBoxActor);
        if (window) window->RemoveRenderer(renderer);
    }
    {
        // The actors and balloons of the old content go with their renderer: a new series must get a
        // new shared actor in the new renderer, not the old one left outside it.
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        for (auto& widget : balloonWidgets) widget->EnabledOff();
        balloonWidgets.clear();
        balloonRepresentations.clear();
        activeBalloon = -1;
        partActors.clear();
    }

    colorFieldName.clear();
    currentIndex = -1;
    currentObject.reset();
    planeCutLive = false;
    boundingBoxActor = nullptr;

    renderer = vtkSmartPointer<vtkRenderer>::New();
    if (profile) {
        const auto& c = profile->BackgroundColor;
        renderer->SetBackground(c[0], c[1], c[2]);
    }
    if (window) window->AddRenderer(renderer);
}

void Scene3D::ClearObjects() {
    std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
    cutParamsList.clear();
    undoList.clear();
    objects.clear();
}

void Scene3D::Render() {
    if (sceneKind == SceneKind::ImageStack) {
        if (imageViewer) imageViewer->Render();
        return;
    }
    // The count decides, not the list of names: names stay after their frames were discarded.
    const bool playback =
        interactionState == InteractionState::Animating && currentObject &&
        currentObject->recordedFrameIndex < currentObject->recordedFrameCount &&
        currentObject->recordedFrameIndex < static_cast<int>(currentObject->recordedFrames.size());
    if (playback != playbackActive) {
        if (playback) {
            SceneServices::Current().ShowRecordedFrames(*this, true);
        } else {
            SceneServices::Current().ShowRecordedFrames(*this, false);
            frameReader = nullptr;
        }
        playbackActive = playback;
    }
    if (playback) {
        if (!frameReader) {
            frameReader = vtkSmartPointer<vtkJPEGReader>::New();
            if (frameImageMapper) frameImageMapper->SetInputConnection(frameReader->GetOutputPort());
        }
        const std::string path =
            currentObject->recordedFrames[currentObject->recordedFrameIndex].utf8_string();
        const char* current = frameReader->GetFileName();
        if (!current || path != current) {
            frameReader->SetFileName(path.c_str());
            frameReader->Update();
        }
    }
    if (interactor) interactor->Render();
}
