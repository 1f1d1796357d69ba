#include "import/TiffDecoder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include <tiffio.h>

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPointData.h>

#include "import/TiffFileCheck.h"
#include "platform/LargeArrays.h"

namespace {

// libtiff's first error for this file, kept through the handle's own handler; warnings are dropped.
// Its module is a function of libtiff's or the file's name, which the message names already.
int OnTiffError(TIFF*, void* userData, const char*, const char* format, va_list arguments) {
    auto* error = static_cast<std::string*>(userData);
    if (error->empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        *error = text;
        // A sentence of its own ends with a full stop; the reader's message adds its own.
        while (!error->empty() && (error->back() == '.' || error->back() == ' ')) error->pop_back();
    }
    return 1;
}

int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// How the samples of a page become the image's components.
enum class Mode { Direct, Palette, Rgba };

// What a page holds, from its tags.
struct PageLayout {
    uint32_t width = 0, height = 0;
    uint16_t samples = 1, bits = 1, format = SAMPLEFORMAT_UINT, photometric = PHOTOMETRIC_MINISBLACK,
             planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT, compression = COMPRESSION_NONE;
    bool tiled = false;
};

// Where the file's pixel (column c, row r) of a page goes in its slice: index base + c·column +
// r·row, for a picture of outWidth × outHeight with its bottom row first.
struct Placement {
    int64_t base = 0, column = 0, row = 0;
    uint32_t outWidth = 0, outHeight = 0;
};

Placement PlacementFor(uint16_t orientation, uint32_t width, uint32_t height) {
    if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT)
        orientation = ORIENTATION_TOPLEFT;
    const bool transposed = orientation >= ORIENTATION_LEFTTOP;
    Placement p;
    p.outWidth = transposed ? height : width;
    p.outHeight = transposed ? width : height;
    const int64_t w = width, h = height, ow = p.outWidth, oh = p.outHeight;
    // The column and row of the picture, counted from its left and its top.
    auto index = [&](int64_t c, int64_t r) {
        int64_t across = c, down = r;
        switch (orientation) {
            case ORIENTATION_TOPRIGHT:
                across = w - 1 - c;
                break;
            case ORIENTATION_BOTRIGHT:
                across = w - 1 - c, down = h - 1 - r;
                break;
            case ORIENTATION_BOTLEFT:
                down = h - 1 - r;
                break;
            case ORIENTATION_LEFTTOP:
                across = r, down = c;
                break;
            case ORIENTATION_RIGHTTOP:
                across = h - 1 - r, down = c;
                break;
            case ORIENTATION_RIGHTBOT:
                across = h - 1 - r, down = w - 1 - c;
                break;
            case ORIENTATION_LEFTBOT:
                across = r, down = w - 1 - c;
                break;
            default:
                break;
        }
        return (oh - 1 - down) * ow + across;
    };
    p.base = index(0, 0);
    p.column = index(1, 0) - p.base;
    p.row = index(0, 1) - p.base;
    return p;
}

class PageReader {
  public:
    PageReader(TIFF* tiff, std::string& error) : tiff_(tiff), error_(error) {}

    // Reads the current page's tags and chooses how it is decoded; false with the reason.
    bool ReadLayout(PageLayout& layout);
    bool ChooseOutput(const PageLayout& layout);
    // Decodes the current page into its slice.
    bool Decode(const PageLayout& layout, void* slice);

    int ScalarType() const { return scalarType_; }
    int Components() const { return components_; }
    int SampleBytes() const { return sampleBytes_; }
    Mode GetMode() const { return mode_; }
    // What decoding the page takes besides the image: libtiff's RGBA conversion a raster of 32-bit
    // pixels of the page, the other modes a buffer of one strip or tile, which holds every sample of
    // its pixels, those the image leaves out too (a page may declare thousands of extra samples).
    uint64_t ScratchBytes(const PageLayout& l) const {
        if (mode_ == Mode::Rgba) return uint64_t(l.width) * l.height * 4;
        const tmsize_t block = l.tiled ? TIFFTileSize(tiff_) : TIFFStripSize(tiff_);
        return block > 0 ? uint64_t(block) : 0;
    }

  private:
    bool Fail(const char* why) {
        error_ = why;
        return false;
    }
    // After a libtiff call failed: its own first error, else ours.
    bool FailInLibtiff(const char* why) {
        if (error_.empty()) error_ = why;
        return false;
    }
    bool ReadColourMap(const PageLayout& layout);
    template <class T>
    bool DecodeBlocks(const PageLayout& layout, T* slice);
    bool DecodeRgba(const PageLayout& layout, unsigned char* slice);

    TIFF* tiff_;
    std::string& error_;
    Mode mode_ = Mode::Direct;
    int scalarType_ = VTK_UNSIGNED_CHAR, components_ = 1, sampleBytes_ = 1;
    bool invert_ = false;
    // Palette: the colours as 8-bit RGB, 2^bits of them.
    std::vector<uint8_t> colours_;
    bool greyPalette_ = false;
};

bool PageReader::ReadLayout(PageLayout& l) {
    if (!TIFFGetField(tiff_, TIFFTAG_IMAGEWIDTH, &l.width) ||
        !TIFFGetField(tiff_, TIFFTAG_IMAGELENGTH, &l.height))
        return Fail("damaged image tags");
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLEFORMAT, &l.format);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_ORIENTATION, &l.orientation);
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_COMPRESSION, &l.compression);
    if (!TIFFGetField(tiff_, TIFFTAG_PHOTOMETRIC, &l.photometric))
        return Fail("unsupported photometric interpretation");
    // JPEG-compressed YCbCr is decoded to RGB by libtiff's JPEG codec itself.
    if (l.compression == COMPRESSION_JPEG && l.photometric == PHOTOMETRIC_YCBCR) {
        TIFFSetField(tiff_, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        l.photometric = PHOTOMETRIC_RGB;
    }
    l.tiled = TIFFIsTiled(tiff_) != 0;
    if (l.width == 0 || l.height == 0 || l.samples == 0) return Fail("the image has no pixels");
    return true;
}

bool PageReader::ReadColourMap(const PageLayout& l) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (l.bits > 16 || !TIFFGetField(tiff_, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
        return Fail("damaged colour map");
    const size_t entries = size_t(1) << l.bits;
    // Some writers store 8-bit colours in the 16-bit map.
    bool eightBit = true;
    for (size_t i = 0; i < entries && eightBit; ++i)
        eightBit = red[i] < 256 && green[i] < 256 && blue[i] < 256;
    const int shift = eightBit ? 0 : 8;
    colours_.resize(3 * entries);
    greyPalette_ = true;
    for (size_t i = 0; i < entries; ++i) {
        colours_[3 * i] = uint8_t(red[i] >> shift);
        colours_[3 * i + 1] = uint8_t(green[i] >> shift);
        colours_[3 * i + 2] = uint8_t(blue[i] >> shift);
        greyPalette_ = greyPalette_ && red[i] == green[i] && green[i] == blue[i];
    }
    return true;
}

bool PageReader::ChooseOutput(const PageLayout& l) {
    const bool grey = l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE;
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        if (l.samples != 1 || l.format != SAMPLEFORMAT_UINT) return Fail("damaged colour map");
        // Indices are unpacked a whole number a byte, or a byte or two each.
        if (l.bits != 1 && l.bits != 2 && l.bits != 4 && l.bits != 8 && l.bits != 16)
            return Fail("unsupported bit depth");
        if (!ReadColourMap(l)) return false;
        mode_ = Mode::Palette;
        components_ = greyPalette_ ? 1 : 3;
        scalarType_ = VTK_UNSIGNED_CHAR;
        sampleBytes_ = 1;
        return true;
    }
    if (grey || l.photometric == PHOTOMETRIC_RGB) {
        const int colours = grey ? 1 : 3;
        if (l.samples < colours) return Fail("unsupported photometric interpretation");
        mode_ = Mode::Direct;
        // The colour samples and, of the extra ones, the first (the alpha of every common writer).
        components_ = std::min<int>(l.samples, colours + 1);
        const uint16_t format = l.format == SAMPLEFORMAT_VOID ? SAMPLEFORMAT_UINT : l.format;
        invert_ = l.photometric == PHOTOMETRIC_MINISWHITE;
        if (l.bits < 8 && (l.bits == 1 || l.bits == 2 || l.bits == 4) && grey &&
            format == SAMPLEFORMAT_UINT) {
            scalarType_ = VTK_UNSIGNED_CHAR;
        } else if (format == SAMPLEFORMAT_UINT) {
            if (l.bits == 8)
                scalarType_ = VTK_UNSIGNED_CHAR;
            else if (l.bits == 16)
                scalarType_ = VTK_UNSIGNED_SHORT;
            else if (l.bits == 32)
                scalarType_ = VTK_UNSIGNED_INT;
            else
                return Fail("unsupported bit depth");
        } else if (format == SAMPLEFORMAT_INT && !invert_) {
            if (l.bits == 8)
                scalarType_ = VTK_SIGNED_CHAR;
            else if (l.bits == 16)
                scalarType_ = VTK_SHORT;
            else if (l.bits == 32)
                scalarType_ = VTK_INT;
            else
                return Fail("unsupported bit depth");
        } else if (format == SAMPLEFORMAT_IEEEFP && !invert_) {
            if (l.bits == 32)
                scalarType_ = VTK_FLOAT;
            else if (l.bits == 64)
                scalarType_ = VTK_DOUBLE;
            else
                return Fail("unsupported bit depth");
        } else {
            return Fail("unsupported sample format");
        }
        sampleBytes_ = l.bits < 8 ? 1 : l.bits / 8;
        return true;
    }
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff_, message)) {
        error_ = message[0] ? message : "unsupported photometric interpretation";
        return false;
    }
    mode_ = Mode::Rgba;
    // Inks of CMYK, one grey sample of LogL, three of the others; any further sample is alpha.
    const int colours = l.photometric == PHOTOMETRIC_SEPARATED ? 4
                        : l.photometric == PHOTOMETRIC_LOGL    ? 1
                                                               : 3;
    components_ = l.samples > colours ? 4 : 3;
    scalarType_ = VTK_UNSIGNED_CHAR;
    sampleBytes_ = 1;
    return true;
}

// Sample i of a row of packed samples of `bits` bits (1, 2, 4: first in the high bits of a byte; 8 and
// wider: in the host's order, as libtiff hands them).
template <class T>
T SampleOf(const unsigned char* row, size_t i, unsigned bits) {
    if (bits < 8) {
        const unsigned perByte = 8 / bits, shift = 8 - bits * (1 + unsigned(i % perByte));
        return T((row[i / perByte] >> shift) & ((1u << bits) - 1));
    }
    T value;
    std::memcpy(&value, row + i * sizeof(T), sizeof(T));
    return value;
}

template <class T>
bool PageReader::DecodeBlocks(const PageLayout& l, T* slice) {
    const Placement place = PlacementFor(l.orientation, l.width, l.height);
    const bool separate = l.planar == PLANARCONFIG_SEPARATE && l.samples > 1;
    const unsigned perBlock = separate ? 1 : l.samples;
    uint32_t blockWidth = l.width, blockRows = l.height;
    uint32_t blocks = 0;
    if (l.tiled) {
        TIFFGetField(tiff_, TIFFTAG_TILEWIDTH, &blockWidth);
        TIFFGetField(tiff_, TIFFTAG_TILELENGTH, &blockRows);
        blocks = TIFFNumberOfTiles(tiff_);
    } else {
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_ROWSPERSTRIP, &blockRows);
        blockRows = std::min(std::max<uint32_t>(blockRows, 1), l.height);
        blocks = TIFFNumberOfStrips(tiff_);
    }
    if (blockWidth == 0 || blockRows == 0) return Fail("damaged strip tags");
    const uint64_t across = (uint64_t(l.width) + blockWidth - 1) / blockWidth;
    const uint64_t down = (uint64_t(l.height) + blockRows - 1) / blockRows;
    const uint64_t planes = separate ? l.samples : 1;
    if (uint64_t(blocks) != across * down * planes) return Fail("damaged strip tags");
    const uint64_t rowBytes = (uint64_t(blockWidth) * perBlock * l.bits + 7) / 8;
    const tmsize_t blockBytes = l.tiled ? TIFFTileSize(tiff_) : TIFFStripSize(tiff_);
    if (blockBytes <= 0 || uint64_t(blockBytes) < rowBytes * blockRows) return Fail("damaged strip tags");
    std::vector<unsigned char> buffer(static_cast<size_t>(blockBytes));

    const int components = components_;
    const unsigned bits = l.bits;
    // 1-, 2- and 4-bit grey widens to 8 bits; min-is-white turns over.
    const unsigned narrowScale = bits < 8 ? 255u / ((1u << bits) - 1) : 1;
    const T top = std::numeric_limits<T>::max();
    const bool palette = mode_ == Mode::Palette;
    for (uint32_t b = 0; b < blocks; ++b) {
        const uint64_t plane = b / (across * down), within = b % (across * down);
        const uint64_t c0 = l.tiled ? (within % across) * blockWidth : 0;
        const uint64_t r0 = (l.tiled ? within / across : within) * blockRows;
        const uint64_t columns = std::min<uint64_t>(blockWidth, l.width - c0);
        const uint64_t rows = std::min<uint64_t>(blockRows, l.height - r0);
        // A plane past the components kept (extra samples beyond the first) is not read at all.
        if (separate && plane >= uint64_t(components)) continue;
        error_.clear();
        const tmsize_t got = l.tiled ? TIFFReadEncodedTile(tiff_, b, buffer.data(), blockBytes)
                                     : TIFFReadEncodedStrip(tiff_, b, buffer.data(), blockBytes);
        if (got < 0) return FailInLibtiff("a strip or tile cannot be decoded");
        if (uint64_t(got) < rowBytes * (l.tiled ? blockRows : rows)) return Fail("the file is cut short");
        for (uint64_t r = 0; r < rows; ++r) {
            const unsigned char* in = buffer.data() + r * rowBytes;
            int64_t at = place.base + int64_t(c0) * place.column + int64_t(r0 + r) * place.row;
            for (uint64_t c = 0; c < columns; ++c, at += place.column) {
                T* out = slice + at * components;
                if (palette) {
                    const unsigned index =
                        bits <= 8 ? SampleOf<uint8_t>(in, c, bits) : SampleOf<uint16_t>(in, c, bits);
                    const uint8_t* colour = colours_.data() + 3 * index;
                    out[0] = T(colour[0]);
                    if (components == 3) out[1] = T(colour[1]), out[2] = T(colour[2]);
                    continue;
                }
                for (int k = separate ? int(plane) : 0; k < (separate ? int(plane) + 1 : components); ++k) {
                    const size_t i = separate ? c : c * perBlock + size_t(k);
                    T value =
                        bits < 8 ? T(SampleOf<uint8_t>(in, i, bits) * narrowScale) : SampleOf<T>(in, i, bits);
                    if (invert_ && k == 0) value = T(top - value);
                    out[k] = value;
                }
            }
        }
    }
    return true;
}

bool PageReader::DecodeRgba(const PageLayout& l, unsigned char* slice) {
    // libtiff turns the page by its Orientation tag; told the page is top-down, it hands the rows in
    // the file's order, which the placement below turns as for every other page.
    TIFFSetField(tiff_, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    std::vector<uint32_t, platform::LargeAllocator<uint32_t>> raster(
        static_cast<size_t>(uint64_t(l.width) * l.height));
    error_.clear();
    if (!TIFFReadRGBAImageOriented(tiff_, l.width, l.height, raster.data(), ORIENTATION_TOPLEFT, 1))
        return FailInLibtiff("the image cannot be decoded");
    const Placement place = PlacementFor(l.orientation, l.width, l.height);
    for (uint64_t r = 0; r < l.height; ++r) {
        const uint32_t* in = raster.data() + r * l.width;
        int64_t at = place.base + int64_t(r) * place.row;
        for (uint64_t c = 0; c < l.width; ++c, at += place.column) {
            unsigned char* out = slice + at * components_;
            out[0] = uint8_t(TIFFGetR(in[c]));
            out[1] = uint8_t(TIFFGetG(in[c]));
            out[2] = uint8_t(TIFFGetB(in[c]));
            if (components_ == 4) out[3] = uint8_t(TIFFGetA(in[c]));
        }
    }
    return true;
}

bool PageReader::Decode(const PageLayout& l, void* slice) {
    if (mode_ == Mode::Rgba) return DecodeRgba(l, static_cast<unsigned char*>(slice));
    switch (scalarType_) {
        case VTK_UNSIGNED_CHAR:
            return DecodeBlocks(l, static_cast<uint8_t*>(slice));
        case VTK_SIGNED_CHAR:
            return DecodeBlocks(l, static_cast<int8_t*>(slice));
        case VTK_UNSIGNED_SHORT:
            return DecodeBlocks(l, static_cast<uint16_t*>(slice));
        case VTK_SHORT:
            return DecodeBlocks(l, static_cast<int16_t*>(slice));
        case VTK_UNSIGNED_INT:
            return DecodeBlocks(l, static_cast<uint32_t*>(slice));
        case VTK_INT:
            return DecodeBlocks(l, static_cast<int32_t*>(slice));
        case VTK_FLOAT:
            return DecodeBlocks(l, static_cast<float*>(slice));
        case VTK_DOUBLE:
            return DecodeBlocks(l, static_cast<double*>(slice));
        default:
            return Fail("unsupported sample format");
    }
}

// GDAL's tag of the value that marks a missing sample (a void of an elevation image), as text.
constexpr ttag_t kGdalNoDataTag = 42113;

// The no-data value of the current page, when it names a number.
bool NoDataValue(TIFF* tiff, double& value) {
    uint32_t count = 0;
    const char* text = nullptr;
    // libtiff keeps a tag it does not know as an anonymous field, counted.
    if (!TIFFFindField(tiff, kGdalNoDataTag, TIFF_ANY) ||
        !TIFFGetField(tiff, kGdalNoDataTag, &count, &text) || !text)
        return false;
    std::string number(text, strnlen(text, count));
    number.erase(0, number.find_first_not_of(" \t"));
    number.erase(number.find_last_not_of(" \t") + 1);
    if (!number.empty() && number[0] == '+') number.erase(0, 1);
    const auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), value);
    return failure == std::errc() && end == number.data() + number.size();
}

// Floating-point samples equal to the no-data value are missing: NaN, as a missing value is
// everywhere else, so that they take no part in a range. The alpha sample is left as it is.
template <class T>
void MarkMissing(vtkDataArray* scalars, double noData) {
    if (std::isnan(noData)) return;
    const T missing = T(noData);
    if (double(missing) != noData) return;  // no sample can hold it
    const int components = scalars->GetNumberOfComponents();
    const int colours = components < 3 ? 1 : 3;
    T* samples = static_cast<T*>(scalars->GetVoidPointer(0));
    const vtkIdType tuples = scalars->GetNumberOfTuples();
    for (vtkIdType i = 0; i < tuples; ++i)
        for (int k = 0; k < colours; ++k)
            if (samples[i * components + k] == missing)
                samples[i * components + k] = std::numeric_limits<T>::quiet_NaN();
}

bool SameLayout(const PageLayout& a, const PageLayout& b) {
    const Placement pa = PlacementFor(a.orientation, a.width, a.height),
                    pb = PlacementFor(b.orientation, b.width, b.height);
    return pa.outWidth == pb.outWidth && pa.outHeight == pb.outHeight && a.samples == b.samples &&
           a.bits == b.bits && a.format == b.format && a.photometric == b.photometric;
}

}  // namespace

TiffDecoder::Result TiffDecoder::Decode(const std::string& path, const ImageBudget& budget) {
    image = nullptr;
    error.clear();
    {
        std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
        unsigned char magic[4] = {};
        if (!file || std::fread(magic, 1, 4, file.get()) != 4) return Result::NotTiff;
        const bool little =
            magic[0] == 'I' && magic[1] == 'I' && (magic[2] == 42 || magic[2] == 43) && magic[3] == 0;
        const bool big =
            magic[0] == 'M' && magic[1] == 'M' && magic[2] == 0 && (magic[3] == 42 || magic[3] == 43);
        if (!little && !big) return Result::NotTiff;
    }
    error = CheckTiffFile(path);
    if (!error.empty()) return Result::Failed;

    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                         TIFFOpenOptionsFree);
    if (!options) throw std::bad_alloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnTiffError, &error);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnTiffWarning, nullptr);
    // No single allocation of libtiff's own beyond what one image may take, and never less than the
    // few megabytes its directories and strip tables need before the image's size is known.
    const uint64_t allocationLimit = std::max<uint64_t>(ImageMemoryLimit(), uint64_t(16) << 20);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(),
                                        tmsize_t(std::min<uint64_t>(allocationLimit, INT64_MAX)));
    // "m": read, not map: a file that shrinks while mapped ends the process.
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpenExt(path.c_str(), "rm", options.get()));
    if (!tiff) {
        if (error.empty()) error = "libtiff cannot open the file";
        return Result::Failed;
    }
    const tdir_t pages = TIFFNumberOfDirectories(tiff.get());
    if (pages == 0) {
        error = "the file holds no image";
        return Result::Failed;
    }
    PageReader reader(tiff.get(), error);
    PageLayout first;
    if (!reader.ReadLayout(first) || !reader.ChooseOutput(first)) return Result::Failed;
    double noData = 0;
    const bool hasNoData = NoDataValue(tiff.get(), noData);
    const Placement place = PlacementFor(first.orientation, first.width, first.height);
    const uint64_t scratch = reader.ScratchBytes(first);
    error = budget.Refusal(place.outWidth, place.outHeight, pages, uint64_t(reader.Components()),
                           uint64_t(reader.SampleBytes()), scratch);
    if (!error.empty()) return Result::Failed;

    vtkNew<vtkImageData> decoded;
    decoded->SetExtent(0, int(place.outWidth) - 1, 0, int(place.outHeight) - 1, 0, int(pages) - 1);
    vtkSmartPointer<vtkDataArray> scalars =
        vtkSmartPointer<vtkDataArray>::Take(vtkDataArray::CreateDataArray(reader.ScalarType()));
    scalars->SetName("Tiff Scalars");
    scalars->SetNumberOfComponents(reader.Components());
    const vtkIdType perSlice = vtkIdType(place.outWidth) * vtkIdType(place.outHeight);
    platform::SetLargeTupleCountOrThrow(scalars, perSlice * vtkIdType(pages));
    decoded->GetPointData()->SetScalars(scalars);
    auto* base = static_cast<unsigned char*>(scalars->GetVoidPointer(0));
    const size_t sliceBytes = size_t(perSlice) * size_t(reader.Components()) * size_t(reader.SampleBytes());
    for (tdir_t page = 0; page < pages; ++page) {
        PageLayout layout = first;
        if (page > 0) {
            PageReader next(tiff.get(), error);
            error.clear();
            // The next directory in the chain: TIFFSetDirectory would walk the chain from the first
            // page again for every page, which makes a file of many pages take quadratic time.
            if (!TIFFReadDirectory(tiff.get())) {
                if (error.empty()) error = "a page cannot be read";
                return Result::Failed;
            }
            if (!next.ReadLayout(layout) || !next.ChooseOutput(layout)) return Result::Failed;
            if (!SameLayout(first, layout) || next.Components() != reader.Components() ||
                next.ScalarType() != reader.ScalarType() || next.GetMode() != reader.GetMode()) {
                error = "the pages differ in size or pixel layout";
                return Result::Failed;
            }
            // Pages of one layout may still cut their strips otherwise.
            if (next.ScratchBytes(layout) > scratch) {
                error = budget.Refusal(place.outWidth, place.outHeight, pages, uint64_t(reader.Components()),
                                       uint64_t(reader.SampleBytes()), next.ScratchBytes(layout));
                if (!error.empty()) return Result::Failed;
            }
            if (!next.Decode(layout, base + page * sliceBytes)) return Result::Failed;
            continue;
        }
        if (!reader.Decode(layout, base)) return Result::Failed;
    }
    if (hasNoData && reader.ScalarType() == VTK_FLOAT) MarkMissing<float>(scalars, noData);
    if (hasNoData && reader.ScalarType() == VTK_DOUBLE) MarkMissing<double>(scalars, noData);
    image = decoded.Get();
    return Result::Decoded;
}
