// The screenshot commands: File > Save Screenshot and Edit > Copy Screenshot.
#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "scene/Scene3D.h"
#include "views/ViewCapture.h"

// Both commands act on the current page's scene and do nothing without one: saving asks for a path
// first, with an empty path ending it, while copying hands the view's render window to the
// clipboard.
void ZeblinFrame::OnSaveScreenshot(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene) return;
    const wxString path = AskScreenshotPath(this, wxGetApp().currentFolder);
    if (!path.empty()) scene->SaveScreenshot(path);
}

void ZeblinFrame::OnCopyScreenshot(wxCommandEvent&) {
    if (Scene3D* scene = GetCurrentScene()) CopyViewToClipboard(scene->GetViewRenderWindow());
}
