#include "import/DicomImageRead.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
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
#include <vtkDICOMUtilities.h>
#include <vtkDICOMValue.h>
#include <vtkErrorCode.h>
#include <vtkImageData.h>
#include <vtkInformation.h>
#include <vtkIntArray.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkStreamingDemandDrivenPipeline.h>
#include <zlib.h>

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

// Whether the rectifier would give the reader's image as it is: the same matrix, extent, spacing and
// origin (its information updated).
bool SameGeometry(vtkDICOMReader& reader, vtkDICOMCTRectifier& rectifier) {
    vtkMatrix4x4* volume = reader.GetPatientMatrix();
    vtkMatrix4x4* rectified = rectifier.GetRectifiedMatrix();
    if (!volume || !rectified) return false;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (volume->GetElement(i, j) != rectified->GetElement(i, j)) return false;
    vtkInformation* in = reader.GetOutputInformation(0);
    vtkInformation* out = rectifier.GetOutputInformation(0);
    if (!in || !out) return false;
    int inExtent[6], outExtent[6];
    double inSpacing[3], outSpacing[3], inOrigin[3], outOrigin[3];
    in->Get(vtkStreamingDemandDrivenPipeline::WHOLE_EXTENT(), inExtent);
    out->Get(vtkStreamingDemandDrivenPipeline::WHOLE_EXTENT(), outExtent);
    in->Get(vtkDataObject::SPACING(), inSpacing);
    out->Get(vtkDataObject::SPACING(), outSpacing);
    in->Get(vtkDataObject::ORIGIN(), inOrigin);
    out->Get(vtkDataObject::ORIGIN(), outOrigin);
    return std::equal(inExtent, inExtent + 6, outExtent) &&
           std::equal(inSpacing, inSpacing + 3, outSpacing) && std::equal(inOrigin, inOrigin + 3, outOrigin);
}

// Whether the two letters are a value representation of the standard's whose length takes four bytes
// in explicit VR (after two reserved ones), as any other letters do for GDCM and dcmtk.
bool LongLength(const char vr[2]) {
    static const char* const shortOnes[] = {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FD", "FL", "IS", "LO",
                                            "LT", "PN", "SH", "SL", "SS", "ST", "TM", "UI", "UL", "US"};
    for (const char* s : shortOnes)
        if (vr[0] == s[0] && vr[1] == s[1]) return false;
    return true;
}

// A file read where its bytes stand, with its size.
class PlacedFile {
  public:
    explicit PlacedFile(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat status {};
        if (fd_ >= 0 && fstat(fd_, &status) == 0 && status.st_size > 0) size_ = uint64_t(status.st_size);
    }
    ~PlacedFile() {
        if (fd_ >= 0) close(fd_);
    }
    PlacedFile(const PlacedFile&) = delete;
    PlacedFile& operator=(const PlacedFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    uint64_t Size() const { return size_; }
    bool ReadAt(uint64_t at, void* into, size_t bytes) const {
        return at + bytes <= size_ && pread(fd_, into, bytes, off_t(at)) == ssize_t(bytes);
    }

  private:
    int fd_;
    uint64_t size_ = 0;
};

// The elements of the file meta information (group 0002 after the preamble and "DICM", explicit VR
// little endian) in their order: visit(element number of group 0002, offset, header bytes, value
// length) for each until it answers false. The walk ends at the data set, at an element of undefined
// length (a sequence, which has items to walk) and after 4096 elements: a header of thousands is no
// file meta information. False when the file has no "DICM" mark.
template <class Visit>
bool ForEachMetaElement(const PlacedFile& file, Visit visit) {
    unsigned char head[12];
    if (!file.ReadAt(128, head, 4) || std::memcmp(head, "DICM", 4) != 0) return false;
    uint64_t at = 132;
    for (int element = 0; element < 4096 && file.ReadAt(at, head, 8); ++element) {
        if (head[0] != 2 || head[1] != 0) break;  // the data set begins
        const unsigned tag = unsigned(head[2]) | unsigned(head[3]) << 8;
        uint64_t length = uint64_t(head[6]) | uint64_t(head[7]) << 8, header = 8;
        if (LongLength(reinterpret_cast<const char*>(head + 4))) {
            if (!file.ReadAt(at, head, 12)) break;
            length = uint64_t(head[8]) | uint64_t(head[9]) << 8 | uint64_t(head[10]) << 16 |
                     uint64_t(head[11]) << 24;
            header = 12;
            if (length == 0xffffffffu) break;
        }
        if (!visit(tag, at, header, length)) break;
        at += header + length;
    }
    return true;
}

// The file meta information as GDCM reads it again for compressed pixel data: an element whose length
// runs past the end of the file has GDCM take and fill that much memory (gigabytes, for the four-byte
// length that letters of no known value representation give) for seconds before it aborts. vtk-dicom
// reads such an element with the dictionary's representation and goes on. False, with the refusal,
// for such an element.
// The few bytes of each element are read where they stand: a buffered stream read a block again for
// each of them, which cost a series of small slices more than the rest of the check.
bool MetaElementsFit(const std::string& path, DicomImage& result) {
    const PlacedFile file(path);
    if (!file.IsOpen()) return true;  // the reader says why it cannot read the file
    bool fit = true;
    ForEachMetaElement(file, [&](unsigned, uint64_t at, uint64_t header, uint64_t length) {
        const uint64_t left = file.Size() - at - header;
        if (length <= left) return true;
        result.refusal = DicomRefusal::HeaderPastEnd;
        result.declared = length;
        result.available = left;
        return fit = false;
    });
    return fit;
}

// The transfer syntax of a file whose data set is deflated (zlib's raw deflate) after its file meta
// information, which vtk-dicom does not read, and the one it names once inflated.
constexpr char kDeflatedExplicitLittle[] = "1.2.840.10008.1.2.1.99";
constexpr char kExplicitLittle[] = "1.2.840.10008.1.2.1";

// A deflated file's data set inflated behind its file meta information, which names explicit VR
// little endian instead, in a memory file of its own whose name vtk-dicom opens like any other.
class InflatedCopy {
  public:
    InflatedCopy() = default;
    ~InflatedCopy() {
        if (fd_ >= 0) close(fd_);
    }
    InflatedCopy(const InflatedCopy&) = delete;
    InflatedCopy& operator=(const InflatedCopy&) = delete;

    // True with an empty Path for a file that is not deflated; true with the copy's name for one that
    // is; false, with the refusal, for one that does not inflate or inflates past what one image may
    // take.
    bool Make(const std::string& path, DicomImage& result);
    const std::string& Path() const { return path_; }

  private:
    int fd_ = -1;
    std::string path_;
};

bool InflatedCopy::Make(const std::string& path, DicomImage& result) {
    const PlacedFile file(path);
    if (!file.IsOpen()) return true;  // the reader says why it cannot read the file
    // The elements of the file meta information, kept as they stand but for the transfer syntax.
    std::string meta(132, '\0'), syntax;
    if (!file.ReadAt(0, &meta[0], 132)) return true;
    uint64_t at = 132;
    size_t groupLength = std::string::npos;  // where the group length's value stands in meta
    bool whole = true;
    ForEachMetaElement(file, [&](unsigned tag, uint64_t start, uint64_t header, uint64_t length) {
        // What MetaElementsFit does not refuse is left to the reader.
        std::string bytes(size_t(std::min(header + length, file.Size())), '\0');
        if (length > file.Size() - start - header || !file.ReadAt(start, &bytes[0], bytes.size()))
            return whole = false;
        if (tag == 0x0010) {
            syntax = bytes.substr(size_t(header));
            while (!syntax.empty() && (syntax.back() == '\0' || syntax.back() == ' ')) syntax.pop_back();
            // The new value, padded to an even length as the standard has it.
            std::string value(kExplicitLittle, sizeof kExplicitLittle - 1);
            if (value.size() % 2) value += '\0';
            bytes = bytes.substr(0, 6) + char(value.size()) + char(value.size() >> 8) + value;
        } else if (tag == 0x0000 && header == 8 && length == 4) {
            groupLength = meta.size() + 8;
        }
        meta += bytes;
        at = start + header + length;
        return true;
    });
    if (!whole) return true;
    if (syntax != kDeflatedExplicitLittle) return true;
    if (groupLength != std::string::npos) {
        const uint32_t length = uint32_t(meta.size() - groupLength - 4);
        for (int i = 0; i < 4; ++i) meta[groupLength + size_t(i)] = char(length >> (8 * i));
    }

    // The data set after the meta information, inflated into the copy. Its size is that of one image
    // at most, and a few megabytes of attributes.
    std::vector<unsigned char> deflated(size_t(file.Size() - at));
    if (!deflated.empty() && !file.ReadAt(at, deflated.data(), deflated.size())) return true;
    const uint64_t limit = DicomImageByteLimit() + (uint64_t(64) << 20);
    fd_ = memfd_create("zeblin-dicom-inflated", MFD_CLOEXEC);
    if (fd_ < 0) throw std::bad_alloc();
    auto write = [&](const void* bytes, size_t count) {
        for (const char* p = static_cast<const char*>(bytes); count > 0;) {
            const ssize_t n = ::write(fd_, p, count);
            if (n <= 0) throw std::bad_alloc();  // the memory file can grow no further
            p += n;
            count -= size_t(n);
        }
    };
    write(meta.data(), meta.size());
    // Raw deflate as the standard has it; a zlib stream (with its header) as some writers make it.
    int outcome = Z_DATA_ERROR;
    uint64_t inflated = 0;
    for (const int windowBits : {-MAX_WBITS, MAX_WBITS}) {
        if (lseek(fd_, off_t(meta.size()), SEEK_SET) < 0 || ftruncate(fd_, off_t(meta.size())) != 0)
            throw std::bad_alloc();
        z_stream stream{};
        if (inflateInit2(&stream, windowBits) != Z_OK) throw std::bad_alloc();
        stream.next_in = deflated.data();
        stream.avail_in = uInt(std::min<size_t>(deflated.size(), UINT_MAX));
        std::vector<unsigned char> chunk(size_t(1) << 20);
        inflated = 0;
        do {
            stream.next_out = chunk.data();
            stream.avail_out = uInt(chunk.size());
            outcome = inflate(&stream, Z_NO_FLUSH);
            const size_t made = chunk.size() - stream.avail_out;
            inflated += made;
            if (inflated > limit) break;
            write(chunk.data(), made);
        } while (outcome == Z_OK && (stream.avail_in > 0 || stream.avail_out == 0));
        inflateEnd(&stream);
        if (outcome != Z_DATA_ERROR || inflated > 0) break;
    }
    if (inflated > limit) {
        result.refusal = DicomRefusal::ImageTooLarge;
        result.declared = inflated;
        result.available = DicomImageByteLimit();
        return false;
    }
    if (outcome == Z_BUF_ERROR || outcome == Z_OK) {
        // The stream stops before its end: the file is cut short.
        result.refusal = DicomRefusal::CutShort;
        return false;
    }
    if (outcome != Z_STREAM_END) {
        result.refusal = DicomRefusal::DeflatedDamaged;
        return false;
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
    return true;
}

// What the check learnt of the file besides its verdict.
struct FileLayout {
    // The frames may be placed by position or increment, which only vtk-dicom's slice sorter knows.
    bool framesHavePlaces = true;
    // Whether the header parses to its end, and whether it has pixel data, of how many bytes (those of
    // uncompressed pixel data) against how many its attributes need.
    bool parsed = false, pixelData = false, endedEarly = false, imageAttributes = false;
    uint64_t held = 0, needed = 0;
    std::string sopClass;
};

// The frame count and the image size the header declares, against what the file can hold and what
// one image may take. vtk-dicom sorts every declared frame before it reads any pixel: a header of a few
// hundred bytes that declares two thousand million frames keeps its sorter busy for minutes, taking a
// gigabyte every half minute, and one that declares 65535 x 65535 pixels of which it holds two bytes
// has its reader allocate and fill gigabytes. Only a gross lie is refused here: a file cut short is left
// to the reader, which says how many bytes are missing, as is a header that does not parse.
bool CheckFrames(const std::string& path, DicomImage& result, FileLayout& layout) {
    vtkNew<vtkDICOMParser> parser;
    vtkNew<vtkDICOMMetaData> meta;
    // What the parser finds wrong the reader finds again and reports.
    vtkNew<vtkCallbackCommand> quiet;
    parser->AddObserver(vtkCommand::ErrorEvent, quiet);
    parser->AddObserver(vtkCommand::WarningEvent, quiet);
    parser->SetFileName(path.c_str());
    parser->SetMetaData(meta);
    parser->Update();
    layout.endedEarly = parser->GetErrorCode() == vtkErrorCode::PrematureEndOfFileError;
    if (parser->GetErrorCode() != 0) return true;
    layout.parsed = true;
    layout.pixelData = parser->GetPixelDataFound();
    // A data set that ends before its pixel data and has none of an image's attributes is of another
    // kind of object: once it has said what it is (its SOP class), it is no image file cut short.
    layout.sopClass = meta->Get(DC::SOPClassUID).AsString();
    layout.imageAttributes = meta->Has(DC::Rows) || meta->Has(DC::Columns) || meta->Has(DC::BitsAllocated);
    const int frames = meta->Get(DC::NumberOfFrames).AsInt();
    const uint64_t declared = frames > 1 ? uint64_t(frames) : 1;
    layout.framesHavePlaces = declared == 1 || meta->Has(DC::PerFrameFunctionalGroupsSequence) ||
                              meta->Has(DC::FrameIncrementPointer);
    const uint64_t rows = uint64_t(std::max(meta->Get(DC::Rows).AsInt(), 0));
    const uint64_t columns = uint64_t(std::max(meta->Get(DC::Columns).AsInt(), 0));
    const uint64_t samples = uint64_t(std::max(meta->Get(DC::SamplesPerPixel).AsInt(), 1));
    const uint64_t bits = uint64_t(std::max(meta->Get(DC::BitsAllocated).AsInt(), 1));
    const uint64_t framePixels = Multiply(Multiply(rows, columns), samples);
    const uint64_t fileSize = uint64_t(std::max<vtkTypeInt64>(parser->GetFileSize(), 0));
    // Without pixel data every frame needs a byte of the file at least.
    uint64_t room = fileSize;
    // The bytes of uncompressed pixel data the file holds; unknown (the most) for compressed data.
    uint64_t held = std::numeric_limits<uint64_t>::max();
    if (parser->GetPixelDataFound()) {
        const uint64_t start = uint64_t(std::max<vtkTypeInt64>(parser->GetFileOffset(), 0));
        const uint64_t left = fileSize > start ? fileSize - start : 0;
        const unsigned int length = parser->GetPixelDataVL();
        if (length == 0xffffffffu) {
            // Encapsulated: every frame takes one item of eight header bytes at least.
            room = left / 8;
        } else {
            held = std::min<uint64_t>(length, left);
            const uint64_t frameBytes = (Multiply(framePixels, bits) + 7) / 8;
            room = frameBytes > 0 ? held / frameBytes : declared;
            layout.held = held;
            layout.needed = Multiply(frameBytes, declared);
        }
    }
    if (declared > 64 && (declared - 64) / 2 > room) {
        result.refusal = DicomRefusal::FramesPastData;
        result.declared = declared;
        result.available = room;
        return false;
    }
    // Sixteen times what it holds, and more than a few megabytes missing: no file cut short in a copy.
    const uint64_t needed = Multiply(Multiply(framePixels, bits), declared) / 8;
    if (held != std::numeric_limits<uint64_t>::max() && needed > (uint64_t(16) << 20) && needed / 16 > held) {
        result.refusal = DicomRefusal::PixelDataShort;
        result.declared = needed;
        result.available = held;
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

// How the reader takes the frames of a multi-frame file.
enum class DicomImageReader::FrameOrder {
    Sorted,    // through the slice sorter, then each frame as a slice if the sorter made them components
    AsStored,  // in the file's order, each frame a slice
};

DicomImageReader::DicomImageReader() = default;

DicomImageReader::~DicomImageReader() = default;

DicomImage DicomImageReader::Read(const std::string& path) {
    DicomImage result;
    try {
        FileLayout layout;
        InflatedCopy inflated;
        if (!MetaElementsFit(path, result) || !inflated.Make(path, result)) return result;
        const std::string& read = inflated.Path().empty() ? path : inflated.Path();
        if (!CheckFrames(read, result, layout)) return result;
        result = ReadInOrder(read, layout.framesHavePlaces ? FrameOrder::Sorted : FrameOrder::AsStored);
        // vtk-dicom's failure has only a number: a file of no image and one cut short say so.
        if (!result.ok && result.errorCode != 0) {
            if (layout.parsed && !layout.pixelData && !layout.imageAttributes && !layout.sopClass.empty()) {
                result.refusal = DicomRefusal::NoPixelData;
                const char* name = vtkDICOMUtilities::GetUIDName(layout.sopClass.c_str());
                result.reason = name && *name ? name : layout.sopClass;
            } else if (layout.endedEarly || (layout.parsed && !layout.pixelData) ||
                       (layout.parsed && layout.held < layout.needed)) {
                result.refusal = DicomRefusal::CutShort;
                result.declared = layout.endedEarly ? 0 : layout.needed;
                result.available = layout.endedEarly ? 0 : layout.held;
            }
        }
        return result;
    } catch (const std::bad_alloc& e) {
        result.reason = e.what();
        result.outOfMemory = true;
        return result;
    } catch (const std::exception& e) {
        result.reason = e.what();
        return result;
    } catch (...) {
        result.reason = "Exception";
        return result;
    }
}

DicomImage DicomImageReader::ReadUnchecked(const std::string& path) {
    return ReadInOrder(path, FrameOrder::Sorted);
}

void DicomImageReader::Release() {
    if (reader_) reader_->GetOutput()->ReleaseData();
    if (palette_) palette_->GetOutput()->ReleaseData();
    if (rectifier_) rectifier_->GetOutput()->ReleaseData();
}

DicomImage ReadDicomImage(const std::string& path) {
    return DicomImageReader().Read(path);
}

DicomImage ReadDicomImageUnchecked(const std::string& path) {
    return DicomImageReader().ReadUnchecked(path);
}

DicomImage DicomImageReader::ReadInOrder(const std::string& path, FrameOrder order) {
    DicomImage result;
    try {
        if (!reader_) reader_ = vtkSmartPointer<vtkDICOMReader>::New();
        vtkDICOMReader* reader = reader_;
        // What the last file changed is set back, and the file is read again even under the same name:
        // it may have changed, and the last image may have been turned over in place.
        reader->SetFileName(path.c_str());
        reader->SetSorting(order == FrameOrder::Sorted);
        reader->AutoRescaleOn();
        reader->Modified();
        reader->UpdateInformation();
        // Frames without a place of their own (no per-frame positions) are sorted into the scalar
        // components of a single slice; each frame is a slice of the volume.
        bool sorted = order == FrameOrder::Sorted;
        if (vtkIntArray* files = reader->GetFileIndexArray();
            sorted && files && files->GetNumberOfComponents() > 1) {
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
        if (colour) {
            if (!palette_) palette_ = vtkSmartPointer<vtkDICOMApplyPalette>::New();
            palette_->SetInputConnection(port);
            palette_->Update();
            image = palette_->GetOutput();
            port = palette_->GetOutputPort(0);
        }
        if (reader->GetMetaData() && Matches(reader->GetMetaData(), DC::Modality, "CT")) {
            if (!rectifier_) rectifier_ = vtkSmartPointer<vtkDICOMCTRectifier>::New();
            vtkDICOMCTRectifier* rectifier = rectifier_;
            rectifier->SetVolumeMatrix(reader->GetPatientMatrix());
            rectifier->SetInputConnection(port);
            // The reader's matrix is the same object from file to file, changed in place.
            rectifier->Modified();
            rectifier->UpdateInformation();
            // Without a tilt the rectified geometry is the volume's own, and the resampling (most of a
            // CT slice's reading time) would copy every pixel as it is.
            if (!SameGeometry(*reader, *rectifier)) {
                rectifier->Update();
                image = rectifier->GetOutput();
            }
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
