#include "import/BmpDecoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <sys/stat.h>

#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkUnsignedCharArray.h>

#include "platform/LargeArrays.h"

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Le16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

enum Compression : uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kJpeg = 4,
    kPng = 5,
    kAlphaBitFields = 6,
};

// One colour channel of a packed pixel: its mask, where the mask starts and how many bits it holds.
struct Channel {
    uint32_t mask = 0;
    int shift = 0, bits = 0;

    // False for a mask whose bits do not run together.
    bool Set(uint32_t m) {
        mask = m;
        shift = bits = 0;
        if (m == 0) return true;
        shift = __builtin_ctz(m);
        bits = __builtin_popcount(m);
        return (m >> shift) == (bits == 32 ? UINT32_MAX : (uint32_t(1) << bits) - 1);
    }

    // The channel of a pixel as 8 bits: a narrower field repeats its bits downwards (so that its
    // largest value is 255), a wider one keeps its top 8.
    uint8_t Of(uint32_t pixel) const {
        if (bits == 0) return 0;
        const uint32_t value = (pixel & mask) >> shift;
        if (bits >= 8) return uint8_t(value >> (bits - 8));
        uint32_t out = 0;
        for (int filled = 0; filled < 8; filled += bits) {
            const int to = 8 - filled - bits;
            out |= to >= 0 ? value << to : value >> -to;
        }
        return uint8_t(out);
    }
};

// What the headers say.
struct Header {
    uint64_t fileSize = 0, pixelOffset = 0;
    uint32_t infoSize = 0, compression = kRgb, colorsUsed = 0;
    int64_t width = 0, height = 0;
    unsigned bits = 0;
    bool topDown = false;
    Channel red, green, blue, alpha;
    uint64_t paletteOffset = 0;
    unsigned paletteEntrySize = 4;
};

// Reads the file from the pixel data on in blocks, for the run-length decoder.
class ByteStream {
  public:
    ByteStream(FILE* file, uint64_t bytes) : file_(file), left_(bytes) {}
    // False at the end of the data.
    bool Next(uint8_t& byte) {
        if (at_ == size_) {
            if (left_ == 0) return false;
            size_ = std::fread(buffer_.data(), 1, size_t(std::min<uint64_t>(left_, buffer_.size())), file_);
            at_ = 0;
            if (size_ == 0) {
                left_ = 0;
                return false;
            }
            left_ -= size_;
        }
        byte = buffer_[at_++];
        return true;
    }

  private:
    FILE* file_;
    uint64_t left_;
    std::array<uint8_t, 65536> buffer_{};
    size_t size_ = 0, at_ = 0;
};

class Decoder {
  public:
    Decoder(FILE* file, std::string& error) : file_(file), error_(error) {}

    BmpDecoder::Result Decode(const ImageBudget& budget, vtkSmartPointer<vtkImageData>& image);

  private:
    bool ReadHeader();
    bool ReadPalette();
    bool DecodeRows();
    bool DecodeRunLengths();
    bool Fail(const char* why) {
        error_ = why;
        return false;
    }
    unsigned char* Pixel(int64_t x, int64_t fileRow) const {
        const int64_t row = header_.topDown ? header_.height - 1 - fileRow : fileRow;
        return pixels_ + (row * header_.width + x) * components_;
    }
    void PutIndex(int64_t x, int64_t fileRow, unsigned index) const {
        unsigned char* p = Pixel(x, fileRow);
        const std::array<uint8_t, 3>& colour = palette_[index & 255];
        p[0] = colour[0];
        if (components_ >= 3) p[1] = colour[1], p[2] = colour[2];
    }

    FILE* file_;
    std::string& error_;
    Header header_;
    // Always 256 entries: those the file does not give are black, so that every index reads inside.
    std::vector<std::array<uint8_t, 3>> palette_ = std::vector<std::array<uint8_t, 3>>(256, {0, 0, 0});
    bool grey_ = false;
    int components_ = 3;
    unsigned char* pixels_ = nullptr;
};

bool Decoder::ReadHeader() {
    Header& h = header_;
    unsigned char bytes[14 + 124 + 16] = {};
    const size_t got = std::fread(bytes, 1, sizeof bytes, file_);
    if (got < 18) return Fail("the file is cut short");
    h.pixelOffset = Le32(bytes + 10);
    h.infoSize = Le32(bytes + 14);
    if (h.infoSize == 12) {
        if (got < 26) return Fail("the file is cut short");
        h.width = Le16(bytes + 18);
        h.height = int16_t(Le16(bytes + 20));
        if (Le16(bytes + 22) != 1) return Fail("damaged header");
        h.bits = Le16(bytes + 24);
        h.paletteEntrySize = 3;
    } else if (h.infoSize == 40 || h.infoSize == 52 || h.infoSize == 56 || h.infoSize == 108 ||
               h.infoSize == 124) {
        if (got < 14 + h.infoSize) return Fail("the file is cut short");
        h.width = int32_t(Le32(bytes + 18));
        h.height = int32_t(Le32(bytes + 22));
        if (Le16(bytes + 26) != 1) return Fail("damaged header");
        h.bits = Le16(bytes + 28);
        h.compression = Le32(bytes + 30);
        h.colorsUsed = Le32(bytes + 46);
    } else {
        error_ = "BMP headers of " + std::to_string(h.infoSize) + " bytes are not supported";
        return false;
    }
    h.paletteOffset = 14 + uint64_t(h.infoSize);
    if (h.width <= 0 || h.height == 0) return Fail("the image has no pixels");
    if (h.height < 0) {
        h.topDown = true;
        h.height = -h.height;
    }
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32) {
        error_ = "BMP files of " + std::to_string(h.bits) + " bits a pixel are not supported";
        return false;
    }

    switch (h.compression) {
        case kRgb:
            if (h.bits == 16) {
                h.red.Set(0x7c00), h.green.Set(0x03e0), h.blue.Set(0x001f);
            } else if (h.bits == 32) {
                h.red.Set(0xff0000), h.green.Set(0xff00), h.blue.Set(0xff);
            }
            break;
        case kRle8:
        case kRle4:
            if (h.bits != (h.compression == kRle8 ? 8u : 4u)) return Fail("damaged header");
            // Run-length codes run bottom-up only.
            if (h.topDown) return Fail("damaged header");
            break;
        case kBitFields:
        case kAlphaBitFields: {
            if (h.bits != 16 && h.bits != 32) return Fail("damaged header");
            // The masks follow an information header and are part of the later ones.
            const unsigned char* masks = bytes + 14 + 40;
            const bool withAlpha = h.compression == kAlphaBitFields || h.infoSize >= 56;
            if (h.infoSize == 40) {
                h.paletteOffset += withAlpha ? 16 : 12;
                if (got < h.paletteOffset) return Fail("the file is cut short");
            }
            const uint32_t alphaMask = withAlpha ? Le32(masks + 12) : 0;
            const uint32_t widest = h.bits == 16 ? 0xffffu : UINT32_MAX;
            for (auto [channel, mask] : {std::pair<Channel*, uint32_t>{&h.red, Le32(masks)},
                                         {&h.green, Le32(masks + 4)},
                                         {&h.blue, Le32(masks + 8)},
                                         {&h.alpha, alphaMask}}) {
                if ((mask & ~widest) != 0 || !channel->Set(mask)) return Fail("damaged colour masks");
            }
            break;
        }
        case kJpeg:
        case kPng:
            return Fail("BMP files that hold a JPEG or PNG image are not supported");
        default:
            error_ = "BMP compression " + std::to_string(h.compression) + " is not supported";
            return false;
    }
    if (h.pixelOffset < h.paletteOffset) return Fail("damaged header");
    // The pixels start past the end: the file was cut off in its palette, or the offset lies.
    if (h.pixelOffset > h.fileSize) return Fail("the file is cut short");
    return true;
}

bool Decoder::ReadPalette() {
    const Header& h = header_;
    if (h.bits > 8) return true;
    // As many colours as the file says (all of the bit depth when it says 0), at most as many as the
    // bit depth can use and as fit between the headers and the pixels: a count that lies reads no
    // further than that.
    const uint64_t most = uint64_t(1) << h.bits;
    uint64_t entries = h.colorsUsed ? std::min<uint64_t>(h.colorsUsed, most) : most;
    entries = std::min(entries, (h.pixelOffset - h.paletteOffset) / h.paletteEntrySize);
    if (entries == 0) return Fail("the palette is missing");
    std::vector<unsigned char> bytes(size_t(entries) * h.paletteEntrySize);
    if (std::fseek(file_, long(h.paletteOffset), SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        return Fail("the file is cut short");
    grey_ = true;
    for (size_t i = 0; i < entries; ++i) {
        const unsigned char* e = bytes.data() + i * h.paletteEntrySize;
        palette_[i] = {e[2], e[1], e[0]};
        grey_ = grey_ && e[0] == e[1] && e[1] == e[2];
    }
    return true;
}

uint64_t RowBytes(const Header& h) {
    return (uint64_t(h.width) * h.bits + 31) / 32 * 4;
}

bool Decoder::DecodeRows() {
    const Header& h = header_;
    const uint64_t rowBytes = RowBytes(h);
    if (std::fseek(file_, long(h.pixelOffset), SEEK_SET) != 0) return Fail("the file is cut short");
    std::vector<unsigned char> row(rowBytes);
    for (int64_t r = 0; r < h.height; ++r) {
        if (std::fread(row.data(), 1, row.size(), file_) != row.size()) return Fail("the file is cut short");
        const unsigned char* in = row.data();
        unsigned char* out = Pixel(0, r);
        switch (h.bits) {
            case 1:
            case 4:
            case 8: {
                const unsigned perByte = 8 / h.bits, mask = (1u << h.bits) - 1;
                for (int64_t x = 0; x < h.width; ++x) {
                    const unsigned shift = 8 - h.bits * (1 + unsigned(x) % perByte);
                    PutIndex(x, r, (in[x / perByte] >> shift) & mask);
                }
                break;
            }
            case 24:
                for (int64_t x = 0; x < h.width; ++x, in += 3, out += 3)
                    out[0] = in[2], out[1] = in[1], out[2] = in[0];
                break;
            default: {
                const bool wide = h.bits == 32;
                for (int64_t x = 0; x < h.width; ++x, out += components_) {
                    const uint32_t pixel = wide ? Le32(in + 4 * x) : Le16(in + 2 * x);
                    out[0] = h.red.Of(pixel), out[1] = h.green.Of(pixel), out[2] = h.blue.Of(pixel);
                    if (components_ == 4) out[3] = h.alpha.Of(pixel);
                }
            }
        }
    }
    return true;
}

bool Decoder::DecodeRunLengths() {
    const Header& h = header_;
    // Every pixel starts as the first colour: pixels the code skips keep it. A few bytes of code may
    // lawfully cover an image of millions of pixels, so the first row is filled and copied to the others.
    for (int64_t x = 0; x < h.width; ++x) PutIndex(x, 0, 0);
    const size_t rowSize = size_t(h.width) * size_t(components_);
    const unsigned char* first = Pixel(0, 0);
    for (int64_t r = 1; r < h.height; ++r) std::memcpy(Pixel(0, r), first, rowSize);
    if (std::fseek(file_, long(h.pixelOffset), SEEK_SET) != 0) return Fail("the file is cut short");
    ByteStream data(file_, h.fileSize - h.pixelOffset);
    const bool four = h.compression == kRle4;
    int64_t x = 0, y = 0;
    // Pixels past the end of their row are dropped.
    auto put = [&](unsigned index) {
        if (x < h.width) PutIndex(x, y, index);
        ++x;
    };
    uint8_t count = 0, value = 0;
    while (y < h.height) {
        if (!data.Next(count) || !data.Next(value)) {
            // A code that ends after its last row without the end-of-bitmap mark is whole.
            if (y == h.height - 1 && x >= h.width) return true;
            return Fail("the file is cut short");
        }
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i) put(four ? (i % 2 ? value & 15 : value >> 4) : value);
            continue;
        }
        switch (value) {
            case 0:  // end of row
                x = 0;
                ++y;
                break;
            case 1:  // end of bitmap
                return true;
            case 2: {  // move right and up
                uint8_t dx = 0, dy = 0;
                if (!data.Next(dx) || !data.Next(dy)) return Fail("the file is cut short");
                x += dx;
                y += dy;
                break;
            }
            default: {  // `value` pixels given one by one, padded to a whole number of 16-bit words
                const unsigned bytes = four ? (value + 1u) / 2 : value;
                uint8_t byte = 0;
                for (unsigned i = 0; i < bytes; ++i) {
                    if (!data.Next(byte)) return Fail("the file is cut short");
                    if (four) {
                        put(byte >> 4);
                        if (2 * i + 1 < value) put(byte & 15);
                    } else {
                        put(byte);
                    }
                }
                if (bytes % 2 && !data.Next(byte)) return Fail("the file is cut short");
            }
        }
    }
    return true;
}

BmpDecoder::Result Decoder::Decode(const ImageBudget& budget, vtkSmartPointer<vtkImageData>& image) {
    struct stat status {};
    if (fstat(fileno(file_), &status) != 0) return BmpDecoder::Result::NotBmp;
    header_.fileSize = uint64_t(status.st_size);
    unsigned char magic[2] = {};
    if (std::fread(magic, 1, 2, file_) != 2 || magic[0] != 'B' || magic[1] != 'M')
        return BmpDecoder::Result::NotBmp;
    if (std::fseek(file_, 0, SEEK_SET) != 0 || !ReadHeader() || !ReadPalette())
        return BmpDecoder::Result::Failed;
    const Header& h = header_;
    const bool runLengths = h.compression == kRle8 || h.compression == kRle4;
    // Rows without a code take their bytes in full: a header that claims more is refused before
    // anything is allocated for them.
    if (!runLengths && RowBytes(h) > (h.fileSize - h.pixelOffset) / uint64_t(h.height)) {
        error_ = "the file is cut short";
        return BmpDecoder::Result::Failed;
    }
    components_ = grey_ ? 1 : h.alpha.bits ? 4 : 3;
    error_ = budget.Refusal(uint64_t(h.width), uint64_t(h.height), 1, unsigned(components_), 1);
    if (!error_.empty()) return BmpDecoder::Result::Failed;

    vtkNew<vtkImageData> decoded;
    decoded->SetExtent(0, int(h.width) - 1, 0, int(h.height) - 1, 0, 0);
    vtkNew<vtkUnsignedCharArray> scalars;
    scalars->SetName("BMPImage");
    scalars->SetNumberOfComponents(components_);
    platform::SetLargeTupleCountOrThrow(scalars, vtkIdType(h.width) * vtkIdType(h.height));
    decoded->GetPointData()->SetScalars(scalars);
    pixels_ = scalars->GetPointer(0);
    const bool ok = runLengths ? DecodeRunLengths() : DecodeRows();
    if (!ok) return BmpDecoder::Result::Failed;
    image = decoded.Get();
    return BmpDecoder::Result::Decoded;
}

}  // namespace

BmpDecoder::Result BmpDecoder::Decode(const std::string& path, const ImageBudget& budget) {
    image = nullptr;
    error.clear();
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return Result::NotBmp;
    return Decoder(file.get(), error).Decode(budget, image);
}
