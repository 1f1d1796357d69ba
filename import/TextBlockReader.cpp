/*
 * Reads a descriptor into one reused buffer and hands the text out as blocks of whole lines. Bytes
 * [0, usable_) are the current block and [usable_, have_) the start of the next one. Next moves
 * that tail to the front, reads behind it and cuts at the last line feed; the caller then splits
 * the block with NextPiece.
 */
#include "import/TextBlockReader.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

ReadOnlyFile::ReadOnlyFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_size > 0) size_ = static_cast<uint64_t>(st.st_size);
}

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
}

TextBlockReader::TextBlockReader(int fd, size_t blockBytes)
    : fd_(fd), blockBytes_(blockBytes) {
    // Zero-filling a block costs more than reading a small file.
    struct stat st {};
    // The spare byte leaves room for the read that returns 0, so the end is seen without growing
    // the buffer.
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) < blockBytes_)
        blockBytes_ = static_cast<size_t>(st.st_size) + 1;
    // Half a block must be at least one byte, or a full buffer would not grow in Next and its loop
    // would never end.
    if (blockBytes_ < 2) blockBytes_ = 2;
    buffer_.resize(blockBytes_);
}

// Moving the tail or growing the buffer invalidates the pointers of the previous block.
bool TextBlockReader::Next(const char*& b, const char*& e) {
    size_t tail = have_ - usable_;
    if (tail) std::memmove(buffer_.data(), buffer_.data() + usable_, tail);
    have_ = tail;
    usable_ = 0;
    if (eof_ && have_ == 0) return false;
    const char* nl = nullptr;
    size_t searched = 0;
    for (;;) {
        if (buffer_.size() < have_ + blockBytes_ / 2) buffer_.resize(have_ + blockBytes_);
        while (!eof_ && have_ < buffer_.size()) {
            ssize_t n = ::read(fd_, buffer_.data() + have_, buffer_.size() - have_);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // What came before the failure is kept only up to its last whole line.
                error_ = errno;
                eof_ = true;
                break;
            }
            if (n == 0) {
                eof_ = true;
                break;
            }
            have_ += n;
            consumed_ += n;
        }
        if (eof_) break;
        nl = static_cast<const char*>(memrchr(buffer_.data() + searched, '\n', have_ - searched));
        if (nl) break;
        // The bytes searched so far hold no line feed, so the next round looks at the new ones
        // only.
        searched = have_;
    }
    const char* start = buffer_.data();
    if (eof_ && error_) {
        nl = have_ ? static_cast<const char*>(memrchr(start, '\n', have_)) : nullptr;
        usable_ = nl ? static_cast<size_t>(nl + 1 - start) : 0;
        // Drops the partial line, which would otherwise come back as a tail.
        have_ = usable_;
    } else {
        usable_ = eof_ ? have_ : static_cast<size_t>(nl + 1 - start);
    }
    b = start;
    e = start + usable_;
    return usable_ > 0;
}

const char* NextPiece(const char* p, const char* e, const char** contentEnd) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', e - p));
    const char* end = nl ? nl : e;
    // A last line without a line feed keeps its carriage return.
    if (nl && end > p && end[-1] == '\r') --end;
    *contentEnd = end;
    return nl ? nl + 1 : e;
}
