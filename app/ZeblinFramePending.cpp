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
// stand-in until face picking lands: no face
void ReadPickState(Scene3D&, SceneState& state) {
    state.currentPickValid = false;
}
