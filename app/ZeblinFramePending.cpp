// Minimal forms of operations that the menus and pages call or bind before their own groups land.
// Each group says until when it stays; the real definition replaces it.
#include <wx/fswatcher.h>

#include "app/CommandRules.h"
#include "app/ZeblinFrame.h"
#include "import/FileOptionsData.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

// ---- Scene operations ----------------------------------------------------------------------------
// stand-in until face picking lands: no face
void ReadPickState(Scene3D&, SceneState& state) {
    state.currentPickValid = false;
}
