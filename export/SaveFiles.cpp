#include "export/SaveFiles.h"

#include <sys/resource.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/PathText.h"

namespace {

constexpr auto kAnswerInterval = std::chrono::milliseconds(100);
// How often a commit on its thread asks answering, which answers the dialog when it is due.
constexpr auto kAskInterval = std::chrono::milliseconds(20);

// Every file of a save holds a descriptor until the save is put in place; a case of many parts needs
// more than a desktop's usual soft limit of open files, and the hard limit is there for the taking.
bool RaiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return false;
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

}  // namespace

bool AnswerClock::Due() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < kAnswerInterval) return false;
    last_ = now;
    return true;
}

SaveFiles::~SaveFiles() {
    Discard();
}

platform::FileReplacement* SaveFiles::Begin(const wxString& path, int& error) {
    error = 0;
    const std::string bytes = PathBytes(path);
    if (bytes.empty()) {
        error = path.empty() ? ENOENT : EILSEQ;
        return nullptr;
    }
    for (auto it = files_.begin(); it != files_.end(); ++it)
        if (it->path == path) {
            files_.erase(it);  // the later write of the same file is the one that counts
            break;
        }
    auto replacement = std::make_unique<platform::FileReplacement>(bytes);
    platform::ReplaceFileResult begun = replacement->Begin();
    if (!begun && begun.error == EMFILE && RaiseOpenFileLimit()) {
        replacement = std::make_unique<platform::FileReplacement>(bytes);
        begun = replacement->Begin();
    }
    if (!begun) {
        error = begun.error;
        return nullptr;
    }
    files_.push_back(File{path, std::move(replacement)});
    return files_.back().replacement.get();
}

bool SaveFiles::Holds(const wxString& path) const {
    for (const File& file : files_)
        if (file.path == path) return true;
    return false;
}

std::vector<wxString> SaveFiles::Paths() const {
    std::vector<wxString> paths;
    for (const File& file : files_) paths.push_back(file.path);
    return paths;
}

void SaveFiles::Discard() {
    files_.clear();  // each replacement discards its new file as it goes
}

SaveFiles::Outcome SaveFiles::CommitFiles(wxString& failedPath, int& error,
                                          const std::function<bool(bool renaming)>& goOn) {
    for (File& file : files_) {
        if (!goOn(false)) return Outcome::Cancelled;
        if (const int failure = file.replacement->Sync()) {
            failedPath = file.path;
            error = failure;
            return Outcome::Failed;
        }
    }
    if (!goOn(true)) return Outcome::Cancelled;
    for (File& file : files_) {
        const platform::ReplaceFileResult result = file.replacement->Commit();
        if (!result) {
            failedPath = file.path;
            error = result.error;
            return Outcome::Failed;
        }
    }
    return Outcome::Written;
}

SaveFiles::Outcome SaveFiles::Commit(wxString& failedPath, int& error,
                                     const std::function<bool()>& answering) {
    error = 0;
    Outcome outcome = Outcome::Written;
    if (!answering) {
        outcome = CommitFiles(failedPath, error, [](bool) { return true; });
    } else {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false, cancelled = false, renaming = false;
        std::thread disk([&] {
            const Outcome result = CommitFiles(failedPath, error, [&](bool next) {
                std::lock_guard<std::mutex> lock(mutex);
                renaming = next && !cancelled;
                return !cancelled;
            });
            std::lock_guard<std::mutex> lock(mutex);
            outcome = result;
            finished = true;
            done.notify_all();
        });
        std::unique_lock<std::mutex> lock(mutex);
        while (!done.wait_for(lock, kAskInterval, [&] { return finished; })) {
            // The dialog runs the toolkit's events: not under the lock the disk thread waits for.
            lock.unlock();
            const bool goOn = answering();
            lock.lock();
            if (!goOn && !renaming) cancelled = true;
        }
        lock.unlock();
        disk.join();
    }
    files_.clear();
    return outcome;
}
