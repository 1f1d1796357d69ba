// Minimal forms of operations that the menus and pages call or bind before their own groups land.
// Each group says until when it stays; the real definition replaces it.
#include <map>

#include <wx/fswatcher.h>

#include "app/CommandRules.h"
#include "app/ZeblinFrame.h"
#include "import/FileOptionsData.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

// ---- Opening data files and the file browser pane ------------------------------------------------
// stand-in until the open command and the file browser land
void ZeblinFrame::OnOpenDataFile(wxCommandEvent&) {}
void ZeblinFrame::OnTimer(wxTimerEvent&) {}
void ZeblinFrame::OnBrowserFileActivated(wxTreeEvent&) {}
void ZeblinFrame::OnFileSystemChanged(wxFileSystemWatcherEvent&) {}
void ZeblinFrame::OnRecentFolderChoice(wxCommandEvent&) {}

// ---- Scene operations ----------------------------------------------------------------------------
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

// stand-in until face picking lands: no face
void ReadPickState(Scene3D&, SceneState& state) {
    state.currentPickValid = false;
}
