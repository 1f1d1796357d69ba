#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace platform {

namespace {

bool WriteAll(int descriptor, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

ReplaceFileResult Failed(ReplaceFileResult::Stage stage, int error) {
    ReplaceFileResult result;
    result.stage = stage;
    result.error = error;
    return result;
}

}  // namespace

ReplaceFileResult ReplaceFileContents(const std::string& path, const std::string& bytes) {
    std::string target = path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) target = resolved;
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && ::access(target.c_str(), W_OK) != 0) return Failed(ReplaceFileResult::Open, errno);

    const std::string temporary = target + ".new";
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) return Failed(ReplaceFileResult::Open, errno);
    if (existed && S_ISREG(old.st_mode)) ::fchmod(descriptor, old.st_mode & 07777);  // keeps its mode
    const bool written = WriteAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    const int writeError = errno;
    const bool closed = ::close(descriptor) == 0;
    const int closeError = errno;
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        return Failed(ReplaceFileResult::Write, written ? closeError : writeError);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Failed(ReplaceFileResult::Write, error);
    }
    return ReplaceFileResult();
}

}  // namespace platform
