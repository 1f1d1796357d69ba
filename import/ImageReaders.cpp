// 2-D images as scene objects: the image itself for an image-stack page, or a lithophane relief.
#include "import/ImageReaders.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSMPThreadLocal.h>
#include <vtkSMPTools.h>
#include <vtkType.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "import/ImageFileReader.h"
#include "import/ReaderDispatch.h"
#include "import/Readers.h"
#include "import/VertexCells.h"
#include "platform/LargeArrays.h"
#include "scene/SceneData.h"

namespace {

// Where the samples of an image lie on the grey scale of 0 to 255. 8- and 16-bit unsigned samples
// (photographs, scans) span their type: black is 0, white the type's largest value. Other samples
// (the signed and floating-point heights of elevation images) have no white of their own: their own
// lowest value is black and their highest white, so a relief spans 0 to the scale as a photograph's
// does. A NaN sample (a missing height) takes no part in the range.
struct GreyScale {
    double low = 0.0;
    double factor = 1.0;  // grey levels per unit of the samples
};

// The sample as a grey value of 0 to 255.
template <class T>
double SampleValue(T value, const GreyScale& grey) {
    return (double(value) - grey.low) * grey.factor;
}
template <>
double SampleValue<unsigned char>(unsigned char value, const GreyScale&) {
    return double(value);
}
template <>
double SampleValue<unsigned short>(unsigned short value, const GreyScale&) {
    return double(value) / 257.0;
}

template <class T>
double Luminance(const T* pixel, int components, const GreyScale& grey) {
    if (components < 3) return SampleValue(pixel[0], grey);
    return 0.587 * SampleValue(pixel[1], grey) + 0.2989 * SampleValue(pixel[0], grey) +
           0.114 * SampleValue(pixel[2], grey);
}

// The grey scale of the first slice's samples of type T: the components the luminance uses (the
// first, or the first three), NaN left out. missing tells whether any pixel has a NaN among them.
template <class T>
GreyScale GreyScaleOf(const T* pixels, vtkIdType count, int components, bool& missing) {
    missing = false;
    GreyScale grey;
    if constexpr (std::is_same_v<T, unsigned char> || std::is_same_v<T, unsigned short>) {
        return grey;
    } else {
        const int used = components < 3 ? 1 : 3;
        double low = std::numeric_limits<double>::infinity(), high = -low;
        for (vtkIdType i = 0; i < count; ++i)
            for (int k = 0; k < used; ++k) {
                const double v = double(pixels[i * components + k]);
                if (std::isnan(v)) {
                    missing = true;
                    continue;
                }
                low = std::min(low, v);
                high = std::max(high, v);
            }
        // An image of one height (or of none) is flat at 0.
        if (!(high > low)) return GreyScale{std::isfinite(low) ? low : 0.0, 0.0};
        return GreyScale{low, 255.0 / (high - low)};
    }
}

// The luminance of a pixel of any sample type. 8-bit colour pixels take the three products from
// tables of the very values Luminance computes, summed in its order, so the result is the same to
// the bit and costs three loads.
template <class T>
class LuminanceOf {
  public:
    LuminanceOf(int components, const GreyScale& grey) : components_(components), grey_(grey) {}
    double operator()(const T* pixel) const { return Luminance(pixel, components_, grey_); }

  private:
    int components_;
    GreyScale grey_;
};
template <>
class LuminanceOf<unsigned char> {
  public:
    LuminanceOf(int components, const GreyScale& grey) : components_(components) {
        for (int v = 0; v < 256; ++v) {
            const double sample = SampleValue(static_cast<unsigned char>(v), grey);
            red_[v] = 0.2989 * sample;
            green_[v] = 0.587 * sample;
            blue_[v] = 0.114 * sample;
        }
    }
    double operator()(const unsigned char* pixel) const {
        if (components_ < 3) return double(pixel[0]);
        return green_[pixel[1]] + red_[pixel[0]] + blue_[pixel[2]];
    }

  private:
    int components_;
    double red_[256], green_[256], blue_[256];
};

// A band's luminance buffer: the large-array memory of the points, as it is several megabytes.
using LuminanceBand = std::vector<double, platform::LargeAllocator<double>>;

// Two doubles side by side: the lanes of the window sums. Each lane adds its own values in its own
// order, exactly as a lone double would.
using DoublePair = double __attribute__((vector_size(16)));

DoublePair LoadPair(const double* at) {
    DoublePair pair;
    std::memcpy(&pair, at, sizeof pair);
    return pair;
}

// The points x·H + y of columns [begin, end) of the first slice. The luminance of every pixel the
// columns' windows reach is computed once into the band's own column-major buffer, so no buffer of
// the whole image is needed and the band's memory is first touched by the thread that fills it.
template <class T>
void FillReliefColumns(const T* pixels, vtkIdType width, vtkIdType height, const LuminanceOf<T>& luminance,
                       int components, bool invert, double scale, bool missing, vtkIdType begin,
                       vtkIdType end, LuminanceBand& band, float* xyz) {
    const vtkIdType lo = std::max<vtkIdType>(0, begin - 3), hi = std::min(width, end + 2);
    band.resize(static_cast<size_t>((hi - lo) * height));
    // Eight rows at a time, so that each column of the band is written a cache line at once.
    constexpr vtkIdType kRows = 8;
    for (vtkIdType y0 = 0; y0 < height; y0 += kRows) {
        const vtkIdType rows = std::min(kRows, height - y0);
        for (vtkIdType x = lo; x < hi; ++x) {
            double* column = band.data() + (x - lo) * height + y0;
            const T* pixel = pixels + (y0 * width + x) * components;
            for (vtkIdType j = 0; j < rows; ++j, pixel += width * components) column[j] = luminance(pixel);
        }
    }
    const double* lum = band.data() - lo * height;  // lum + c·H is column c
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
    if (missing) {
        // A missing pixel is a hole: its point keeps its place at a NaN height. Its neighbours'
        // windows take the pixels they hold that are not missing.
        for (vtkIdType x = begin; x < end; ++x) {
            const vtkIdType c0 = std::max<vtkIdType>(0, x - 3), c1 = std::min(width, x + 3);
            for (vtkIdType y = 0; y < height; ++y) {
                if (std::isnan(lum[x * height + y])) {
                    store(x, y, std::numeric_limits<double>::quiet_NaN(), 1);
                    continue;
                }
                const vtkIdType r0 = std::max<vtkIdType>(0, y - 3), r1 = std::min(height, y + 3);
                double sum = 0.0;
                vtkIdType counted = 0;
                for (vtkIdType c = c0; c < c1; ++c) {
                    const double* column = lum + c * height;
                    for (vtkIdType r = r0; r < r1; ++r)
                        if (!std::isnan(column[r])) {
                            sum += column[r];
                            ++counted;
                        }
                }
                store(x, y, sum, counted);
            }
        }
        return;
    }
    // Sixteen points whose windows hold all six rows are summed side by side in eight pairs of
    // lanes held in registers: each sum still runs column by column, rows inside, as for a single
    // point.
    constexpr vtkIdType kPairs = 8, kLanes = 2 * kPairs;
    for (vtkIdType x = begin; x < end; ++x) {
        const vtkIdType c0 = std::max<vtkIdType>(0, x - 3), c1 = std::min(width, x + 3);
        vtkIdType y = 0;
        while (y < height) {
            if (y >= 3 && y + kLanes + 2 < height) {
                DoublePair sums[kPairs] = {};
                for (vtkIdType c = c0; c < c1; ++c) {
                    const double* rows = lum + c * height + (y - 3);
                    for (vtkIdType r = 0; r < 6; ++r) {
#pragma GCC unroll 8
                        for (vtkIdType k = 0; k < kPairs; ++k) sums[k] += LoadPair(rows + r + 2 * k);
                    }
                }
                for (vtkIdType k = 0; k < kPairs; ++k) {
                    store(x, y + 2 * k, sums[k][0], (c1 - c0) * 6);
                    store(x, y + 2 * k + 1, sums[k][1], (c1 - c0) * 6);
                }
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
}

// The points of the relief, from the pixels of the first slice. True when a pixel is missing (a NaN
// sample), whose point then has a NaN height.
bool FillRelief(vtkImageData* image, vtkIdType width, vtkIdType height, bool invert, double scale,
                float* xyz) {
    int extent[6];
    image->GetExtent(extent);
    const int components = image->GetNumberOfScalarComponents();
    void* pixels = image->GetScalarPointer(extent[0], extent[2], extent[4]);
    vtkSMPThreadLocal<LuminanceBand> bands;
    // Bands of about a hundred columns: the six-column windows of a band reach five columns of its
    // neighbours, whose luminance it computes again.
    constexpr vtkIdType kBandColumns = 128;
    switch (image->GetScalarType()) {
        vtkTemplateMacro({
            const auto* samples = static_cast<const VTK_TT*>(pixels);
            bool missing = false;
            const GreyScale grey = GreyScaleOf(samples, width * height, components, missing);
            const LuminanceOf<VTK_TT> luminance(components, grey);
            vtkSMPTools::For(0, width, kBandColumns, [&](vtkIdType begin, vtkIdType end) {
                FillReliefColumns(samples, width, height, luminance, components, invert, scale, missing,
                                  begin, end, bands.Local(), xyz);
            });
            return missing;
        });
        default:
            throw std::runtime_error("unsupported pixel type");
    }
}

// One vertex cell for each point of a known height, in point order: the missing ones are holes.
void SetVerticesOfHeights(const float* xyz, vtkIdType count, vtkCellArray* cells) {
    vtkIdType kept = 0;
    for (vtkIdType k = 0; k < count; ++k) kept += !std::isnan(xyz[3 * k + 2]);
    vtkNew<vtkIdTypeArray> offsets, connectivity;
    platform::SetLargeTupleCountOrThrow(connectivity, kept);
    vtkIdType* ids = connectivity->GetPointer(0);
    for (vtkIdType k = 0; k < count; ++k)
        if (!std::isnan(xyz[3 * k + 2])) *ids++ = k;
    platform::SetLargeTupleCountOrThrow(offsets, kept + 1);
    vtkIdType* offset = offsets->GetPointer(0);
    for (vtkIdType k = 0; k <= kept; ++k) offset[k] = k;
    cells->SetData(offsets, connectivity);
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
        table->emplace(axis,
                       std::make_unique<FieldInfo>(axis, "float", false, "_defaultScalarColors", "Other"));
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

    // Points and cells come from large-array memory (huge pages where the system has them): first
    // touching a gigabyte page by page costs more than computing the relief.
    platform::SetLargeTupleCountOrThrow(points->GetData(), count);
    float* xyz = static_cast<vtkFloatArray*>(points->GetData())->GetPointer(0);
    const bool missing = FillRelief(image, width, height, invert, scale, xyz);
    // The pixels go before the cells take their memory, which can then be the pixels' own again.
    image = nullptr;
    if (missing)
        SetVerticesOfHeights(xyz, count, cells);
    else
        SetOneVertexPerPoint(count, cells);
    points->Modified();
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
        // A 2-D picture is one slice; a TIFF of several pages is one slice a page.
        object->sliceCount = image->GetDimensions()[2];
        object->isFlat = true;
        object->fieldTable = AxisFieldTable();
        objects.push_back(object);
        return true;
    } catch (const std::bad_alloc&) {
        context.reporter.Error(ReadFailureMessage(fileName));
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
    // The points and cells are counted with the pixels before any of them is allocated.
    vtkSmartPointer<vtkImageData> image =
        ReadImageFile(fileName, context.reporter, ImageBudget::Lithophane());
    if (!image) return false;
    try {
        std::shared_ptr<SceneData> object = NewImageObject(context, fileName, groupName);
        vtkSmartPointer<vtkPolyData> relief =
            BuildLithophane(std::move(image), invertLithophane, lithophaneScale);
        object->InitFromPointSet(relief);
        objects.push_back(object);
        return true;
    } catch (const std::bad_alloc&) {
        context.reporter.Error(ReadFailureMessage(fileName));
    } catch (const std::exception& e) {
        context.reporter.Error(
            wxString::Format(_("Unable to read '%s': %s."), fileName, wxString::FromUTF8(e.what())));
    }
    objects.clear();
    return false;
}
