#pragma once

#include <filesystem>
#include <string>

#include <vtkBMPReader.h>
#include <vtkImageData.h>
#include <vtkImageReader2.h>
#include <vtkJPEGReader.h>
#include <vtkPNGReader.h>
#include <vtkSmartPointer.h>

namespace zeblin::test {

// An image file read back by its extension (".png", ".bmp", else JPEG); null when there is no such
// file or the reader does not take it.
inline vtkSmartPointer<vtkImageData> ReadImageFile(const std::string& path) {
    vtkSmartPointer<vtkImageReader2> reader;
    const std::string ext = std::filesystem::path(path).extension().string();
    if (ext == ".png")
        reader = vtkSmartPointer<vtkPNGReader>::New();
    else if (ext == ".bmp")
        reader = vtkSmartPointer<vtkBMPReader>::New();
    else
        reader = vtkSmartPointer<vtkJPEGReader>::New();
    if (!std::filesystem::is_regular_file(path) || !reader->CanReadFile(path.c_str())) return nullptr;
    reader->SetFileName(path.c_str());
    reader->Update();
    return reader->GetOutput();
}

}  // namespace zeblin::test
