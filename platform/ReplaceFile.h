#pragma once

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

// Writes bytes to a new file beside path and renames it over path only once it is complete, so a
// failed save leaves the old file as it was and no half-written one. A link is followed: the file it
// names is replaced. A file that exists but is not writable is refused as before opening.
ReplaceFileResult ReplaceFileContents(const std::string& path, const std::string& bytes);

}  // namespace platform
