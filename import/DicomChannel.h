#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "import/DicomImageRead.h"

// The messages between the reader and the DICOM reader program over its channel, a pair of
// sequenced-packet sockets (platform::ChildProcess): one request per file, one reply per request. The
// reply's pixels do not pass through the socket: they come in a memory file whose descriptor the reply
// carries, which the reader maps as the image's scalars, so a large image is neither copied through
// the kernel nor held twice.

// The request for one file: its path and the CPU seconds the program may spend on it. False when the
// channel is broken.
bool SendDicomRequest(int channel, const std::string& path, double cpuSeconds);

// The next request; false when the reader has closed the channel or sent something else.
bool ReceiveDicomRequest(int channel, std::string& path, double& cpuSeconds);

// The memory files for the pixels of one program's replies. The system takes about as long to give a
// file its pages as the program takes to read a small image: while the program reads, a thread of
// its own makes the file for a next image of the last size, so that a series of slices waits only for
// the copy. Files larger than 64 MB are made when needed: a spare never holds a large image's memory.
class PixelFiles {
  public:
    PixelFiles();
    ~PixelFiles();
    PixelFiles(const PixelFiles&) = delete;
    PixelFiles& operator=(const PixelFiles&) = delete;

    // A sealable memory file of `bytes` bytes, its pages made; -1 when none could be made.
    int Take(uint64_t bytes);

  private:
    void MakeSpares();

    std::mutex mutex_;
    std::condition_variable wanted_;
    int spare_ = -1;
    uint64_t spareBytes_ = 0, wantedBytes_ = 0;
    bool stop_ = false;
    std::thread maker_;
};

// The reply for `image`: the result, the image's grid and scalar layout and its VTK messages, with the
// pixels in a sealed memory file from `files`. False when the channel is broken or the memory file
// could not be made.
bool SendDicomReply(int channel, const DicomImage& image, PixelFiles& files);

enum class DicomReplyStatus {
    Received,   // a whole reply, its image checked against its grid and its memory file
    Closed,     // the program closed the channel or ended before it replied
    Malformed,  // something that is no whole, consistent reply
};

// Receives one reply into `image` (left failed and empty unless Received). An image is handed over
// only when its scalar type and component count are ones VTK reads, its extent, spacing and origin are
// sound, and its memory file holds exactly its pixels and is sealed against shrinking.
DicomReplyStatus ReceiveDicomReply(int channel, DicomImage& image);
