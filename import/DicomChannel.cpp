/*
 * Encodes the requests and replies of the channel, decodes them at the other end, and moves a
 * reply's pixels in a sealed memory file beside the message. Each send function writes its fields
 * in the exact order in which its receive function reads them, between a leading mark and an end
 * mark, so the two must be changed together. PixelFiles gives the sending side its memory file,
 * which is filled, sealed, sent and closed; the receiving side checks and maps it, and closes its
 * own descriptor. A received reply is built apart and handed to the caller once the whole message
 * and its image have passed.
 */
#include "import/DicomChannel.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <vtkDataArray.h>
#include <vtkPointData.h>

#include "import/ReaderChannel.h"

namespace {

// The marks have no terminating zero, so sizeof gives exactly the bytes that are written and
// compared.
constexpr char kRequestMark[8] = {'Z', 'D', 'C', 'M', 'R', 'E', 'Q', '1'};
constexpr char kReplyMark[8] = {'Z', 'D', 'C', 'M', 'R', 'P', 'L', '1'};
constexpr char kEndMark[4] = {'Z', 'E', 'N', 'D'};

// The texts of a reply are cut to fit a message.
constexpr size_t kMessageTextBytes = 96 * 1024;

// The pixels start one page into the memory file (see MapSealedMemoryFile).
constexpr size_t kPixelOffset = kMemoryFileHeader;

bool SendMessage(int channel, const std::string& bytes, int fd) {
    return SendChannelMessage(channel, bytes, fd >= 0 ? std::vector<int>{fd} : std::vector<int>{});
}

// One message and the descriptor it carries (-1 for none).
ChannelReceived ReceiveMessage(int channel, std::string& bytes, int& fd) {
    // At most one descriptor is asked for; the caller owns it and has to close it.
    std::vector<int> fds;
    const ChannelReceived received = ReceiveChannelMessage(channel, bytes, fds, 1);
    fd = fds.empty() ? -1 : fds[0];
    return received;
}

// Tested on the full 64-bit number, before it is narrowed to the int that VTK takes. VTK_BIT is
// left out: its values are packed eight to a byte, which the size computed from GetDataTypeSize
// would not match.
bool KnownScalarType(uint64_t type) {
    switch (type) {
        case VTK_CHAR:
        case VTK_SIGNED_CHAR:
        case VTK_UNSIGNED_CHAR:
        case VTK_SHORT:
        case VTK_UNSIGNED_SHORT:
        case VTK_INT:
        case VTK_UNSIGNED_INT:
        case VTK_LONG:
        case VTK_UNSIGNED_LONG:
        case VTK_LONG_LONG:
        case VTK_UNSIGNED_LONG_LONG:
        case VTK_FLOAT:
        case VTK_DOUBLE:
            return true;
        default:
            return false;
    }
}

// The image of a reply from its grid and its memory file; null when they do not agree.
vtkSmartPointer<vtkImageData> ImageFromMemoryFile(uint64_t type, uint64_t components, const int64_t extent[6],
                                                  const double spacing[3], const double origin[3],
                                                  const std::string& name, uint64_t bytes, int fd) {
    if (!KnownScalarType(type) || components < 1 || components > 4) return nullptr;
    uint64_t points = 1;
    for (int axis = 0; axis < 3; ++axis) {
        const int64_t low = extent[2 * axis], high = extent[2 * axis + 1];
        // Within half the int range the subtraction below cannot overflow and the later casts to
        // int lose nothing. An empty axis (low above high) is refused, so there is at least one
        // point.
        if (low > high || low < std::numeric_limits<int>::min() / 2 ||
            high > std::numeric_limits<int>::max() / 2)
            return nullptr;
        if (__builtin_mul_overflow(points, uint64_t(high - low + 1), &points)) return nullptr;
        if (!std::isfinite(spacing[axis]) || spacing[axis] == 0 || !std::isfinite(origin[axis]))
            return nullptr;
    }
    // For example, an extent of 0..511, 0..511, 0..0 with one VTK_SHORT component gives 262144
    // points and 524288 bytes, and the reply must state just that number. The components times the
    // type's size cannot overflow, as both are small by now.
    uint64_t expected = 0;
    if (__builtin_mul_overflow(points, components * uint64_t(vtkDataArray::GetDataTypeSize(int(type))),
                               &expected) ||
        expected != bytes || bytes > DicomImageByteLimit() ||
        points > uint64_t(std::numeric_limits<vtkIdType>::max()))
        return nullptr;
    struct stat status {};
    // The size must match to the byte before anything is mapped: touching mapped pages beyond a
    // file's end would kill the process with SIGBUS.
    if (fstat(fd, &status) != 0 || uint64_t(status.st_size) != kPixelOffset + bytes) return nullptr;
    void* pixels = MapSealedMemoryFile(fd, kPixelOffset, bytes);
    if (!pixels) return nullptr;
    vtkSmartPointer<vtkDataArray> scalars =
        vtkSmartPointer<vtkDataArray>::Take(vtkDataArray::CreateDataArray(int(type)));
    if (!scalars) {
        // No array owns the mapping yet, so it is released by hand.
        ReleaseMemoryFileMapping(pixels);
        return nullptr;
    }
    scalars->SetNumberOfComponents(int(components));
    if (!name.empty()) scalars->SetName(name.c_str());
    // The array uses the mapping as its storage, without a copy, and its length counts values, not
    // points. The free function set next unmaps the pixels when the array lets go of them.
    scalars->SetVoidArray(pixels, vtkIdType(points * components), 0,
                          vtkAbstractArray::VTK_DATA_ARRAY_USER_DEFINED);
    scalars->SetArrayFreeFunction(ReleaseMemoryFileMapping);
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetExtent(int(extent[0]), int(extent[1]), int(extent[2]), int(extent[3]), int(extent[4]),
                     int(extent[5]));
    image->SetSpacing(spacing[0], spacing[1], spacing[2]);
    image->SetOrigin(origin[0], origin[1], origin[2]);
    image->GetPointData()->SetScalars(scalars);
    return image;
}

// Compared with the whole file, header page included, so an image of exactly 64 MiB of pixels
// already gets no spare.
constexpr uint64_t kLargestSpare = uint64_t(64) << 20;

// The pixels of `image` in a memory file of `files`, sealed once written; -1 on failure.
int PixelFile(vtkImageData* image, uint64_t bytes, PixelFiles& files) {
    const int fd = files.Take(kPixelOffset + bytes);
    if (fd < 0) return -1;
    // Sealing comes after the write and before the file is sent, since the receiver maps none that
    // is unsealed. On success the descriptor is the caller's to close.
    const bool ok =
        WriteToMemoryFile(fd, kPixelOffset, image->GetScalarPointer(), bytes) && SealMemoryFile(fd);
    if (!ok) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// The thread starts at once and uses the other members; maker_ is declared last in the class so
// that they are initialised before it.
PixelFiles::PixelFiles() : maker_([this] { MakeSpares(); }) {}

PixelFiles::~PixelFiles() {
    {
        // Set under the mutex, so that the thread cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wanted_.notify_all();
    maker_.join();
    // Only after the join, as the thread may still have been storing a spare; no lock is needed
    // any more.
    if (spare_ >= 0) close(spare_);
}

int PixelFiles::Take(uint64_t bytes) {
    int fd = -1;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The size must be equal, not just sufficient, because the receiver compares the file's
        // size exactly. In a series of equal slices the first call makes its own file and later
        // ones can find a spare; a spare of another size is closed.
        if (spare_ >= 0 && spareBytes_ == bytes) {
            fd = spare_;
        } else if (spare_ >= 0) {
            close(spare_);
        }
        // The empty slot and a wanted size other than 0 are together what wakes the thread to make
        // the next spare.
        spare_ = -1;
        wantedBytes_ = bytes <= kLargestSpare ? bytes : 0;
    }
    wanted_.notify_all();
    return fd >= 0 ? fd : NewMemoryFile(bytes);
}

void PixelFiles::MakeSpares() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wanted_.wait(lock, [this] { return stop_ || (wantedBytes_ != 0 && spare_ < 0); });
        if (stop_) return;
        const uint64_t bytes = wantedBytes_;
        // The file is made without the lock, so that Take need not wait for it; what was wanted
        // may change meanwhile and is compared again below.
        lock.unlock();
        const int fd = NewMemoryFile(bytes);
        lock.lock();
        // Clearing the wanted size also puts the thread back to sleep instead of trying again in a
        // tight loop, until a Take asks anew.
        if (fd < 0) {
            // The system has no memory to spare now: the next reply makes its own file.
            wantedBytes_ = 0;
        } else if (stop_ || spare_ >= 0 || wantedBytes_ != bytes) {
            // If Take asked for another size meanwhile, this file is of no use; the wait's
            // condition still holds, and the loop goes on to the new size at once.
            close(fd);
        } else {
            spare_ = fd;
            spareBytes_ = bytes;
        }
    }
}

bool SendDicomRequest(int channel, const std::string& path, double cpuSeconds) {
    ChannelWriter out;
    out.Mark(kRequestMark, sizeof kRequestMark);
    out.Real(cpuSeconds);
    out.Text(path);
    out.Mark(kEndMark, sizeof kEndMark);
    // A path too long for one message gives false with nothing sent, just like a broken channel.
    return out.Get().size() <= kChannelMessageBytes && SendMessage(channel, out.Get(), -1);
}

bool ReceiveDicomRequest(int channel, std::string& path, double& cpuSeconds) {
    std::string bytes;
    int fd = -1;
    if (ReceiveMessage(channel, bytes, fd) != ChannelReceived::Message) return false;
    // A request has no use for a descriptor; one that came along is closed so that it does not
    // stay open.
    if (fd >= 0) close(fd);
    ChannelReader in(bytes.data(), bytes.size());
    // Reading stops at the first field that fails, so path and cpuSeconds may already be changed
    // when the answer is false.
    return in.Mark(kRequestMark, sizeof kRequestMark) && in.Real(cpuSeconds) && in.Text(path) &&
           in.Mark(kEndMark, sizeof kEndMark) && in.AtEnd() && std::isfinite(cpuSeconds);
}

bool SendDicomReply(int channel, const DicomImage& result, PixelFiles& files) {
    vtkImageData* image = result.ok ? result.image.GetPointer() : nullptr;
    vtkDataArray* scalars = image ? image->GetPointData()->GetScalars() : nullptr;
    // A result marked ok but without scalars or points goes out without an image, and the receiver
    // then takes it as not ok.
    const bool withImage = scalars && image->GetNumberOfPoints() > 0;
    ChannelWriter out;
    out.Mark(kReplyMark, sizeof kReplyMark);
    out.Number(withImage ? 1 : 0);
    out.Number(result.errorCode);
    out.Number(uint64_t(result.refusal));
    out.Number(result.declared);
    out.Number(result.available);
    out.Number(result.outOfMemory ? 1 : 0);
    out.Text(result.reason.substr(0, 4096));
    // The messages up to what a reply holds; a read that says more has said enough.
    size_t textBytes = 0, kept = 0;
    for (const DicomVtkMessage& message : result.vtkMessages) {
        // Stops at the first message that does not fit, even if a later one would: of texts of
        // 60000 and 40000 bytes only the first is kept, as 100000 exceeds 98304. The count is
        // found beforehand because it is written ahead of the messages.
        if (textBytes + message.text.size() > kMessageTextBytes) break;
        textBytes += message.text.size();
        ++kept;
    }
    out.Number(kept);
    for (size_t i = 0; i < kept; ++i) {
        out.Number(uint64_t(result.vtkMessages[i].kind));
        out.Text(result.vtkMessages[i].text);
    }
    int fd = -1;
    if (withImage) {
        const uint64_t bytes = uint64_t(image->GetNumberOfPoints()) *
                               uint64_t(scalars->GetNumberOfComponents()) *
                               uint64_t(scalars->GetDataTypeSize());
        fd = PixelFile(image, bytes, files);
        if (fd < 0) return false;
        int extent[6];
        image->GetExtent(extent);
        out.Number(uint64_t(scalars->GetDataType()));
        out.Number(uint64_t(scalars->GetNumberOfComponents()));
        // Widened with its sign, so that a negative extent survives the unsigned number and is
        // read back with Signed.
        for (int e : extent) out.Number(uint64_t(int64_t(e)));
        for (int axis = 0; axis < 3; ++axis) out.Real(image->GetSpacing()[axis]);
        for (int axis = 0; axis < 3; ++axis) out.Real(image->GetOrigin()[axis]);
        out.Text(scalars->GetName() ? scalars->GetName() : "");
        out.Number(bytes);
    }
    out.Mark(kEndMark, sizeof kEndMark);
    const bool sent = SendMessage(channel, out.Get(), fd);
    // The message holds its own reference to the file, so this descriptor is closed whether or not
    // the sending succeeded.
    if (fd >= 0) close(fd);
    return sent;
}

DicomReplyStatus ReceiveDicomReply(int channel, DicomImage& result) {
    result = DicomImage();
    std::string bytes;
    int fd = -1;
    const ChannelReceived received = ReceiveMessage(channel, bytes, fd);
    if (received == ChannelReceived::Closed) return DicomReplyStatus::Closed;
    if (received == ChannelReceived::Malformed) return DicomReplyStatus::Malformed;
    DicomImage read;
    ChannelReader in(bytes.data(), bytes.size());
    uint64_t withImage = 0, errorCode = 0, refusal = 0, outOfMemory = 0, messages = 0;
    // The flags and the refusal are range-checked before they are converted; a refusal added after
    // DeflatedDamaged needs this bound moved. The message count cannot exceed the bytes received,
    // which keeps a false count from driving the loop.
    bool whole = in.Mark(kReplyMark, sizeof kReplyMark) && in.Number(withImage) && withImage <= 1 &&
                 in.Number(errorCode) && in.Number(refusal) &&
                 refusal <= uint64_t(DicomRefusal::DeflatedDamaged) && in.Number(read.declared) &&
                 in.Number(read.available) && in.Number(outOfMemory) && outOfMemory <= 1 &&
                 in.Text(read.reason) && in.Number(messages) && messages <= bytes.size();
    for (uint64_t i = 0; whole && i < messages; ++i) {
        uint64_t kind = 0;
        DicomVtkMessage message;
        whole = in.Number(kind) && kind <= uint64_t(DicomVtkMessage::Kind::Debug) && in.Text(message.text);
        message.kind = DicomVtkMessage::Kind(kind);
        read.vtkMessages.push_back(std::move(message));
    }
    if (whole && withImage == 1) {
        uint64_t type = 0, components = 0, pixelBytes = 0;
        int64_t extent[6];
        double spacing[3], origin[3];
        std::string name;
        whole = in.Number(type) && in.Number(components);
        for (int i = 0; whole && i < 6; ++i) whole = in.Signed(extent[i]);
        for (int i = 0; whole && i < 3; ++i) whole = in.Real(spacing[i]);
        for (int i = 0; whole && i < 3; ++i) whole = in.Real(origin[i]);
        whole = whole && in.Text(name) && in.Number(pixelBytes) && in.Mark(kEndMark, sizeof kEndMark) &&
                in.AtEnd() && fd >= 0;
        // The pixels are mapped only after the message has been read to its very end and a
        // descriptor has come with it.
        if (whole)
            read.image = ImageFromMemoryFile(type, components, extent, spacing, origin, name, pixelBytes, fd);
        whole = whole && read.image;
    } else {
        // A reply without an image must not carry a descriptor either.
        whole = whole && in.Mark(kEndMark, sizeof kEndMark) && in.AtEnd() && fd < 0;
    }
    // A mapping outlives its descriptor, so the image stays valid after this.
    if (fd >= 0) close(fd);
    if (!whole) return DicomReplyStatus::Malformed;
    // There is no separate field for success: having an image is what makes a reply ok.
    read.ok = withImage == 1;
    read.errorCode = static_cast<unsigned long>(errorCode);
    read.refusal = DicomRefusal(refusal);
    read.outOfMemory = outOfMemory == 1;
    result = std::move(read);
    return DicomReplyStatus::Received;
}
