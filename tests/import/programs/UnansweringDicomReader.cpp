// A stand-in for the DICOM reader program that takes each request as the real one does, puts the
// request's CPU-time limit on itself the same way, and then never answers: it spins, or sleeps when the
// requested path ends in ".sleep". A damaged file that keeps GDCM busy takes seconds on one machine and
// a fraction of one on another; this keeps the reader's CPU-time and wall-clock limits reached on any.
#include <unistd.h>

#include <string>

#include "import/DicomChannel.h"
#include "platform/ChildProgram.h"

int main() {
    platform::StartChildProgram();
    constexpr int kChannel = 3;
    std::string path;
    double cpuSeconds = 0;
    if (!ReceiveDicomRequest(kChannel, path, cpuSeconds)) return 0;
    if (!platform::LimitCpuTimeFromNow(cpuSeconds)) return 4;
    const std::string sleepEnd = ".sleep";
    if (path.size() >= sleepEnd.size() &&
        path.compare(path.size() - sleepEnd.size(), sleepEnd.size(), sleepEnd) == 0)
        for (;;) pause();
    for (volatile unsigned long turns = 0;; turns = turns + 1) {
    }
}
