// 2-D images: the image file reader with its damaged-file refusals, the image object and the
// lithophane relief.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include <png.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <vtkBMPWriter.h>
#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkImageData.h>
#include <vtkJPEGReader.h>
#include <vtkJPEGWriter.h>
#include <vtkNew.h>
#include <vtkPNGReader.h>
#include <vtkPNGWriter.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTIFFWriter.h>

#include "import/ImageFileReader.h"
#include "import/ImageReaders.h"
#include "import/JpegDecoder.h"
#include "import/Readers.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"

using namespace zeblin::test;

namespace {

// A W × H image of the given type and components whose sample (x, y, c) is value(x, y, c).
vtkSmartPointer<vtkImageData> MakeImage(int width, int height, int components, int type,
                                        const std::function<int(int, int, int)>& value) {
    // The extent must be set before AllocateScalars, which sizes the buffer from it. Row y = 0 is
    // the bottom row, as in any VTK image. Values are passed as double and stored in the sample
    // type, so value() has to stay in that type's range: 0 to 255 for 8-bit samples, 0 to 65535
    // for 16-bit ones.
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetExtent(0, width - 1, 0, height - 1, 0, 0);
    image->AllocateScalars(type, components);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                image->SetScalarComponentFromDouble(x, y, 0, c, value(x, y, c));
    return image;
}

// All three channels hold the same value, so the luminance of each pixel is 0.9999 times it, the
// sum of the weights 0.587, 0.2989 and 0.114, and averaging over a window leaves it unchanged.
vtkSmartPointer<vtkImageData> Uniform(int width, int height, int value) {
    return MakeImage(width, height, 3, VTK_UNSIGNED_CHAR, [value](int, int, int) { return value; });
}

// Writer can be any VTK image writer with SetInputData, SetFileName and Write. The path is
// returned so that the call can stand directly in a reader's argument list; a second call with the
// same name replaces the earlier file.
template <class Writer>
std::string Write(const TempDir& dir, const std::string& name, vtkImageData* image) {
    vtkNew<Writer> writer;
    writer->SetInputData(image);
    writer->SetFileName(dir.File(name).c_str());
    writer->Write();
    return dir.File(name);
}

std::string WritePng(const TempDir& dir, const std::string& name, vtkImageData* image) {
    return Write<vtkPNGWriter>(dir, name, image);
}

// A PNG written with libpng itself, for what VTK's writer cannot make: palettes, transparency
// chunks, low bit depths, interlacing. rows hold the packed samples of each row, top row first.
std::string WriteRawPng(const TempDir& dir, const std::string& name, int width, int height, int colorType,
                        int bitDepth, const std::vector<std::vector<png_byte>>& rows, bool interlace,
                        int paletteSize = 0, int transparentEntries = 0) {
    const std::string path = dir.File(name);
    FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng's default error handler jumps back to this point instead of returning a code. The
    // failure is then recorded against the running test, and the path is still returned, so the
    // caller goes on with an incomplete file.
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "libpng could not write " << name;
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return path;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colorType,
                 interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Both vectors keep at least one element, even when the file gets neither chunk. Entry i
    // follows a fixed formula, so entry 2 is (80, 195, 17).
    std::vector<png_color> palette(size_t(paletteSize > 0 ? paletteSize : 1));
    std::vector<png_byte> alpha(size_t(transparentEntries > 0 ? transparentEntries : 1));
    if (paletteSize > 0) {
        for (int i = 0; i < paletteSize; ++i)
            palette[size_t(i)] = {png_byte(i * 40), png_byte(255 - i * 30), png_byte(i * 7 + 3)};
        png_set_PLTE(png, info, palette.data(), paletteSize);
    }
    // The first entries get alpha 0, 60, 120 and so on. Palette entries past transparentEntries
    // have no alpha in the file, and PNG readers take them as opaque. Both chunks have to be set
    // before png_write_info writes them out.
    if (transparentEntries > 0) {
        for (int i = 0; i < transparentEntries; ++i) alpha[size_t(i)] = png_byte(i * 60);
        png_set_tRNS(png, info, alpha.data(), transparentEntries, nullptr);
    }
    png_write_info(png, info);
    // PNG stores 16-bit samples with the high byte first. The swap exchanges the two bytes of each
    // sample on the way out, and must be requested before the first row is written.
    if (bitDepth == 16) png_set_swap(png);
    // libpng takes an array of non-const row pointers, hence the cast. png_write_image runs the
    // Adam7 passes itself, so the same full rows serve interlaced and plain files.
    std::vector<png_bytep> pointers;
    for (const auto& row : rows) pointers.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return path;
}

// Byte i of row y is (31y + 17i + seed) % 251; with seed 4, byte 3 of row 2 is 62 + 51 + 4 = 117.
// The width is given in packed bytes, not pixels: seven 2-bit pixels need 14 bits, so 2 bytes.
// Different seeds give the cases different contents.
std::vector<std::vector<png_byte>> Rows(int height, int bytesPerRow, int seed) {
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(height),
                                            std::vector<png_byte>(static_cast<size_t>(bytesPerRow)));
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < bytesPerRow; ++i)
            rows[size_t(y)][size_t(i)] = png_byte((y * 31 + i * 17 + seed) % 251);
    return rows;
}

// ReadImageFile gives the image VTK's own reader gave for the file: extent, sample type, components
// and every sample.
void ExpectReadAs(const std::string& path, vtkImageData* expected, const std::string& what) {
    // An ASSERT here leaves only this helper, so a loop in the calling test still goes on to its
    // next case.
    FakeReaderReporter reporter;
    vtkSmartPointer<vtkImageData> image = ReadImageFile(wxString::FromUTF8(path), reporter);
    ASSERT_TRUE(image) << what;
    EXPECT_TRUE(reporter.Errors().empty()) << what;
    int e1[6], e2[6];
    expected->GetExtent(e1);
    image->GetExtent(e2);
    EXPECT_TRUE(std::equal(e1, e1 + 6, e2)) << what;
    EXPECT_EQ(image->GetScalarType(), expected->GetScalarType()) << what;
    // With a different number of components the samples would not line up byte for byte, so the
    // comparison stops here.
    ASSERT_EQ(image->GetNumberOfScalarComponents(), expected->GetNumberOfScalarComponents()) << what;
    // The size counts bytes, not samples: a 7 × 5 RGB image of 16-bit samples has 35 · 3 · 2 =
    // 210.
    const size_t bytes = size_t(expected->GetNumberOfPoints()) * expected->GetNumberOfScalarComponents() *
                         expected->GetScalarSize();
    EXPECT_EQ(std::memcmp(image->GetScalarPointer(), expected->GetScalarPointer(), bytes), 0) << what;
}

// A JPEG written with libjpeg itself, for what VTK's writer cannot make: four-channel CMYK files.
// Samples follow the position; quality 90.
std::string WriteRawJpeg(const TempDir& dir, const std::string& name, int width, int height, int components,
                         J_COLOR_SPACE space, bool progressive) {
    const std::string path = dir.File(name);
    FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. libjpeg's standard one ends the process on a fatal error, so there is no failure
    // path to handle below.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    // The defaults depend on in_color_space, so that is set first: RGB input is stored as YCbCr,
    // while CMYK stays CMYK. The quality and the progressive script come after, because the
    // defaults would overwrite them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width * components));
    for (int y = 0; y < height; ++y) {
        // i counts samples, not pixels, so neighbouring channels differ too: sample 2 of row 1 is
        // 13 + 58 = 71.
        for (size_t i = 0; i < row.size(); ++i) row[i] = JSAMPLE((y * 13 + int(i) * 29) % 256);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return path;
}

// Gives null when the reader fails, when it delivers anything but one object, or when that
// object's data set is not a vtkPolyData, so a caller needs a single ASSERT_TRUE. The harness
// belongs to the caller, who can still inspect the object and the reporter afterwards.
vtkSmartPointer<vtkPolyData> Relief(const std::string& path, bool invert, double scale, ReaderHarness& h) {
    if (!ReadImageAsLithophane(h.context, wxString::FromUTF8(path), "group", invert, scale, h.objects) ||
        h.objects.size() != 1)
        return nullptr;
    return vtkPolyData::SafeDownCast(h.objects.front()->dataSet);
}

// The relief as a plain loop over the pixels and their windows: the definition the reader keeps.
std::vector<float> LiteralRelief(vtkImageData* image, bool invert, double scale) {
    int dims[3];
    image->GetDimensions(dims);
    const int w = dims[0], h = dims[1];
    std::vector<float> z;
    // Columns are the outer loop, so the height of pixel (x, y) lands at index x · h + y.
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            double sum = 0;
            int count = 0;
            // The window runs from three before to two after the pixel, six by six inside the
            // image, and is clipped at the borders. In a 10-pixel row, x = 5 covers 2 to 7, x = 0
            // covers 0 to 2 and x = 9 covers 6 to 9.
            for (int wx = std::max(0, x - 3); wx < std::min(w, x + 3); ++wx)
                for (int wy = std::max(0, y - 3); wy < std::min(h, y + 3); ++wy) {
                    auto* p = static_cast<unsigned char*>(image->GetScalarPointer(wx, wy, 0));
                    // The order of the three terms matters: floating-point addition is not
                    // associative, and another order could change the last bit that
                    // BitIdenticalToThePlainLoop compares. Reading p[0] to p[2] requires an 8-bit
                    // image with at least three components.
                    sum += 0.587 * p[1] + 0.2989 * p[0] + 0.114 * p[2];
                    ++count;
                }
            if (count > 1) sum /= count;
            // The narrowing to float after the mean, after the division and after the scaling is
            // part of the definition. Keeping everything in double up to the end could round some
            // heights differently.
            float v = float(sum);
            v = float(double(v) / 255.0);
            if (invert) v = 1.0f - v;
            z.push_back(float(double(v) * scale));
        }
    return z;
}

}  // namespace

// In a uniform image every window mean equals the pixel's own luminance, so the height is 0.9999 ·
// value / 255 · 100. Grey 128 gives 127.9872 / 255 · 100 = 50.191, and inverted white gives (1 -
// 0.9999) · 100 = 0.01.
TEST(Lithophane, HeightsFollowTheBrightness) {
    TempDir dir;
    struct Case {
        const char* what;
        int value;
        bool invert;
        double expected, tolerance;
    };
    // The two black cases have zero tolerance because 0 and 1 are exact in float and stay exact
    // when multiplied by 100.
    const Case cases[] = {
        {"white", 255, false, 99.99, 1e-4},      {"white inverted", 255, true, 0.0100, 1e-4},
        {"black inverted", 0, true, 100.0, 0.0}, {"black", 0, false, 0.0, 0.0},
        {"grey 128", 128, false, 50.191, 1e-3},
    };
    for (const Case& c : cases) {
        // A fresh harness for each case keeps the object count at one, which Relief insists on,
        // and keeps one case's messages out of the next. The file u.png is simply overwritten.
        ReaderHarness h;
        vtkSmartPointer<vtkPolyData> relief =
            Relief(WritePng(dir, "u.png", Uniform(4, 3, c.value)), c.invert, 100, h);
        ASSERT_TRUE(relief) << c.what;
        ASSERT_EQ(relief->GetNumberOfPoints(), 12) << c.what;
        EXPECT_EQ(relief->GetPoints()->GetDataType(), VTK_FLOAT);
        // Each point also needs a vertex cell, since VTK draws cells and not bare points.
        EXPECT_EQ(relief->GetNumberOfVerts(), 12);
        EXPECT_EQ(relief->GetPointData()->GetNumberOfArrays(), 0);
        for (vtkIdType i = 0; i < 12; ++i)
            EXPECT_NEAR(relief->GetPoint(i)[2], c.expected, c.tolerance) << c.what;
        // The tolerance of 1e-4 spans several float steps near 100, so for white one point is also
        // held to within four steps of 99.99.
        if (c.value == 255 && !c.invert) {
            EXPECT_FLOAT_EQ(float(relief->GetPoint(5)[2]), 99.99f);
        }
        EXPECT_EQ(FieldNames(*h.objects.front()), (std::vector<std::string>{"X", "Y", "Z"}));
        EXPECT_EQ(h.objects.front()->pointCount, 12);
        EXPECT_EQ(h.objects.front()->groupName, "group");
        EXPECT_TRUE(h.reporter.Errors().empty());
        EXPECT_TRUE(h.reporter.LogLines().empty());
    }
}

// Checks the column-by-column point order, the clipping of the averaging window at the borders,
// and an image whose window is a single pixel.
TEST(Lithophane, PointOrderWindowsAndTheSinglePixel) {
    TempDir dir;
    // Every pixel distinct: v = 3x + 20y on all three channels, luminance 0.9999 v.
    auto value = [](int x, int y, int) { return 3 * x + 20 * y; };
    {
        // Width and height differ, so an index built with the wrong one would show. Point (2, 1)
        // is number 2 · 3 + 1 = 7.
        ReaderHarness h;
        vtkSmartPointer<vtkPolyData> relief =
            Relief(WritePng(dir, "wide.png", MakeImage(5, 3, 3, VTK_UNSIGNED_CHAR, value)), false, 1, h);
        ASSERT_TRUE(relief);
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 3; ++y) {
                const double* p = relief->GetPoint(x * 3 + y);
                EXPECT_EQ(p[0], x);
                EXPECT_EQ(p[1], y);
            }
    }
    ReaderHarness h;
    // A scale of 255 cancels the division by 255, so z is directly the mean luminance of the
    // window.
    vtkSmartPointer<vtkPolyData> relief =
        Relief(WritePng(dir, "ten.png", MakeImage(10, 10, 3, VTK_UNSIGNED_CHAR, value)), false, 255, h);
    ASSERT_TRUE(relief);
    // The bounds are inclusive columns and rows here, unlike the half-open loops in LiteralRelief.
    auto windowMean = [&](int c0, int c1, int r0, int r1) {
        double sum = 0;
        for (int x = c0; x <= c1; ++x)
            for (int y = r0; y <= r1; ++y) sum += 0.9999 * value(x, y, 0);
        return sum / ((c1 - c0 + 1) * (r1 - r0 + 1));
    };
    // The lower corner keeps only 3 × 3 pixels; their mean is 0.9999 · (3 · 1 + 20 · 1) = 22.9977.
    EXPECT_NEAR(relief->GetPoint(0)[2], windowMean(0, 2, 0, 2), 1e-3);
    // Point 99 is pixel (9, 9). Its window reaches three back but is cut off at the far edge,
    // leaving 4 × 4 pixels with the mean 0.9999 · 172.5 = 172.483.
    EXPECT_NEAR(relief->GetPoint(99)[2], windowMean(6, 9, 6, 9), 1e-3);
    // Pixel (5, 4) has a full window that is not centred: columns 2 to 7 and rows 1 to 6, mean
    // 0.9999 · 83.5 = 83.492. A window reaching three to both sides would give a different value.
    EXPECT_NEAR(relief->GetPoint(5 * 10 + 4)[2], windowMean(2, 7, 1, 6), 1e-3);

    // With one pixel the window is that pixel alone, so its height is its own luminance, 50.9949.
    ReaderHarness one;
    vtkSmartPointer<vtkPolyData> single =
        Relief(WritePng(dir, "one.png", Uniform(1, 1, 51)), false, 255, one);
    ASSERT_TRUE(single);
    ASSERT_EQ(single->GetNumberOfPoints(), 1);
    EXPECT_EQ(single->GetPoint(0)[0], 0);
    EXPECT_EQ(single->GetPoint(0)[1], 0);
    EXPECT_NEAR(single->GetPoint(0)[2], 0.9999 * 51, 1e-3);
}

TEST(Lithophane, BitIdenticalToThePlainLoop) {
    TempDir dir;
    // The fixed seed repeats the same pixels on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> sample(0, 255);
    // 300 × 200 spans several column bands; 61 rows end in a part of the eight-row blocks the
    // luminance is gathered in and leave rows outside the runs of points summed side by side.
    for (auto [width, height] : {std::pair{300, 200}, std::pair{37, 61}}) {
        // The image goes straight to BuildLithophane without a file in between, so only the height
        // calculation is compared here.
        vtkSmartPointer<vtkImageData> image =
            MakeImage(width, height, 3, VTK_UNSIGNED_CHAR, [&](int, int, int) { return sample(random); });
        for (bool invert : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
            const std::vector<float> expected = LiteralRelief(image, invert, 37.5);
            vtkSmartPointer<vtkPolyData> relief = BuildLithophane(image, invert, 37.5);
            ASSERT_EQ(relief->GetNumberOfPoints(), vtkIdType(expected.size()));
            // The cast relies on the points being stored as float, x, y and z interleaved, so the
            // height of point i is at 3i + 2.
            const float* xyz = static_cast<float*>(relief->GetPoints()->GetVoidPointer(0));
            size_t differing = 0, misplaced = 0;
            for (size_t i = 0; i < expected.size(); ++i) {
                // memcmp compares the bits, so it also tells 0.0 from -0.0, which == would treat
                // as equal. Differences are counted and checked once, as the larger image alone
                // has 60,000 points.
                differing += std::memcmp(&xyz[3 * i + 2], &expected[i], sizeof(float)) != 0;
                // The index splits back into column and row by the height: with 61 rows, point 130
                // is column 2, row 8.
                misplaced +=
                    xyz[3 * i] != float(i / size_t(height)) || xyz[3 * i + 1] != float(i % size_t(height));
            }
            EXPECT_EQ(differing, 0u) << "invert " << invert;
            EXPECT_EQ(misplaced, 0u) << "invert " << invert;
            // Cell k holds point k alone, whatever storage the cells share.
            vtkCellArray* verts = relief->GetVerts();
            ASSERT_EQ(verts->GetNumberOfCells(), relief->GetNumberOfPoints());
            EXPECT_EQ(relief->GetNumberOfCells(), relief->GetNumberOfPoints());
            vtkIdType wrongCells = 0;
            vtkNew<vtkIdList> ids;
            for (vtkIdType k = 0; k < verts->GetNumberOfCells(); ++k) {
                verts->GetCellAtId(k, ids);
                wrongCells += ids->GetNumberOfIds() != 1 || ids->GetId(0) != k;
            }
            EXPECT_EQ(wrongCells, 0) << "invert " << invert;
        }
    }
}

// Each format carries the same picture, so the expected height depends only on the format's
// weight. Reading with the wrong number of components or sample size would mix in neighbouring
// pixels or alpha and change the mean.
TEST(Lithophane, GreyRgbaAndSixteenBitStayInTheirPixels) {
    TempDir dir;
    // Levels reach 10 · 3 + 40 · 4 = 190 in a 4 × 5 image, so they fit 8 bits, and 257 times the
    // level, at most 48830, fits 16.
    auto level = [](int x, int y) { return 10 * x + 40 * y; };
    struct Case {
        const char* name;
        int components, type;
        std::function<int(int, int, int)> value;
        double weight;  // the luminance of a pixel of level v is weight · v
    };
    // The constant alphas 7 and 99 must leave no trace in the heights. The factor 257 spreads a
    // level over 16 bits, since 257 · 255 = 65535, so those cases have to give the same heights as
    // their 8-bit counterparts. Grey has weight 1 because its single sample is the luminance, with
    // no colour weights applied.
    const Case cases[] = {
        {"grey.png", 1, VTK_UNSIGNED_CHAR, [&](int x, int y, int) { return level(x, y); }, 1.0},
        {"greyalpha.png", 2, VTK_UNSIGNED_CHAR, [&](int x, int y, int c) { return c ? 7 : level(x, y); },
         1.0},
        {"rgba.png", 4, VTK_UNSIGNED_CHAR, [&](int x, int y, int c) { return c == 3 ? 99 : level(x, y); },
         0.9999},
        {"grey16.png", 1, VTK_UNSIGNED_SHORT, [&](int x, int y, int) { return 257 * level(x, y); }, 1.0},
        {"rgb16.png", 3, VTK_UNSIGNED_SHORT, [&](int x, int y, int) { return 257 * level(x, y); }, 0.9999},
    };
    for (const Case& c : cases) {
        ReaderHarness h;
        vtkSmartPointer<vtkPolyData> relief =
            Relief(WritePng(dir, c.name, MakeImage(4, 5, c.components, c.type, c.value)), false, 255, h);
        ASSERT_TRUE(relief) << c.name;
        // Pixel (1, 1): the window of columns 0..3 and rows 0..3.
        double sum = 0;
        // Row 4 is outside because the window ends before y + 3 = 4. The mean level is 10 · 1.5 +
        // 40 · 1.5 = 75, so the grey cases expect 75 and the colour cases 74.9925.
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y) sum += c.weight * level(x, y);
        EXPECT_NEAR(relief->GetPoint(1 * 5 + 1)[2], sum / 16, 1e-3) << c.name;
    }
}

TEST(ImageObject, CarriesTheImageWithoutPoints) {
    TempDir dir;
    ReaderHarness h;
    // The upper-case extension makes sure that the file type is recognised regardless of case.
    const std::string path = WritePng(dir, "SCAN.PNG", Uniform(6, 4, 90));
    ASSERT_TRUE(ReadImageAsImageStack(h.context, wxString::FromUTF8(path), "g", h.objects));
    ASSERT_EQ(h.objects.size(), 1u);
    const SceneData& object = *h.objects.front();
    // The picture is held in imageData alone: there is no data set and the point count is zero,
    // yet the object still lists the fields X, Y and Z.
    EXPECT_FALSE(object.dataSet);
    EXPECT_EQ(object.pointCount, 0);
    ASSERT_TRUE(object.imageData);
    int dims[3];
    object.imageData->GetDimensions(dims);
    EXPECT_EQ(dims[0], 6);
    EXPECT_EQ(dims[1], 4);
    EXPECT_TRUE(object.isFlat);
    EXPECT_EQ(object.groupName, "g");
    EXPECT_EQ(FieldNames(object), (std::vector<std::string>{"X", "Y", "Z"}));
    EXPECT_TRUE(h.reporter.Errors().empty());
}

// The decoder gives what VTK's PNG reader gives for every kind of PNG it reads.
TEST(PngDecoding, MatchesVtksReaderOnEveryColourType) {
    TempDir dir;
    struct Case {
        const char* name;
        // The file is written only when the loop calls this. The lambdas capture dir, w and h by
        // reference, so they are valid only within this test.
        std::function<std::string()> write;
    };
    // A width of 7 makes a 2-bit row end in a partly used byte, and neither side is a multiple of
    // the 8-pixel Adam7 grid, so the interlaced passes have incomplete edges.
    const int w = 7, h = 5;
    const Case cases[] = {
        {"grey",
         [&] { return WriteRawPng(dir, "g.png", w, h, PNG_COLOR_TYPE_GRAY, 8, Rows(h, w, 1), false); }},
        {"grey 2-bit",
         [&] { return WriteRawPng(dir, "g2.png", w, h, PNG_COLOR_TYPE_GRAY, 2, Rows(h, 2, 2), false); }},
        {"grey alpha",
         [&] {
             return WriteRawPng(dir, "ga.png", w, h, PNG_COLOR_TYPE_GRAY_ALPHA, 8, Rows(h, 2 * w, 3), false);
         }},
        {"rgb",
         [&] { return WriteRawPng(dir, "rgb.png", w, h, PNG_COLOR_TYPE_RGB, 8, Rows(h, 3 * w, 4), false); }},
        {"rgb interlaced",
         [&] { return WriteRawPng(dir, "rgbi.png", w, h, PNG_COLOR_TYPE_RGB, 8, Rows(h, 3 * w, 5), true); }},
        {"rgba",
         [&] {
             return WriteRawPng(dir, "rgba.png", w, h, PNG_COLOR_TYPE_RGBA, 8, Rows(h, 4 * w, 6), false);
         }},
        {"palette",
         [&] {
             // Each byte is a palette index here, and % 6 keeps it inside the six entries written.
             auto rows = Rows(h, w, 7);
             for (auto& row : rows)
                 for (auto& b : row) b %= 6;
             return WriteRawPng(dir, "p.png", w, h, PNG_COLOR_TYPE_PALETTE, 8, rows, false, 6);
         }},
        {"palette with transparency",
         [&] {
             // Only indices 0 to 2 have an alpha of their own, so the picture mixes entries with
             // stored alpha and entries that default to opaque.
             auto rows = Rows(h, w, 8);
             for (auto& row : rows)
                 for (auto& b : row) b %= 6;
             return WriteRawPng(dir, "pt.png", w, h, PNG_COLOR_TYPE_PALETTE, 8, rows, false, 6, 3);
         }},
        {"grey 16-bit",
         [&] {
             return WriteRawPng(dir, "g16.png", w, h, PNG_COLOR_TYPE_GRAY, 16, Rows(h, 2 * w, 9), false);
         }},
        {"rgb 16-bit",
         [&] {
             return WriteRawPng(dir, "rgb16.png", w, h, PNG_COLOR_TYPE_RGB, 16, Rows(h, 6 * w, 10), false);
         }},
    };
    for (const Case& c : cases) {
        const std::string path = c.write();
        vtkNew<vtkPNGReader> vtk;
        vtk->SetFileName(path.c_str());
        vtk->Update();
        // The reader owns this image; the plain pointer is valid only while vtk lives, which
        // covers the call below.
        vtkImageData* expected = vtk->GetOutput();
        ExpectReadAs(path, expected, c.name);
    }
}

// Our decoder reads grey and colour files; the rest, and damaged files, go to VTK's reader.
TEST(JpegDecoding, MatchesVtksReader) {
    TempDir dir;
    auto gradient = [](int x, int y, int c) { return (x * 9 + y * 5 + c * 70) % 256; };
    // Written ahead of the table because it serves twice: as a good case and as the source of the
    // truncated file further down.
    const std::string rgb =
        Write<vtkJPEGWriter>(dir, "rgb.jpg", MakeImage(37, 61, 3, VTK_UNSIGNED_CHAR, gradient));
    struct Case {
        const char* what;
        std::string path;
        // Whether JpegDecoder is expected to decode the file itself. ReadImageFile has to match
        // VTK's reader in both cases, so the fallback is checked as well.
        bool ours;
    };
    const Case cases[] = {
        {"grey", Write<vtkJPEGWriter>(dir, "g.jpg", MakeImage(37, 61, 1, VTK_UNSIGNED_CHAR, gradient)), true},
        {"rgb", rgb, true},
        {"rgb of more rows than libjpeg gives at once",
         Write<vtkJPEGWriter>(dir, "tall.jpg", MakeImage(5, 300, 3, VTK_UNSIGNED_CHAR, gradient)), true},
        {"progressive rgb", WriteRawJpeg(dir, "prog.jpg", 37, 61, 3, JCS_RGB, true), true},
        {"cmyk", WriteRawJpeg(dir, "cmyk.jpg", 20, 12, 4, JCS_CMYK, false), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JpegDecoder().Decode(c.path) == JpegDecoder::Result::Decoded, c.ours) << c.what;
        vtkNew<vtkJPEGReader> vtk;
        vtk->SetFileName(c.path.c_str());
        vtk->Update();
        // The reference must have been read without an error, or the comparison below would prove
        // nothing.
        ASSERT_EQ(vtk->GetErrorCode(), 0ul) << c.what;
        ExpectReadAs(c.path, vtk->GetOutput(), c.what);
    }
    // For a damaged file the decoder reports no error of its own; it answers LeftToVtk, the same
    // result that leads an intact CMYK file to VTK's reader.
    for (const std::string& damaged :
         {WriteFirstHalf(dir, rgb, "cut.jpg"), dir.Write("text.jpg", "not a jpeg")})
        EXPECT_EQ(JpegDecoder().Decode(damaged), JpegDecoder::Result::LeftToVtk) << damaged;
}

// A refusal means a null image and exactly one error, whichever decoder gave up. The damaged files
// are made from four good ones, which are read at the end to show that the refusals come from the
// damage.
TEST(ReadImageFile, RefusesWithOneMessage) {
    TempDir dir;
    const std::string png = WritePng(dir, "good.png", Uniform(40, 30, 120));
    const std::string pngBytes = ReadFileBytes(png);
    const std::string jpeg = Write<vtkJPEGWriter>(dir, "good.jpg", Uniform(40, 30, 120));
    const std::string bmp = Write<vtkBMPWriter>(dir, "good.bmp", Uniform(40, 30, 120));
    const std::string tiff = Write<vtkTIFFWriter>(dir, "good.tif", Uniform(40, 30, 120));
    const std::string bmpBytes = ReadFileBytes(bmp);
    // The bytes are taken by value, so the good copy stays intact for the other cases. XOR with a
    // nonzero constant is sure to change the byte.
    auto flip = [](std::string bytes, size_t at) {
        bytes[at] = char(bytes[at] ^ 0x5a);
        return bytes;
    };
    // BMP header fields are little-endian: 9999 is written as 0f 27 00 00. The cases below
    // overwrite the pixel data offset at byte 10, the header size at 14 and the width at 18.
    auto set32 = [](std::string bytes, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((v >> (8 * i)) & 0xff);
        return bytes;
    };
    // The frame header (baseline or progressive) holds the height and width, big-endian.
    auto frameSize = [](std::string bytes, int width, int height) {
        // After the two marker bytes come a two-byte length and one byte of precision, so the
        // height starts at i + 5 and the width at i + 7. The loop bound keeps i + 8 inside the
        // string. A width of 30000 is stored as 75 30.
        for (size_t i = 0; i + 9 < bytes.size(); ++i)
            if (uint8_t(bytes[i]) == 0xff &&
                (uint8_t(bytes[i + 1]) == 0xc0 || uint8_t(bytes[i + 1]) == 0xc2)) {
                bytes[i + 5] = char(height >> 8), bytes[i + 6] = char(height & 0xff);
                bytes[i + 7] = char(width >> 8), bytes[i + 8] = char(width & 0xff);
                break;
            }
        return bytes;
    };
    // The IDAT chunk's data starts after the signature (8), IHDR (25) and the chunk's own 8 bytes.
    struct Case {
        const char* what;
        std::string path;
        // Only the start is compared, as the rest contains the path and, for some files, a reason.
        const char* message;  // a prefix of the one message
    };
    // Dropping the last 12 bytes removes exactly the IEND chunk: length, type and checksum of four
    // bytes each, with no data. All pixel data is still there, and the file must be refused
    // nevertheless. The flipped byte is at offset 46, inside the compressed data that the chunk's
    // checksum covers.
    const std::vector<Case> cases = {
        {"png cut", WriteFirstHalf(dir, png, "cut.png"), "Unable to read '"},
        {"png without IEND", dir.Write("noend.png", pngBytes.substr(0, pngBytes.size() - 12)),
         "Unable to read '"},
        {"png bit-flipped", dir.Write("flip.png", flip(pngBytes, 8 + 25 + 8 + 5)), "Unable to read '"},
        {"png of other bytes", dir.Write("text.png", "not an image at all"), "Loading of '"},
        {"jpeg cut", WriteFirstHalf(dir, jpeg, "cut.jpg"), "Unable to read '"},
        {"jpeg claiming 30000 x 28000 pixels",
         dir.Write("huge.jpg", frameSize(ReadFileBytes(jpeg), 30000, 28000)), "Unable to read '"},
        {"bmp cut", WriteFirstHalf(dir, bmp, "cut.bmp"), "Unable to read '"},
        {"bmp pixel offset past the end", dir.Write("off.bmp", set32(bmpBytes, 10, 1u << 30)),
         "Unable to read '"},
        {"bmp huge width", dir.Write("wide.bmp", set32(bmpBytes, 18, 0x7fffffff)), "Unable to read '"},
        {"bmp header size", dir.Write("hdr.bmp", set32(bmpBytes, 14, 9999)), "Unable to read '"},
        {"tiff cut", WriteFirstHalf(dir, tiff, "cut.tif"), "Unable to read '"},
    };
    for (const Case& c : cases) {
        FakeReaderReporter reporter;
        vtkSmartPointer<vtkImageData> image = ReadImageFile(wxString::FromUTF8(c.path), reporter);
        EXPECT_FALSE(image) << c.what;
        const std::vector<wxString> errors = reporter.Errors();
        // This must be an ASSERT, because errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_TRUE(errors[0].StartsWith(c.message)) << c.what << ": " << errors[0];
        // The rfind from position 0 is a starts-with test and picks the one case with the inflated
        // frame size. It claims 840 million pixels for a file made from 40 × 30, and the message
        // has to name that as the reason.
        if (std::string(c.what).rfind("jpeg claiming", 0) == 0) {
            EXPECT_TRUE(errors[0].EndsWith(": the image is larger than the file can hold.")) << errors[0];
        }
    }
    for (const std::string& good : {png, jpeg, bmp, tiff}) {
        FakeReaderReporter reporter;
        vtkSmartPointer<vtkImageData> image = ReadImageFile(wxString::FromUTF8(good), reporter);
        ASSERT_TRUE(image) << good;
        EXPECT_EQ(image->GetDimensions()[0], 40);
        EXPECT_TRUE(reporter.Errors().empty());
    }
}

TEST(ReadImageFile, UnsupportedTypeAndMissingFile) {
    TempDir dir;
    // The content begins like a real GIF, but the expected message is about the type, not about a
    // failed read.
    const std::string gif = dir.Write("photo.gif", "GIF89a....");
    FakeReaderReporter reporter;
    EXPECT_FALSE(ReadImageFile(wxString::FromUTF8(gif), reporter));
    EXPECT_EQ(reporter.Errors(),
              std::vector<wxString>{wxString::Format("Unsupported image type '%s'.", gif)});

    // A second reporter is used because the whole error list is compared, and the first one
    // already holds the GIF message.
    FakeReaderReporter missing;
    const std::string path = dir.File("absent.png");
    EXPECT_FALSE(ReadImageFile(wxString::FromUTF8(path), missing));
    EXPECT_EQ(missing.Errors(),
              std::vector<wxString>{wxString::Format("Loading of '%s' failed: File not found.", path)});

    // The failure has to pass through the lithophane reader unchanged: it returns false, adds no
    // object and reports no second error on top of the one from ReadImageFile.
    ReaderHarness h;
    EXPECT_FALSE(ReadImageAsLithophane(h.context, wxString::FromUTF8(path), "", false, 1, h.objects));
    EXPECT_TRUE(h.objects.empty());
    EXPECT_EQ(h.reporter.Errors().size(), 1u);
}
