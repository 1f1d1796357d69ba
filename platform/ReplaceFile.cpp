/*
 * Replaces a file by writing the new contents to a second file in the same folder, syncing it, and
 * then giving it the target's name with a rename or a link. The order is Begin, writing, then
 * Commit or CommitNew; Finish and Sync may run before the commit, and Discard drops the new file.
 * Bytes arrive through Write, through one ReplacementBuffer behind both Stream and File, through a
 * FIFO that a thread copies from, or by the path from DirectPath. The first error stays in the
 * shared State, and a commit that finds one discards the new file and reports it.
 */
#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <streambuf>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Gives a folder that open can take even when the path has none: "a/b.txt" gives "a", "b.txt"
// gives "." and "/b.txt" gives "/".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A path that ends in a slash gives an empty name, which Begin refuses.
std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Eight letters no other save of this name will pick: the hidden names are made with O_EXCL or by a
// link that fails on a name in use, so a clash costs one more try, never a user's file.
std::string RandomSuffix() {
    unsigned char bytes[4] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // Without random bytes, the process id and a counter make the names differ between
        // processes and between calls; a clash that remains shows up as EEXIST and is tried again.
        static std::atomic<unsigned> counter{0};
        const unsigned value = static_cast<unsigned>(::getpid()) * 2654435761u + counter++;
        std::memcpy(bytes, &value, sizeof bytes);
    }
    static const char digits[] = "0123456789abcdef";
    std::string suffix;
    for (unsigned char byte : bytes) {
        // High half first, so the byte 0x3f becomes "3f" and four bytes become eight characters.
        suffix += digits[byte >> 4];
        suffix += digits[byte & 15];
    }
    return suffix;
}

// The name lies in the target's own folder because neither rename nor link works across file
// systems.
std::string HiddenName(const std::string& folder, const std::string& name) {
    return folder + "/." + name + "." + RandomSuffix() + ".partial";
}

// A file without a name can be given one later only through its /proc link.
bool CanLinkUnnamedFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// An error of 0 becomes EIO, so a failed result cannot carry the code for success.
ReplaceFileResult Failed(ReplaceFileResult::Stage stage, int error) {
    ReplaceFileResult result;
    result.stage = stage;
    result.error = error ? error : EIO;
    return result;
}

}  // namespace

std::string ErrorText(int error) {
    char buffer[256];
    // GNU strerror_r: the text may be a static string of its own instead of the buffer.
    const char* text = ::strerror_r(error, buffer, sizeof buffer);
    return text ? text : "Unknown error";
}

// The stream buffer of Stream and File: output at its own position in the new file, written with
// pwrite, so that seeks cost nothing and a write that failed leaves the position where the writer
// expects it.
class ReplacementBuffer : public std::streambuf {
  public:
    explicit ReplacementBuffer(FileReplacement& owner) : owner_(owner), buffer_(1 << 16) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    // The last flush writes through the owner's descriptor, so the buffer has to go before that
    // descriptor is closed.
    ~ReplacementBuffer() override { Flush(); }

    // The file offset of the buffer's first byte plus the bytes still waiting: 65536 with 10
    // waiting gives 65546.
    long long Position() const { return position_ + (pptr() - pbase()); }
    void Flush();
    void SeekTo(long long position) {
        Flush();
        position_ = position;
    }

  protected:
    // Flush empties the buffer, so there is room for the character afterwards. A failed write does
    // not show in the stream's state: it is kept in the owner, and Error, Finish or the commit
    // tells of it.
    int_type overflow(int_type c) override {
        Flush();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override {
        Flush();
        return 0;
    }
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        // A block of 64 KiB or more skips the buffer; the flush before it keeps the bytes in
        // order.
        if (size >= static_cast<std::streamsize>(buffer_.size())) {
            Flush();
            Put(data, static_cast<size_t>(size));
            return size;
        }
        return std::streambuf::xsputn(data, size);
    }
    // Also serves position queries, which flush as well because they end in SeekTo. With an end at
    // 100, an offset of -20 from the end moves to 80; a target below 0 gives -1 and does not move
    // the position.
    pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode) override {
        long long base = 0;
        if (way == std::ios_base::cur) base = Position();
        if (way == std::ios_base::end) {
            Flush();
            // Size also counts bytes that came by another way, such as Write; it is -1 without a
            // descriptor, and then the buffer's own end counts.
            base = std::max(end_, owner_.Size());
        }
        if (base + offset < 0) return pos_type(off_type(-1));
        SeekTo(base + offset);
        return pos_type(off_type(position_));
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override {
        return seekoff(off_type(position), std::ios_base::beg, mode);
    }

  private:
    void Put(const char* data, size_t size);

    FileReplacement& owner_;
    std::vector<char> buffer_;
    // File offset where the first byte of the buffer belongs.
    long long position_ = 0;
    // Highest offset handed to Put, including bytes dropped after an error.
    long long end_ = 0;
};

// Shared by the caller's thread and the relay thread. The error is atomic because both may set it;
// the position is handed back through the join.
struct FileReplacement::State {
    std::string path;    // as given
    std::string target;  // the file replaced, links followed
    std::string folder;
    std::string name;
    int descriptor = -1;
    bool unnamed = false;       // made with O_TMPFILE: no name until Commit
    std::string temporaryName;  // the hidden name otherwise
    bool begun = false;
    // Set by Discard and by a successful commit; it keeps the destructor from cleaning up a second
    // time.
    bool ended = false;
    bool synced = false;  // Sync has made the contents durable; nothing is written after it
    std::atomic<int> error{0};
    long long position = 0;  // where Write and the copy of WriterPath go on

    std::unique_ptr<ReplacementBuffer> buffer;
    std::unique_ptr<std::ostream> stream;
    std::FILE* file = nullptr;

    std::string relayFolder;
    std::string relayPath;
    // The relay thread reads from relayRead. relayKeep is a write end held open here, and closing
    // it lets the thread see the end of file.
    int relayRead = -1;
    int relayKeep = -1;
    std::thread relay;

    // The exchange succeeds only while the error is still 0, so the first failure is kept and its
    // consequences do not hide it.
    void Fail(int value) {
        int none = 0;
        error.compare_exchange_strong(none, value ? value : EIO);
    }
};

namespace {

// pwrite of all bytes at position; the errno of a failure, else 0.
int WriteAt(int descriptor, const char* data, size_t size, long long position) {
    size_t done = 0;
    while (done < size) {
        // pwrite may take fewer bytes than asked, so each round goes on after those already
        // written: 4096 of 10000 leaves 5904 for offset position + 4096.
        const ssize_t n = ::pwrite(descriptor, data + done, size - done, static_cast<off_t>(position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // A write that takes nothing would repeat forever, so it counts as a full disk.
        if (n == 0) return ENOSPC;
        done += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

// After the first error nothing more is written, yet the position still advances, so that the
// writer's seeks and position queries go on adding up.
void ReplacementBuffer::Put(const char* data, size_t size) {
    if (size == 0) return;
    if (owner_.Error() == 0) {
        if (const int error = WriteAt(owner_.state_->descriptor, data, size, position_)) owner_.Fail(error);
    }
    position_ += static_cast<long long>(size);
    end_ = std::max(end_, position_);
}

void ReplacementBuffer::Flush() {
    // The size must be taken before setp moves the write pointer back to the start; the bytes
    // themselves stay in place for Put.
    const size_t size = static_cast<size_t>(pptr() - pbase());
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    Put(buffer_.data(), size);
}

FileReplacement::FileReplacement(std::string path) : state_(std::make_unique<State>()) {
    state_->path = std::move(path);
    state_->target = state_->path;
}

FileReplacement::~FileReplacement() {
    Discard();
}

const std::string& FileReplacement::Target() const {
    return state_->target;
}

int FileReplacement::Error() const {
    return state_->error.load();
}

void FileReplacement::Fail(int error) {
    state_->Fail(error);
}

ReplaceFileResult FileReplacement::Begin() {
    State& s = *state_;
    if (s.begun) return Failed(ReplaceFileResult::Open, EINVAL);
    s.begun = true;
    char resolved[PATH_MAX];
    // Following links means that the file a link leads to is replaced and the link stays. A path
    // that does not resolve, such as that of a new file, is used as given.
    if (::realpath(s.path.c_str(), resolved)) s.target = resolved;
    s.folder = FolderOf(s.target);
    s.name = NameOf(s.target);
    struct stat old {};
    const bool existed = ::stat(s.target.c_str(), &old) == 0;
    if (existed) {
        if (S_ISDIR(old.st_mode)) return Failed(ReplaceFileResult::Open, EISDIR);
        // The rename would put a plain file in the place of a device or a pipe.
        if (!S_ISREG(old.st_mode)) return Failed(ReplaceFileResult::Open, EINVAL);
        // A rename needs write permission on the folder, not on the file, so without this check a
        // read-only file would be replaced.
        if (::access(s.target.c_str(), W_OK) != 0) return Failed(ReplaceFileResult::Open, errno);
    }
    if (s.name.empty()) return Failed(ReplaceFileResult::Open, EISDIR);

    if (CanLinkUnnamedFiles()) {
        // A file without a name disappears by itself if the process dies before the commit.
        s.descriptor = ::open(s.folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (s.descriptor >= 0) {
            // The three errors tested next can mean that O_TMPFILE is not supported here; they
            // lead to the named file below instead of a failure.
            s.unnamed = true;
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return Failed(ReplaceFileResult::Open, errno);  // a missing or read-only folder, say
        }
    }
    // Only a name already in use leads to another try; any other error ends Begin at once.
    for (int attempt = 0; s.descriptor < 0 && attempt < 100; ++attempt) {
        s.temporaryName = HiddenName(s.folder, s.name);
        s.descriptor = ::open(s.temporaryName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (s.descriptor < 0 && errno != EEXIST) {
            const int error = errno;
            s.temporaryName.clear();
            return Failed(ReplaceFileResult::Open, error);
        }
    }
    if (s.descriptor < 0) {
        s.temporaryName.clear();
        return Failed(ReplaceFileResult::Open, EEXIST);
    }
    if (existed) ::fchmod(s.descriptor, old.st_mode & 07777);  // keeps its permissions
    return ReplaceFileResult();
}

bool FileReplacement::Write(const void* data, size_t size) {
    State& s = *state_;
    // There is no descriptor before Begin or after the end, and that is recorded as an error like
    // a failed write.
    if (s.descriptor < 0) s.Fail(EBADF);
    if (Error()) return false;
    if (const int error = WriteAt(s.descriptor, static_cast<const char*>(data), size, s.position)) {
        s.Fail(error);
        return false;
    }
    s.position += static_cast<long long>(size);
    return true;
}

// Made on the first call. Stream and File share one buffer and so one position, but what is
// written to the FILE reaches that buffer only when stdio flushes.
std::ostream& FileReplacement::Stream() {
    State& s = *state_;
    if (!s.stream) {
        if (!s.buffer) s.buffer = std::make_unique<ReplacementBuffer>(*this);
        s.stream = std::make_unique<std::ostream>(s.buffer.get());
    }
    return *s.stream;
}

namespace {

// Reports every byte as taken, because the buffer records a failed write in the owner and not in
// its return value.
ssize_t CookieWrite(void* cookie, const char* data, size_t size) {
    static_cast<ReplacementBuffer*>(cookie)->sputn(data, static_cast<std::streamsize>(size));
    return static_cast<ssize_t>(size);
}

// stdio expects the new absolute offset in *offset and 0, or -1 when the seek is refused.
int CookieSeek(void* cookie, off64_t* offset, int whence) {
    auto* buffer = static_cast<ReplacementBuffer*>(cookie);
    const std::ios_base::seekdir way = whence == SEEK_SET   ? std::ios_base::beg
                                       : whence == SEEK_CUR ? std::ios_base::cur
                                                            : std::ios_base::end;
    const auto position = buffer->pubseekoff(*offset, way, std::ios_base::out);
    if (position == std::streampos(std::streamoff(-1))) return -1;
    *offset = static_cast<off64_t>(std::streamoff(position));
    return 0;
}

}  // namespace

std::FILE* FileReplacement::File() {
    State& s = *state_;
    if (!s.file) {
        if (!s.buffer) s.buffer = std::make_unique<ReplacementBuffer>(*this);
        // No close function is set, so fclose leaves the buffer alive; State owns it.
        cookie_io_functions_t functions{};
        functions.write = CookieWrite;
        functions.seek = CookieSeek;
        s.file = ::fopencookie(s.buffer.get(), "w", functions);
        if (!s.file) s.Fail(errno);
    }
    return s.file;
}

// For a writer that insists on a path: it gets a FIFO bearing the target's name, and a thread
// copies what comes through into the new file. As a pipe it cannot be seeked.
std::string FileReplacement::WriterPath() {
    State& s = *state_;
    if (!s.relayPath.empty()) return s.relayPath;
    if (s.descriptor < 0) {
        s.Fail(EBADF);
        return "/nonexistent/" + s.name;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/zeblin-write-XXXXXX";
    if (!::mkdtemp(&folder[0])) {
        s.Fail(errno);
        return "/nonexistent/" + s.name;
    }
    s.relayFolder = folder;
    s.relayPath = folder + "/" + s.name;
    // The read end is opened first and without blocking, since a blocking open would wait for a
    // writer; the write end then finds a reader and opens at once.
    if (::mkfifo(s.relayPath.c_str(), 0600) != 0 ||
        (s.relayRead = ::open(s.relayPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) < 0 ||
        (s.relayKeep = ::open(s.relayPath.c_str(), O_WRONLY | O_CLOEXEC)) < 0) {
        s.Fail(errno);
        return s.relayPath;
    }
    // The copy blocks on an empty pipe from now on; the kept write end means that no end of file comes
    // before the writer has been and gone.
    ::fcntl(s.relayRead, F_SETFL, ::fcntl(s.relayRead, F_GETFL) & ~O_NONBLOCK);
    ::fcntl(s.relayRead, F_SETPIPE_SZ, 1 << 20);
    const int from = s.relayRead;
    const int to = s.descriptor;
    // The copy goes on after whatever Write has already put in the file.
    const long long start = s.position;
    s.relay = std::thread([this, from, to, start] {
        State& state = *state_;
        loff_t offset = start;
        bool copying = state.error.load() == 0;
        bool splicing = true;
        std::vector<char> buffer;
        for (;;) {
            if (copying && splicing) {
                const ssize_t n =
                    ::splice(from, nullptr, to, &offset, 1 << 20, SPLICE_F_MOVE | SPLICE_F_MORE);
                // splice has advanced the offset itself, whereas the read path below adds n by
                // hand.
                if (n > 0) continue;
                if (n == 0) break;
                if (errno == EINTR) continue;
                if (errno != EINVAL) {
                    state.Fail(errno);
                    // The loop goes on reading without writing; if it stopped, the writer would
                    // block on a full pipe.
                    copying = false;
                    continue;
                }
                splicing = false;  // this file system takes no splice: copy through memory
            }
            if (buffer.empty()) buffer.resize(1 << 16);
            const ssize_t n = ::read(from, buffer.data(), buffer.size());
            if (n == 0) break;
            if (n < 0) {
                if (errno == EINTR) continue;
                state.Fail(errno);
                break;
            }
            if (!copying) continue;  // drained, so that the writer never blocks
            if (const int error = WriteAt(to, buffer.data(), static_cast<size_t>(n), offset)) {
                state.Fail(error);
                copying = false;
                continue;
            }
            offset += n;
        }
        // Read by the owner only after the join.
        state.position = offset;
    });
    return s.relayPath;
}

namespace {

// Resetting to -1 makes a second call harmless, so the cleanup paths may overlap.
void CloseDescriptor(int& descriptor) {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
}

}  // namespace

// An unnamed file is reached through its descriptor: 7 gives "/proc/self/fd/7", which means this
// file only within this process.
std::string FileReplacement::DirectPath() {
    State& s = *state_;
    if (!s.temporaryName.empty()) return s.temporaryName;
    if (s.descriptor < 0) return "/nonexistent/" + s.name;
    return "/proc/self/fd/" + std::to_string(s.descriptor);
}

long long FileReplacement::Size() {
    State& s = *state_;
    // The copy of the writer's name has reached the file once the writer has closed it.
    if (s.relay.joinable()) {
        // With the kept end closed, the writer's is the last one, so the join waits until the
        // writer has closed the path.
        CloseDescriptor(s.relayKeep);
        s.relay.join();
    }
    if (s.buffer) s.buffer->Flush();
    struct stat status {};
    if (s.descriptor < 0 || ::fstat(s.descriptor, &status) != 0) return -1;
    return static_cast<long long>(status.st_size);
}

// The read end is closed after the join because the thread uses it until then. Calling this again
// finds nothing left to do.
void FileReplacement::EndRelay() {
    State& s = *state_;
    CloseDescriptor(s.relayKeep);
    if (s.relay.joinable()) s.relay.join();
    CloseDescriptor(s.relayRead);
    if (!s.relayPath.empty()) ::unlink(s.relayPath.c_str());
    if (!s.relayFolder.empty()) ::rmdir(s.relayFolder.c_str());
    s.relayPath.clear();
    s.relayFolder.clear();
}

void FileReplacement::Discard() {
    State& s = *state_;
    if (s.ended) return;
    s.ended = true;
    // Each layer ends before the one it writes to: the relay and the FILE first, then the buffer,
    // then the descriptor. Closing it frees an unnamed file; a named one is unlinked.
    EndRelay();
    if (s.file) {
        ::fclose(s.file);
        s.file = nullptr;
    }
    s.stream.reset();
    s.buffer.reset();
    CloseDescriptor(s.descriptor);
    if (!s.temporaryName.empty()) ::unlink(s.temporaryName.c_str());
    s.temporaryName.clear();
}

// Brings all pending bytes into the file but leaves the descriptor open for Sync and the commit.
// Returns the first error, not just one from this call.
int FileReplacement::Finish() {
    State& s = *state_;
    if (s.ended || s.descriptor < 0) {
        s.Fail(EBADF);
        return Error();
    }
    EndRelay();
    if (s.file) {
        ::fflush(s.file);
        ::fclose(s.file);
        s.file = nullptr;
    }
    if (s.stream) s.stream->flush();
    s.stream.reset();
    if (s.buffer) s.buffer->Flush();
    s.buffer.reset();
    return Error();
}

int FileReplacement::Sync() {
    State& s = *state_;
    if (Finish() == 0 && !s.synced) {
        if (::fsync(s.descriptor) != 0) s.Fail(errno);
        // Marked only on success; the commit then skips its own fsync.
        s.synced = Error() == 0;
    }
    return Error();
}

ReplaceFileResult FileReplacement::Commit() { return PutInPlace(true); }

ReplaceFileResult FileReplacement::CommitNew() { return PutInPlace(false); }

ReplaceFileResult FileReplacement::PutInPlace(bool replace) {
    State& s = *state_;
    // Covers a commit without a successful Begin and a second commit.
    if (s.ended || s.descriptor < 0) {
        Discard();
        return Failed(ReplaceFileResult::Write, EBADF);
    }
    Finish();
    // Reports the first error recorded, which may be older than the one passed in, and reads it
    // before Discard cleans up.
    auto fail = [&](int error) {
        s.Fail(error);
        const int first = Error();
        Discard();
        return Failed(ReplaceFileResult::Write, first);
    };
    if (Error()) return fail(Error());
    // The contents must be on disk before the name changes, or a crash could leave the target's
    // name on an incomplete file.
    if (!s.synced && ::fsync(s.descriptor) != 0) return fail(errno);
    if (s.unnamed) {
        const std::string link = "/proc/self/fd/" + std::to_string(s.descriptor);
        if (!replace) {
            // A link of the unnamed file under the target's name fails on any name in use, so it is the
            // whole of a put in place that replaces nothing.
            if (::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, s.target.c_str(), AT_SYMLINK_FOLLOW) != 0)
                return fail(errno);
            return Ended(s);
        }
        // linkat cannot replace an existing name, so the unnamed file first gets a hidden name,
        // which the rename below then moves onto the target.
        for (int attempt = 0; s.temporaryName.empty() && attempt < 100; ++attempt) {
            const std::string name = HiddenName(s.folder, s.name);
            if (::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                s.temporaryName = name;
            else if (errno != EEXIST)
                return fail(errno);
        }
        if (s.temporaryName.empty()) return fail(EEXIST);
    }
    const int descriptor = s.descriptor;
    // Cleared before the close, so that Discard does not close the same number again if the close
    // fails.
    s.descriptor = -1;
    if (::close(descriptor) != 0) return fail(errno);
    if (replace) {
        // The rename is atomic: whoever opens the target gets the old file or the new one, not a
        // mixture.
        if (::rename(s.temporaryName.c_str(), s.target.c_str()) != 0) return fail(errno);
    } else if (::renameat2(AT_FDCWD, s.temporaryName.c_str(), AT_FDCWD, s.target.c_str(), RENAME_NOREPLACE) !=
               0) {
        // A file system without the flag: a link fails on a name in use just as well.
        if (errno != EINVAL || ::link(s.temporaryName.c_str(), s.target.c_str()) != 0) return fail(errno);
        ::unlink(s.temporaryName.c_str());
    }
    s.temporaryName.clear();
    return Ended(s);
}

// The end of a successful commit. A folder that cannot be opened does not turn it into a failure,
// since the new file already has its name.
ReplaceFileResult FileReplacement::Ended(State& s) {
    CloseDescriptor(s.descriptor);
    s.ended = true;
    s.stream.reset();
    s.buffer.reset();
    // The new name itself reaches the disk with its folder.
    const int folder = ::open(s.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return ReplaceFileResult();
}

ReplaceFileResult ReplaceFileContents(const std::string& path, const std::string& bytes) {
    FileReplacement replacement(path);
    if (ReplaceFileResult begun = replacement.Begin(); !begun) return begun;
    // The result needs no check here: a failed write stays recorded, and Commit then reports it
    // and leaves the old file as it was.
    replacement.Write(bytes);
    return replacement.Commit();
}

}  // namespace platform
