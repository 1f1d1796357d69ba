// The screenshot commands: File > Save Screenshot and Edit > Copy Screenshot.
#include <wx/filefn.h>
#include <wx/filename.h>

#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "base/SavePathPrompt.h"
#include "scene/Scene3D.h"
#include "views/ViewCapture.h"

void ZeblinFrame::OnSaveScreenshot(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene) return;
    const wxString path = AskSavePath(this, wxString::Format(_("Save %s As"), _("Screenshot")),
                                      _("All Image files|*.jpg;*.jpeg;*.png;*.bmp;*.tif;*.tiff|JPEG Files "
                                        "(*.jpg, *.jpeg)|*.jpg;*.jpeg|Portable "
                                        "Network Graphics Files (*.png)|*.png|Bitmap Files "
                                        "(*.bmp)|*.bmp|TIFF Files (*.tif, *.tiff)|*.tif;*.tiff|All "
                                        "files (*.*)|*.*"),
                                      wxGetApp().currentFolder, wxString());
    if (path.empty()) return;
    // The working folder follows the choice, as after any file dialog of the program that asks for a
    // place to write.
    const wxString folder = wxFileName(path).GetPath(wxPATH_GET_VOLUME);
    if (!folder.empty() && wxDirExists(folder)) wxSetWorkingDirectory(folder);
    scene->SaveScreenshot(path);
}

void ZeblinFrame::OnCopyScreenshot(wxCommandEvent&) {
    if (Scene3D* scene = GetCurrentScene()) CopyViewToClipboard(scene->GetViewRenderWindow());
}
