#include <vtkActor2D.h>
#include <vtkAxesActor.h>
#include <vtkLODActor.h>
#include <vtkScalarBarActor.h>
#include <vtkTextActor.h>

#include "scene/Scene3D.h"

// Playback of recorded frames shows the frame image alone; the overlays and the 3-D actor come back
// with the visibility they had.
void Scene3D::ShowRecordedFrames(bool show) {
    vtkProp* props[5] = {axesActor, mainActor, partActors.empty() ? nullptr : partActors[0].GetPointer(),
                         captionActor, scalarBarActor};
    if (show) {
        if (framesShown) return;
        for (int i = 0; i < 5; ++i) {
            savedVisibility[i] = props[i] ? props[i]->GetVisibility() : 0;
            if (props[i] && savedVisibility[i]) props[i]->VisibilityOff();
        }
        if (frameImageActor) frameImageActor->VisibilityOn();
        framesShown = true;
    } else {
        if (!framesShown) return;
        if (frameImageActor) frameImageActor->VisibilityOff();
        for (int i = 0; i < 5; ++i)
            if (props[i]) props[i]->SetVisibility(savedVisibility[i]);
        framesShown = false;
    }
}
