#include "import/DicomImageRead.h"

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkDICOMApplyPalette.h>
#include <vtkDICOMCTRectifier.h>
#include <vtkDICOMDictHash.h>
#include <vtkDICOMMetaData.h>
#include <vtkDICOMParser.h>
#include <vtkDICOMReader.h>
#include <vtkDICOMTag.h>
#include <vtkDICOMValue.h>
#include <vtkImageData.h>
#include <vtkIntArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>

namespace {

bool Matches(vtkDICOMMetaData* metaData, const vtkDICOMTag& tag, const char* pattern) {
    const vtkDICOMValue& value = metaData->Get(tag);
    return value.IsValid() && value.Matches(vtkDICOMValue(vtkDICOMVR::CS, pattern));
}

bool IsColour(vtkDICOMMetaData* metaData) {
    if (!metaData) return false;
    if (Matches(metaData, DC::PhotometricInterpretation, "PALETTE?COLOR")) return true;
    for (const char* pattern : {"COLOR", "MIXED", "TRUE_COLOR"})
        if (Matches(metaData, DC::PixelPresentation, pattern)) return true;
    return false;
}

uint64_t Multiply(uint64_t a, uint64_t b) {
    uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<uint64_t>::max() : product;
}

// The frame count and the image size the header declares, against what the file can hold and what
// one image may take. vtk-dicom sorts every declared frame before it reads any pixel: a header of a few
// hundred bytes that declares two thousand million frames keeps its sorter busy for minutes, taking a
// gigabyte every half minute. Only a gross lie is refused here: a file cut short is left to the
// reader, which says how many bytes are missing, as is a header that does not parse.
bool CheckFrames(const std::string& path, DicomImage& result) {
    vtkNew<vtkDICOMParser> parser;
    vtkNew<vtkDICOMMetaData> meta;
    // What the parser finds wrong the reader finds again and reports.
    vtkNew<vtkCallbackCommand> quiet;
    parser->AddObserver(vtkCommand::ErrorEvent, quiet);
    parser->AddObserver(vtkCommand::WarningEvent, quiet);
    parser->SetFileName(path.c_str());
    parser->SetMetaData(meta);
    parser->Update();
    if (parser->GetErrorCode() != 0) return true;
    const int frames = meta->Get(DC::NumberOfFrames).AsInt();
    const uint64_t declared = frames > 1 ? uint64_t(frames) : 1;
    const uint64_t rows = uint64_t(std::max(meta->Get(DC::Rows).AsInt(), 0));
    const uint64_t columns = uint64_t(std::max(meta->Get(DC::Columns).AsInt(), 0));
    const uint64_t samples = uint64_t(std::max(meta->Get(DC::SamplesPerPixel).AsInt(), 1));
    const uint64_t bits = uint64_t(std::max(meta->Get(DC::BitsAllocated).AsInt(), 1));
    const uint64_t framePixels = Multiply(Multiply(rows, columns), samples);
    const uint64_t fileSize = uint64_t(std::max<vtkTypeInt64>(parser->GetFileSize(), 0));
    // Without pixel data every frame needs a byte of the file at least.
    uint64_t room = fileSize;
    if (parser->GetPixelDataFound()) {
        const uint64_t start = uint64_t(std::max<vtkTypeInt64>(parser->GetFileOffset(), 0));
        const uint64_t left = fileSize > start ? fileSize - start : 0;
        const unsigned int length = parser->GetPixelDataVL();
        if (length == 0xffffffffu) {
            // Encapsulated: every frame takes one item of eight header bytes at least.
            room = left / 8;
        } else {
            const uint64_t frameBytes = (Multiply(framePixels, bits) + 7) / 8;
            room = frameBytes > 0 ? std::min<uint64_t>(length, left) / frameBytes : declared;
        }
    }
    if (declared > 64 && (declared - 64) / 2 > room) {
        result.refusal = DicomRefusal::FramesPastData;
        result.declared = declared;
        result.available = room;
        return false;
    }
    // A palette gives three colours for each index.
    const uint64_t colours = Matches(meta, DC::PhotometricInterpretation, "PALETTE?COLOR") ? 3 : 1;
    const uint64_t bytes =
        Multiply(Multiply(framePixels, std::max<uint64_t>((bits + 7) / 8, 1) * colours), declared);
    if (bytes > DicomImageByteLimit()) {
        result.refusal = DicomRefusal::ImageTooLarge;
        result.declared = bytes;
        result.available = DicomImageByteLimit();
        return false;
    }
    return true;
}

// vtk-dicom stacks the frames it sorts by position so that the volume's axes stay right-handed with
// its rows bottom up: the frame farthest along the slice normal comes first. The stack is turned over,
// so that the volume starts at the frame of the lowest position (a scanner's first) and its slices
// follow the frames' positions.
void StackInPositionOrder(vtkImageData* image) {
    int extent[6];
    image->GetExtent(extent);
    const int slices = extent[5] - extent[4] + 1;
    vtkDataArray* scalars = image->GetPointData() ? image->GetPointData()->GetScalars() : nullptr;
    if (slices < 2 || !scalars) return;
    const size_t sliceBytes = size_t(extent[1] - extent[0] + 1) * size_t(extent[3] - extent[2] + 1) *
                              size_t(scalars->GetNumberOfComponents()) * size_t(scalars->GetDataTypeSize());
    if (sliceBytes == 0 || size_t(scalars->GetNumberOfValues()) * size_t(scalars->GetDataTypeSize()) !=
                               sliceBytes * size_t(slices))
        return;
    auto* bytes = static_cast<unsigned char*>(scalars->GetVoidPointer(0));
    std::vector<unsigned char> spare(sliceBytes);
    for (int k = 0; k < slices / 2; ++k) {
        unsigned char* low = bytes + size_t(k) * sliceBytes;
        unsigned char* high = bytes + size_t(slices - 1 - k) * sliceBytes;
        std::memcpy(spare.data(), low, sliceBytes);
        std::memcpy(low, high, sliceBytes);
        std::memcpy(high, spare.data(), sliceBytes);
    }
    scalars->Modified();
    image->Modified();
}

}  // namespace

uint64_t DicomImageByteLimit() {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    const uint64_t machine = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
    return std::max<uint64_t>(machine / 4, uint64_t(1) << 30);
}

DicomImage ReadDicomImage(const std::string& path) {
    DicomImage result;
    try {
        if (!CheckFrames(path, result)) return result;
    } catch (const std::exception& e) {
        result.reason = e.what();
        return result;
    } catch (...) {
        result.reason = "Exception";
        return result;
    }
    return ReadDicomImageUnchecked(path);
}

DicomImage ReadDicomImageUnchecked(const std::string& path) {
    DicomImage result;
    try {
        vtkNew<vtkDICOMReader> reader;
        reader->SetFileName(path.c_str());
        reader->UpdateInformation();
        // Frames without a place of their own (no per-frame positions) are sorted into the scalar
        // components of a single slice; each frame is a slice of the volume.
        bool sorted = true;
        if (vtkIntArray* files = reader->GetFileIndexArray(); files && files->GetNumberOfComponents() > 1) {
            reader->SortingOff();
            reader->UpdateInformation();
            sorted = false;
        }
        const bool colour = IsColour(reader->GetMetaData());
        if (colour) reader->AutoRescaleOff();
        reader->Update();
        result.errorCode = reader->GetErrorCode();
        if (result.errorCode != 0) {
            result.reason = "ReadFile failed";
            return result;
        }
        vtkSmartPointer<vtkImageData> image = reader->GetOutput();
        vtkAlgorithmOutput* port = reader->GetOutputPort(0);
        vtkNew<vtkDICOMApplyPalette> palette;
        if (colour) {
            palette->SetInputConnection(port);
            palette->Update();
            image = palette->GetOutput();
            port = palette->GetOutputPort(0);
        }
        vtkNew<vtkDICOMCTRectifier> rectifier;
        if (reader->GetMetaData() && Matches(reader->GetMetaData(), DC::Modality, "CT")) {
            rectifier->SetVolumeMatrix(reader->GetPatientMatrix());
            rectifier->SetInputConnection(port);
            rectifier->Update();
            image = rectifier->GetOutput();
        }
        if (sorted) StackInPositionOrder(image);
        result.image = image;
        result.ok = true;
    } catch (const std::bad_alloc& e) {
        result.reason = e.what();
        result.outOfMemory = true;
    } catch (const std::exception& e) {
        result.reason = e.what();
    } catch (...) {
        result.reason = "Exception";
    }
    if (!result.ok) result.image = nullptr;
    return result;
}
