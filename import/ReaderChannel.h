#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the reader programs and the readers that run them share of their channel, a pair of
// sequenced-packet sockets (platform::ChildProcess): messages of fields whose every length is checked
// when they are read back, and the sealed memory files that carry large data beside a message, so
// that it is neither copied through the kernel nor held twice. Nothing here needs VTK or the toolkit.

// The fields of one message, written in order: marks, 64-bit numbers (little endian), reals by their
// bits, texts with their length first.
class ChannelWriter {
  public:
    void Mark(const char* mark, size_t size) { bytes_.append(mark, size); }
    void Number(uint64_t value);
    void Real(double value);
    void Text(const std::string& text);
    const std::string& Get() const { return bytes_; }

  private:
    std::string bytes_;
};

// Reads the fields back; each call is false, and reads nothing, when the bytes left do not hold it.
class ChannelReader {
  public:
    ChannelReader(const char* data, size_t size) : data_(data), size_(size) {}

    bool Mark(const char* mark, size_t size);
    bool Number(uint64_t& value);
    bool Signed(int64_t& value);
    bool Real(double& value);
    bool Text(std::string& text);
    bool AtEnd() const { return position_ == size_; }

  private:
    const char* data_;
    size_t size_;
    size_t position_ = 0;
};

// The largest message either side sends.
constexpr size_t kChannelMessageBytes = 128 * 1024;

// Sends one message with the descriptors `fds` (none, or up to kChannelMessageDescriptors), which stay
// open here. False when the channel is broken; a closed peer never ends this process with SIGPIPE.
constexpr size_t kChannelMessageDescriptors = 64;
bool SendChannelMessage(int channel, const std::string& bytes, const std::vector<int>& fds = {});

enum class ChannelReceived {
    Message,    // one whole message, with at most the descriptors asked for
    Closed,     // the peer closed the channel or ended
    Malformed,  // a message cut short, or with more descriptors than asked for (all closed)
};

// Receives one message; the descriptors it carried are the caller's to close (close-on-exec set).
ChannelReceived ReceiveChannelMessage(int channel, std::string& bytes, std::vector<int>& fds,
                                      size_t mostDescriptors);

// A memory file's data starts one page in: the page before it keeps, in the reader's copy-on-write
// mapping, the mapping's length for the function that releases it.
constexpr uint64_t kMemoryFileHeader = 4096;

// A new sealable memory file of `bytes` bytes with its pages made (now, not at the first write); -1 on
// failure.
int NewMemoryFile(uint64_t bytes);

// Seals the file against any change: the reader may then trust what it checked. Fails while the file
// is still mapped for writing.
bool SealMemoryFile(int fd);

// Writes all of [data, data + bytes) at `offset`; false on failure.
bool WriteToMemoryFile(int fd, uint64_t offset, const void* data, uint64_t bytes);

// Maps the `bytes` bytes at `offset` (a multiple of kMemoryFileHeader, at least one header in) of a
// memory file that is sealed against change and long enough, for reading and copy-on-write writing.
// The data pointer, to be given to ReleaseMemoryFileMapping; null when the file is not so or cannot
// be mapped.
void* MapSealedMemoryFile(int fd, uint64_t offset, uint64_t bytes);

// Releases a mapping of MapSealedMemoryFile; a VTK array's free function.
void ReleaseMemoryFileMapping(void* data);

// Whether the memory file is sealed against change and holds at least `bytes` bytes.
bool SealedMemoryFileHolds(int fd, uint64_t bytes);
