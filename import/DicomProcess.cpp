#include "import/DicomProcess.h"

#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include <vtkSetGet.h>
#include <wx/intl.h>
#include <wx/string.h>

#include "import/DicomChannel.h"
#include "platform/Processes.h"

namespace {

std::mutex& LimitsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::atomic<bool> readInThisProcess{false};

std::function<DicomReadLimits(uintmax_t)>& LimitsOverride() {
    static std::function<DicomReadLimits(uintmax_t)> limits;
    return limits;
}

using Clock = std::chrono::steady_clock;

// What tells one state of a file from another: a file asked for ahead and changed since is read again.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};

    static FileStamp Of(const std::string& path) {
        FileStamp stamp;
        struct stat status {};
        if (stat(path.c_str(), &status) != 0) return stamp;
        stamp.device = status.st_dev;
        stamp.inode = status.st_ino;
        stamp.size = status.st_size;
        stamp.modified = status.st_mtim;
        return stamp;
    }
    bool operator==(const FileStamp& other) const {
        return size >= 0 && device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

// A request a program was sent before anyone asked for its reply.
struct AheadRead {
    std::string path;  // empty: none
    FileStamp stamp;
    DicomReadLimits limits;
    Clock::time_point deadline;
};

// The programs that wait for their next file, each with the address space it was started with, and
// those reading a file ahead.
class IdlePrograms {
  public:
    static IdlePrograms& Instance() {
        // Never destroyed: a loader thread may still hand a program back while the process ends.
        static IdlePrograms* programs = new IdlePrograms;
        return *programs;
    }

    // A program of this folder and address space: the one reading `path` ahead when there is one
    // (`ahead` then says within which limits and until when), else an idle one that still runs, else
    // null.
    std::unique_ptr<platform::ChildProcess> Take(const std::string& program, uint64_t addressSpace,
                                                 const std::string& path, AheadRead& ahead) {
        std::lock_guard<std::mutex> lock(mutex_);
        ahead = AheadRead();
        for (size_t i = 0; i < idle_.size(); ++i) {
            Idle& idle = idle_[i];
            if (idle.program != program || idle.addressSpace != addressSpace || idle.ahead.path != path)
                continue;
            std::unique_ptr<platform::ChildProcess> child = std::move(idle.child);
            AheadRead asked = std::move(idle.ahead);
            idle_.erase(idle_.begin() + long(i));
            // The reply to a file changed since it was asked for is not this read's. One that ended
            // on its file is handed out all the same: how it ended is this read's.
            if (!(asked.stamp == FileStamp::Of(path))) break;
            ahead = std::move(asked);
            return child;
        }
        return TakeIdleLocked(program, addressSpace);
    }

    std::unique_ptr<platform::ChildProcess> TakeIdle(const std::string& program, uint64_t addressSpace) {
        std::lock_guard<std::mutex> lock(mutex_);
        return TakeIdleLocked(program, addressSpace);
    }

    // Whether a program of this folder and address space reads `path` ahead.
    bool Reading(const std::string& program, uint64_t addressSpace, const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Idle& idle : idle_)
            if (idle.program == program && idle.addressSpace == addressSpace && idle.ahead.path == path)
                return true;
        return false;
    }

    void Give(const std::string& program, uint64_t addressSpace,
              std::unique_ptr<platform::ChildProcess> child, AheadRead ahead = AheadRead()) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Two loads at a time keep two each; more would only wait. The oldest goes first.
        if (idle_.size() >= 4) idle_.erase(idle_.begin());
        idle_.push_back({program, addressSpace, std::move(child), std::move(ahead)});
    }

  private:
    struct Idle {
        std::string program;
        uint64_t addressSpace;
        std::unique_ptr<platform::ChildProcess> child;
        AheadRead ahead;
    };

    std::unique_ptr<platform::ChildProcess> TakeIdleLocked(const std::string& program,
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

    std::mutex mutex_;
    std::vector<Idle> idle_;
};

// The child's VTK messages, shown by this process's output window (the program's "VTK.log").
void ShowVtkMessages(const DicomImage& image) {
    for (const DicomVtkMessage& message : image.vtkMessages) {
        switch (message.kind) {
            case DicomVtkMessage::Kind::Error:
                vtkOutputWindowDisplayErrorText(message.text.c_str());
                break;
            case DicomVtkMessage::Kind::Warning:
                vtkOutputWindowDisplayWarningText(message.text.c_str());
                break;
            case DicomVtkMessage::Kind::GenericWarning:
                vtkOutputWindowDisplayGenericWarningText(message.text.c_str());
                break;
            case DicomVtkMessage::Kind::Debug:
                vtkOutputWindowDisplayDebugText(message.text.c_str());
                break;
            case DicomVtkMessage::Kind::Text:
                vtkOutputWindowDisplayText(message.text.c_str());
                break;
        }
    }
}

void EndFromChild(const platform::ChildRun& run, DicomProcessRead& read) {
    switch (run.end) {
        case platform::ChildRun::End::CpuLimit:
            read.end = DicomProcessEnd::CpuLimit;
            break;
        case platform::ChildRun::End::MemoryLimit:
            read.end = DicomProcessEnd::MemoryLimit;
            break;
        case platform::ChildRun::End::TimedOut:
            read.end = DicomProcessEnd::TimedOut;
            break;
        case platform::ChildRun::End::Signalled:
            read.end = DicomProcessEnd::Crashed;
            read.signal = run.code;
            break;
        default:
            // Ended by itself without a reply.
            read.end = DicomProcessEnd::BadReply;
            break;
    }
}

std::string Gigabytes(uint64_t bytes) {
    return wxString::Format("%.1f GB", double(bytes) / double(1u << 30)).utf8_string();
}

}  // namespace

DicomReadLimits DicomReadLimitsFor(uintmax_t fileBytes) {
    {
        std::lock_guard<std::mutex> lock(LimitsMutex());
        if (LimitsOverride()) return LimitsOverride()(fileBytes);
    }
    const double megabytes = double(fileBytes) / 1e6;
    DicomReadLimits limits;
    limits.cpuSeconds = 10 + 4 * megabytes;
    limits.seconds = 30 + 8 * megabytes;
    limits.addressSpaceBytes = platform::ChildAddressSpaceLimit();
    return limits;
}

void OverrideDicomReadLimits(std::function<DicomReadLimits(uintmax_t)> limits) {
    std::lock_guard<std::mutex> lock(LimitsMutex());
    LimitsOverride() = std::move(limits);
}

namespace {

DicomReadLimits LimitsFor(const std::string& path) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    return DicomReadLimitsFor(ec ? 0 : size);
}

Clock::time_point DeadlineAfter(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Asks the program for the file; false when it cannot take the request.
bool AskAhead(platform::ChildProcess& child, const std::string& path, AheadRead& ahead) {
    ahead.path = path;
    ahead.stamp = FileStamp::Of(path);
    ahead.limits = LimitsFor(path);
    ahead.deadline = DeadlineAfter(ahead.limits.seconds);
    if (SendDicomRequest(child.Channel(), path, ahead.limits.cpuSeconds)) return true;
    ahead = AheadRead();
    return false;
}

}  // namespace

DicomProcessRead ReadDicomImageInChild(const std::string& path, const std::string& programFolder,
                                       const std::vector<std::string>& nextPaths) {
    DicomProcessRead read;
    const std::string program = programFolder + "/" + kDicomReaderProgram;
    read.program = program;
    AheadRead request;
    request.limits = LimitsFor(path);
    request.deadline = DeadlineAfter(request.limits.seconds);
    platform::ChildLimits limits;
    limits.addressSpaceBytes = request.limits.addressSpaceBytes;
    IdlePrograms& programs = IdlePrograms::Instance();
    // An idle program may have ended meanwhile; the request then goes to a new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        AheadRead ahead;
        std::unique_ptr<platform::ChildProcess> child =
            programs.Take(program, limits.addressSpaceBytes, path, ahead);
        const bool askedAhead = !ahead.path.empty();
        const bool reused = child != nullptr && !askedAhead;
        if (askedAhead) request = ahead;
        read.limits = request.limits;
        if (!child) child = platform::ChildProcess::Start({program}, {}, limits);
        if (!child) {
            read.end = DicomProcessEnd::NotStarted;
            return read;
        }
        if (!askedAhead && !SendDicomRequest(child->Channel(), path, read.limits.cpuSeconds)) {
            if (reused) continue;
            EndFromChild(child->Finish(1), read);
            return read;
        }
        // The next files no program reads yet are asked for now: the first of this program, which
        // turns to it as soon as it has replied for this one, the others of programs of their own.
        AheadRead next;
        bool nextAsked = true;
        for (const std::string& nextPath : nextPaths) {
            if (nextPath == path || programs.Reading(program, limits.addressSpaceBytes, nextPath)) continue;
            if (next.path.empty() && nextAsked) {
                nextAsked = AskAhead(*child, nextPath, next);
                continue;
            }
            std::unique_ptr<platform::ChildProcess> other =
                programs.TakeIdle(program, limits.addressSpaceBytes);
            if (!other) other = platform::ChildProcess::Start({program}, {}, limits);
            AheadRead asked;
            if (other && AskAhead(*other, nextPath, asked))
                programs.Give(program, limits.addressSpaceBytes, std::move(other), std::move(asked));
        }
        for (;;) {
            const double left = std::chrono::duration<double>(request.deadline - Clock::now()).count();
            pollfd channel{child->Channel(), POLLIN, 0};
            const int ready = poll(&channel, 1, int(std::clamp(std::ceil(left * 1000), 0.0, 1000.0)));
            if (ready > 0) break;
            if (left <= 0) {
                child->Finish(0);
                read.end = DicomProcessEnd::TimedOut;
                return read;
            }
        }
        DicomImage image;
        const DicomReplyStatus status = ReceiveDicomReply(child->Channel(), image);
        if (status == DicomReplyStatus::Closed) {
            // It ended on the file: how, the system says once it is reaped.
            EndFromChild(child->Finish(5), read);
            return read;
        }
        if (status == DicomReplyStatus::Malformed) {
            read.end = DicomProcessEnd::BadReply;
            return read;
        }
        read.end = DicomProcessEnd::Replied;
        ShowVtkMessages(image);
        read.image = std::move(image);
        // After a failed read the program is ended, with what it was asked for next: a damaged file
        // may have left its libraries' memory damaged too. So is one that could not take the next
        // request. The next read's time starts now, when the program turns to it.
        if (read.image.ok && nextAsked) {
            if (!next.path.empty()) next.deadline = DeadlineAfter(next.limits.seconds);
            programs.Give(program, limits.addressSpaceBytes, std::move(child), std::move(next));
        }
        return read;
    }
    read.end = DicomProcessEnd::NotStarted;
    return read;
}

void SetDicomReadInThisProcess(bool inThisProcess) {
    readInThisProcess = inThisProcess;
}

bool DicomReadInThisProcess() {
    return readInThisProcess;
}

std::string DicomFailureReason(const DicomProcessRead& read) {
    wxString reason;
    switch (read.end) {
        case DicomProcessEnd::Replied:
            if (read.image.ok) return std::string();
            if (read.image.outOfMemory) {
                DicomProcessRead memory;
                memory.end = DicomProcessEnd::MemoryLimit;
                memory.limits = read.limits;
                return DicomFailureReason(memory);
            }
            if (read.image.refusal == DicomRefusal::FramesPastData)
                reason = wxString::Format(
                    _("The file declares %llu frames, far more than the %llu its data can hold"),
                    static_cast<unsigned long long>(read.image.declared),
                    static_cast<unsigned long long>(read.image.available));
            else if (read.image.refusal == DicomRefusal::ImageTooLarge)
                reason = wxString::Format(_("The image would take %s, more than the %s one image may take"),
                                          Gigabytes(read.image.declared), Gigabytes(read.image.available));
            else if (read.image.reason.empty())
                reason = _("The file holds no image");
            break;
        case DicomProcessEnd::NotStarted:
            reason = wxString::Format(_("The DICOM reader program '%s' could not be started"),
                                      wxString::FromUTF8(read.program));
            break;
        case DicomProcessEnd::Crashed:
            reason = wxString::Format(_("The DICOM reader crashed on the file (signal %d)"), read.signal);
            break;
        case DicomProcessEnd::TimedOut:
            reason = wxString::Format(_("The DICOM reader did not finish reading the file within %d seconds"),
                                      int(std::ceil(read.limits.seconds)));
            break;
        case DicomProcessEnd::CpuLimit:
            reason = wxString::Format(
                _("The DICOM reader ran past its limit of %d seconds of CPU time on the file"),
                int(std::ceil(read.limits.cpuSeconds)));
            break;
        case DicomProcessEnd::MemoryLimit:
            reason =
                read.limits.addressSpaceBytes > 0
                    ? wxString::Format(_("The file needs more memory than the DICOM reader may take (%s)"),
                                       Gigabytes(read.limits.addressSpaceBytes))
                    : wxString(_("The file needs more memory than there is"));
            break;
        case DicomProcessEnd::BadReply:
            reason = _("The DICOM reader gave back no readable image");
            break;
    }
    return reason.utf8_string();
}
