// Minimal forms of scene operations that the frame calls before their own groups land. Each goes
// when the real one lands.
#include <vtkRenderWindowInteractor.h>

#include "app/ZeblinApp.h"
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

// stand-in until the objects work lands
void Scene3D::SelectPart(int index, bool select, bool keepOthers, bool render) {
    selectedPart = index;
    if (sceneKind != Assembly || !select) return;
    if (!keepOthers)
        for (int i = 0; i < static_cast<int>(objects.size()); ++i)
            if (i != index) SetPartSelected(i, 0, false);
    SetPartSelected(index, -1, render);
}

// stand-in until the objects work lands
void Scene3D::SetLighting(bool on, bool) {
    lightingOn = on;
}

// stand-in until the objects work lands
void Scene3D::SetDisplayMode(int, const std::string& mode, bool, bool) {
    displayMode = mode;
}

// stand-in until the objects work lands
void Scene3D::NextStep() {}

// stand-in until the objects work lands
void Scene3D::PreviousStep() {}

// stand-in until the part operations land
void Scene3D::JoinFaces(bool) {}

// stand-in until the part operations land
void Scene3D::DeletePart(int, bool) {}

// stand-in until the part properties work lands
void Scene3D::EditPartProperties(bool) {}
