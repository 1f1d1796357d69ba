// Elevation images as GDAL writes them (tests/import/data/peers/make-heights.sh): signed 16-bit and
// floating-point heights with a no-data value. A lithophane spans 0 to its scale as a photograph's
// does, and a missing height is a hole in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <vtkCellArray.h>
#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkIdList.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>

#include "import/ImageFileReader.h"
#include "import/Readers.h"
#include "scene/ImageGreyRange.h"
#include "support/FakeReaderReporter.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"

using namespace zeblin::test;

namespace {

constexpr int kColumns = 24, kRows = 16;

// The heights make-heights.sh writes, at pixel (x, y) of the image as it is read: rows bottom-up,
// so the file's row r is y = 15 - r. NaN where the height is missing.
double Int16Height(int x, int) {
    return std::round(std::clamp(-120.0 + (x - 6) * 500.0 / 12.0, -120.0, 380.0));
}
double Float32Height(int x, int y) {
    const int row = kRows - 1 - y;
    if (row >= 7 && row <= 8 && x >= 10 && x <= 12) return NAN;
    return double(float(12.25 + 13.75 * x + 0.5 * row));
}

// The relief of heights h at scale 100 as its definition gives it: the mean of the known heights of
// the pixel's window (three pixels before it to two after, cut at the borders), from the image's
// lowest known height at 0 to its highest at 100; NaN for a missing pixel.
double ExpectedZ(const std::function<double(int, int)>& h, int x, int y, double low, double high) {
    if (std::isnan(h(x, y))) return NAN;
    double sum = 0;
    int counted = 0;
    for (int c = std::max(0, x - 3); c < std::min(kColumns, x + 3); ++c)
        for (int r = std::max(0, y - 3); r < std::min(kRows, y + 3); ++r)
            if (!std::isnan(h(c, r))) {
                sum += h(c, r);
                ++counted;
            }
    return (sum / counted - low) / (high - low) * 100;
}

}  // namespace

// A lithophane of GDAL's heights runs from 0 at the lowest to 100 at the highest (scale 100), each
// point at the mean height of its window: below zero, above 255 and as floating point alike.
TEST(HeightImages, ALithophaneOfHeightsSpansZeroToTheScale) {
    struct Case {
        const char* file;
        std::function<double(int, int)> height;
        double low, high;  // the image's known heights
        int missing;
    } cases[] = {
        {"heights/gdal-int16.tif", Int16Height, -120, 380, 0},
        {"heights/gdal-float32-nodata.tif", Float32Height, 12.25,
         double(float(12.25 + 13.75 * 23 + 0.5 * 15)), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ReaderHarness h;
        ASSERT_TRUE(ReadImageAsLithophane(h.context, wxString::FromUTF8(PeerFixture(c.file)), "", false, 100,
                                          h.objects))
            << (h.reporter.Errors().empty() ? wxString() : h.reporter.Errors()[0]);
        const SceneData& relief = *h.objects.at(0);
        ASSERT_EQ(relief.pointCount, kColumns * kRows);
        int wrong = 0, holes = 0;
        for (int x = 0; x < kColumns; ++x)
            for (int y = 0; y < kRows; ++y) {
                const double* p = relief.dataSet->GetPoint(vtkIdType(x) * kRows + y);
                const double expected = ExpectedZ(c.height, x, y, c.low, c.high);
                holes += std::isnan(p[2]);
                const bool same = std::isnan(expected) ? std::isnan(p[2]) : std::abs(p[2] - expected) < 1e-3;
                wrong += !same || p[0] != x || p[1] != y;
                if (!same)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): z " << p[2] << ", not " << expected;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(holes, c.missing);
        // The flat sea floor and plateau of the 16-bit file reach the ends of the scale.
        if (c.missing == 0) {
            EXPECT_EQ(relief.bounds[4], 0);
            EXPECT_EQ(relief.bounds[5], 100);
        }
        EXPECT_GE(relief.bounds[4], 0);
        EXPECT_LE(relief.bounds[5], 100);
    }
}

// GDAL's no-data value (-9999 in the GDAL_NODATA tag) is a missing height: it is NaN in the image,
// takes no part in an image page's grey range, and is a hole in the lithophane, where its point keeps
// its place without a vertex, as a DEM's void is a hole in its terrain.
TEST(HeightImages, TheNoDataValueIsAMissingHeightAndAHole) {
    const std::string path = PeerFixture("heights/gdal-float32-nodata.tif");
    FakeReaderReporter reporter;
    vtkSmartPointer<vtkImageData> image = ReadImageFile(wxString::FromUTF8(path), reporter);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->GetScalarType(), VTK_FLOAT);
    int missing = 0;
    for (int x = 0; x < kColumns; ++x)
        for (int y = 0; y < kRows; ++y) {
            const float v = *static_cast<float*>(image->GetScalarPointer(x, y, 0));
            missing += std::isnan(v);
            EXPECT_EQ(std::isnan(v), std::isnan(Float32Height(x, y))) << x << ", " << y;
        }
    EXPECT_EQ(missing, 6);
    const GreyRange grey = ImageGreyRange(image, {});
    EXPECT_FLOAT_EQ(grey.level - grey.window / 2, 12.25f);
    EXPECT_FLOAT_EQ(grey.level + grey.window / 2, 12.25f + 13.75f * 23 + 0.5f * 15);

    ReaderHarness h;
    ASSERT_TRUE(ReadImageAsLithophane(h.context, wxString::FromUTF8(path), "", true, 40, h.objects));
    auto* relief = vtkPolyData::SafeDownCast(h.objects.at(0)->dataSet);
    ASSERT_TRUE(relief);
    vtkCellArray* verts = relief->GetVerts();
    ASSERT_EQ(verts->GetNumberOfCells(), kColumns * kRows - 6);
    EXPECT_EQ(relief->GetNumberOfCells(), kColumns * kRows - 6);
    vtkNew<vtkIdList> ids;
    vtkIdType next = 0, wrong = 0;
    for (vtkIdType k = 0; k < verts->GetNumberOfCells(); ++k, ++next) {
        verts->GetCellAtId(k, ids);
        // The cells skip the holes, in point order.
        while (std::isnan(relief->GetPoint(next)[2])) ++next;
        wrong += ids->GetNumberOfIds() != 1 || ids->GetId(0) != next;
    }
    EXPECT_EQ(wrong, 0);
    // Inverted at scale 40: the lowest known height is 40, the hole takes no part in the bounds.
    const double* bounds = h.objects[0]->bounds;
    EXPECT_TRUE(std::isfinite(bounds[4]) && std::isfinite(bounds[5]));
    EXPECT_GE(bounds[4], 0);
    EXPECT_LE(bounds[5], 40);
}
