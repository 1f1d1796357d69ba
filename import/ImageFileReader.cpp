#include "import/ImageFileReader.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>

#include <sys/stat.h>

#include <vtkBMPReader.h>
#include <vtkImageData.h>
#include <vtkImageReader2.h>
#include <vtkJPEGReader.h>
#include <vtkPointData.h>
#include <vtkTIFFReader.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "import/JpegDecoder.h"
#include "import/PngDecoder.h"
#include "import/ReaderContext.h"
#include "import/ReaderDispatch.h"
#include "import/TiffFileCheck.h"
#include "import/VtkDataConversion.h"

namespace {

uint32_t LittleEndian32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t LittleEndian16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// An image with pixels and scalars: what the readers below hand on.
bool HasPixels(vtkImageData* image) {
    return image && image->GetNumberOfPoints() > 0 && image->GetPointData()->GetScalars();
}

// The VTK reader of the file, null for an extension that is not an image type.
vtkSmartPointer<vtkImageReader2> ReaderForExtension(const wxString& extension) {
    if (extension == "jpg" || extension == "jpeg") return vtkSmartPointer<vtkJPEGReader>::New();
    if (extension == "bmp") return vtkSmartPointer<vtkBMPReader>::New();
    if (extension == "tif" || extension == "tiff") return vtkSmartPointer<vtkTIFFReader>::New();
    return nullptr;
}

// Steps 2 to 6 of a read: the image, or null with reason (to be reported as "Loading of '%s' failed")
// or with the message already given.
vtkSmartPointer<vtkImageData> ReadExisting(const wxString& fileName, ReaderReporter& reporter,
                                           wxString& reason) {
    const wxString extension = wxFileName(fileName).GetExt().Lower();
    const std::string path = FileSystemPath(fileName);
    auto unreadable = [&](const wxString& why) {
        reporter.Error(wxString::Format(_("Unable to read '%s': %s."), fileName, why));
        return nullptr;
    };
    if (extension == "png") {
        PngDecoder decoder;
        switch (decoder.Decode(path)) {
            case PngDecoder::Result::Decoded:
                return decoder.image;
            case PngDecoder::Result::NotPng:
                reason = "CanReadFile failed";
                return nullptr;
            case PngDecoder::Result::Failed:
                return unreadable(wxString::FromUTF8(decoder.error));
        }
    }
    if (extension == "jpg" || extension == "jpeg") {
        JpegDecoder decoder;
        switch (decoder.Decode(path)) {
            case JpegDecoder::Result::Decoded:
                return decoder.image;
            case JpegDecoder::Result::Refused:
                return unreadable(wxString::FromUTF8(decoder.error));
            case JpegDecoder::Result::LeftToVtk:
                break;  // VTK's reader reads or refuses it below
        }
    }
    vtkSmartPointer<vtkImageReader2> reader = ReaderForExtension(extension);
    if (!reader) {
        reporter.Error(wxString::Format(_("Unsupported image type '%s'."), fileName));
        return nullptr;
    }
    if (extension == "bmp") {
        const std::string problem = CheckBmpFile(path);
        if (!problem.empty()) return unreadable(wxString::FromUTF8(problem));
    }
    VtkErrorWatch watch(reader);
    if (!reader->CanReadFile(path.c_str())) {
        if (const unsigned long code = reader->GetErrorCode(); code != 0) {
            reporter.Error(wxString::Format(_("Unable to read '%s': %lu."), fileName, code));
            return nullptr;
        }
        reason = "CanReadFile failed";
        return nullptr;
    }
    // libtiff has read the header by now; VTK decodes the pixels of a damaged file unchecked.
    if (extension == "tif" || extension == "tiff") {
        const std::string problem = CheckTiffFile(path);
        if (!problem.empty()) return unreadable(wxString::FromUTF8(problem));
    }
    reader->SetFileName(path.c_str());
    reader->Update();
    if (const unsigned long code = reader->GetErrorCode(); code != 0) {
        reporter.Error(wxString::Format(_("Unable to read '%s': %lu."), fileName, code));
        return nullptr;
    }
    // A file that breaks off gives an error without an error code.
    if (watch.HasError()) return unreadable(wxString::FromUTF8(watch.FirstError()));
    vtkSmartPointer<vtkImageData> image = reader->GetOutput();
    if (!HasPixels(image)) return unreadable(_("the file holds no pixels"));
    return image;
}

}  // namespace

std::string CheckBmpFile(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return "the file cannot be opened";
    struct stat status {};
    if (fstat(fileno(file.get()), &status) != 0) return "the file cannot be opened";
    const uint64_t fileSize = uint64_t(status.st_size);
    unsigned char header[54] = {};
    const size_t got = std::fread(header, 1, sizeof header, file.get());
    if (got < 26 || header[0] != 'B' || header[1] != 'M') return "not a BMP file";
    const uint32_t pixelOffset = LittleEndian32(header + 10);
    const uint32_t infoSize = LittleEndian32(header + 14);
    int64_t width, height;
    unsigned bits, planes;
    uint32_t compression = 0, paletteEntries = 0;
    if (infoSize == 12) {
        width = LittleEndian16(header + 18);
        height = int16_t(LittleEndian16(header + 20));
        planes = LittleEndian16(header + 22);
        bits = LittleEndian16(header + 24);
    } else if (infoSize >= 40 && infoSize <= 124 && got == sizeof header) {
        width = int32_t(LittleEndian32(header + 18));
        height = int32_t(LittleEndian32(header + 22));
        planes = LittleEndian16(header + 26);
        bits = LittleEndian16(header + 28);
        compression = LittleEndian32(header + 30);
        paletteEntries = LittleEndian32(header + 46);
    } else {
        return "damaged header";
    }
    if (planes != 1 || (bits != 8 && bits != 24)) return "unsupported bit depth";
    if (compression != 0) return "compressed BMP files are not supported";
    if (width <= 0 || height == 0) return "damaged header";
    if (height < 0) height = -height;
    const uint64_t paletteBytes =
        bits == 8 ? uint64_t(paletteEntries ? paletteEntries : 256) * (infoSize == 12 ? 3 : 4) : 0;
    if (bits == 8 && paletteEntries > 256) return "damaged header";
    if (pixelOffset < 14 + uint64_t(infoSize) + paletteBytes || pixelOffset > fileSize)
        return "damaged header";
    const uint64_t rowBytes = ((uint64_t(width) * bits + 31) / 32) * 4;
    if (rowBytes * uint64_t(height) > fileSize - pixelOffset) return "the file is cut short";
    return std::string();
}

vtkSmartPointer<vtkImageData> ReadImageFile(const wxString& fileName, ReaderReporter& reporter) {
    wxString reason;
    try {
        if (const wxString refusal = CheckDataFile(fileName); !refusal.empty()) {
            reporter.Error(refusal);
            return nullptr;
        }
        struct stat status {};
        if (stat(FileSystemPath(fileName).c_str(), &status) != 0) {
            reason = "File not found";
        } else {
            vtkSmartPointer<vtkImageData> image = ReadExisting(fileName, reporter, reason);
            if (image || reason.empty()) return image;
        }
    } catch (const std::exception& e) {
        reason = wxString::FromUTF8(e.what());
    } catch (...) {
        reason = "Exception";
    }
    reporter.Error(wxString::Format(_("Loading of '%s' failed: %s."), fileName, reason));
    return nullptr;
}

vtkSmartPointer<vtkImageData> ReadImageFile(const wxString& fileName) {
    StandardReaderReporter reporter(false);
    return ReadImageFile(fileName, reporter);
}
