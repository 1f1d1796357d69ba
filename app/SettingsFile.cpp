/*
 * Loads the settings into memory and writes them back as one block of bytes. ReadSettingsFile
 * returns the raw bytes beside the parsed settings; given to WriteSettingsFile as onDisk, they let
 * it leave the disk alone when nothing has changed. Neither function logs or throws a failure of
 * its own: it comes back as translated text.
 */
#include "app/SettingsFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <wx/fileconf.h>
#include <wx/intl.h>
#include <wx/mstream.h>

#include "base/PathText.h"
#include "base/WriteFailure.h"
#include "platform/ReplaceFile.h"

namespace {

// The whole file, or the errno of the failure (ENOENT for no file).
int ReadWholeFile(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    char buffer[65536];
    int error = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, static_cast<size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            // A read interrupted by a signal (EINTR) is tried again; another error ends the loop
            // with the bytes so far still in place, for the caller to drop.
            error = errno;
            break;
        }
    }
    ::close(fd);
    return error;
}

wxString Cause(int error) {
    return NumberAndCause(error, ErrnoText(error));
}

}  // namespace

SettingsRead ReadSettingsFile(const std::string& path) {
    SettingsRead read;
    int error = path.empty() ? ENOENT : ReadWholeFile(path, read.bytes);
    // ENOENT, also used for an empty path, is no failure: unreadable stays false and problem
    // empty, while EACCES, say, sets both.
    if (error && error != ENOENT) {
        read.bytes.clear();
        read.unreadable = true;
        read.problem = wxString::Format(_("Unable to open '%s': %s."), PathText(path), Cause(error)) + " " +
                       _("The settings of this run are not saved.");
    }
    if (error) read.bytes.clear();
    wxMemoryInputStream in(read.bytes.data(), read.bytes.size());
    // Settings made from a stream have no file of their own: the toolkit never writes them itself.
    read.settings = std::make_unique<wxFileConfig>(in, wxConvAuto());
    return read;
}

wxString WriteSettingsFile(wxFileConfig& settings, const std::string& path, std::string& onDisk) {
    if (path.empty()) return wxString();
    wxMemoryOutputStream out;
    if (!settings.Save(out, wxConvUTF8)) return wxString::Format(_("Unable to write '%s'."), PathText(path));
    std::string bytes(out.GetLength(), '\0');
    if (!bytes.empty()) out.CopyTo(bytes.data(), bytes.size());
    if (bytes == onDisk) return wxString();
    const platform::ReplaceFileResult result = platform::ReplaceFileContents(path, bytes);
    if (result) {
        // Updated only after the replacement succeeded, so a failed write is tried again on the
        // next call.
        onDisk = std::move(bytes);
        return wxString();
    }
    return wxString::Format(_("Unable to write '%s': %s."), PathText(path), Cause(result.error));
}
