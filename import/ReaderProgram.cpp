#include "import/ReaderProgram.h"

#include <sys/stat.h>

#include <filesystem>
#include <utility>

namespace {

std::mutex& LimitsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<ReaderProgramLimits(uintmax_t)>& LimitsOverride() {
    static std::function<ReaderProgramLimits(uintmax_t)> limits;
    return limits;
}

}  // namespace

ReaderProgramLimits ReaderProgramLimitsFor(uintmax_t fileBytes) {
    {
        std::lock_guard<std::mutex> lock(LimitsMutex());
        if (LimitsOverride()) return LimitsOverride()(fileBytes);
    }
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
    return ReaderProgramLimitsFor(ec ? 0 : size);
}

void OverrideReaderProgramLimits(std::function<ReaderProgramLimits(uintmax_t)> limits) {
    std::lock_guard<std::mutex> lock(LimitsMutex());
    LimitsOverride() = std::move(limits);
}

ReaderProgramEnd EndOfSilentProgram(const platform::ChildRun& run, int& signal) {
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
    if (stat(path.c_str(), &status) != 0) return stamp;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modified = status.st_mtim;
    return stamp;
}

bool FileStamp::operator==(const FileStamp& other) const {
    return size >= 0 && device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

ReaderClock::time_point DeadlineAfter(double seconds) {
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
    ahead = AheadRead();
    for (size_t i = 0; i < idle_.size(); ++i) {
        Idle& idle = idle_[i];
        if (idle.program != program || idle.addressSpace != addressSpace || idle.ahead.path != path) continue;
        std::unique_ptr<platform::ChildProcess> child = std::move(idle.child);
        AheadRead asked = std::move(idle.ahead);
        idle_.erase(idle_.begin() + long(i));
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

void IdleReaderPrograms::Give(const std::string& program, uint64_t addressSpace,
                              std::unique_ptr<platform::ChildProcess> child, AheadRead ahead) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Two loads at a time keep two each; more would only wait. The oldest goes first.
    if (idle_.size() >= 4) idle_.erase(idle_.begin());
    idle_.push_back({program, addressSpace, std::move(child), std::move(ahead)});
}

std::unique_ptr<platform::ChildProcess> IdleReaderPrograms::TakeIdleLocked(const std::string& program,
                                                                           uint64_t addressSpace) {
    for (size_t i = 0; i < idle_.size(); ++i) {
        if (idle_[i].program != program || idle_[i].addressSpace != addressSpace ||
            !idle_[i].ahead.path.empty())
            continue;
        std::unique_ptr<platform::ChildProcess> child = std::move(idle_[i].child);
        idle_.erase(idle_.begin() + long(i--));
        if (child->Running()) return child;
    }
    return nullptr;
}
