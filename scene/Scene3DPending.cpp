// Minimal forms of scene operations that the frame calls before their own groups land. Each goes
// when the real one lands.
#include <mutex>

#include <vtkRenderWindowInteractor.h>
#include <wx/intl.h>

#include "app/LogMessages.h"
#include "app/ZeblinApp.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

// stand-in until view input lands
void Scene3D::CancelInteraction() {
    Animate(false, 0, 0, 0);
    interactionState = NoInteraction;
}

// stand-in until view input lands: the direction is kept, the camera is not moved
void Scene3D::SetViewDirection(double dx, double dy, double dz, bool render) {
    viewDirection[0] = dx;
    viewDirection[1] = dy;
    viewDirection[2] = dz;
    if (render) Render();
}

// stand-in until the picking work lands: the kind is kept
void Scene3D::SetPickingMode(int kind, bool, bool) {
    pickingKind = kind;
}

