#pragma once

#include <string>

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

// The reply for `image`: the result, the image's grid and scalar layout and its VTK messages, with the
// pixels in a sealed memory file. False when the channel is broken or the memory file could not be made.
bool SendDicomReply(int channel, const DicomImage& image);

enum class DicomReplyStatus {
    Received,   // a whole reply, its image checked against its grid and its memory file
    Closed,     // the program closed the channel or ended before it replied
    Malformed,  // something that is no whole, consistent reply
};

// Receives one reply into `image` (left failed and empty unless Received). An image is handed over
// only when its scalar type and component count are ones VTK reads, its extent, spacing and origin are
// sound, and its memory file holds exactly its pixels and is sealed against shrinking.
DicomReplyStatus ReceiveDicomReply(int channel, DicomImage& image);
