#include "scene/ImageGreyRange.h"

#include <algorithm>
#include <limits>

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkImageViewer2.h>
#include <vtkPointData.h>

#include "scene/SceneData.h"

namespace {

// Widens [low, high] by the colour components of the image (not an alpha one).
void Widen(vtkImageData* image, double& low, double& high) {
    vtkDataArray* scalars = image ? image->GetPointData()->GetScalars() : nullptr;
    if (!scalars || scalars->GetNumberOfTuples() == 0) return;
    const int components = scalars->GetNumberOfComponents();
    const int colours = components >= 3 ? 3 : 1;
    for (int c = 0; c < colours; ++c) {
        double range[2];
        scalars->GetRange(range, c);  // kept by VTK until the samples change
        low = std::min(low, range[0]);
        high = std::max(high, range[1]);
    }
}

}  // namespace

GreyRange ImageGreyRange(vtkImageData* shown, const std::vector<std::shared_ptr<SceneData>>& page) {
    GreyRange grey;
    if (!shown || shown->GetScalarType() == VTK_UNSIGNED_CHAR) return grey;
    const int type = shown->GetScalarType();
    double low = std::numeric_limits<double>::infinity(), high = -low;
    Widen(shown, low, high);
    for (const auto& object : page)
        if (object && object->imageData && object->imageData != shown &&
            object->imageData->GetScalarType() == type)
            Widen(object->imageData, low, high);
    if (!(low <= high)) return grey;
    // A uniform image still needs a window: its one value shows mid-grey.
    grey.window = high > low ? high - low : 1;
    grey.level = (low + high) / 2;
    return grey;
}

void ApplyImageGreyRange(vtkImageViewer2* viewer, const std::vector<std::shared_ptr<SceneData>>& page) {
    if (!viewer) return;
    const GreyRange grey = ImageGreyRange(viewer->GetInput(), page);
    viewer->SetColorWindow(grey.window);
    viewer->SetColorLevel(grey.level);
}
