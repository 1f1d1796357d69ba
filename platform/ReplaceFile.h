#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

namespace platform {

// Where a replacement of a file's contents stopped, with the errno of the failure.
struct ReplaceFileResult {
    enum Stage {
        Done,
        Open,   // the new file could not be made beside the old one, or the old one is read-only
        Write,  // writing, flushing or renaming over the old file failed
    };
    Stage stage = Done;
    int error = 0;
    explicit operator bool() const { return stage == Done; }
};

// The system's own text for an errno value ("No space left on device").
std::string ErrorText(int error);

// The one way the program writes a file at the user's command: the new contents go to a new file in
// the folder of the target, which takes the target's place by a rename only once it is complete
// (written, flushed to the disk and closed without error). Until then the target, if there is one, is
// left exactly as it was; a failure, a Cancel (Discard, or the object going without Commit) or a kill
// of the process leaves it so. The new file has no name until it is complete where the file system
// allows that, so a killed save leaves nothing behind; elsewhere it has a hidden name made new for it
// (never a file of the user's). A link is followed: the file it names is replaced. An existing file
// keeps its permissions.
//
// The writers that write for themselves (the program's own) use Write, Stream or File; those that
// open their file by name (VTK's, the CAD kernel's) use WriterPath, under which every byte they write
// is checked here, since they check few of their writes or their close. A failure of any of them is
// kept (the first errno) and reported by Commit, which then puts nothing in place.
class FileReplacement {
  public:
    explicit FileReplacement(std::string path);
    ~FileReplacement();  // discards the new file unless Commit put it in place
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Makes the new file. Fails (stage Open) when the folder is missing or cannot be written to, or
    // when the target exists and cannot be written.
    ReplaceFileResult Begin();

    // Appends bytes at the file position; false once anything failed.
    bool Write(const void* data, size_t size);
    bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }

    // A stream into the new file that never fails towards its user: a failure is kept for Commit and
    // later output is dropped, so code that cannot take a failure part-way (VTK's XML writer) is never
    // led into it. It can seek.
    std::ostream& Stream();
    // The same as a C stream, for code written against one; closed by Commit (never fclose it).
    std::FILE* File();

    // A name that a writer that opens its file itself writes the new file under, sequentially (it may
    // not seek or read back); it ends in the target's file name, extension included. What arrives
    // there is copied into the new file with every write checked. Valid until Commit or Discard; the
    // writer must have closed it by then.
    std::string WriterPath();

    // The new file's own name, for a writer that seeks in its file and checks its own writes (then
    // check its size too: the end of a buffered write may fail at its close, unseen). Valid until
    // Commit or Discard.
    std::string DirectPath();
    // The size of the new file as it is now on the disk (after WriterPath's copy has caught up).
    long long Size();

    // The first failure so far (an errno), 0 while none; the copy of WriterPath's tells its own once
    // the writer is done (Size, Commit).
    int Error() const;
    // Marks the replacement failed with an errno (a check of the caller's found the file incomplete).
    void Fail(int error);

    // Ends the writing: what Write, Stream, File and the writer of WriterPath wrote is in the new file
    // and their buffers are freed; returns the first failure so far (an errno, 0 while none). Nothing
    // may be written after it. Commit does it as well.
    int Finish();
    // Finish, then the new file's contents reach the disk (fsync); the first failure, 0 when none. The
    // files of one save are all synced before any is committed, so that a failure found there leaves
    // every old file as it was; Commit then only names and renames.
    int Sync();

    // Flushes, syncs, closes and renames the new file over the target; on any failure removes it and
    // reports the stage and errno. Once only.
    ReplaceFileResult Commit();
    // As Commit, but puts the new file in place only under a name no file has: when one exists (or
    // comes into being meanwhile) it stays as it is, and the new file is removed (EEXIST). For a copy
    // that must never replace anything.
    ReplaceFileResult CommitNew();
    // Removes the new file; the target stays as it was.
    void Discard();

    const std::string& Target() const;

  private:
    friend class ReplacementBuffer;
    struct State;
    void EndRelay();
    ReplaceFileResult PutInPlace(bool replace);
    static ReplaceFileResult Ended(State& state);

    std::unique_ptr<State> state_;
};

// Replaces the file's contents by bytes, whole or not at all (FileReplacement).
ReplaceFileResult ReplaceFileContents(const std::string& path, const std::string& bytes);

}  // namespace platform
