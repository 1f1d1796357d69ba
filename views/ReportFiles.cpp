#include "views/ReportFiles.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <wx/filename.h>

#include "base/PathText.h"
#include "base/ReplacementStart.h"
#include "base/WriteFailure.h"
#include "platform/ReplaceFile.h"

namespace {

// How many files this process has open now.
size_t OpenDescriptors() {
    std::error_code ec;
    size_t count = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec))
        ++count;
    return count;
}

}  // namespace

ReportFiles::ReportFiles(size_t images) {
    // Each image waiting for the end holds one open file; a margin stays for everything else.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    const rlim_t wanted = static_cast<rlim_t>(OpenDescriptors() + images + 64);
    if (wanted <= limit.rlim_cur) return;
    savedLimit_ = limit.rlim_cur;
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
    raisedLimit_ = ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

ReportFiles::~ReportFiles() {
    images_.clear();
    document_.file.reset();
    if (!raisedLimit_) return;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    limit.rlim_cur = static_cast<rlim_t>(savedLimit_);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

int ReportFiles::BeginDocument(const wxString& path) {
    document_.path = path;
    document_.file = std::make_unique<platform::FileReplacement>(PathBytes(path));
    const int error = BeginReplacement(*document_.file);
    if (error) document_.file.reset();
    return error;
}

std::ostream& ReportFiles::Document() {
    return document_.file->Stream();
}

int ReportFiles::DocumentError() const {
    return document_.file ? document_.file->Error() : EBADF;
}

ImageWriteResult ReportFiles::AddImage(const wxString& path, vtkImageData* image) {
    auto file = std::make_unique<platform::FileReplacement>(PathBytes(path));
    if (const int error = BeginReplacement(*file)) return ImageWriteResult{VtkErrorCodeOf(error), error};
    const ImageWriteResult written = WriteImage(image, wxFileName(path).GetExt(), *file);
    if (!written) return written;
    // The same name twice (steps that share a file's name, fields that differ only in a separator):
    // the image written last is the one the file holds, as a file written twice would.
    auto same = std::find_if(images_.begin(), images_.end(), [&](const Entry& e) { return e.path == path; });
    if (same != images_.end()) images_.erase(same);
    images_.push_back(Entry{path, std::move(file)});
    return written;
}

bool ReportFiles::AnyExists() const {
    std::error_code ec;
    auto exists = [&](const Entry& e) {
        return std::filesystem::symlink_status(PathBytes(e.path), ec).type() !=
               std::filesystem::file_type::not_found;
    };
    return (document_.file && exists(document_)) || std::any_of(images_.begin(), images_.end(), exists);
}

ReportFiles::Failure ReportFiles::Commit(bool onlyNew, const std::function<void()>& step) {
    std::vector<Entry*> order;
    for (Entry& e : images_) order.push_back(&e);
    if (document_.file) order.push_back(&document_);
    std::vector<wxString> placed;
    for (Entry* e : order) {
        const platform::ReplaceFileResult done = onlyNew ? e->file->CommitNew() : e->file->Commit();
        if (!done) {
            // Nothing of a set that may replace nothing stays: what it put in place was new.
            if (onlyNew)
                for (const wxString& path : placed) ::unlink(PathBytes(path).c_str());
            return Failure{e->path, done.error};
        }
        placed.push_back(e->path);
        if (step) step();
    }
    return Failure();
}
