// TIFF files: damaged structures are refused before libtiff decodes them, every layout libtiff
// decodes reads, and the Orientation tag puts the picture the right way up.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <tiffio.h>
#include <vtkImageData.h>

#include "import/ImageFileReader.h"
#include "import/ImageMemory.h"
#include "import/TiffFileCheck.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"

using namespace zeblin::test;

namespace {

// One page of a fixture written with libtiff.
struct Page {
    uint32_t width = 40, height = 30;
    uint16_t samples = 1, bits = 8, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
    uint32_t tile = 0;  // tile side; 0 for strips of four rows
};

std::string WriteTiff(const TempDir& dir, const std::string& name, const std::vector<Page>& pages) {
    const std::string path = dir.File(name);
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    EXPECT_TRUE(tiff) << path;
    if (!tiff) return path;
    for (const Page& page : pages) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, page.samples);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, page.bits);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, page.photometric);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, page.planar);
        if (page.samples == 2) {
            const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        if (page.photometric == PHOTOMETRIC_PALETTE) {
            std::vector<uint16_t> map(size_t(1) << page.bits);
            for (size_t i = 0; i < map.size(); ++i) map[i] = uint16_t(i * 257);
            TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
        }
        if (page.tile) {
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, page.tile);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, page.tile);
            std::vector<unsigned char> bytes(static_cast<size_t>(TIFFTileSize(tiff)), 77);
            for (uint32_t t = 0; t < TIFFNumberOfTiles(tiff); ++t)
                TIFFWriteEncodedTile(tiff, t, bytes.data(), static_cast<tmsize_t>(bytes.size()));
        } else {
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 4u);
            std::vector<unsigned char> bytes(static_cast<size_t>(TIFFStripSize(tiff)), 77);
            for (uint32_t s = 0; s < TIFFNumberOfStrips(tiff); ++s)
                TIFFWriteEncodedStrip(tiff, s, bytes.data(), static_cast<tmsize_t>(bytes.size()));
        }
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    return path;
}

// The bytes of a little-endian classic TIFF with the first directory's entry of tag set to value
// (a short for a single SHORT entry, else a long).
std::string SetTag(std::string bytes, uint16_t tag, uint32_t value) {
    auto get = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= uint32_t(uint8_t(bytes[at + size_t(i)])) << (8 * i);
        return v;
    };
    const size_t directory = get(4, 4);
    const uint32_t entries = get(directory, 2);
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + 12 * size_t(i);
        if (get(entry, 2) != tag) continue;
        const int width = get(entry + 2, 2) == 3 && get(entry + 4, 4) == 1 ? 2 : 4;
        for (int b = 0; b < 4; ++b)
            bytes[entry + 8 + size_t(b)] = b < width ? char((value >> (8 * b)) & 0xff) : 0;
        return bytes;
    }
    ADD_FAILURE() << "no tag " << tag;
    return bytes;
}

TEST(CheckTiffFile, RefusesDamagedStructuresWithTheirReason) {
    TempDir dir;
    Page bigger;
    bigger.width = 64;
    Page sixteen;
    sixteen.bits = 16;
    Page greyAlpha;
    greyAlpha.samples = 2;
    Page twelve;
    twelve.bits = 12;
    Page tiny;
    tiny.width = tiny.height = 1;
    tiny.tile = 16;
    const std::string tinyBytes = ReadFileBytes(WriteTiff(dir, "tiny.tif", {tiny}));
    const std::string grey = WriteTiff(dir, "grey.tif", {Page()});
    const std::string greyBytes = ReadFileBytes(grey);
    const std::string alphaBytes = ReadFileBytes(WriteTiff(dir, "alpha.tif", {greyAlpha}));
    struct Case {
        const char* what;
        std::string path;
        const char* reason;
        bool structure = true;  // refused by the structure check, not by the decoder
    };
    const std::vector<Case> cases = {
        {"a larger second page", WriteTiff(dir, "pages.tif", {Page(), bigger}),
         "the pages differ in size or pixel layout"},
        {"a second page of other bits", WriteTiff(dir, "bits.tif", {Page(), sixteen}),
         "the pages differ in size or pixel layout"},
        {"a compression without a decoder",
         dir.Write("codec.tif", SetTag(alphaBytes, TIFFTAG_COMPRESSION, 60000)), "unsupported compression"},
        {"RGB of one sample", dir.Write("rgb1.tif", SetTag(greyBytes, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB)),
         "unsupported photometric interpretation"},
        {"strip offsets past the end",
         dir.Write("strips.tif", SetTag(greyBytes, TIFFTAG_STRIPOFFSETS, 1u << 30)),
         "a tag's values lie outside the file"},
        {"rows per strip of 0", dir.Write("rows.tif", SetTag(greyBytes, TIFFTAG_ROWSPERSTRIP, 0)),
         "damaged strip tags"},
        {"a taller image than its strips", dir.Write("tall.tif", SetTag(greyBytes, TIFFTAG_IMAGELENGTH, 300)),
         "damaged strip tags"},
        {"a wider image than its strips", dir.Write("wide.tif", SetTag(greyBytes, TIFFTAG_IMAGEWIDTH, 4000)),
         "the file is cut short"},
        {"12-bit samples", WriteTiff(dir, "twelve.tif", {twelve}), "unsupported bit depth", false},
        // Decoding its one tile took 4 GB.
        {"a 65520 x 65520 tile on a 1 x 1 image",
         dir.Write("tile.tif",
                   SetTag(SetTag(SetTag(tinyBytes, TIFFTAG_TILEWIDTH, 65520), TIFFTAG_TILELENGTH, 65520),
                          TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE)),
         "a tile is larger than the image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CheckTiffFile(c.path), c.structure ? c.reason : "");
        FakeReaderReporter reporter;
        EXPECT_FALSE(ReadImageFile(wxString::FromUTF8(c.path), reporter));
        EXPECT_EQ(reporter.Errors(),
                  std::vector<wxString>{wxString::Format("Unable to read '%s': %s.", c.path, c.reason)});
    }
}

TEST(CheckTiffFile, OrdinaryLayoutsStillRead) {
    TempDir dir;
    Page tiled;
    tiled.tile = 16;  // 40 × 30 in 16 × 16 tiles: the last tiles hang over the image
    Page shortTiled = tiled;
    shortTiled.height = 3;  // one row of tiles taller than the image
    Page packedTiled = tiled;
    packedTiled.bits = 1;
    Page greyTiles = tiled;
    greyTiles.samples = 3;  // grey with two extra samples
    Page rgb;
    rgb.samples = 3;
    rgb.photometric = PHOTOMETRIC_RGB;
    Page separate = rgb;
    separate.planar = PLANARCONFIG_SEPARATE;
    Page palette;
    palette.bits = 8;
    palette.photometric = PHOTOMETRIC_PALETTE;
    Page greyAlpha;
    greyAlpha.samples = 2;
    Page sixteen;
    sixteen.bits = 16;
    const std::vector<std::pair<const char*, std::string>> files = {
        {"grey", WriteTiff(dir, "grey.tif", {Page()})},
        {"tiled", WriteTiff(dir, "tiled.tif", {tiled})},
        {"tiles taller than the image", WriteTiff(dir, "short.tif", {shortTiled})},
        {"tiles of 1-bit samples", WriteTiff(dir, "packed.tif", {packedTiled})},
        {"grey tiles of three samples", WriteTiff(dir, "greytiles.tif", {greyTiles})},
        {"rgb", WriteTiff(dir, "rgb.tif", {rgb})},
        {"planes", WriteTiff(dir, "planes.tif", {separate})},
        {"palette", WriteTiff(dir, "palette.tif", {palette})},
        {"grey and alpha", WriteTiff(dir, "alpha.tif", {greyAlpha})},
        {"16-bit", WriteTiff(dir, "sixteen.tif", {sixteen})},
        {"three pages", WriteTiff(dir, "pages.tif", {Page(), Page(), Page()})},
    };
    for (const auto& [what, path] : files) {
        EXPECT_EQ(CheckTiffFile(path), "") << what;
        FakeReaderReporter reporter;
        vtkSmartPointer<vtkImageData> image = ReadImageFile(wxString::FromUTF8(path), reporter);
        ASSERT_TRUE(image) << what;
        EXPECT_EQ(image->GetDimensions()[0], 40) << what;
        EXPECT_EQ(image->GetDimensions()[1], std::string(what) == "tiles taller than the image" ? 3 : 30)
            << what;
        EXPECT_TRUE(reporter.Errors().empty()) << what;
    }
}

// A grey page of 199 extra samples keeps two of them in the image, 2.3 KB, but its strips of four rows
// are read whole, 31 KB each: the budget counts that buffer too.
TEST(TiffDecoding, TheStripBufferOfExtraSamplesCountsTowardsTheImageLimit) {
    TempDir dir;
    Page many;
    many.samples = 200;
    const std::string path = WriteTiff(dir, "many.tif", {many});
    {
        ScopedImageMemoryLimit limit(16 << 10);
        FakeReaderReporter reporter;
        EXPECT_FALSE(ReadImageFile(wxString::FromUTF8(path), reporter));
        ASSERT_EQ(reporter.Errors().size(), 1u);
        EXPECT_TRUE(reporter.Errors()[0].StartsWith(wxString::Format(
            "Unable to read '%s': the image needs 33.6 KB of memory, more than the 16.0 KB", path)))
            << reporter.Errors()[0];
    }
    ScopedImageMemoryLimit limit(64 << 10);
    FakeReaderReporter reporter;
    vtkSmartPointer<vtkImageData> image = ReadImageFile(wxString::FromUTF8(path), reporter);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetNumberOfScalarComponents(), 2);
    EXPECT_TRUE(reporter.Errors().empty());
}

}  // namespace

namespace {

// A 3 × 2 grey TIFF whose file rows are 1 2 3 and 4 5 6, with the given Orientation tag.
std::string WriteOriented(const TempDir& dir, uint16_t orientation) {
    const std::string path = dir.File("orient" + std::to_string(orientation) + ".tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 3u);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2u);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2u);
    unsigned char rows[] = {1, 2, 3, 4, 5, 6};
    TIFFWriteEncodedStrip(tiff, 0, rows, sizeof rows);
    TIFFClose(tiff);
    return path;
}

}  // namespace

// The picture as the tag says it is seen, top row first: the image holds it bottom-up.
TEST(TiffDecoding, EveryOrientationTurnsThePictureUpright) {
    TempDir dir;
    const std::vector<std::vector<std::vector<int>>> seen = {
        {{1, 2, 3}, {4, 5, 6}},    // 1: row 0 at the top, column 0 at the left
        {{3, 2, 1}, {6, 5, 4}},    // 2: column 0 at the right
        {{6, 5, 4}, {3, 2, 1}},    // 3: row 0 at the bottom, column 0 at the right
        {{4, 5, 6}, {1, 2, 3}},    // 4: row 0 at the bottom
        {{1, 4}, {2, 5}, {3, 6}},  // 5: row 0 is the left column, column 0 the top
        {{4, 1}, {5, 2}, {6, 3}},  // 6: row 0 is the right column
        {{6, 3}, {5, 2}, {4, 1}},  // 7: row 0 the right column, column 0 the bottom
        {{3, 6}, {2, 5}, {1, 4}},  // 8: row 0 the left column, column 0 the bottom
    };
    for (uint16_t orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const std::string path = WriteOriented(dir, orientation);
        FakeReaderReporter reporter;
        vtkSmartPointer<vtkImageData> image = ReadImageFile(wxString::FromUTF8(path), reporter);
        ASSERT_TRUE(image);
        const auto& rows = seen[orientation - 1];
        const int height = int(rows.size()), width = int(rows[0].size());
        ASSERT_EQ(image->GetDimensions()[0], width);
        ASSERT_EQ(image->GetDimensions()[1], height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(image->GetScalarComponentAsDouble(x, height - 1 - y, 0, 0),
                          rows[size_t(y)][size_t(x)])
                    << "x " << x << " y " << y;
    }
}
