#pragma once

// What the checks of VTK's legacy and XML files share: the file as it is looked at, and the words and
// numbers as VTK's readers take them. Used by import/VtkLegacyFileCheck.cpp and
// import/VtkXmlFileCheck.cpp only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vtkfilecheck {

// Reasons given by both checks.
extern const char* const kUnknownDataType;
extern const char* const kNotANumber;
extern const char* const kUnknownSection;

// Counts beyond this are refused: no file holds them, and their products stay clear of overflow.
constexpr uint64_t kMaxCount = uint64_t{1} << 48;

// The file mapped read-only, so that the checks can look ahead and skip blocks without reading them;
// only the pages looked at are read. Special files (FIFOs, devices, folders) are not mapped: opening
// them must not block here.
class MappedFile {
  public:
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps every page of the file at once, for a check that reads all of it: one page fault per
    // page costs more.
    void Populate();

    // False for files that cannot be opened or mapped and for special files: VTK reports those.
    bool IsReadable() const { return regular_; }
    std::string_view Text() const { return data_ ? std::string_view(data_, size_) : std::string_view(); }

  private:
    int fd_ = -1;
    bool regular_ = false;
    const char* data_ = nullptr;
    size_t size_ = 0;
};

// A regular file read through one buffer that moves along it: checking a file of many megabytes
// costs one copy of what is looked at, where mapping it would cost a page fault for every page, and
// binary blocks that are skipped are never read.
class FileWindow {
  public:
    explicit FileWindow(const std::string& path);
    ~FileWindow();
    FileWindow(const FileWindow&) = delete;
    FileWindow& operator=(const FileWindow&) = delete;

    // False for files that cannot be opened and for special files: VTK reports those.
    bool IsReadable() const { return regular_; }
    uint64_t Size() const { return size_; }

    // The byte at offset, or -1 past the end of the file (or where it cannot be read).
    int Byte(uint64_t offset) {
        if (offset - start_ < filled_) return static_cast<unsigned char>(buffer_[offset - start_]);
        if (offset >= size_) return -1;
        Fill(offset);
        return filled_ ? static_cast<unsigned char>(buffer_[0]) : -1;
    }
    // The file from offset on, at least want bytes of it where the file has them (want at most half
    // the buffer).
    std::string_view At(uint64_t offset, size_t want);
    // The offset of the next c from offset on, or the size of the file.
    uint64_t Find(char c, uint64_t offset);

    static constexpr size_t kSize = size_t{1} << 20;

  private:
    void Fill(uint64_t offset);

    int fd_ = -1;
    bool regular_ = false;
    uint64_t size_ = 0;
    std::vector<char> buffer_;
    uint64_t start_ = 0;
    size_t filled_ = 0;
};

inline bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string Lower(std::string_view text);

bool IsDigits(std::string_view text);

// A count as VTK reads it: decimal digits only, no sign; false for anything else or beyond kMaxCount.
bool ParseCount(std::string_view text, uint64_t& value);

// A count with an optional sign.
bool ParseInteger(std::string_view text, int64_t& value);

// a * b, false when the product passes kMaxCount.
bool Multiply(uint64_t a, uint64_t b, uint64_t& product);

}  // namespace vtkfilecheck
