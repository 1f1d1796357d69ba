#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Processes.h"

// What the readers that read in a reader program of their own (the DICOM and the VTK reader programs,
// each serving one file after another over its channel) share on this side: the limits of a read, how
// a read in the program ended, and the programs kept between reads.

// What a read of one file in a reader program may take.
struct ReaderProgramLimits {
    double cpuSeconds = 0;           // the program's CPU time for the file, all its threads together
    double seconds = 0;              // wall-clock time until the program is killed
    uint64_t addressSpaceBytes = 0;  // the program's address space; 0 for none
};

// The limits for a file of this size: ten CPU seconds and half a minute, and four CPU seconds and eight
// seconds more for every megabyte (the libraries read some megabytes in a few milliseconds); the
// address space of platform::ChildAddressSpaceLimit.
ReaderProgramLimits ReaderProgramLimitsFor(uintmax_t fileBytes);
// The limits for the file at `path` (as for an empty file when it cannot be measured).
ReaderProgramLimits ReaderProgramLimitsForFile(const std::string& path);

// Replaces ReaderProgramLimitsFor for the reads that follow (fuzzing and tests want short limits); an
// empty function restores it.
void OverrideReaderProgramLimits(std::function<ReaderProgramLimits(uintmax_t)> limits);

// How a read in a reader program went, besides what its reply says.
enum class ReaderProgramEnd {
    Replied,      // the program replied: the data, or its own failure
    NotStarted,   // the program could not be started
    Crashed,      // it ended on a signal
    TimedOut,     // it ran past the wall-clock limit and was killed
    CpuLimit,     // it used up its CPU time
    MemoryLimit,  // an allocation failed within its address space
    BadReply,     // it replied with something that is no whole, consistent reply
    Stopped,      // the reader stopped waiting (Cancel) and ended it
};

// The end of a program that stopped without a (whole) reply, from how the system says it ended; the
// signal for Crashed.
ReaderProgramEnd EndOfSilentProgram(const platform::ChildRun& run, int& signal);

using ReaderClock = std::chrono::steady_clock;

// What tells one state of a file from another: a file asked for ahead and changed since is read again.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};

    static FileStamp Of(const std::string& path);
    bool operator==(const FileStamp& other) const;
};

// A request a program was sent before anyone asked for its reply.
struct AheadRead {
    std::string path;  // empty: none
    FileStamp stamp;
    ReaderProgramLimits limits;
    ReaderClock::time_point deadline;
};

// How many reader programs are kept between reads, reading ahead or idle: two loads at a time keep
// one for each file they read ahead (ReadAheadFiles, at most eight).
constexpr size_t kMostKeptReaderPrograms = 16;

// The programs that wait for their next file, each with the address space it was started with, and
// those reading a file ahead. A thread of their own watches them: one that ends meanwhile (killed, or
// out of its limits) is reaped at once, not when the next read finds it, so that it leaves no zombie;
// one that ends while it reads ahead keeps how it ended for the read of that file. Never destroyed: a
// loader thread may still hand a program back while the process ends, and the watch runs until then.
class IdleReaderPrograms {
  public:
    static IdleReaderPrograms& Instance();

    // A program of this path and address space: the one reading `path` ahead when there is one
    // (`ahead` then says within which limits and until when), else an idle one that still runs, else
    // null.
    std::unique_ptr<platform::ChildProcess> Take(const std::string& program, uint64_t addressSpace,
                                                 const std::string& path, AheadRead& ahead);
    // An idle program that still runs (none reading ahead), else null.
    std::unique_ptr<platform::ChildProcess> TakeIdle(const std::string& program, uint64_t addressSpace);
    // Whether a program of this path and address space reads `path` ahead.
    bool Reading(const std::string& program, uint64_t addressSpace, const std::string& path);
    // Keeps the program for a later read; at most kMostKeptReaderPrograms are kept, the oldest going
    // first.
    void Give(const std::string& program, uint64_t addressSpace,
              std::unique_ptr<platform::ChildProcess> child, AheadRead ahead = AheadRead());

  private:
    IdleReaderPrograms() = default;

    struct Idle {
        std::string program;
        uint64_t addressSpace;
        std::unique_ptr<platform::ChildProcess> child;
        AheadRead ahead;
        bool ended = false;  // reaped by the watch, its end kept
    };

    std::unique_ptr<platform::ChildProcess> TakeLocked(size_t i);
    std::unique_ptr<platform::ChildProcess> TakeIdleLocked(const std::string& program, uint64_t addressSpace);
    void WakeLocked();
    void StartWatchLocked();
    void Watch();

    std::mutex mutex_;
    std::vector<Idle> idle_;
    int wake_ = -1;  // the watch's wake-up (an eventfd); -1 until the first program is kept
};

// The time point `seconds` from now.
ReaderClock::time_point DeadlineAfter(double seconds);
