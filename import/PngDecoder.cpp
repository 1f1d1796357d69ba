#include "import/PngDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include <png.h>
#include <sys/stat.h>

#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPointData.h>

#include "platform/MachineMemory.h"

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// libpng reports errors through this handler, which must not return: it jumps back to the setjmp in
// DecodeInto with the message kept.
void OnPngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error = message ? message : "libpng error";
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// zlib cannot inflate more than about 1032 bytes from one compressed byte, so a file of n bytes holds
// at most that many times n bytes of filtered rows: anything larger is a forged header.
constexpr uint64_t kMaxInflateRatio = 1040;

// Everything that touches libpng after setjmp lives here, with no C++ objects of its own that need
// destruction (the row list belongs to the caller), so that the longjmp of an error skips nothing.
// A palette whose every colour is grey.
bool GreyPalette(png_structp png, png_infop info) {
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &palette, &count) == 0 || !palette || count <= 0) return false;
    for (int i = 0; i < count; ++i)
        if (palette[i].red != palette[i].green || palette[i].green != palette[i].blue) return false;
    return true;
}

bool DecodeInto(png_structp png, png_infop info, FILE* file, uint64_t fileSize, const ImageBudget& budget,
                std::string& error, vtkImageData* image, std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
        // Grey colours come out of libpng's conversion exactly as they were.
        if (!transparency && GreyPalette(png, info)) png_set_rgb_to_gray_fixed(png, 1, -1, -1);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (transparency) png_set_tRNS_to_alpha(png);
    if (bitDepth > 8) png_set_swap(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int channels = png_get_channels(png, info);
    const int sampleBytes = bitDepth > 8 ? 2 : 1;
    const uint64_t rowBytes = uint64_t(width) * uint64_t(channels) * uint64_t(sampleBytes);
    if (width == 0 || height == 0 || channels < 1 || channels > 4 ||
        png_get_rowbytes(png, info) != rowBytes) {
        error = "unexpected image layout";
        return false;
    }
    if (rowBytes * height > kMaxInflateRatio * fileSize) {
        error = "the image is larger than the file can hold";
        return false;
    }
    error = budget.Refusal(width, height, 1, unsigned(channels), unsigned(sampleBytes));
    if (!error.empty()) return false;
    image->SetExtent(0, int(width) - 1, 0, int(height) - 1, 0, 0);
    image->AllocateScalars(sampleBytes == 2 ? VTK_UNSIGNED_SHORT : VTK_UNSIGNED_CHAR, channels);
    auto* base = static_cast<png_bytep>(image->GetScalarPointer());
    if (!base) throw platform::OutOfMemory(rowBytes * height);
    rows.resize(height);
    // VTK's rows run bottom-up: the file's first row is the image's last.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = base + (height - 1 - y) * rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

PngDecoder::Result PngDecoder::Decode(const std::string& path, const ImageBudget& budget) {
    image = nullptr;
    error.clear();
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return Result::NotPng;
    png_byte signature[8];
    if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0)
        return Result::NotPng;
    struct stat status {};
    if (fstat(fileno(file.get()), &status) != 0) return Result::NotPng;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    if (!png) throw std::bad_alloc();
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw std::bad_alloc();
    }
    png_set_sig_bytes(png, sizeof signature);
    vtkNew<vtkImageData> decoded;
    std::vector<png_bytep> rows;
    bool ok = false;
    try {
        ok = DecodeInto(png, info, file.get(), uint64_t(status.st_size), budget, error, decoded, rows);
    } catch (...) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) return Result::Failed;
    image = decoded.Get();
    return Result::Decoded;
}
