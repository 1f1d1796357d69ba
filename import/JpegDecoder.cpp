#include "import/JpegDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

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

struct ErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's error handler must not return: it jumps back to the setjmp of the step that called
// libjpeg.
[[noreturn]] void OnJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Level -1 is a warning of corrupt data (a cut file, a bad Huffman code): libjpeg would go on with
// made-up pixels. VTK's reader refuses such files, and so does this one. Trace messages are dropped.
void OnJpegMessage(j_common_ptr info, int level) {
    if (level < 0) std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void Quiet(j_common_ptr) {}

// The steps that call libjpeg live in functions of their own with nothing to destroy, so that the
// longjmp of an error skips no destructor.
bool Create(jpeg_decompress_struct* info, ErrorManager* errors) {
    if (setjmp(errors->jump)) return false;  // no memory for libjpeg's own state
    jpeg_create_decompress(info);
    return true;
}

bool ReadHeader(jpeg_decompress_struct* info, ErrorManager* errors, FILE* file) {
    if (setjmp(errors->jump)) return false;
    jpeg_stdio_src(info, file);
    jpeg_read_header(info, TRUE);
    return true;
}

bool StartDecoding(jpeg_decompress_struct* info, ErrorManager* errors) {
    if (setjmp(errors->jump)) return false;
    jpeg_start_decompress(info);
    return info->output_width > 0 && info->output_height > 0 &&
           (info->output_components == 1 || info->output_components == 3);
}

// Every scan codes all blocks of its components, at least one bit each when Huffman-coded, and a file
// whose scans break off is refused: so a whole file has at least a bit for each block of one component.
// libjpeg allocates memory for the whole image when decoding starts; a header that claims more blocks
// than that is forged, and a few hundred bytes would cost gigabytes and seconds.
bool FileHoldsTheBlocks(const jpeg_decompress_struct& info, uint64_t fileBytes) {
    if (info.arith_code) return true;  // arithmetic coding takes less than a bit a block
    uint64_t fewest = UINT64_MAX;
    for (int c = 0; c < info.num_components; ++c)
        fewest = std::min(fewest, uint64_t(info.comp_info[c].width_in_blocks) *
                                      uint64_t(info.comp_info[c].height_in_blocks));
    return info.num_components <= 0 || fewest <= 8 * fileBytes;
}

bool DecodeRows(jpeg_decompress_struct* info, ErrorManager* errors, unsigned char* pixels) {
    if (setjmp(errors->jump)) return false;
    const size_t rowBytes = size_t(info->output_width) * size_t(info->output_components);
    const JDIMENSION height = info->output_height;
    while (info->output_scanline < height) {
        // VTK's rows run bottom-up: the file's first row is the image's last.
        JSAMPROW rows[16];
        JDIMENSION count = 0;
        for (; count < 16 && info->output_scanline + count < height; ++count)
            rows[count] = pixels + size_t(height - 1 - info->output_scanline - count) * rowBytes;
        if (jpeg_read_scanlines(info, rows, count) == 0) return false;
    }
    jpeg_finish_decompress(info);
    return true;
}

}  // namespace

JpegDecoder::Result JpegDecoder::Decode(const std::string& path, const ImageBudget& budget) {
    image = nullptr;
    error.clear();
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    struct stat status {};
    if (!file || fstat(fileno(file.get()), &status) != 0) return Result::LeftToVtk;

    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.emit_message = OnJpegMessage;
    errors.manager.output_message = Quiet;
    if (!Create(&info, &errors)) return Result::LeftToVtk;
    struct Destroyer {
        jpeg_decompress_struct* info;
        ~Destroyer() { jpeg_destroy_decompress(info); }
    } destroyer{&info};

    if (!ReadHeader(&info, &errors, file.get())) return Result::LeftToVtk;
    if (!FileHoldsTheBlocks(info, uint64_t(status.st_size))) {
        error = "the image is larger than the file can hold";
        return Result::Refused;
    }
    // VTK's reader gives as many samples a pixel as the file has components.
    error =
        budget.Refusal(info.image_width, info.image_height, 1, unsigned(std::max(info.num_components, 1)), 1);
    if (!error.empty()) return Result::Refused;
    if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr &&
        info.jpeg_color_space != JCS_RGB)
        return Result::LeftToVtk;
    if (!StartDecoding(&info, &errors)) return Result::LeftToVtk;
    vtkNew<vtkImageData> decoded;
    decoded->SetExtent(0, int(info.output_width) - 1, 0, int(info.output_height) - 1, 0, 0);
    vtkNew<vtkUnsignedCharArray> scalars;
    scalars->SetName("JPEGImage");
    scalars->SetNumberOfComponents(info.output_components);
    platform::SetLargeTupleCountOrThrow(scalars,
                                        vtkIdType(info.output_width) * vtkIdType(info.output_height));
    decoded->GetPointData()->SetScalars(scalars);
    if (!DecodeRows(&info, &errors, scalars->GetPointer(0))) return Result::LeftToVtk;
    image = decoded.Get();
    return Result::Decoded;
}
