#pragma once

#include <vtkSmartPointer.h>
#include <wx/string.h>

class vtkImageData;

// Reads a "bmp", "jpg", "jpeg", "png", "tif" or "tiff" image (chosen by the extension, any case) into
// a VTK image; null when the extension is another or the file cannot be read.
vtkSmartPointer<vtkImageData> ReadImageFile(const wxString& path);
