/*
 * Packs typed fields into a byte string, passes such strings with file descriptors over a packet
 * socket, and handles the memory files that those descriptors can stand for. A message is built by
 * appending fields and taken apart by reading them back in the same order, since nothing in the
 * bytes says which type comes next. A memory file is created at full size, filled by offset and
 * then sealed; mapping refuses a file without the seals. The mapping's length is kept inside the
 * mapping, so the data pointer alone is enough to release it.
 */
#include "import/ReaderChannel.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

void ChannelWriter::Number(uint64_t value) {
    // Shifting, not copying, fixes the byte order whatever the machine's own is: 258 becomes 2, 1
    // and six zeros.
    char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    bytes_.append(b, 8);
}

void ChannelWriter::Real(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Number(bits);
}

void ChannelWriter::Text(const std::string& text) {
    Number(text.size());
    bytes_.append(text);
}

bool ChannelReader::Mark(const char* mark, size_t size) {
    // The position moves only on a match, so a caller can try one mark after another at the same
    // place.
    if (size_ - position_ < size || std::memcmp(data_ + position_, mark, size) != 0) return false;
    position_ += size;
    return true;
}

bool ChannelReader::Number(uint64_t& value) {
    if (size_ - position_ < 8) return false;
    value = 0;
    for (int i = 0; i < 8; ++i)
        value |= uint64_t(static_cast<unsigned char>(data_[position_ + i])) << (8 * i);
    position_ += 8;
    return true;
}

bool ChannelReader::Signed(int64_t& value) {
    uint64_t bits = 0;
    if (!Number(bits)) return false;
    // Copying the bits keeps negative values: eight bytes of 0xff read back as -1.
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool ChannelReader::Real(double& value) {
    uint64_t bits = 0;
    if (!Number(bits)) return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool ChannelReader::Text(std::string& text) {
    const size_t start = position_;
    uint64_t size = 0;
    // The length is compared with what is left, not added to the position, so a huge value cannot
    // wrap round. With 4 bytes left, a length of 10 fails, and the position returns to before the
    // length that Number already consumed.
    if (!Number(size) || size > size_ - position_) {
        position_ = start;
        return false;
    }
    text.assign(data_ + position_, size);
    position_ += size;
    return true;
}

bool SendChannelMessage(int channel, const std::string& bytes, const std::vector<int>& fds) {
    // The control buffer below has room for just this many descriptors.
    if (fds.size() > kChannelMessageDescriptors) return false;
    iovec part{const_cast<char*>(bytes.data()), bytes.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kChannelMessageDescriptors)];
    if (!fds.empty()) {
        const size_t size = sizeof(int) * fds.size();
        std::memset(control, 0, sizeof control);
        message.msg_control = control;
        // The space includes the padding after the descriptors, while cmsg_len further down counts
        // the header and descriptors without it.
        message.msg_controllen = CMSG_SPACE(size);
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(size);
        std::memcpy(CMSG_DATA(header), fds.data(), size);
    }
    for (;;) {
        // A closed peer is an error here, not a signal that ends this process.
        const ssize_t sent = sendmsg(channel, &message, MSG_NOSIGNAL);
        // A packet goes out whole or not at all, so any other count is a failure and the rest is
        // not sent again.
        if (sent == ssize_t(bytes.size())) return true;
        if (sent < 0 && errno == EINTR) continue;
        return false;
    }
}

ChannelReceived ReceiveChannelMessage(int channel, std::string& bytes, std::vector<int>& fds,
                                      size_t mostDescriptors) {
    bytes.assign(kChannelMessageBytes, '\0');
    fds.clear();
    iovec part{bytes.data(), bytes.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    // Room for more than a message may carry, so that one with too many is told from one cut short.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * (kChannelMessageDescriptors + 4))];
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n = 0;
    do {
        n = recvmsg(channel, &message, MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    // Zero is the peer's end of file, and errors other than an interruption end here too. The
    // contents of bytes count only when Message is returned.
    if (n <= 0) return ChannelReceived::Closed;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
        // The header's own length is taken off to leave the descriptors: three of them give 12
        // bytes with 4-byte ints.
        const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int received = -1;
            std::memcpy(&received, CMSG_DATA(header) + i * sizeof(int), sizeof received);
            fds.push_back(received);
        }
    }
    const bool cut = (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0;
    if (cut || fds.size() > mostDescriptors) {
        // The kernel has already opened these descriptors in this process, so dropping the list
        // without closing them would leak them.
        for (int fd : fds) close(fd);
        fds.clear();
        return ChannelReceived::Malformed;
    }
    bytes.resize(size_t(n));
    return ChannelReceived::Message;
}

int NewMemoryFile(uint64_t bytes) {
    const int fd = memfd_create("zeblin-reader-data", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    // ftruncate only sets the size; fallocate makes the pages, so a shortage of memory shows up
    // here. It rejects a length of zero, hence the test.
    if (ftruncate(fd, off_t(bytes)) != 0 || (bytes > 0 && fallocate(fd, 0, 0, off_t(bytes)) != 0)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool SealMemoryFile(int fd) {
    // F_SEAL_SEAL closes the set, so no further seal can be added afterwards.
    return fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0;
}

bool WriteToMemoryFile(int fd, uint64_t offset, const void* data, uint64_t bytes) {
    const char* from = static_cast<const char*>(data);
    uint64_t done = 0;
    while (done < bytes) {
        // Each call writes at most 1 GiB, so 2.5 GiB takes at least three. A call that writes
        // nothing ends the loop as a failure, so it cannot spin.
        const ssize_t n =
            pwrite(fd, from + done, size_t(std::min<uint64_t>(bytes - done, 1u << 30)), off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += uint64_t(n);
    }
    return true;
}

bool SealedMemoryFileHolds(int fd, uint64_t bytes) {
    const int seals = fcntl(fd, F_GET_SEALS);
    const int needed = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
    struct stat status {};
    // The sign is tested first because an error gives -1, whose bits are all set and would pass
    // the mask.
    return seals >= 0 && (seals & needed) == needed && fstat(fd, &status) == 0 && status.st_size >= 0 &&
           uint64_t(status.st_size) >= bytes;
}

void* MapSealedMemoryFile(int fd, uint64_t offset, uint64_t bytes) {
    uint64_t end = 0;
    // The end is computed with an overflow check before it is compared with the file's size; a
    // wrapped sum would look small enough.
    if (offset < kMemoryFileHeader || offset % kMemoryFileHeader != 0 ||
        __builtin_add_overflow(offset, bytes, &end) || !SealedMemoryFileHolds(fd, end))
        return nullptr;
    // The program can no longer change what is mapped here; writes stay in this process.
    const uint64_t length = kMemoryFileHeader + bytes;
    // The mapping begins one page before the data: offset 8192 with 100 bytes maps 4196 bytes from
    // 4096 and returns the address 4096 bytes in. A private mapping may be writable although the
    // file is sealed against writing.
    void* mapped = mmap(nullptr, size_t(length), PROT_READ | PROT_WRITE, MAP_PRIVATE, fd,
                        off_t(offset - kMemoryFileHeader));
    if (mapped == MAP_FAILED) return nullptr;
    // This write gives the process its own copy of the page, so whatever the file holds there
    // stays as it was.
    std::memcpy(mapped, &length, sizeof length);
    return static_cast<char*>(mapped) + kMemoryFileHeader;
}

void ReleaseMemoryFileMapping(void* data) {
    if (!data) return;
    char* base = static_cast<char*>(data) - kMemoryFileHeader;
    uint64_t length = 0;
    // The length is copied out first, as it lies in the memory about to be unmapped. Only a
    // pointer from MapSealedMemoryFile has it one page before.
    std::memcpy(&length, base, sizeof length);
    munmap(base, size_t(length));
}
