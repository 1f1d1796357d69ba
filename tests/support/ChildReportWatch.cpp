/*
 * Puts a pipe in place of the process's standard error and forks a copier that sends what arrives
 * both to the original stream and to a file in a temporary folder. Each look writes a numbered
 * sync line into the pipe, waits up to ten seconds for it to show up in the file, and parses the
 * text up to it. The file offset and the sync counter carry over from one look to the next, so
 * text already looked at is not parsed again.
 */
#include "support/ChildReportWatch.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "support/SanitizerReports.h"

namespace zeblin::test {

namespace {

// Written into the stream after a test, so that the copy is known to hold everything before it; the
// copier leaves it out of what it passes on.
constexpr char kSyncStart = '\x1f';

std::string CopyPath(const std::string& folder) {
    return folder + "/stderr";
}

// Carries on after a signal or a partial write; on any other error the rest is dropped and the
// caller is not told.
void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        data += written;
        size -= size_t(written);
    }
}

// The copier: passes what arrives on `in` to `out`, the sync lines left out, and all of it to `copy`,
// until every writer has closed the stream.
[[noreturn]] void Copy(int in, int out, int copy) {
    std::string pending;  // a line that may be a sync line, not yet whole
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        WriteAll(copy, buffer, size_t(got));
        pending.append(buffer, size_t(got));
        size_t from = 0;
        // Ordinary text goes out at once, even without its newline; only an unfinished sync line
        // is held back. A read of "ab\n\x1f3" passes on "ab\n" and keeps "\x1f3", and when "\n"
        // follows the whole sync line is dropped.
        while (from < pending.size()) {
            const size_t end = pending.find('\n', from);
            if (pending[from] == kSyncStart) {
                if (end == std::string::npos) break;  // the rest of it comes with the next read
            } else {
                const size_t stop = end == std::string::npos ? pending.size() : end + 1;
                WriteAll(out, pending.data() + from, stop - from);
                from = stop;
                continue;
            }
            from = end + 1;
        }
        pending.erase(0, from);
    }
    WriteAll(out, pending.data(), pending.size());
    // Skips the exit handlers and static destructors inherited from the test process, which are
    // the parent's to run.
    _exit(0);
}

std::string FirstFrame(const SanitizerReport& report) {
    if (report.stacks.empty()) return "";
    // Frames of the sanitizer runtime itself, such as those in libasan.so, are passed over.
    for (const SanitizerFrame& frame : report.stacks[report.accessStacks.front()])
        if (frame.module.rfind("lib", 0) != 0 || frame.module.find("san.so") == std::string::npos)
            return " in " + frame.function + (frame.module.empty() ? "" : " (" + frame.module + ")");
    return "";
}

}  // namespace

std::unique_ptr<ChildReportWatch> ChildReportWatch::Start() {
    std::string folder = (std::filesystem::temp_directory_path() / "zeblin-child-reports-XXXXXX").string();
    if (!mkdtemp(folder.data())) return nullptr;
    // From here on an early return also removes the folder, through the destructor.
    std::unique_ptr<ChildReportWatch> watch(new ChildReportWatch(folder));
    const int copy = open(CopyPath(folder).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int stream[2];
    if (copy < 0 || pipe2(stream, O_CLOEXEC) != 0) return nullptr;
    // Keeps the original stream under a number of 3 or more, closed on exec so that child programs
    // get only the pipe.
    const int out = fcntl(2, F_DUPFD_CLOEXEC, 3);
    fflush(stderr);
    const pid_t copier = out < 0 ? -1 : fork();
    if (copier == 0) {
        // While the copier held a write end itself, its read would never report the end of the
        // stream.
        close(stream[1]);
        Copy(stream[0], out, copy);
    }
    close(stream[0]);
    close(copy);
    if (copier < 0 || dup2(stream[1], 2) < 0) {
        close(stream[1]);
        if (out >= 0) close(out);
        return nullptr;
    }
    close(stream[1]);
    close(out);
    return watch;
}

ChildReportWatch::~ChildReportWatch() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void ChildReportWatch::OnTestEnd(const ::testing::TestInfo&) {
    for (const std::string& report : OursSinceLastLook())
        ADD_FAILURE() << "A sanitizer stopped a child program in our code:\n" << report;
}

bool ChildReportWatch::FaultsAfterTheTests() {
    const std::vector<std::string> ours = OursSinceLastLook();
    for (const std::string& report : ours)
        fprintf(stderr, "A sanitizer stopped a child program in our code after the tests:\n%s",
                report.c_str());
    return !ours.empty();
}

std::vector<std::string> ChildReportWatch::OursSinceLastLook() {
    // The closing newline keeps sync 1 from being found inside sync 11.
    const std::string sync = kSyncStart + std::to_string(++syncs_) + "\n";
    WriteAll(2, sync.data(), sync.size());
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    size_t synced = std::string::npos;
    while (synced == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(CopyPath(folder_), std::ios::binary);
        in.seekg(std::streamoff(readUpTo_));
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        synced = text.find(sync);
        if (synced == std::string::npos) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // What follows the sync line stays for the next look; after a timeout all the text read so far
    // is used.
    if (synced != std::string::npos) text.erase(synced + sync.size());
    readUpTo_ += text.size();

    std::vector<std::string> ours;
    for (const SanitizerReport& report : ParseSanitizerLog(text)) {
        if (MadeByOurCode(report))
            ours.push_back(report.text);
        else
            fprintf(stderr, "A child program stopped in a library, as on a damaged file: %s%s\n",
                    report.headline.c_str(), FirstFrame(report).c_str());
    }
    return ours;
}

}  // namespace zeblin::test
