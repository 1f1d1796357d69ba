/*
 * Reads one DICOM file through a separate reader program and turns every way that can fail into an
 * end state and a sentence for the user. ReadDicomImageInChild takes a program from a shared pool
 * or starts one, sends it the path, waits for the reply under a deadline and gives the program
 * back only after a good read. While it waits, programs are already asked for the files expected
 * next, so a later call may find its request under way. DicomFailureReason words the result
 * afterwards from the end state, the limits and the image's refusal alone.
 */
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
#include "import/ReaderProgram.h"
#include "platform/Processes.h"

namespace {

// Atomic, so it can be set and read from different threads without a lock. ReadDicomImageInChild
// does not look at it: choosing between the two ways of reading is left to the caller.
std::atomic<bool> readInThisProcess{false};

using Clock = ReaderClock;
using IdlePrograms = IdleReaderPrograms;

// Fills both the end and the signal, since EndOfSilentProgram also writes read.signal, which the
// message for a crash prints.
void EndFromChild(const platform::ChildRun& run, DicomProcessRead& read) {
    read.end = EndOfSilentProgram(run, read.signal);
}

std::string Gigabytes(uint64_t bytes) {
    return wxString::Format("%.1f GB", double(bytes) / double(1u << 30)).utf8_string();
}

// A size in the unit that shows it best: bytes, KB, MB or GB.
std::string Size(uint64_t bytes) {
    // Each bound is exclusive: 1023 gives "1023 bytes", 1024 gives "1.0 KB" and 1048576 gives "1.0
    // MB".
    if (bytes < 1024)
        return wxString::Format(_("%llu bytes"), static_cast<unsigned long long>(bytes)).utf8_string();
    if (bytes < (uint64_t(1) << 20)) return wxString::Format("%.1f KB", double(bytes) / 1024).utf8_string();
    if (bytes < (uint64_t(1) << 30))
        return wxString::Format("%.1f MB", double(bytes) / double(1u << 20)).utf8_string();
    return Gigabytes(bytes);
}

}  // namespace

namespace {

DicomReadLimits LimitsFor(const std::string& path) {
    return ReaderProgramLimitsForFile(path);
}

// Asks the program for the file; false when it cannot take the request.
bool AskAhead(platform::ChildProcess& child, const std::string& path, AheadRead& ahead) {
    ahead.path = path;
    // The stamp is taken before the request goes out, so it describes the file as it was before
    // the program turned to it.
    ahead.stamp = FileStamp::Of(path);
    ahead.limits = LimitsFor(path);
    ahead.deadline = DeadlineAfter(ahead.limits.seconds);
    if (SendDicomRequest(child.Channel(), path, ahead.limits.cpuSeconds)) return true;
    // Emptied again because an empty path is how the callers recognise that no request is pending.
    ahead = AheadRead();
    return false;
}

}  // namespace

// A result with end Replied may still hold a failed read, so read.image.ok has to be checked as
// well. The paths in nextPaths are only a head start: one that cannot be asked for changes nothing
// in this result.
DicomProcessRead ReadDicomImageInChild(const std::string& path, const std::string& programFolder,
                                       const std::vector<std::string>& nextPaths) {
    DicomProcessRead read;
    const std::string program = programFolder + "/" + kDicomReaderProgram;
    read.program = program;
    AheadRead request;
    request.limits = LimitsFor(path);
    // Set once, before the attempts, so a second attempt does not get fresh time.
    request.deadline = DeadlineAfter(request.limits.seconds);
    platform::ChildLimits limits;
    limits.addressSpaceBytes = request.limits.addressSpaceBytes;
    IdlePrograms& programs = IdlePrograms::Instance();
    // An idle program may have ended meanwhile; the request then goes to a new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        AheadRead ahead;
        std::unique_ptr<platform::ChildProcess> child =
            programs.Take(program, limits.addressSpaceBytes, path, ahead);
        // A path in ahead means the program was sent this very file during an earlier call; the
        // request must not be sent twice, or a second reply would be left in the channel.
        const bool askedAhead = !ahead.path.empty();
        const bool reused = child != nullptr && !askedAhead;
        // The earlier request's limits and deadline replace those worked out above, since the
        // program is running under them.
        if (askedAhead) request = ahead;
        read.limits = request.limits;
        if (!child) child = platform::ChildProcess::Start({program}, {}, limits);
        if (!child) {
            read.end = DicomProcessEnd::NotStarted;
            return read;
        }
        if (!askedAhead && !SendDicomRequest(child->Channel(), path, read.limits.cpuSeconds)) {
            // Only a program taken idle earns another attempt. A new one that refuses its first
            // request has failed itself, and how it ended is reported.
            if (reused) continue;
            EndFromChild(child->Finish(1), read);
            return read;
        }
        // The next files no program reads yet are asked for now: the first of this program, which
        // turns to it as soon as it has replied for this one, the others of programs of their own.
        AheadRead next;
        // Turns false once this program fails to take a further request. The paths after that go
        // to other programs, and this one is not given back at the end.
        bool nextAsked = true;
        for (const std::string& nextPath : nextPaths) {
            // Skips the file being read now and those a pooled program is already working on, so
            // no file is asked for twice.
            if (nextPath == path || programs.Reading(program, limits.addressSpaceBytes, nextPath)) continue;
            if (next.path.empty() && nextAsked) {
                nextAsked = AskAhead(*child, nextPath, next);
                continue;
            }
            std::unique_ptr<platform::ChildProcess> other =
                programs.TakeIdle(program, limits.addressSpaceBytes);
            if (!other) other = platform::ChildProcess::Start({program}, {}, limits);
            AheadRead asked;
            // A program that did not start or did not take the request is dropped here without a
            // report; its file is read when its own turn comes.
            if (other && AskAhead(*other, nextPath, asked))
                programs.Give(program, limits.addressSpaceBytes, std::move(other), std::move(asked));
        }
        // A closed channel also makes poll return, so a program that dies ends the wait at once.
        // An interrupted poll returns -1 and goes round again with the time left worked out anew.
        for (;;) {
            const double left = std::chrono::duration<double>(request.deadline - Clock::now()).count();
            pollfd channel{child->Channel(), POLLIN, 0};
            // Waits at most a second a turn: 90 s left gives 1000 ms, 0.0004 s is rounded up to 1
            // ms rather than to a busy 0, and a passed deadline gives 0. That last look comes
            // before the check of the deadline, so a reply already there is still taken.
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
        // The channel can no longer be relied on to stand at the start of a reply, so the program
        // is not given back.
        if (status == DicomReplyStatus::Malformed) {
            read.end = DicomProcessEnd::BadReply;
            return read;
        }
        read.end = DicomProcessEnd::Replied;
        // Must come before the move below, which takes the messages along with the image.
        ShowChildVtkMessages(image.vtkMessages);
        read.image = std::move(image);
        // After a failed read the program is ended, with what it was asked for next: a damaged file
        // may have left its libraries' memory damaged too. So is one that could not take the next
        // request. The next read's time starts now, when the program turns to it.
        if (read.image.ok && nextAsked) {
            if (!next.path.empty()) next.deadline = DeadlineAfter(next.limits.seconds);
            // With an empty next the program goes back idle; otherwise it goes back as the one
            // reading that file.
            programs.Give(program, limits.addressSpaceBytes, std::move(child), std::move(next));
        }
        return read;
    }
    // Reached only when both attempts drew an idle program that would not take the request.
    read.end = DicomProcessEnd::NotStarted;
    return read;
}

void SetDicomReadInThisProcess(bool inThisProcess) {
    readInThisProcess = inThisProcess;
}

bool DicomReadInThisProcess() {
    return readInThisProcess;
}

// Returns an empty string for a good read, for Stopped, and for a failed read with no refusal
// whose own text stands in read.image.reason.
std::string DicomFailureReason(const DicomProcessRead& read) {
    wxString reason;
    switch (read.end) {
        case DicomProcessEnd::Replied:
            if (read.image.ok) return std::string();
            if (read.image.outOfMemory) {
                // Gives a reported lack of memory the same wording as a program ended by its
                // memory limit. The call goes one level deep, since the copy's end is no longer
                // Replied.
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
            else if (read.image.refusal == DicomRefusal::HeaderPastEnd)
                reason = wxString::Format(
                    _("An element of the file's header claims %s, more than the %s the file holds after it"),
                    Size(read.image.declared), Size(read.image.available));
            else if (read.image.refusal == DicomRefusal::NoPixelData)
                reason = wxString::Format(_("The file holds no image, only data of another kind (%s)"),
                                          wxString::FromUTF8(read.image.reason));
            else if (read.image.refusal == DicomRefusal::CutShort && read.image.declared > 0)
                reason = wxString::Format(
                    _("The file is cut short: it holds %s of the %s of pixel data it declares"),
                    Size(read.image.available), Size(read.image.declared));
            else if (read.image.refusal == DicomRefusal::CutShort)
                reason = _("The file is cut short before its pixel data");
            else if (read.image.refusal == DicomRefusal::DeflatedDamaged)
                reason = _("The file's deflated data is damaged");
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
            // Rounded up, so a limit of 12.3 seconds is shown as 13 and one below a second never
            // as 0.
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
        case DicomProcessEnd::Stopped:
            break;
    }
    return reason.utf8_string();
}
