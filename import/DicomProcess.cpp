#include "import/DicomProcess.h"

#include <poll.h>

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

// The programs that wait for their next file, each with the address space it was started with.
class IdlePrograms {
  public:
    static IdlePrograms& Instance() {
        // Never destroyed: a loader thread may still hand a program back while the process ends.
        static IdlePrograms* programs = new IdlePrograms;
        return *programs;
    }

    // An idle program of this folder and address space that still runs, or null.
    std::unique_ptr<platform::ChildProcess> Take(const std::string& program, uint64_t addressSpace) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < idle_.size(); ++i) {
            if (idle_[i].program != program || idle_[i].addressSpace != addressSpace) continue;
            std::unique_ptr<platform::ChildProcess> child = std::move(idle_[i].child);
            idle_.erase(idle_.begin() + long(i));
            if (child->Running()) return child;
            --i;
        }
        return nullptr;
    }

    void Give(const std::string& program, uint64_t addressSpace,
              std::unique_ptr<platform::ChildProcess> child) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Two loads at a time keep two; more would only wait.
        if (idle_.size() >= 2) idle_.erase(idle_.begin());
        idle_.push_back({program, addressSpace, std::move(child)});
    }

  private:
    struct Idle {
        std::string program;
        uint64_t addressSpace;
        std::unique_ptr<platform::ChildProcess> child;
    };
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

DicomProcessRead ReadDicomImageInChild(const std::string& path, const std::string& programFolder) {
    DicomProcessRead read;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    read.limits = DicomReadLimitsFor(ec ? 0 : size);
    const std::string program = programFolder + "/" + kDicomReaderProgram;
    read.program = program;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(read.limits.seconds));
    platform::ChildLimits limits;
    limits.addressSpaceBytes = read.limits.addressSpaceBytes;
    // An idle program may have ended meanwhile; the request then goes to a new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<platform::ChildProcess> child =
            IdlePrograms::Instance().Take(program, limits.addressSpaceBytes);
        const bool reused = child != nullptr;
        if (!child) child = platform::ChildProcess::Start({program}, {}, limits);
        if (!child) {
            read.end = DicomProcessEnd::NotStarted;
            return read;
        }
        if (!SendDicomRequest(child->Channel(), path, read.limits.cpuSeconds)) {
            if (reused) continue;
            EndFromChild(child->Finish(1), read);
            return read;
        }
        for (;;) {
            const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
            if (left <= 0) {
                child->Finish(0);
                read.end = DicomProcessEnd::TimedOut;
                return read;
            }
            pollfd channel{child->Channel(), POLLIN, 0};
            const int ready = poll(&channel, 1, int(std::min(std::ceil(left * 1000), 1000.0)));
            if (ready > 0) break;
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
        if (read.image.ok) IdlePrograms::Instance().Give(program, limits.addressSpaceBytes, std::move(child));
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
