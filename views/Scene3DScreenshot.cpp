// Screenshots: what a page's render window shows, written as JPEG, PNG or BMP by the file's extension.
#include <vtkImageData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/window.h>

#include "base/AppBase.h"
#include "base/LogMessages.h"
#include "base/ReaderReporter.h"
#include "scene/Scene3D.h"
#include "scene/SceneHost.h"
#include "views/ImageFileWriter.h"
#include "views/ViewCapture.h"

vtkRenderWindow* Scene3D::GetViewRenderWindow() const {
    return interactor ? interactor->GetRenderWindow() : nullptr;
}

void Scene3D::SaveScreenshot(const wxString& path) {
    wxFileName name(path);
    const wxString extension = name.GetExt().Lower();
    if (!IsImageFileType(extension)) {
        reporter->Error(wxString::Format(_("Unsupported file type '%s'."), extension));
        return;
    }
    // The file gets the extension in lower case: Shot.PNG is written as Shot.png.
    name.SetExt(extension);
    const wxString fullPath = name.GetFullPath();
    vtkSmartPointer<vtkImageData> image = CaptureViewImage(GetViewRenderWindow());
    if (!image) {
        reporter->Error(NoViewImageText(fullPath));
        return;
    }
    // A file that was there stays as it was unless the whole new image took its place.
    const ImageWriteResult written = WriteImageFile(image, fullPath);
    if (!written)
        reporter->Error(ImageWriteFailureText(fullPath, written));
    else
        PostLogMessage(wxString::Format(_("Created screenshot '%s'."), fullPath));
    AppBase::SetCurrentFolder(name.GetPath(wxPATH_GET_VOLUME));
}
