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

namespace {

constexpr char kRequestMark[8] = {'Z', 'D', 'C', 'M', 'R', 'E', 'Q', '1'};
constexpr char kReplyMark[8] = {'Z', 'D', 'C', 'M', 'R', 'P', 'L', '1'};
constexpr char kEndMark[4] = {'Z', 'E', 'N', 'D'};

// The largest message either side sends: a path, or a reply with its texts. The texts of a reply are
// cut to fit.
constexpr size_t kMessageBytes = 128 * 1024;
constexpr size_t kMessageTextBytes = 96 * 1024;

// The pixels start one page into the memory file; the page before them keeps the mapping's length
// for the function that releases it.
constexpr size_t kPixelOffset = 4096;

class Bytes {
  public:
    void Mark(const char* mark, size_t size) { bytes_.append(mark, size); }
    void Number(uint64_t value) {
        char b[8];
        for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((value >> (8 * i)) & 0xff);
        bytes_.append(b, 8);
    }
    void Real(double value) {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Number(bits);
    }
    void Text(const std::string& text) {
        Number(text.size());
        bytes_.append(text);
    }
    const std::string& Get() const { return bytes_; }

  private:
    std::string bytes_;
};

// Reads the fields back, every length checked against the bytes that are left.
class Fields {
  public:
    Fields(const char* data, size_t size) : data_(data), size_(size) {}

    bool Mark(const char* mark, size_t size) {
        if (size_ - position_ < size || std::memcmp(data_ + position_, mark, size) != 0) return false;
        position_ += size;
        return true;
    }
    bool Number(uint64_t& value) {
        if (size_ - position_ < 8) return false;
        value = 0;
        for (int i = 0; i < 8; ++i)
            value |= uint64_t(static_cast<unsigned char>(data_[position_ + i])) << (8 * i);
        position_ += 8;
        return true;
    }
    bool Signed(int64_t& value) {
        uint64_t bits = 0;
        if (!Number(bits)) return false;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    bool Real(double& value) {
        uint64_t bits = 0;
        if (!Number(bits)) return false;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    bool Text(std::string& text) {
        uint64_t size = 0;
        if (!Number(size) || size > size_ - position_) return false;
        text.assign(data_ + position_, size);
        position_ += size;
        return true;
    }
    bool AtEnd() const { return position_ == size_; }

  private:
    const char* data_;
    size_t size_;
    size_t position_ = 0;
};

bool SendMessage(int channel, const std::string& bytes, int fd) {
    iovec part{const_cast<char*>(bytes.data()), bytes.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    if (fd >= 0) {
        std::memset(control, 0, sizeof control);
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    }
    for (;;) {
        // A closed peer is an error here, not a signal that ends this process.
        const ssize_t sent = sendmsg(channel, &message, MSG_NOSIGNAL);
        if (sent == ssize_t(bytes.size())) return true;
        if (sent < 0 && errno == EINTR) continue;
        return false;
    }
}

enum class Received { Message, Closed, Malformed };

// One message and the descriptors it carries (closed unless exactly one came with it).
Received ReceiveMessage(int channel, std::string& bytes, int& fd) {
    bytes.assign(kMessageBytes, '\0');
    fd = -1;
    iovec part{bytes.data(), bytes.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)];
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n = 0;
    do {
        n = recvmsg(channel, &message, MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return Received::Closed;
    int descriptors = 0;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
        const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int received = -1;
            std::memcpy(&received, CMSG_DATA(header) + i * sizeof(int), sizeof received);
            if (descriptors++ == 0)
                fd = received;
            else
                close(received);
        }
    }
    const bool cut = (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0;
    if (cut || descriptors > 1) {
        if (fd >= 0) close(fd);
        fd = -1;
        return Received::Malformed;
    }
    bytes.resize(size_t(n));
    return Received::Message;
}

void ReleaseMapping(void* pixels) {
    char* base = static_cast<char*>(pixels) - kPixelOffset;
    uint64_t length = 0;
    std::memcpy(&length, base, sizeof length);
    munmap(base, length);
}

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
        if (low > high || low < std::numeric_limits<int>::min() / 2 ||
            high > std::numeric_limits<int>::max() / 2)
            return nullptr;
        if (__builtin_mul_overflow(points, uint64_t(high - low + 1), &points)) return nullptr;
        if (!std::isfinite(spacing[axis]) || spacing[axis] == 0 || !std::isfinite(origin[axis]))
            return nullptr;
    }
    uint64_t expected = 0;
    if (__builtin_mul_overflow(points, components * uint64_t(vtkDataArray::GetDataTypeSize(int(type))),
                               &expected) ||
        expected != bytes || bytes > DicomImageByteLimit() ||
        points > uint64_t(std::numeric_limits<vtkIdType>::max()))
        return nullptr;
    // The program can no longer change what the reader maps.
    const int seals = fcntl(fd, F_GET_SEALS);
    const int needed = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
    struct stat status {};
    if (seals < 0 || (seals & needed) != needed || fstat(fd, &status) != 0 ||
        uint64_t(status.st_size) != kPixelOffset + bytes)
        return nullptr;
    const size_t length = kPixelOffset + bytes;
    void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const uint64_t kept = length;
    std::memcpy(mapped, &kept, sizeof kept);
    vtkSmartPointer<vtkDataArray> scalars =
        vtkSmartPointer<vtkDataArray>::Take(vtkDataArray::CreateDataArray(int(type)));
    if (!scalars) {
        munmap(mapped, length);
        return nullptr;
    }
    scalars->SetNumberOfComponents(int(components));
    if (!name.empty()) scalars->SetName(name.c_str());
    scalars->SetVoidArray(static_cast<char*>(mapped) + kPixelOffset, vtkIdType(points * components), 0,
                          vtkAbstractArray::VTK_DATA_ARRAY_USER_DEFINED);
    scalars->SetArrayFreeFunction(ReleaseMapping);
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetExtent(int(extent[0]), int(extent[1]), int(extent[2]), int(extent[3]), int(extent[4]),
                     int(extent[5]));
    image->SetSpacing(spacing[0], spacing[1], spacing[2]);
    image->SetOrigin(origin[0], origin[1], origin[2]);
    image->GetPointData()->SetScalars(scalars);
    return image;
}

constexpr uint64_t kLargestSpare = uint64_t(64) << 20;

// A new memory file of `bytes` bytes with its pages (made now, not at the first write); -1 on failure.
int NewMemoryFile(uint64_t bytes) {
    const int fd = memfd_create("zeblin-dicom-image", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    if (ftruncate(fd, off_t(bytes)) != 0 || (bytes > 0 && fallocate(fd, 0, 0, off_t(bytes)) != 0)) {
        close(fd);
        return -1;
    }
    return fd;
}

// The pixels of `image` in a memory file of `files`, sealed once written; -1 on failure.
int PixelFile(vtkImageData* image, uint64_t bytes, PixelFiles& files) {
    const int fd = files.Take(kPixelOffset + bytes);
    if (fd < 0) return -1;
    bool ok = true;
    const char* pixels = static_cast<const char*>(image->GetScalarPointer());
    uint64_t done = 0;
    while (ok && done < bytes) {
        const ssize_t n = pwrite(fd, pixels + done, size_t(std::min<uint64_t>(bytes - done, 1u << 30)),
                                 off_t(kPixelOffset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += uint64_t(n);
    }
    if (ok) ok = fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0;
    if (!ok) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

PixelFiles::PixelFiles() : maker_([this] { MakeSpares(); }) {}

PixelFiles::~PixelFiles() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wanted_.notify_all();
    maker_.join();
    if (spare_ >= 0) close(spare_);
}

int PixelFiles::Take(uint64_t bytes) {
    int fd = -1;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (spare_ >= 0 && spareBytes_ == bytes) {
            fd = spare_;
        } else if (spare_ >= 0) {
            close(spare_);
        }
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
        lock.unlock();
        const int fd = NewMemoryFile(bytes);
        lock.lock();
        if (fd < 0) {
            // The system has no memory to spare now: the next reply makes its own file.
            wantedBytes_ = 0;
        } else if (stop_ || spare_ >= 0 || wantedBytes_ != bytes) {
            close(fd);
        } else {
            spare_ = fd;
            spareBytes_ = bytes;
        }
    }
}

bool SendDicomRequest(int channel, const std::string& path, double cpuSeconds) {
    Bytes out;
    out.Mark(kRequestMark, sizeof kRequestMark);
    out.Real(cpuSeconds);
    out.Text(path);
    out.Mark(kEndMark, sizeof kEndMark);
    return out.Get().size() <= kMessageBytes && SendMessage(channel, out.Get(), -1);
}

bool ReceiveDicomRequest(int channel, std::string& path, double& cpuSeconds) {
    std::string bytes;
    int fd = -1;
    if (ReceiveMessage(channel, bytes, fd) != Received::Message) return false;
    if (fd >= 0) close(fd);
    Fields in(bytes.data(), bytes.size());
    return in.Mark(kRequestMark, sizeof kRequestMark) && in.Real(cpuSeconds) && in.Text(path) &&
           in.Mark(kEndMark, sizeof kEndMark) && in.AtEnd() && std::isfinite(cpuSeconds);
}

bool SendDicomReply(int channel, const DicomImage& result, PixelFiles& files) {
    vtkImageData* image = result.ok ? result.image.GetPointer() : nullptr;
    vtkDataArray* scalars = image ? image->GetPointData()->GetScalars() : nullptr;
    const bool withImage = scalars && image->GetNumberOfPoints() > 0;
    Bytes out;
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
        for (int e : extent) out.Number(uint64_t(int64_t(e)));
        for (int axis = 0; axis < 3; ++axis) out.Real(image->GetSpacing()[axis]);
        for (int axis = 0; axis < 3; ++axis) out.Real(image->GetOrigin()[axis]);
        out.Text(scalars->GetName() ? scalars->GetName() : "");
        out.Number(bytes);
    }
    out.Mark(kEndMark, sizeof kEndMark);
    const bool sent = SendMessage(channel, out.Get(), fd);
    if (fd >= 0) close(fd);
    return sent;
}

DicomReplyStatus ReceiveDicomReply(int channel, DicomImage& result) {
    result = DicomImage();
    std::string bytes;
    int fd = -1;
    const Received received = ReceiveMessage(channel, bytes, fd);
    if (received == Received::Closed) return DicomReplyStatus::Closed;
    if (received == Received::Malformed) return DicomReplyStatus::Malformed;
    DicomImage read;
    Fields in(bytes.data(), bytes.size());
    uint64_t withImage = 0, errorCode = 0, refusal = 0, outOfMemory = 0, messages = 0;
    bool whole = in.Mark(kReplyMark, sizeof kReplyMark) && in.Number(withImage) && withImage <= 1 &&
                 in.Number(errorCode) && in.Number(refusal) &&
                 refusal <= uint64_t(DicomRefusal::PixelDataShort) && in.Number(read.declared) &&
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
        if (whole)
            read.image = ImageFromMemoryFile(type, components, extent, spacing, origin, name, pixelBytes, fd);
        whole = whole && read.image;
    } else {
        whole = whole && in.Mark(kEndMark, sizeof kEndMark) && in.AtEnd() && fd < 0;
    }
    if (fd >= 0) close(fd);
    if (!whole) return DicomReplyStatus::Malformed;
    read.ok = withImage == 1;
    read.errorCode = static_cast<unsigned long>(errorCode);
    read.refusal = DicomRefusal(refusal);
    read.outOfMemory = outOfMemory == 1;
    result = std::move(read);
    return DicomReplyStatus::Received;
}
