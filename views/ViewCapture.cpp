#include "views/ViewCapture.h"

#include <cstring>

#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkWindowToImageFilter.h>
#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>

#include "base/SavePathPrompt.h"
#include "scene/wxVTKRenderWindowInteractor.h"

vtkSmartPointer<vtkImageData> CaptureViewImage(vtkRenderWindow* window) {
    if (!window) return nullptr;
    // A page's window hands its GL context to VTK on the first render while shown; before that there
    // is nothing to read back, and reading would run without a context. Once there, the capture's own
    // render is the only one: a large scene takes long to draw.
    if (auto* host = dynamic_cast<wxVTKRenderWindowInteractor*>(window->GetInteractor())) {
        if (!host->IsGLReady()) host->Render();
        if (!host->IsGLReady()) return nullptr;
    }
    const int* size = window->GetSize();
    if (!size || size[0] <= 0 || size[1] <= 0) return nullptr;
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->DeepCopy(ReadViewPixels(window));
    return image;
}

vtkSmartPointer<vtkImageData> ReadViewPixels(vtkRenderWindow* window) {
    window->MakeCurrent();
    vtkNew<vtkWindowToImageFilter> grab;
    grab->SetInput(window);
    grab->SetInputBufferTypeToRGB();
    grab->ReadFrontBufferOff();
    grab->Update();
    return grab->GetOutput();
}

wxImage ViewImageToWxImage(vtkImageData* image) {
    if (!image || image->GetNumberOfScalarComponents() < 3 || image->GetScalarType() != VTK_UNSIGNED_CHAR)
        return wxImage();
    const int* dims = image->GetDimensions();
    const int width = dims[0], height = dims[1];
    if (width <= 0 || height <= 0) return wxImage();
    const int components = image->GetNumberOfScalarComponents();
    wxImage result(width, height, false);
    unsigned char* out = result.GetData();
    const auto* in = static_cast<const unsigned char*>(image->GetScalarPointer());
    for (int row = 0; row < height; ++row) {
        // VTK's first row is the bottom one.
        const unsigned char* source = in + static_cast<size_t>(height - 1 - row) * width * components;
        unsigned char* target = out + static_cast<size_t>(row) * width * 3;
        if (components == 3) {
            std::memcpy(target, source, static_cast<size_t>(width) * 3);
        } else {
            for (int x = 0; x < width; ++x) std::memcpy(target + 3 * x, source + components * x, 3);
        }
    }
    return result;
}

void CopyViewToClipboard(vtkRenderWindow* window) {
    const wxImage image = ViewImageToWxImage(CaptureViewImage(window));
    if (!image.IsOk()) return;
    wxClipboard* clipboard = wxTheClipboard;
    if (!clipboard) return;
    // GTK hands bitmaps to other programs as PNG, through the toolkit's PNG handler.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    if (!clipboard->IsOpened() && !clipboard->Open()) return;
    clipboard->SetData(new wxBitmapDataObject(wxBitmap(image)));  // the clipboard owns the object
    clipboard->Close();
    clipboard->Flush();
}

wxString AskScreenshotPath(wxWindow* parent, const wxString& folder) {
    const wxString path = AskSavePath(parent, wxString::Format(_("Save %s As"), _("Screenshot")),
                                      _("All Image files|*.jpg;*.jpeg;*.png;*.bmp;*.tif;*.tiff|JPEG Files "
                                        "(*.jpg, *.jpeg)|*.jpg;*.jpeg|Portable "
                                        "Network Graphics Files (*.png)|*.png|Bitmap Files "
                                        "(*.bmp)|*.bmp|TIFF Files (*.tif, *.tiff)|*.tif;*.tiff|All "
                                        "files (*.*)|*.*"),
                                      folder, wxString());
    if (path.empty()) return path;
    const wxString where = wxFileName(path).GetPath(wxPATH_GET_VOLUME);
    if (!where.empty() && wxDirExists(where)) wxSetWorkingDirectory(where);
    return path;
}
