// Minimal forms of scene operations that the frame calls before their own groups land. Each goes
// when the real one lands.
#include <memory>

#include <vtkRenderWindowInteractor.h>
#include <wx/arrstr.h>

#include "app/ZeblinApp.h"
#include "import/FileOptionsData.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

// stand-in until steps and rendering land
void Scene3D::Render() {
    if (interactor) interactor->Render();
}

// stand-in until steps and rendering land
void Scene3D::SelectStep(int index, bool, int slice) {
    std::lock_guard<std::recursive_mutex> lock(ZeblinApp::AppLock());
    if (index < 0 || size_t(index) >= objects.size()) return;
    currentIndex = index;
    currentObject = objects[index];
    currentSlice = slice;
}

// stand-in until colour mapping lands: only the name is kept
void Scene3D::ColorByField(const std::string& fieldName, bool) {
    colorFieldName = fieldName;
}

// stand-in until the scene display lands
void Scene3D::SetBackgroundImage(const wxString&) {}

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

// stand-in until the objects work lands: the object joins the list, nothing is shown
bool Scene3D::AddSceneData(std::shared_ptr<SceneData> object, bool) {
    if (!object) return false;
    std::lock_guard<std::recursive_mutex> lock(ZeblinApp::AppLock());
    object->index = static_cast<int>(objects.size());
    objects.push_back(object);
    return true;
}

// stand-in until the objects work lands
void Scene3D::RefreshPart(std::shared_ptr<SceneData>) {}

// stand-in until the objects work lands
void Scene3D::UpdatePartMapper(int, vtkPointSet*) {}

// stand-in until the picking work lands: the kind is kept
void Scene3D::SetPickingMode(int kind, bool, bool) {
    pickingKind = kind;
}

// stand-in until the loader's open operations land
bool Scene3D::OpenFiles(std::unique_ptr<wxArrayString>, int kind, const FileOptionsData&) {
    sceneKind = kind;
    zoomFactor = 1.0;
    return true;
}

// stand-in until the loader's open operations land
bool Scene3D::AppendFiles(std::unique_ptr<wxArrayString> files, const FileOptionsData&,
                          std::shared_ptr<Profile>) {
    return files && !files->empty();
}
