#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A file opened for reading by the text readers, with its size; closed with the object.
class ReadOnlyFile {
  public:
    explicit ReadOnlyFile(const std::string& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // The system error of the failed open, else 0.
    int OpenError() const { return error_; }
    // 0 when it cannot be told.
    uint64_t Size() const { return size_; }

  private:
    int fd_ = -1;
    int error_ = 0;
    uint64_t size_ = 0;
};

// Reads a text file in large blocks that end at a line feed (or at the end of the file), so that a
// parser scans memory instead of calling the stream functions per character or per line. Shared by
// the text readers of the import layer.
class TextBlockReader {
  public:
    static constexpr size_t kDefaultBlockBytes = size_t(8) << 20;

    // fd stays the caller's: it is neither closed nor repositioned here. A regular file smaller than
    // a block gets a buffer of its own size, so that a small file does not pay for a large block.
    explicit TextBlockReader(int fd, size_t blockBytes = kDefaultBlockBytes);

    // The next block after the tail left over from the previous one; false at the end of the file or
    // after a read error. A block always holds whole lines: a line longer than a block grows the
    // buffer until its end is in.
    bool Next(const char*& b, const char*& e);

    // Hands the end of the current block, from `from` (inside it) on, back: the next block starts
    // there, with at least a block's worth of new bytes behind it. For a record that may run past the
    // block's last line feed.
    void Unread(const char* from) { usable_ = static_cast<size_t>(from - buffer_.data()); }
    // No byte of the file is left behind the current block.
    bool AtEnd() const { return eof_ && have_ == usable_; }

    // Bytes of the file up to the end of the current block.
    uint64_t Position() const { return consumed_ - (have_ - usable_); }
    // The system error of a failed read (the blocks before it were whole), else 0.
    int ReadError() const { return error_; }

  private:
    int fd_;
    size_t blockBytes_;
    std::vector<char> buffer_;
    size_t have_ = 0, usable_ = 0;
    uint64_t consumed_ = 0;
    bool eof_ = false;
    int error_ = 0;
};

// The next line from p (p < e), however long: its text [p, *contentEnd) without the line feed and a
// carriage return before it; returns where the following line starts.
const char* NextPiece(const char* p, const char* e, const char** contentEnd);
