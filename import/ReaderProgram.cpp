/*
 * Works out what a read in a child process may take, classifies how a silent child ended, and
 * keeps children between reads in one list. Give adds a child and starts a detached watch thread
 * when there is none; Take and TakeIdle remove one and hand its ownership to the caller. One mutex
 * guards the list, and each change to its membership by these calls signals an eventfd, so that
 * the watch polls the current channels.
 */
#include "import/ReaderProgram.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <thread>
#include <utility>

namespace {

std::mutex& LimitsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Empty means that the built-in formula applies. Read or replace it only with LimitsMutex held.
std::function<ReaderProgramLimits(uintmax_t)>& LimitsOverride() {
    static std::function<ReaderProgramLimits(uintmax_t)> limits;
    return limits;
}

}  // namespace

ReaderProgramLimits ReaderProgramLimitsFor(uintmax_t fileBytes) {
    {
        std::lock_guard<std::mutex> lock(LimitsMutex());
        // The replacement runs with the lock held, so it must not call back into this function or
        // OverrideReaderProgramLimits: the mutex is not recursive.
        if (LimitsOverride()) return LimitsOverride()(fileBytes);
    }
    // Fractions count: 500,000 bytes are 0.5 megabytes and give 12 CPU seconds and 34 seconds of
    // wall-clock time.
    const double megabytes = double(fileBytes) / 1e6;
    ReaderProgramLimits limits;
    limits.cpuSeconds = 10 + 4 * megabytes;
    limits.seconds = 30 + 8 * megabytes;
    limits.addressSpaceBytes = platform::ChildAddressSpaceLimit();
    return limits;
}

ReaderProgramLimits ReaderProgramLimitsForFile(const std::string& path) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    // On failure file_size returns the largest uintmax_t, which would give enormous limits; the
    // error code has to be tested first.
    return ReaderProgramLimitsFor(ec ? 0 : size);
}

void OverrideReaderProgramLimits(std::function<ReaderProgramLimits(uintmax_t)> limits) {
    std::lock_guard<std::mutex> lock(LimitsMutex());
    LimitsOverride() = std::move(limits);
}

ReaderProgramEnd EndOfSilentProgram(const platform::ChildRun& run, int& signal) {
    // Cleared first, so that a value from an earlier read does not survive an end that was no
    // signal.
    signal = 0;
    switch (run.end) {
        case platform::ChildRun::End::CpuLimit:
            return ReaderProgramEnd::CpuLimit;
        case platform::ChildRun::End::MemoryLimit:
            return ReaderProgramEnd::MemoryLimit;
        case platform::ChildRun::End::TimedOut:
            return ReaderProgramEnd::TimedOut;
        case platform::ChildRun::End::Signalled:
            signal = run.code;
            return ReaderProgramEnd::Crashed;
        default:
            // Ended by itself without a reply.
            return ReaderProgramEnd::BadReply;
    }
}

FileStamp FileStamp::Of(const std::string& path) {
    FileStamp stamp;
    struct stat status {};
    // A file that cannot be examined keeps size -1, which marks the stamp as unusable.
    if (stat(path.c_str(), &status) != 0) return stamp;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modified = status.st_mtim;
    return stamp;
}

bool FileStamp::operator==(const FileStamp& other) const {
    // A stamp of size -1 equals nothing, not even itself, so two failed looks at a file do not
    // count as an unchanged file.
    return size >= 0 && device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

ReaderClock::time_point DeadlineAfter(double seconds) {
    // The cast is needed because fractional seconds do not convert implicitly to the clock's whole
    // ticks.
    return ReaderClock::now() +
           std::chrono::duration_cast<ReaderClock::duration>(std::chrono::duration<double>(seconds));
}

IdleReaderPrograms& IdleReaderPrograms::Instance() {
    static IdleReaderPrograms* programs = new IdleReaderPrograms;
    return *programs;
}

std::unique_ptr<platform::ChildProcess> IdleReaderPrograms::Take(const std::string& program,
                                                                 uint64_t addressSpace,
                                                                 const std::string& path, AheadRead& ahead) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty path on return tells the caller that the program still has to be sent its file.
    ahead = AheadRead();
    for (size_t i = 0; i < idle_.size(); ++i) {
        Idle& idle = idle_[i];
        if (idle.program != program || idle.addressSpace != addressSpace || idle.ahead.path != path) continue;
        // Moved out before TakeLocked, which erases the entry and leaves the reference idle
        // dangling.
        AheadRead asked = std::move(idle.ahead);
        std::unique_ptr<platform::ChildProcess> child = TakeLocked(i);
        // The reply to a file changed since it was asked for is not this read's. One that ended on its
        // file is handed out all the same: how it ended is this read's.
        if (!(asked.stamp == FileStamp::Of(path))) break;
        ahead = std::move(asked);
        return child;
    }
    return TakeIdleLocked(program, addressSpace);
}

std::unique_ptr<platform::ChildProcess> IdleReaderPrograms::TakeIdle(const std::string& program,
                                                                     uint64_t addressSpace) {
    std::lock_guard<std::mutex> lock(mutex_);
    return TakeIdleLocked(program, addressSpace);
}

bool IdleReaderPrograms::Reading(const std::string& program, uint64_t addressSpace, const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Idle& idle : idle_)
        if (idle.program == program && idle.addressSpace == addressSpace && idle.ahead.path == path)
            return true;
    return false;
}

// Ownership passes to the list. When it is full, the entry at the front is removed and its child
// destroyed, even if it is reading ahead.
void IdleReaderPrograms::Give(const std::string& program, uint64_t addressSpace,
                              std::unique_ptr<platform::ChildProcess> child, AheadRead ahead) {
    std::lock_guard<std::mutex> lock(mutex_);
    // More would only wait. The oldest goes first.
    if (idle_.size() >= kMostKeptReaderPrograms) TakeLocked(0);
    idle_.push_back({program, addressSpace, std::move(child), std::move(ahead)});
    if (wake_ < 0) StartWatchLocked();
    WakeLocked();
}

// The caller must hold the mutex and pass a valid index. Later entries move down by one, so
// afterwards i names the next entry.
std::unique_ptr<platform::ChildProcess> IdleReaderPrograms::TakeLocked(size_t i) {
    std::unique_ptr<platform::ChildProcess> child = std::move(idle_[i].child);
    idle_.erase(idle_.begin() + long(i));
    // The watch polls the channels of the list as it was; it is told to take the new one.
    WakeLocked();
    return child;
}

std::unique_ptr<platform::ChildProcess> IdleReaderPrograms::TakeIdleLocked(const std::string& program,
                                                                           uint64_t addressSpace) {
    for (size_t i = 0; i < idle_.size(); ++i) {
        if (idle_[i].program != program || idle_[i].addressSpace != addressSpace ||
            !idle_[i].ahead.path.empty())
            continue;
        // Ended children met on the way are dropped from the list. The decrement makes the loop
        // look at the same position again; at 0 it wraps around, and ++i brings it back to 0.
        std::unique_ptr<platform::ChildProcess> child = TakeLocked(i--);
        if (child->Running()) return child;
    }
    return nullptr;
}

void IdleReaderPrograms::WakeLocked() {
    if (wake_ < 0) return;
    const uint64_t one = 1;
    // Wake-ups add up in the eventfd's counter, so several before the next poll cause one rebuild.
    // A write that fails because the counter is full loses nothing, since the poll wakes anyway.
    const ssize_t written = write(wake_, &one, sizeof one);
    (void)written;
}

void IdleReaderPrograms::StartWatchLocked() {
    // Close-on-exec keeps the descriptor out of programs started later. Non-blocking matters
    // because the write happens with the mutex held.
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) return;  // without a watch an ended program is reaped when it is next taken
    std::thread([this] { Watch(); }).detach();
}

// Waits for a channel to close (no events asked: only its hang-up wakes the poll) or for the list to
// change, and reaps what has ended.
void IdleReaderPrograms::Watch() {
    std::vector<pollfd> fds;
    for (;;) {
        // Slot 0 is the wake-up. Reading wake_ without the lock works because it is set before
        // this thread starts and not changed afterwards.
        fds.assign(1, pollfd{wake_, POLLIN, 0});
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // An ended entry is left out: its closed channel would make every poll return at once.
            // The lock is released before the poll, so Take and Give do not wait for it.
            for (const Idle& idle : idle_)
                if (!idle.ended) fds.push_back(pollfd{idle.child->Channel(), 0, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents & POLLIN) {
            // Reading resets the counter to zero; otherwise the next poll would return
            // immediately.
            uint64_t count = 0;
            const ssize_t n = read(wake_, &count, sizeof count);
            (void)n;
            continue;  // the list changed: the channels polled may not be its own any more
        }
        // Declared outside the locked block, so that the children are destroyed after the mutex is
        // released.
        std::vector<std::unique_ptr<platform::ChildProcess>> ended;
        bool ending = false;  // a program closed its channel but has not ended yet
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (size_t i = 0; i < idle_.size(); ++i) {
                Idle& idle = idle_[i];
                // The list may have changed since the poll, so entries are matched by descriptor
                // and not by position. The search skips the wake-up in slot 0.
                const auto polled = std::find_if(fds.begin() + 1, fds.end(), [&](const pollfd& fd) {
                    return fd.fd == idle.child->Channel() && fd.revents != 0;
                });
                if (idle.ended || polled == fds.end()) continue;
                if (idle.child->Running()) {
                    ending = true;
                    continue;
                }
                if (!idle.ahead.path.empty()) {
                    idle.ended = true;  // its read takes it, and how it ended
                    continue;
                }
                ended.push_back(std::move(idle.child));
                idle_.erase(idle_.begin() + long(i--));
            }
        }
        // The closed channel keeps reporting its hang-up until the program has ended; the pause,
        // taken without the lock, keeps this loop from spinning.
        if (ending) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
