// Minimal forms of operations that the menus and pages call or bind before their own groups land.
// Each group says until when it stays; the real definition replaces it.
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
// stand-in until the loader lands: no file list makes an empty scene of the kind
bool Scene3D::OpenFiles(std::unique_ptr<wxArrayString> files, int kind, const FileOptionsData&) {
    sceneKind = kind;
    zoomFactor = 1.0;
    return !files || files->empty();
}

// stand-in until the scene display lands: selection state without colours
void Scene3D::SetPartSelected(int index, int mode, bool) {
    if (index < 0 || size_t(index) >= objects.size()) return;
    SceneData& part = *objects[index];
    const bool state = mode == 0 ? false : mode == 1 ? true : !part.isSelected;
    if (state == part.isSelected) return;
    part.isSelected = state;
    part.selectionOrder = state ? ++selectionCounter : 0;
}

// stand-in until undo and face picking land: no records, no face
void ReadUndoAndPickState(Scene3D&, SceneState& state) {
    state.undoCount = 0;
    state.lastUndoAction.clear();
    state.currentPickValid = false;
}
