/*
 * Chooses the grey window and level for an image viewer and turns colour images with samples other
 * than 8-bit ones into 8-bit copies for display. ShowImageInViewer ties this together:
 * EightBitColours makes the copy if one is needed, the viewer gets it or the original, and
 * ApplyImageGreyRange then sets window and level from the viewer's input. ImageGreyRange spans the
 * shown image and the page's other images of the same scalar type, so that equal values look
 * equally grey across a page.
 */
#include "scene/ImageGreyRange.h"

#include <algorithm>
#include <limits>

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkImageViewer2.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkSMPTools.h>
#include <vtkUnsignedCharArray.h>

#include "scene/SceneData.h"

namespace {

// Widens [low, high] by the colour components of the image (not an alpha one).
void Widen(vtkImageData* image, double& low, double& high) {
    vtkDataArray* scalars = image ? image->GetPointData()->GetScalars() : nullptr;
    if (!scalars || scalars->GetNumberOfTuples() == 0) return;
    const int components = scalars->GetNumberOfComponents();
    // Two components count as grey with alpha, four as three colours with alpha.
    const int colours = components >= 3 ? 3 : 1;
    for (int c = 0; c < colours; ++c) {
        double range[2];
        scalars->GetRange(range, c);  // kept by VTK until the samples change
        low = std::min(low, range[0]);
        high = std::max(high, range[1]);
    }
}

// Maps [low, high] linearly to 0 to 255; unsigned 16-bit samples ignore that range and use their
// full one. There (value + 128) / 257, cut to an integer, is value / 257 rounded: 128 gives 0, 129
// gives 1 and 65535 gives 255, so the 0.5 is added only for other types.
template <class T>
void ToEightBits(const T* in, unsigned char* out, vtkIdType count, double low, double high, bool sixteen) {
    const double scale = high > low ? 255.0 / (high - low) : 0.0;
    vtkSMPTools::For(0, count, vtkIdType(1) << 16, [&](vtkIdType begin, vtkIdType end) {
        for (vtkIdType i = begin; i < end; ++i) {
            const double value = double(in[i]);
            double v = sixteen ? (value + 128.0) / 257.0 : (value - low) * scale;
            // NaN goes to black with the lowest values.
            v = v > 0 ? (v < 255 ? v : 255) : 0;
            out[i] = static_cast<unsigned char>(sixteen ? v : v + 0.5);
        }
    });
}

// 8-bit grey samples of a DICOM file are values like those of wider samples, not a picture's grey
// levels: a segmentation's mask of 0 and 1 would show black on black.
bool ValuesOfAScan(vtkImageData* shown, const std::vector<std::shared_ptr<SceneData>>& page) {
    // The image is matched by pointer: one that belongs to no object of the page counts as a
    // picture.
    if (shown->GetNumberOfScalarComponents() != 1) return false;
    for (const auto& object : page)
        if (object && object->imageData == shown) return object->fileType == "dcm";
    return false;
}

}  // namespace

vtkSmartPointer<vtkImageData> EightBitColours(vtkImageData* image,
                                              const std::vector<std::shared_ptr<SceneData>>& page) {
    vtkDataArray* scalars = image ? image->GetPointData()->GetScalars() : nullptr;
    // Null tells the caller to show the image itself; fewer than three components are left to the
    // viewer's window and level.
    if (!scalars || image->GetScalarType() == VTK_UNSIGNED_CHAR || scalars->GetNumberOfComponents() < 3)
        return nullptr;
    const bool sixteen = image->GetScalarType() == VTK_UNSIGNED_SHORT;
    const GreyRange grey = ImageGreyRange(image, page);
    const double low = grey.level - grey.window / 2, high = grey.level + grey.window / 2;
    auto shown = vtkSmartPointer<vtkImageData>::New();
    shown->CopyStructure(image);
    vtkNew<vtkUnsignedCharArray> colours;
    colours->SetName(scalars->GetName());
    colours->SetNumberOfComponents(scalars->GetNumberOfComponents());
    colours->SetNumberOfTuples(scalars->GetNumberOfTuples());
    const vtkIdType count = scalars->GetNumberOfValues();
    switch (scalars->GetDataType()) {
        vtkTemplateMacro(ToEightBits(static_cast<const VTK_TT*>(scalars->GetVoidPointer(0)),
                                     colours->GetPointer(0), count, low, high, sixteen));
        default:
            return nullptr;
    }
    shown->GetPointData()->SetScalars(colours);
    return shown;
}

void ShowImageInViewer(vtkImageViewer2* viewer, vtkImageData* image,
                       const std::vector<std::shared_ptr<SceneData>>& page) {
    if (!viewer || !image) return;
    vtkSmartPointer<vtkImageData> colours = EightBitColours(image, page);
    viewer->SetInputData(colours ? colours.Get() : image);
    // Must follow SetInputData, as the range is read from the viewer's current input.
    ApplyImageGreyRange(viewer, page);
}

GreyRange ImageGreyRange(vtkImageData* shown, const std::vector<std::shared_ptr<SceneData>>& page) {
    GreyRange grey;
    if (!shown || (shown->GetScalarType() == VTK_UNSIGNED_CHAR && !ValuesOfAScan(shown, page))) return grey;
    const int type = shown->GetScalarType();
    // The inverted infinite range survives if no samples are found; the check below then returns
    // the default.
    double low = std::numeric_limits<double>::infinity(), high = -low;
    Widen(shown, low, high);
    for (const auto& object : page)
        if (object && object->imageData && object->imageData != shown &&
            object->imageData->GetScalarType() == type)
            Widen(object->imageData, low, high);
    if (!(low <= high)) return grey;
    // A uniform image still needs a window: its one value shows mid-grey.
    grey.window = high > low ? high - low : 1;
    // Samples from 100 to 300 give window 200 and level 200; a uniform 7 gives window 1 and level
    // 7.
    grey.level = (low + high) / 2;
    return grey;
}

void ApplyImageGreyRange(vtkImageViewer2* viewer, const std::vector<std::shared_ptr<SceneData>>& page) {
    if (!viewer) return;
    const GreyRange grey = ImageGreyRange(viewer->GetInput(), page);
    viewer->SetColorWindow(grey.window);
    viewer->SetColorLevel(grey.level);
}
