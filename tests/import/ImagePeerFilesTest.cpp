// 2-D images as ImageMagick writes them (tests/import/data/peers/make-images.sh, make-grey.sh,
// make-colour16.sh, make-pages.sh): every form of a picture (BMP of every header, depth and coding;
// TIFF in strips, tiles, palettes and orientations; JPEG) reads as the same image as the PNG of the
// picture, and as the same lithophane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkImageMapToWindowLevelColors.h>
#include <vtkImageViewer2.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include "import/BmpDecoder.h"
#include "import/ImageFileReader.h"
#include "import/ImageMemory.h"
#include "import/ImageReaders.h"
#include "import/Readers.h"
#include "scene/ImageGreyRange.h"
#include "scene/SceneData.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"
#include "support/TestDataDir.h"

using namespace zeblin::test;

namespace {

std::string Fixture(const std::string& name) {
    return std::string(TestDataDir()) + "/peers/" + name;
}

vtkSmartPointer<vtkImageData> Read(const std::string& path, std::vector<wxString>* errors = nullptr) {
    FakeReaderReporter reporter;
    vtkSmartPointer<vtkImageData> image = ReadImageFile(wxString::FromUTF8(path), reporter);
    if (errors) *errors = reporter.Errors();
    return image;
}

// The largest difference of two samples of the images, or -1 when extent, sample type or components
// differ.
double LargestDifference(vtkImageData* a, vtkImageData* b) {
    int ea[6], eb[6];
    a->GetExtent(ea);
    b->GetExtent(eb);
    if (!std::equal(ea, ea + 6, eb) || a->GetScalarType() != b->GetScalarType() ||
        a->GetNumberOfScalarComponents() != b->GetNumberOfScalarComponents())
        return -1;
    vtkDataArray* sa = a->GetPointData()->GetScalars();
    vtkDataArray* sb = b->GetPointData()->GetScalars();
    double largest = 0;
    for (vtkIdType i = 0; i < sa->GetNumberOfValues(); ++i)
        largest = std::max(largest,
                           std::abs(sa->GetVariantValue(i).ToDouble() - sb->GetVariantValue(i).ToDouble()));
    return largest;
}

// The z of every point of the file's lithophane (scale 100).
std::vector<float> ReliefHeights(const std::string& path) {
    ReaderHarness h;
    std::vector<float> z;
    if (!ReadImageAsLithophane(h.context, wxString::FromUTF8(path), "", false, 100, h.objects) ||
        h.objects.size() != 1)
        return z;
    auto* relief = vtkPolyData::SafeDownCast(h.objects.front()->dataSet);
    for (vtkIdType i = 0; relief && i < relief->GetNumberOfPoints(); ++i)
        z.push_back(float(relief->GetPoint(i)[2]));
    return z;
}

unsigned char Sample(vtkImageData* image, int x, int y, int c) {
    return *(static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0)) + c);
}

}  // namespace

// The picture itself, read from ImageMagick's PNG: red at its top left, blue at its bottom right, in
// rows that run bottom-up as VTK's readers give them.
TEST(ImagesFromImageMagick, ThePngIsTheRightWayUp) {
    vtkSmartPointer<vtkImageData> colour = Read(Fixture("images/colour.png"));
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->GetDimensions()[0], 23);
    EXPECT_EQ(colour->GetDimensions()[1], 17);
    ASSERT_EQ(colour->GetNumberOfScalarComponents(), 3);
    const int top = 16;
    EXPECT_EQ(Sample(colour, 2, top - 1, 0), 255);  // red
    EXPECT_EQ(Sample(colour, 2, top - 1, 2), 0);
    EXPECT_EQ(Sample(colour, 20, 2, 0), 0);  // blue
    EXPECT_EQ(Sample(colour, 20, 2, 2), 255);

    // As an image object it is one slice (the page logs "slices=1").
    ReaderHarness h;
    ASSERT_TRUE(
        ReadImageAsImageStack(h.context, wxString::FromUTF8(Fixture("images/colour.png")), "", h.objects));
    ASSERT_EQ(h.objects.size(), 1u);
    EXPECT_EQ(h.objects[0]->sliceCount, 1);
}

TEST(ImagesFromImageMagick, EveryFormReadsAsThePngOfThePicture) {
    struct Form {
        const char* file;
        const char* picture;
        int tolerance;  // JPEG only
    };
    const Form forms[] = {
        // BMP: ImageMagick's default (V5 header, 8-bit palette in RLE8), uncompressed palettes under
        // every header, 24-bit, 32-bit and 16-bit pixels with colour masks, 4-bit palettes, RLE4, top-down.
        {"colour-v5-rle8.bmp", "colour.png", 0},
        {"colour-v5-8bit.bmp", "colour.png", 0},
        {"colour-v4-8bit.bmp", "colour.png", 0},
        {"colour-info-8bit.bmp", "colour.png", 0},
        {"colour-os2-8bit.bmp", "colour.png", 0},
        {"colour-v5-24bit.bmp", "colour.png", 0},
        {"colour-info-24bit.bmp", "colour.png", 0},
        {"colour-v5-24bit-topdown.bmp", "colour.png", 0},
        {"colour-v5-32bit.bmp", "colour-alpha.png", 0},
        {"colour-v5-565.bmp", "colour-v5-565.png", 0},
        {"colour-v5-555.bmp", "colour-v5-555.png", 0},
        {"colour16-v5-4bit.bmp", "colour16.png", 0},
        {"colour16-info-4bit.bmp", "colour16.png", 0},
        {"colour16-info-rle4.bmp", "colour16.png", 0},
        {"grey-v4-rle8.bmp", "grey.png", 0},
        {"mono-v4-1bit.bmp", "mono.png", 0},
        // TIFF: strips, tiles that hang over the picture, a palette, Orientation 4 and 5, RGBA, grey,
        // fax-coded min-is-white.
        {"colour-rgb-strips.tif", "colour.png", 0},
        {"colour-rgb-tiles.tif", "colour.png", 0},
        {"colour-palette.tif", "colour.png", 0},
        {"colour-rgb-orient4.tif", "colour.png", 0},
        {"colour-rgb-orient5.tif", "colour.png", 0},
        {"colour-rgba.tif", "colour-alpha.png", 0},
        {"grey.tif", "grey.png", 0},
        {"mono-g4.tif", "mono.png", 0},
        {"colour.jpg", "colour.png", 3},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.file);
        const std::string path = Fixture(std::string("images/") + form.file);
        std::vector<wxString> errors;
        vtkSmartPointer<vtkImageData> image = Read(path, &errors);
        vtkSmartPointer<vtkImageData> expected = Read(Fixture(std::string("images/") + form.picture));
        ASSERT_TRUE(image) << (errors.empty() ? wxString() : errors[0]);
        ASSERT_TRUE(expected);
        const double difference = LargestDifference(image, expected);
        EXPECT_GE(difference, 0) << "extent, sample type or components differ";
        EXPECT_LE(difference, form.tolerance);

        const std::vector<float> relief = ReliefHeights(path),
                                 expectedRelief =
                                     ReliefHeights(Fixture(std::string("images/") + form.picture));
        ASSERT_EQ(relief.size(), expectedRelief.size());
        size_t differing = 0;
        for (size_t i = 0; i < relief.size(); ++i)
            differing += std::abs(relief[i] - expectedRelief[i]) > 100.0f * form.tolerance / 255 + 1e-6f;
        EXPECT_EQ(differing, 0u);
    }
}

// A 16-bit grey TIFF keeps its values (6554 to 32768 of 65535), as its 16-bit PNG does.
TEST(ImagesFromImageMagick, SixteenBitGreyKeepsItsValues) {
    vtkSmartPointer<vtkImageData> tiff = Read(Fixture("grey/grey16.tif"));
    vtkSmartPointer<vtkImageData> png = Read(Fixture("grey/grey16.png"));
    ASSERT_TRUE(tiff);
    ASSERT_TRUE(png);
    EXPECT_EQ(tiff->GetScalarType(), VTK_UNSIGNED_SHORT);
    EXPECT_EQ(tiff->GetNumberOfScalarComponents(), 1);
    double range[2];
    tiff->GetScalarRange(range);
    EXPECT_EQ(range[0], 6554);
    EXPECT_EQ(range[1], 32768);
    EXPECT_EQ(LargestDifference(tiff, png), 0);
    // Shown from its darkest to its lightest value, not over 0..65535 or 0..255.
    const GreyRange grey = ImageGreyRange(tiff, {});
    EXPECT_DOUBLE_EQ(grey.window, 32768 - 6554);
    EXPECT_DOUBLE_EQ(grey.level, (32768 + 6554) / 2.0);
}

// Files we do not read say why; a BMP whose counts lie reads no further than its file.
TEST(ImagesFromImageMagick, BmpFilesWeCannotReadSayWhy) {
    TempDir dir;
    const std::string good = ReadFileBytes(Fixture("images/colour-v5-8bit.bmp"));
    const std::string rle = ReadFileBytes(Fixture("images/colour-v5-rle8.bmp"));
    auto set = [](std::string bytes, size_t at, uint32_t value, int width = 4) {
        char little[4];
        for (int i = 0; i < width; ++i) little[i] = char((value >> (8 * i)) & 0xff);
        return bytes.replace(at, size_t(width), little, size_t(width));
    };
    const uint32_t rleStart = uint8_t(rle[10]) | uint8_t(rle[11]) << 8;
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // empty: the file reads
    };
    const Case cases[] = {
        {"a JPEG inside", set(good, 30, 4), "BMP files that hold a JPEG or PNG image are not supported"},
        {"an OS/2 2.x header", set(good, 14, 64), "BMP headers of 64 bytes are not supported"},
        {"2 bits a pixel", set(good, 28, 2, 2), "BMP files of 2 bits a pixel are not supported"},
        {"a run-length code cut short", rle.substr(0, rle.size() / 2), "the file is cut short"},
        {"no pixels", set(good, 22, 0), "the image has no pixels"},
        {"colour masks whose bits do not run together",
         set(set(ReadFileBytes(Fixture("images/colour-v5-565.bmp")), 54, 0xf00f), 30, 3),
         "damaged colour masks"},
        {"a top-down run-length code", set(rle, 22, uint32_t(-17)), "damaged header"},
        // Reads: a palette count larger than the palette, a run longer than its row.
        {"a palette of a million colours", set(good, 46, 1000000), ""},
        {"a run past the end of its row", set(rle, rleStart, 0xff, 1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("damaged.bmp", c.bytes);
        std::vector<wxString> errors;
        vtkSmartPointer<vtkImageData> image = Read(path, &errors);
        if (*c.reason) {
            EXPECT_FALSE(image);
            EXPECT_EQ(errors,
                      std::vector<wxString>{wxString::Format("Unable to read '%s': %s.", path, c.reason)})
                << (errors.empty() ? wxString() : errors[0]);
        } else {
            ASSERT_TRUE(image);
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(image->GetDimensions()[0], 23);
        }
    }
    for (const char* name : {"text.bmp", "text.tif", "text.png", "text.jpg"}) {
        const std::string path = dir.Write(name, "neither picture nor header");
        std::vector<wxString> errors;
        EXPECT_FALSE(Read(path, &errors));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].StartsWith(wxString::Format("Loading of '%s' failed: not a ", path)))
            << errors[0];
        EXPECT_EQ(errors[0].Find("CanReadFile"), wxNOT_FOUND);
    }
}

// Pixels a run-length code never reaches keep the first colour of the palette, on every row.
TEST(ImagesFromImageMagick, PixelsARunLengthCodeSkipsKeepTheFirstColour) {
    TempDir dir;
    std::string bmp = "BM";
    auto le = [&bmp](uint32_t value, int width) {
        for (int i = 0; i < width; ++i) bmp += char((value >> (8 * i)) & 0xff);
    };
    const uint32_t offset = 14 + 40 + 8;
    const std::string code = {2, 1, 0, 1};  // two pixels of colour 1, then the end of the bitmap
    le(offset + uint32_t(code.size()), 4), le(0, 4), le(offset, 4);
    le(40, 4), le(3, 4), le(3, 4), le(1, 2), le(8, 2), le(1, 4), le(uint32_t(code.size()), 4);
    le(2835, 4), le(2835, 4), le(2, 4), le(0, 4);
    bmp += std::string{10, 20, 30, 0, 40, 50, 60, 0} + code;
    vtkSmartPointer<vtkImageData> image = Read(dir.Write("early-end.bmp", bmp));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->GetNumberOfScalarComponents(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            const bool coloured = y == 0 && x < 2;  // the bottom row comes first
            const auto* pixel = static_cast<const unsigned char*>(image->GetScalarPointer(x, y, 0));
            EXPECT_EQ(pixel[0], coloured ? 60 : 30);
            EXPECT_EQ(pixel[1], coloured ? 50 : 20);
            EXPECT_EQ(pixel[2], coloured ? 40 : 10);
        }
}

// Every decoder asks the one budget before it allocates the pixels; a lithophane counts its points and
// cells besides.
TEST(ImageMemory, ImagesBeyondTheLimitAreRefusedBeforeTheyAreRead) {
    {
        // The 431 KB PNG of 20000 x 20000 grey pixels: 400 MB as an image, 6.4 GB more as a lithophane.
        ScopedImageMemoryLimit limit(uint64_t(2) << 30);
        EXPECT_EQ(ImageBudget().Refusal(20000, 20000, 1, 1, 1), "");
        EXPECT_EQ(
            ImageBudget::Lithophane().Refusal(20000, 20000, 1, 1, 1),
            "the image and its lithophane need 6.3 GB of memory, more than the 2.0 GB one image may take "
            "on this machine");
    }
    // 1 KB: every fixture of 23 x 17 RGB pixels (1173 bytes) is too large; the TIFF decoder's buffer of
    // one strip of five rows (345 bytes) counts besides.
    ScopedImageMemoryLimit limit(1024);
    const std::pair<const char*, const char*> files[] = {{"colour.png", "1.1 KB"},
                                                         {"colour-v5-24bit.bmp", "1.1 KB"},
                                                         {"colour-rgb-strips.tif", "1.5 KB"},
                                                         {"colour.jpg", "1.1 KB"}};
    for (const auto& [file, needed] : files) {
        SCOPED_TRACE(file);
        const std::string path = Fixture(std::string("images/") + file);
        std::vector<wxString> errors;
        EXPECT_FALSE(Read(path, &errors));
        EXPECT_EQ(errors, std::vector<wxString>{wxString::Format(
                              "Unable to read '%s': the image needs %s of memory, more than the 1.0 KB one "
                              "image may take on this machine.",
                              path, needed)})
            << (errors.empty() ? wxString() : errors[0]);
    }
    // The grey picture (391 bytes) reads as an image, not as a lithophane (6647 bytes more).
    const std::string grey = Fixture("images/grey.png");
    EXPECT_TRUE(Read(grey));
    ReaderHarness h;
    EXPECT_FALSE(ReadImageAsLithophane(h.context, wxString::FromUTF8(grey), "", false, 100, h.objects));
    EXPECT_TRUE(h.objects.empty());
    ASSERT_EQ(h.reporter.Errors().size(), 1u);
    EXPECT_TRUE(h.reporter.Errors()[0].Contains("the image and its lithophane need 6.5 KB of memory"))
        << h.reporter.Errors()[0];
}

// 16-bit colour as ImageMagick writes it (make-colour16.sh), as PNG and as LZW-compressed TIFF: the
// image keeps its 16-bit samples, an image page shows it in colour as ImageMagick's 8-bit version of
// the picture (not its red samples as grey), and its lithophane is that of the 8-bit version.
TEST(ImagesFromImageMagick, SixteenBitColourShowsAsItsEightBitVersion) {
    vtkSmartPointer<vtkImageData> eight = Read(Fixture("colour16/rgb8.png"));
    ASSERT_TRUE(eight);
    ASSERT_EQ(eight->GetScalarType(), VTK_UNSIGNED_CHAR);
    ASSERT_EQ(eight->GetNumberOfScalarComponents(), 3);
    const std::vector<float> eightRelief = ReliefHeights(Fixture("colour16/rgb8.png"));
    vtkSmartPointer<vtkImageData> png = Read(Fixture("colour16/rgb16.png"));
    for (const char* name : {"colour16/rgb16.png", "colour16/rgb16-lzw.tif"}) {
        SCOPED_TRACE(name);
        vtkSmartPointer<vtkImageData> image = Read(Fixture(name));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetScalarType(), VTK_UNSIGNED_SHORT);
        EXPECT_EQ(image->GetNumberOfScalarComponents(), 3);
        EXPECT_EQ(LargestDifference(image, png), 0);
        vtkDataArray* samples = image->GetPointData()->GetScalars();
        vtkIdType between = 0;  // samples an 8-bit file cannot hold
        for (vtkIdType i = 0; i < samples->GetNumberOfValues(); ++i)
            between += int(samples->GetVariantValue(i).ToInt()) % 257 != 0;
        EXPECT_GT(between, samples->GetNumberOfValues() / 2);

        vtkNew<vtkImageViewer2> viewer;
        ShowImageInViewer(viewer, image, {});
        viewer->GetWindowLevel()->Update();
        vtkImageData* shown = viewer->GetWindowLevel()->GetOutput();
        ASSERT_EQ(shown->GetNumberOfScalarComponents(), 3);
        double largest = 0;
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 29; ++x)
                for (int c = 0; c < 3; ++c)
                    largest =
                        std::max(largest, std::abs(double(Sample(shown, x, y, c)) - Sample(eight, x, y, c)));
        EXPECT_LE(largest, 1);
        // The object's image itself is left as it was read.
        EXPECT_EQ(LargestDifference(image, png), 0);

        const std::vector<float> relief = ReliefHeights(Fixture(name));
        ASSERT_EQ(relief.size(), eightRelief.size());
        size_t differing = 0;
        for (size_t i = 0; i < relief.size(); ++i) differing += std::abs(relief[i] - eightRelief[i]) > 0.4f;
        EXPECT_EQ(differing, 0u);
    }
}

// A TIFF of 2,000 pages reads as 2,000 slices, each page found from the one before it (finding each
// from the first page took 31 s for this file).
TEST(ImagesFromImageMagick, ATiffOfManyPagesReadsEveryPage) {
    std::vector<wxString> errors;
    vtkSmartPointer<vtkImageData> image = Read(Fixture("pages/pages-2000.tif"), &errors);
    ASSERT_TRUE(image) << (errors.empty() ? wxString() : errors[0]);
    int dims[3];
    image->GetDimensions(dims);
    EXPECT_EQ(dims[0], 1);
    EXPECT_EQ(dims[1], 1);
    EXPECT_EQ(dims[2], 2000);
    double range[2];
    image->GetScalarRange(range);
    EXPECT_EQ(range[0], 0);
    EXPECT_EQ(range[1], 0);
}
