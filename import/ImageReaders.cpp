// 2-D images as scene objects: the image itself for an image-stack page, or a lithophane relief.
#include "import/ImageReaders.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSMPTools.h>
#include <vtkType.h>
#include <vtkTypeInt32Array.h>
#include <vtkIdTypeArray.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "import/ImageFileReader.h"
#include "import/Readers.h"
#include "scene/SceneData.h"

namespace {

// The luminance of one pixel, from its components as 8-bit values.
template <class T>
double SampleValue(T value) {
    return double(value);
}
template <>
double SampleValue<unsigned short>(unsigned short value) {
    return double(value) / 257.0;
}

template <class T>
double Luminance(const T* pixel, int components) {
    if (components < 3) return SampleValue(pixel[0]);
    return 0.587 * SampleValue(pixel[1]) + 0.2989 * SampleValue(pixel[0]) + 0.114 * SampleValue(pixel[2]);
}

// Fills luminance[x·H + y] for the first slice, tile by tile, so that neither the image's rows nor the
// buffer's columns are walked with a long stride.
template <class T>
void FillLuminance(const T* pixels, vtkIdType width, vtkIdType height, int components,
                   std::vector<double>& luminance) {
    constexpr vtkIdType kTile = 64;
    const vtkIdType rowTiles = (height + kTile - 1) / kTile;
    vtkSMPTools::For(0, rowTiles, [&](vtkIdType begin, vtkIdType end) {
        for (vtkIdType tile = begin; tile < end; ++tile) {
            const vtkIdType y0 = tile * kTile, y1 = std::min(height, y0 + kTile);
            for (vtkIdType x = 0; x < width; ++x) {
                double* column = luminance.data() + x * height;
                for (vtkIdType y = y0; y < y1; ++y)
                    column[y] = Luminance(pixels + (y * width + x) * components, components);
            }
        }
    });
}

template <class Array>
void FillVertexCells(Array* offsets, Array* connectivity, vtkIdType count) {
    offsets->SetNumberOfValues(count + 1);
    connectivity->SetNumberOfValues(count);
    auto* offset = offsets->GetPointer(0);
    auto* id = connectivity->GetPointer(0);
    vtkSMPTools::For(0, count, [&](vtkIdType begin, vtkIdType end) {
        for (vtkIdType k = begin; k < end; ++k) offset[k] = id[k] = static_cast<typename Array::ValueType>(k);
    });
    offset[count] = static_cast<typename Array::ValueType>(count);
}

// An object of the scene from the file, unnamed: neither reader gives it a type or part name.
std::shared_ptr<SceneData> NewImageObject(ReaderContext& context, const wxString& fileName,
                                          const wxString& groupName) {
    auto object = std::make_shared<SceneData>(context.scene);
    object->sourceFile = wxFileName(fileName);
    object->groupName = groupName;
    return object;
}

}  // namespace

std::unique_ptr<FieldInfoMap> AxisFieldTable() {
    auto table = std::make_unique<FieldInfoMap>();
    for (const char* axis : {"X", "Y", "Z"})
        table->emplace(axis, new FieldInfo(axis, "float", false, "_defaultScalarColors", "Other"));
    return table;
}

vtkSmartPointer<vtkPolyData> BuildLithophane(vtkSmartPointer<vtkImageData> image, bool invert, double scale) {
    int extent[6];
    image->GetExtent(extent);
    const vtkIdType width = std::max(0, extent[1] - extent[0] + 1);
    const vtkIdType height = std::max(0, extent[3] - extent[2] + 1);
    const vtkIdType count = width * height;
    auto polyData = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    polyData->SetPoints(points);
    vtkNew<vtkCellArray> cells;
    polyData->SetVerts(cells);
    if (count == 0 || !image->GetScalarPointer()) return polyData;

    std::vector<double> luminance(static_cast<size_t>(count));
    const int components = image->GetNumberOfScalarComponents();
    void* pixels = image->GetScalarPointer(extent[0], extent[2], extent[4]);
    switch (image->GetScalarType()) {
        vtkTemplateMacro(
            FillLuminance(static_cast<const VTK_TT*>(pixels), width, height, components, luminance));
        default:
            throw std::runtime_error("unsupported pixel type");
    }
    image = nullptr;  // the luminance is all that is needed from here

    points->SetNumberOfPoints(count);
    float* xyz = static_cast<vtkFloatArray*>(points->GetData())->GetPointer(0);
    const double* lum = luminance.data();
    auto store = [&](vtkIdType x, vtkIdType y, double sum, vtkIdType counted) {
        if (counted > 1) sum /= double(counted);
        float v = float(sum);
        v = float(double(v) / 255.0);
        if (invert) v = 1.0f - v;
        float* point = xyz + 3 * (x * height + y);
        point[0] = float(x);
        point[1] = float(y);
        point[2] = float(double(v) * scale);
    };
    vtkSMPTools::For(0, width, [&](vtkIdType begin, vtkIdType end) {
        constexpr vtkIdType kLanes = 8;
        for (vtkIdType x = begin; x < end; ++x) {
            const vtkIdType c0 = std::max<vtkIdType>(0, x - 3), c1 = std::min(width, x + 3);
            vtkIdType y = 0;
            while (y < height) {
                if (y >= 3 && y + kLanes + 2 < height) {
                    // Eight points whose windows hold all six rows, summed side by side: each sum
                    // still runs column by column, rows inside, as for a single point.
                    double sums[kLanes] = {};
                    for (vtkIdType c = c0; c < c1; ++c) {
                        const double* rows = lum + c * height + (y - 3);
                        for (vtkIdType r = 0; r < 6; ++r)
                            for (vtkIdType k = 0; k < kLanes; ++k) sums[k] += rows[r + k];
                    }
                    for (vtkIdType k = 0; k < kLanes; ++k) store(x, y + k, sums[k], (c1 - c0) * 6);
                    y += kLanes;
                    continue;
                }
                const vtkIdType r0 = std::max<vtkIdType>(0, y - 3), r1 = std::min(height, y + 3);
                double sum = 0.0;
                for (vtkIdType c = c0; c < c1; ++c) {
                    const double* column = lum + c * height;
                    for (vtkIdType r = r0; r < r1; ++r) sum += column[r];
                }
                store(x, y, sum, (c1 - c0) * (r1 - r0));
                ++y;
            }
        }
    });
    std::vector<double>().swap(luminance);

    if (count < vtkIdType(INT32_MAX)) {
        vtkNew<vtkTypeInt32Array> offsets, connectivity;
        FillVertexCells(offsets.Get(), connectivity.Get(), count);
        cells->SetData(offsets, connectivity);
    } else {
        vtkNew<vtkTypeInt64Array> offsets, connectivity;
        FillVertexCells(offsets.Get(), connectivity.Get(), count);
        cells->SetData(offsets, connectivity);
    }
    return polyData;
}

bool ReadImageAsImageStack(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                           SceneDataList& objects) {
    objects.clear();
    vtkSmartPointer<vtkImageData> image = ReadImageFile(fileName, context.reporter);
    if (!image) return false;
    try {
        std::shared_ptr<SceneData> object = NewImageObject(context, fileName, groupName);
        object->imageData = image;
        object->isFlat = true;
        object->fieldTable = AxisFieldTable();
        objects.push_back(object);
        return true;
    } catch (const std::exception& e) {
        context.reporter.Error(
            wxString::Format(_("Unable to read '%s': %s %lu."), fileName, wxString::FromUTF8(e.what()), 0ul));
    } catch (...) {
        context.reporter.Error(
            wxString::Format(_("Unable to read '%s': %s %lu."), fileName, "Exception", 0ul));
    }
    objects.clear();
    return false;
}

bool ReadImageAsLithophane(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                           bool invertLithophane, double lithophaneScale, SceneDataList& objects) {
    objects.clear();
    vtkSmartPointer<vtkImageData> image = ReadImageFile(fileName, context.reporter);
    if (!image) return false;
    try {
        std::shared_ptr<SceneData> object = NewImageObject(context, fileName, groupName);
        vtkSmartPointer<vtkPolyData> relief =
            BuildLithophane(std::move(image), invertLithophane, lithophaneScale);
        object->InitFromPointSet(relief);
        objects.push_back(object);
        return true;
    } catch (const std::bad_alloc&) {
        context.reporter.Error(wxString::Format(_("Unable to read '%s': %s."), fileName, _("Out of memory")));
    } catch (const std::exception& e) {
        context.reporter.Error(
            wxString::Format(_("Unable to read '%s': %s."), fileName, wxString::FromUTF8(e.what())));
    }
    objects.clear();
    return false;
}
