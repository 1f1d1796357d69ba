#include "import/DicomProcess.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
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
// those reading a file ahead. A thread of their own watches them: one that ends meanwhile (killed, or
// out of its limits) is reaped at once, not when the next read finds it, so that it leaves no zombie;
// one that ends while it reads ahead keeps how it ended for the read of that file.
class IdlePrograms {
  public:
    static IdlePrograms& Instance() {
        // Never destroyed: a loader thread may still hand a program back while the process ends, and
        // the watch runs until then.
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
            AheadRead asked = std::move(idle.ahead);
            std::unique_ptr<platform::ChildProcess> child = TakeLocked(i);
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
        if (idle_.size() >= 4) TakeLocked(0);
        idle_.push_back({program, addressSpace, std::move(child), std::move(ahead)});
        if (wake_ < 0) StartWatchLocked();
        WakeLocked();
    }

  private:
    struct Idle {
        std::string program;
        uint64_t addressSpace;
        std::unique_ptr<platform::ChildProcess> child;
        AheadRead ahead;
        bool ended = false;  // reaped by the watch, its end kept
    };

    // Takes the program out of the list; the watch lets go of its channel before the caller closes it.
    std::unique_ptr<platform::ChildProcess> TakeLocked(size_t i) {
        std::unique_ptr<platform::ChildProcess> child = std::move(idle_[i].child);
        idle_.erase(idle_.begin() + long(i));
        WakeLocked();
        return child;
    }

    std::unique_ptr<platform::ChildProcess> TakeIdleLocked(const std::string& program,
                                                           uint64_t addressSpace) {
        for (size_t i = 0; i < idle_.size(); ++i) {
            if (idle_[i].program != program || idle_[i].addressSpace != addressSpace ||
                !idle_[i].ahead.path.empty())
                continue;
            std::unique_ptr<platform::ChildProcess> child = TakeLocked(i--);
            if (child->Running()) return child;
        }
        return nullptr;
    }

    void WakeLocked() {
        if (wake_ < 0) return;
        const uint64_t one = 1;
        const ssize_t written = write(wake_, &one, sizeof one);
        (void)written;
    }

    void StartWatchLocked() {
        wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_ < 0) return;  // without a watch an ended program is reaped when it is next taken
        std::thread([this] { Watch(); }).detach();
    }

    // Waits for a channel to close (no events asked: only its hang-up wakes the poll) or for the list to
    // change, and reaps what has ended.
    void Watch() {
        std::vector<pollfd> fds;
        for (;;) {
            fds.assign(1, pollfd{wake_, POLLIN, 0});
            {
                std::lock_guard<std::mutex> lock(mutex_);
                for (const Idle& idle : idle_)
                    if (!idle.ended) fds.push_back(pollfd{idle.child->Channel(), 0, 0});
            }
            if (poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[0].revents & POLLIN) {
                uint64_t count = 0;
                const ssize_t n = read(wake_, &count, sizeof count);
                (void)n;
                continue;  // the list changed: the channels polled may not be its own any more
            }
            std::vector<std::unique_ptr<platform::ChildProcess>> ended;
            bool ending = false;  // a program closed its channel but has not ended yet
            {
                std::lock_guard<std::mutex> lock(mutex_);
                for (size_t i = 0; i < idle_.size(); ++i) {
                    Idle& idle = idle_[i];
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
            if (ending) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::mutex mutex_;
    std::vector<Idle> idle_;
    int wake_ = -1;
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

// A size in the unit that shows it best: bytes, KB, MB or GB.
std::string Size(uint64_t bytes) {
    if (bytes < 1024)
        return wxString::Format(_("%llu bytes"), static_cast<unsigned long long>(bytes)).utf8_string();
    if (bytes < (uint64_t(1) << 20)) return wxString::Format("%.1f KB", double(bytes) / 1024).utf8_string();
    if (bytes < (uint64_t(1) << 30))
        return wxString::Format("%.1f MB", double(bytes) / double(1u << 20)).utf8_string();
    return Gigabytes(bytes);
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
            else if (read.image.refusal == DicomRefusal::PixelDataShort)
                reason =
                    wxString::Format(_("The file declares %s of pixel data, far more than the %s it holds"),
                                     Size(read.image.declared), Size(read.image.available));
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
