/*
 * Runs a file read in a separate reader process and turns whatever becomes of that process into
 * one result. A read takes an idle program or starts one, sends it the request, then polls its
 * channel for progress, partial replies and the last reply until a deadline, a cancel or the
 * program's end. After a read the program is kept for reuse only if the file was read
 * successfully. A replaceable runner, guarded by a mutex, can stand in for this path, and the
 * dialog wrapper feeds its callbacks into whichever one is used.
 */
#include "import/VtkProcess.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/string.h>

#include "import/ChildVtkMessages.h"
#include "import/ReaderContext.h"
#include "import/VtkFileRead.h"
#include "platform/KnownFolders.h"
#include "platform/Processes.h"

namespace {

std::mutex& RunnerMutex() {
    static std::mutex mutex;
    return mutex;
}

// The reference is to shared state, so callers hold RunnerMutex for as long as they use it. Being
// a local static, the runner is built on first use and starts out empty, which means the default.
VtkFormatRunner& Runner() {
    static VtkFormatRunner runner;
    return runner;
}

// Units are binary: 1610612736 bytes give "1.5 GB".
std::string Gigabytes(uint64_t bytes) {
    return wxString::Format("%.1f GB", double(bytes) / double(1u << 30)).utf8_string();
}

// The bytes the read takes: an LS-DYNA database's family members ("d3plot01", "d3plot02"...) are read
// with its root file.
uintmax_t RequestedBytes(const VtkReadRequest& request) {
    std::error_code ec;
    uintmax_t bytes = std::filesystem::file_size(request.path, ec);
    // On an error file_size returns the largest uintmax_t, which would otherwise pass for an
    // enormous file.
    if (ec) bytes = 0;
    // For other formats the condition fails at once and only the file itself counts. For a
    // database the sum stops at the first gap: with members 01, 02 and 04 present, the root, 01
    // and 02 are counted.
    for (int member = 1; request.format == VtkReadFormat::D3plot && member < 100; ++member) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%02d", member);
        const uintmax_t size = std::filesystem::file_size(request.path + suffix, ec);
        if (ec) break;
        bytes += size;
    }
    return bytes;
}

// How often the reader hears of a read, whether the program reports progress or not: often enough for
// Cancel to be noticed at once.
constexpr int kTickMilliseconds = 100;

}  // namespace

VtkProcessRead ReadVtkFormatInChild(const VtkReadRequest& asked, const std::string& programFolder,
                                    const std::function<bool(double)>& progress,
                                    const std::function<bool()>& keepWaiting, const VtkReplyHandler& more) {
    VtkProcessRead read;
    const std::string program = programFolder + "/" + kVtkReaderProgram;
    read.program = program;
    read.limits = ReaderProgramLimitsFor(RequestedBytes(asked));
    VtkReadRequest request = asked;
    // The CPU limit travels with the request because one program serves several reads, while the
    // address space limit is given when the process starts.
    request.cpuSeconds = read.limits.cpuSeconds;
    request.progress = static_cast<bool>(progress);
    platform::ChildLimits limits;
    limits.addressSpaceBytes = read.limits.addressSpaceBytes;
    IdleReaderPrograms& programs = IdleReaderPrograms::Instance();
    // An idle program may have ended meanwhile; the request then goes to a new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The address space limit is part of what is asked for, since a program that is already
        // running was started with its own.
        std::unique_ptr<platform::ChildProcess> child = programs.TakeIdle(program, limits.addressSpaceBytes);
        const bool reused = child != nullptr;
        if (!child) child = platform::ChildProcess::Start({program}, {}, limits);
        if (!child) {
            read.end = ReaderProgramEnd::NotStarted;
            return read;
        }
        if (!SendVtkReadRequest(child->Channel(), request)) {
            // The failed program is dropped and the second attempt begins. A new program that
            // cannot take the request is not retried, as its end says something about the program
            // itself.
            if (reused) continue;
            read.end = EndOfSilentProgram(child->Finish(1), read.signal);
            return read;
        }
        // Set once per attempt, so neither progress nor partial replies extend the time allowed.
        const ReaderClock::time_point deadline = DeadlineAfter(read.limits.seconds);
        double fraction = 0;
        for (;;) {
            const double left = std::chrono::duration<double>(deadline - ReaderClock::now()).count();
            pollfd channel{child->Channel(), POLLIN, 0};
            // Waits for the shorter of one tick and the time left: 5 s left gives 100 ms, 0.0304 s
            // gives 31 ms, and a passed deadline gives 0. Rounding down would turn the last
            // fraction of a millisecond into a wait of 0 and spin until the deadline.
            const int ready =
                poll(&channel, 1, int(std::clamp(std::ceil(left * 1000), 0.0, double(kTickMilliseconds))));
            // Covers both a tick without a message and a poll that failed, for instance on a
            // signal; either way the deadline and the callbacks are consulted before waiting
            // again.
            if (ready <= 0) {
                if (left <= 0) {
                    child->Finish(0);
                    read.end = ReaderProgramEnd::TimedOut;
                    return read;
                }
                if ((keepWaiting && !keepWaiting()) || (progress && !progress(fraction))) {
                    // Cancel ends the program at once, whatever it is doing.
                    read.end = ReaderProgramEnd::Stopped;
                    return read;
                }
                continue;
            }
            VtkReadResult result;
            const VtkMessageStatus status = ReceiveVtkMessage(child->Channel(), fraction, result);
            if (status == VtkMessageStatus::Progress) {
                // The same question as on a silent tick, now with the fraction just received.
                // keepWaiting comes first, so progress is not called once the load is to stop.
                if ((keepWaiting && !keepWaiting()) || (progress && !progress(fraction))) {
                    read.end = ReaderProgramEnd::Stopped;
                    return read;
                }
                continue;
            }
            if (status == VtkMessageStatus::Closed) {
                // It ended on the file: how, the system says once it is reaped.
                read.end = EndOfSilentProgram(child->Finish(5), read.signal);
                return read;
            }
            if (status == VtkMessageStatus::Malformed) {
                read.end = ReaderProgramEnd::BadReply;
                return read;
            }
            ShowChildVtkMessages(result.vtkMessages);
            if (result.more) {
                // An empty handler refuses as well: a caller that did not expect several data sets
                // gets Stopped rather than only the last of them.
                if (!more || !more(result)) {
                    read.end = ReaderProgramEnd::Stopped;
                    return read;
                }
                continue;
            }
            read.end = ReaderProgramEnd::Replied;
            // From here on the outcome must be read from read.result, since result has been moved
            // from.
            read.result = std::move(result);
            // After a failed read the program is ended: a damaged file may have left its libraries'
            // memory damaged too.
            if (read.result.outcome == VtkReadResult::Outcome::Read)
                programs.Give(program, limits.addressSpaceBytes, std::move(child));
            return read;
        }
    }
    // Reached only when both attempts took an idle program and neither could be sent the request.
    read.end = ReaderProgramEnd::NotStarted;
    return read;
}

VtkProcessRead ReadVtkFormatAsTheProgramWould(const VtkReadRequest& request,
                                              const std::function<bool(double)>& progress,
                                              const VtkReplyHandler& more) {
    VtkProcessRead read;
    // Stands unless a reply changes it, so a failed socketpair or a request served without any
    // reply counts as BadReply.
    read.end = ReaderProgramEnd::BadReply;
    int pair[2];
    // SOCK_SEQPACKET keeps message boundaries, so one receive takes one whole message.
    // SOCK_CLOEXEC keeps the two ends out of programs started meanwhile.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return read;
    // Each reply goes through the channel and is taken at once, as the reader takes the program's.
    ServeVtkReadRequest(request, progress, [&](VtkReadResult& reply) {
        double fraction = 0;
        VtkReadResult received;
        // The order matters: receiving is tried only after a successful send, as nothing would
        // arrive otherwise and the same thread would wait on itself.
        if (!SendVtkReadReply(pair[1], reply) ||
            ReceiveVtkMessage(pair[0], fraction, received) != VtkMessageStatus::Received) {
            read.end = ReaderProgramEnd::BadReply;
            return false;
        }
        if (received.more) {
            // True lets the serving go on to the next data set; the last reply, which has more
            // unset, is the one kept in read.
            if (more && more(received)) return true;
            read.end = ReaderProgramEnd::Stopped;
            return false;
        }
        read.end = ReaderProgramEnd::Replied;
        read.result = std::move(received);
        return true;
    });
    // Both ends stay open until serving has returned, because each reply uses the pair again.
    close(pair[0]);
    close(pair[1]);
    return read;
}

VtkFormatRunner SetVtkFormatRunner(VtkFormatRunner runner) {
    std::lock_guard<std::mutex> lock(RunnerMutex());
    // The old runner is moved out before the new one goes in, all under one lock, so a caller can
    // restore exactly what it replaced.
    VtkFormatRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

VtkProcessRead ReadVtkFormat(const VtkReadRequest& request, const std::function<bool(double)>& progress,
                             const std::function<bool()>& keepWaiting, const VtkReplyHandler& more) {
    // The runner is copied under the lock and called outside it. Holding the mutex during a read
    // would make parallel reads wait for each other, and a runner that called SetVtkFormatRunner
    // would deadlock.
    VtkFormatRunner runner;
    {
        std::lock_guard<std::mutex> lock(RunnerMutex());
        runner = Runner();
    }
    if (runner) return runner(request, progress, keepWaiting, more);
    return ReadVtkFormatInChild(request, platform::ProgramFolder(), progress, keepWaiting, more);
}

std::string VtkProcessFailureReason(const VtkProcessRead& read) {
    wxString reason;
    switch (read.end) {
        // Leaves reason empty: a reply carries its own outcome, and a stopped read is no failure
        // to report.
        case ReaderProgramEnd::Replied:
        case ReaderProgramEnd::Stopped:
            break;
        case ReaderProgramEnd::NotStarted:
            reason = wxString::Format(_("The VTK reader program '%s' could not be started"),
                                      wxString::FromUTF8(read.program));
            break;
        case ReaderProgramEnd::Crashed:
            reason = wxString::Format(_("The VTK reader crashed on the file (signal %d)"), read.signal);
            break;
        case ReaderProgramEnd::TimedOut:
            // Rounded up to whole seconds, so a limit of 7.2 is shown as 8.
            reason = wxString::Format(_("The VTK reader did not finish reading the file within %d seconds"),
                                      int(std::ceil(read.limits.seconds)));
            break;
        case ReaderProgramEnd::CpuLimit:
            reason =
                wxString::Format(_("The VTK reader ran past its limit of %d seconds of CPU time on the file"),
                                 int(std::ceil(read.limits.cpuSeconds)));
            break;
        case ReaderProgramEnd::MemoryLimit:
            // A limit of 0 means none was set, so there is no figure to show.
            reason = read.limits.addressSpaceBytes > 0
                         ? wxString::Format(_("The file needs more memory than the VTK reader may take (%s)"),
                                            Gigabytes(read.limits.addressSpaceBytes))
                         : wxString(_("The file needs more memory than there is"));
            break;
        case ReaderProgramEnd::BadReply:
            reason = _("The VTK reader gave back no readable data");
            break;
    }
    return reason.utf8_string();
}

void PrepareVtkReaderProgram() {
    {
        std::lock_guard<std::mutex> lock(RunnerMutex());
        // A replaced runner may not use the program at all, so none is started for it.
        if (Runner()) return;
    }
    const std::string program = platform::ProgramFolder() + "/" + kVtkReaderProgram;
    platform::ChildLimits limits;
    // The file is not known here, so the program gets the limit for a size of 0; a read asks for
    // an idle one with the limit for its own size.
    limits.addressSpaceBytes = ReaderProgramLimitsFor(0).addressSpaceBytes;
    IdleReaderPrograms& programs = IdleReaderPrograms::Instance();
    // Taking a waiting program and giving it back below shows that one exists without starting
    // another. A failed start is passed over, because the read itself starts a program and reports
    // the failure.
    std::unique_ptr<platform::ChildProcess> child = programs.TakeIdle(program, limits.addressSpaceBytes);
    if (!child) child = platform::ChildProcess::Start({program}, {}, limits);
    if (child) programs.Give(program, limits.addressSpaceBytes, std::move(child));
}

VtkProcessRead ReadInVtkReaderProgram(ReaderContext& context, const wxString& fileName,
                                      const VtkReadRequest& request, bool showProgress, bool& cancelled) {
    cancelled = false;
    ReaderReporter& reporter = context.reporter;
    // The dialog moves at most ten times a second, and at least that often while the program says
    // nothing, so that Cancel is noticed.
    int percent = -1;
    // Not read until percent has left -1, so the first call gets through whatever this holds.
    ReaderClock::time_point lastUpdate;
    // Stays empty without a dialog, which also tells the program that no progress is wanted.
    std::function<bool(double)> progress;
    if (showProgress) {
        reporter.StartProgress(wxString::Format(_("Reading %s"), wxFileName(fileName).GetFullName()),
                               wxString::Format(_("%d%% processed."), 0));
        progress = [&](double fraction) {
            // A fraction of 0.427 shows 42, and 1.0 shows 99, so the dialog does not reach 100
            // while the read is still going on.
            const int now = std::clamp(int(fraction * 100.0), 0, 99);
            const ReaderClock::time_point time = ReaderClock::now();
            // A skipped update answers true, meaning carry on; the next call after the interval
            // asks the dialog again.
            if (percent >= 0 && time - lastUpdate < std::chrono::milliseconds(kTickMilliseconds)) return true;
            percent = now;
            lastUpdate = time;
            if (reporter.UpdateProgress(now, wxString::Format(_("%d%% processed."), now))) return true;
            // Set only by the dialog. A cancel of the load also ends the read as Stopped but
            // leaves this false, which lets the caller tell the two apart.
            cancelled = true;
            return false;
        };
    }
    // A cancel that comes while the program reads ends it; one from before is not this read's.
    const bool abortedBefore = context.Aborted();
    // If the load was already aborted, the callback answers true throughout and the read runs to
    // its end. The callbacks capture locals by reference, which holds because ReadVtkFormat has
    // finished with them when it returns.
    VtkProcessRead read =
        ReadVtkFormat(request, progress, [&] { return abortedBefore || !context.Aborted(); });
    if (showProgress) reporter.EndProgress();
    return read;
}
