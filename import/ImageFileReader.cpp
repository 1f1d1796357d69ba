#include "import/ImageFileReader.h"

#include <vtkBMPReader.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkImageReader2.h>
#include <vtkJPEGReader.h>
#include <vtkPNGReader.h>
#include <vtkTIFFReader.h>
#include <wx/filename.h>

vtkSmartPointer<vtkImageData> ReadImageFile(const wxString& path) {
    const wxString extension = wxFileName(path).GetExt().Lower();
    vtkSmartPointer<vtkImageReader2> reader;
    if (extension == "bmp")
        reader = vtkSmartPointer<vtkBMPReader>::New();
    else if (extension == "jpg" || extension == "jpeg")
        reader = vtkSmartPointer<vtkJPEGReader>::New();
    else if (extension == "png")
        reader = vtkSmartPointer<vtkPNGReader>::New();
    else if (extension == "tif" || extension == "tiff")
        reader = vtkSmartPointer<vtkTIFFReader>::New();
    else
        return nullptr;
    const std::string name = path.utf8_string();
    // The readers print errors of their own for files they do not recognise; ask first.
    if (!wxFileName::FileExists(path) || !reader->CanReadFile(name.c_str())) return nullptr;
    reader->SetFileName(name.c_str());
    reader->Update();
    vtkImageData* image = reader->GetOutput();
    if (!image || image->GetNumberOfPoints() == 0 || !image->GetPointData()->GetScalars()) return nullptr;
    return image;
}
