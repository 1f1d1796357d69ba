// Minimal forms of operations that the menus and pages call or bind before their own groups land.
// Each group says until when it stays; the real definition replaces it.
#include <map>

#include <wx/fswatcher.h>

#include "app/CommandRules.h"
#include "app/ZeblinFrame.h"
#include "import/FileOptionsData.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

// ---- Scene operations ----------------------------------------------------------------------------
// stand-in until the scene display lands: selection state without colours
void Scene3D::SetPartSelected(int index, int mode, bool) {
    if (index < 0 || size_t(index) >= objects.size()) return;
    SceneData& part = *objects[index];
    const bool state = mode == 0 ? false : mode == 1 ? true : !part.isSelected;
    if (state == part.isSelected) return;
    part.isSelected = state;
    part.selectionOrder = state ? ++selectionCounter : 0;
}

// stand-in until view input lands
void Scene3D::EndEditGeometry(bool) {
    if (interactionState == EditingGeometry) interactionState = NoInteraction;
}

// stand-in until picking and selection land
std::shared_ptr<SceneData> Scene3D::GetActiveSceneData() {
    if (objects.empty()) return nullptr;
    if (sceneKind == TimeSeries) return currentObject;
    if (sceneKind == Assembly)
        return selectedPart >= 0 && size_t(selectedPart) < objects.size() ? objects[selectedPart] : nullptr;
    if (sceneKind == ImageStack) return objects.front();
    return nullptr;
}
void Scene3D::GetSelectedIndicesInSelectionOrder(std::vector<int>& indices, bool) {
    indices.clear();
    std::map<int, int> byOrder;
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i]->isSelected) byOrder.emplace(objects[i]->selectionOrder, int(i));
    for (auto it = byOrder.rbegin(); it != byOrder.rend(); ++it) indices.push_back(it->second);
}
int Scene3D::GetFirstSelectedIndex() {
    std::vector<int> indices;
    GetSelectedIndicesInSelectionOrder(indices, false);
    return indices.empty() ? -1 : indices.front();
}

// stand-in until undo and face picking land: no records, no face
void ReadUndoAndPickState(Scene3D&, SceneState& state) {
    state.undoCount = 0;
    state.lastUndoAction.clear();
    state.currentPickValid = false;
}
