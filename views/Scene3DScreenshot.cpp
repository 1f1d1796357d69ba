// Screenshots: what a page's render window shows, written as JPEG, PNG or BMP by the file's extension.
#include <vtkBMPWriter.h>
#include <vtkImageData.h>
#include <vtkImageWriter.h>
#include <vtkJPEGWriter.h>
#include <vtkPNGWriter.h>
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
#include "views/ViewCapture.h"

namespace {

// The writer of a lower-case extension, null for every other one.
vtkSmartPointer<vtkImageWriter> WriterFor(const wxString& extension) {
    if (extension == "jpg" || extension == "jpeg") return vtkSmartPointer<vtkJPEGWriter>::New();
    if (extension == "png") return vtkSmartPointer<vtkPNGWriter>::New();
    if (extension == "bmp") return vtkSmartPointer<vtkBMPWriter>::New();
    return nullptr;
}

}  // namespace

vtkRenderWindow* Scene3D::GetViewRenderWindow() const {
    return interactor ? interactor->GetRenderWindow() : nullptr;
}

void Scene3D::SaveScreenshot(const wxString& path) {
    wxFileName name(path);
    const wxString extension = name.GetExt().Lower();
    vtkSmartPointer<vtkImageWriter> writer = WriterFor(extension);
    if (!writer) {
        reporter->Error(wxString::Format(_("Unsupported file type '%s'."), extension));
        return;
    }
    // The file gets the extension in lower case: Shot.PNG is written as Shot.png.
    name.SetExt(extension);
    const wxString fullPath = name.GetFullPath();
    vtkSmartPointer<vtkImageData> image = CaptureViewImage(GetViewRenderWindow());
    if (!image) {
        reporter->Error(wxString::Format(_("Unable to write '%s': the view shows no image yet."), fullPath));
        return;
    }
    writer->SetInputData(image);
    const wxScopedCharBuffer utf8 = fullPath.utf8_str();
    writer->SetFileName(utf8.data());
    writer->Write();
    const unsigned long code = writer->GetErrorCode();
    if (code != 0)
        reporter->Error(wxString::Format(_("Unable to write '%s': %lu."), fullPath, code));
    else
        PostLogMessage(wxString::Format(_("Created screenshot '%s'."), fullPath));
    AppBase::SetCurrentFolder(name.GetPath(wxPATH_GET_VOLUME));
}
