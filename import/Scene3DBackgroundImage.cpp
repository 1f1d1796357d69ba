/*
 * Reads an image file and passes it on as the scene's background.
 */
#include <vtkImageData.h>

#include "import/ImageFileReader.h"
#include "scene/Scene3D.h"

void Scene3D::SetBackgroundImage(const wxString& path) {
    vtkSmartPointer<vtkImageData> image;
    // An empty path skips the read and leaves the image null.
    if (!path.empty()) image = ReadImageFile(path);
    ShowBackgroundImage(image);
}
