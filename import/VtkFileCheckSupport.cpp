/*
 * Gives checks of files two ways to read bytes, a map of the whole file and a buffered window that
 * moves through it, plus strict parsing of the numbers found there. Both openers take regular
 * files only and keep the descriptor until destruction. Counts and products are held to kMaxCount,
 * so a caller can reject a declared size before using it.
 */
#include "import/VtkFileCheckSupport.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtkfilecheck {

const char* const kUnknownDataType = "an array of the file has an unknown data type";
const char* const kNotANumber = "the file holds a value that is not a number";
const char* const kUnknownSection = "it holds a section that VTK files do not have";

MappedFile::MappedFile(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path names a FIFO; the S_ISREG
    // test then turns it away.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return;
    size_ = static_cast<size_t>(info.st_size);
    regular_ = true;
    // mmap rejects a length of zero, so an empty file stays regular with no data pointer.
    if (size_ == 0) return;
    void* map = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (map == MAP_FAILED) {
        regular_ = false;
        return;
    }
    data_ = static_cast<const char*>(map);
}

void MappedFile::Populate() {
#ifdef MADV_POPULATE_READ
    // Only advice: where the system does not take it, the pages come one fault at a time.
    if (data_) ::madvise(const_cast<char*>(data_), size_, MADV_POPULATE_READ);
#endif
}

MappedFile::~MappedFile() {
    if (data_) ::munmap(const_cast<char*>(data_), size_);
    if (fd_ >= 0) ::close(fd_);
}

FileWindow::FileWindow(const std::string& path) : buffer_(kSize) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return;
    size_ = static_cast<uint64_t>(info.st_size);
    regular_ = true;
}

FileWindow::~FileWindow() {
    if (fd_ >= 0) ::close(fd_);
}

// The view may be longer than want, and shorter at the end of the file or after a failed read. It
// points into the buffer, so the next refill overwrites it. With bytes 100 to 149 loaded, asking
// for 20 at 140 refills from 140.
std::string_view FileWindow::At(uint64_t offset, size_t want) {
    if (offset >= size_) return {};
    want = static_cast<size_t>(std::min<uint64_t>(want, size_ - offset));
    if (offset < start_ || offset + want > start_ + filled_) Fill(offset);
    if (offset < start_ || offset - start_ >= filled_) return {};
    return std::string_view(buffer_.data() + (offset - start_),
                            static_cast<size_t>(start_ + filled_ - offset));
}

// Returns the file size when the character is absent or a read fails.
uint64_t FileWindow::Find(char c, uint64_t offset) {
    while (offset < size_) {
        const std::string_view view = At(offset, kSize / 2);
        if (view.empty()) return size_;
        const void* found = std::memchr(view.data(), c, view.size());
        if (found) return offset + static_cast<uint64_t>(static_cast<const char*>(found) - view.data());
        offset += view.size();
    }
    return size_;
}

void FileWindow::Fill(uint64_t offset) {
    start_ = offset;
    filled_ = 0;
    // pread may deliver less than asked, so it repeats until the buffer or file ends.
    while (filled_ < kSize && start_ + filled_ < size_) {
        const ssize_t got =
            ::pread(fd_, buffer_.data() + filled_, kSize - filled_, static_cast<off_t>(start_ + filled_));
        if (got <= 0) break;
        filled_ += static_cast<size_t>(got);
    }
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool IsDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ParseCount(std::string_view text, uint64_t& value) {
    // Fifteen digits cannot overflow 64 bits, so the limit can be tested after the loop.
    if (!IsDigits(text) || text.size() > 15) return false;
    value = 0;
    for (char c : text) value = value * 10 + static_cast<uint64_t>(c - '0');
    return value <= kMaxCount;
}

bool ParseInteger(std::string_view text, int64_t& value) {
    // True for either sign, as both are cut off before the digits are parsed; "+-5" fails.
    bool negative = !text.empty() && (text[0] == '-' || text[0] == '+');
    uint64_t magnitude = 0;
    if (!ParseCount(negative ? text.substr(1) : text, magnitude)) return false;
    value = text[0] == '-' ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

bool Multiply(uint64_t a, uint64_t b, uint64_t& product) {
    // Dividing avoids overflow: with a limit of 10 and a = 3, b may be at most 3.
    if (a != 0 && b > kMaxCount / a) return false;
    product = a * b;
    return true;
}

}  // namespace vtkfilecheck
