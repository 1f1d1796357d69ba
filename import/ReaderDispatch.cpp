/*
 * Picks the reader for a file and runs it, turning whatever goes wrong into one message for the
 * reporter. ChooseReader copies the matching format's entry into a ReaderChoice, which RunReader
 * then carries out: it checks the file, reports a refusal, calls the reader and, for a
 * finite-element model, adds the results file beside it. Exceptions from the readers end in
 * RunReader, so its caller sees only true or false. File names reach the system calls here through
 * FileSystemPath, which settles their byte encoding.
 */
#include "import/ReaderDispatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/strconv.h>

#include "import/ReaderFormats.h"
#include "import/Readers.h"
#include "platform/MachineMemory.h"
#include "scene/SceneData.h"

// Bytes that are not valid UTF-8 are held as private-use characters, so a name decoded with this
// conversion turns back into the same bytes.
const wxMBConv& FileNameConversion() {
    static const wxMBConvUTF8 conversion(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return conversion;
}

std::string FileSystemPath(const wxString& fileName) {
    const wxCharBuffer bytes = fileName.mb_str(FileNameConversion());
    std::string path(bytes.data(), bytes.length());
    struct stat st {};
    // Only a missing file leads to the second attempt; with another error, such as a denied
    // permission, the UTF-8 path is kept so that the caller meets that error.
    if (::stat(path.c_str(), &st) == 0 || errno != ENOENT) return path;
    const wxCharBuffer latin1 = fileName.mb_str(wxConvISO8859_1);
    // The result is empty when the name has characters outside Latin-1. Otherwise an é, two bytes
    // in UTF-8, is tried as the single byte 0xE9.
    if (latin1.length() == 0) return path;
    std::string other(latin1.data(), latin1.length());
    return ::stat(other.c_str(), &st) == 0 ? other : path;
}

wxString CheckDataFile(const wxString& fileName) {
    const std::string path = FileSystemPath(fileName);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // An empty text means no objection, and a missing file gets none here: it is left to the
        // code that goes on to read it.
        if (errno == ENOENT) return wxString();
        return wxString::Format(
            _("Unable to read '%s': %s."), fileName,
            wxString::FromUTF8(std::error_code(errno, std::generic_category()).message()));
    }
    // Checked before opening, because merely opening a pipe or a device can wait or have effects
    // of its own.
    if (!S_ISREG(st.st_mode))
        return wxString::Format(_("Unable to read '%s': not a regular file."), fileName);
    // Opening tests the permission to read. The path may have become something else since the
    // stat, so the flags keep a pipe from blocking and a terminal from becoming the controlling
    // one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return wxString::Format(
            _("Unable to read '%s': %s."), fileName,
            wxString::FromUTF8(std::error_code(errno, std::generic_category()).message()));
    }
    ::close(fd);
    return wxString();
}

ReaderChoice ChooseReader(const wxString& fileName, SceneKind sceneKind, const FileOptionsData& options) {
    ReaderChoice c;
    c.extension = wxFileName(fileName).GetExt().Lower();
    c.kindText = c.extension;
    const ReaderFormat* format = FindReaderFormat(fileName, sceneKind, options);
    if (!format) {
        // Returns before a reader is copied, so the refusal has to be looked at before the reader
        // is called.
        c.refusal = ReaderChoice::Refusal::Unsupported;
        return c;
    }
    c.refusal = format->refusal;
    c.readerName = format->readerName;
    c.reader = format->reader;
    c.usesRequestProfile = format->usesRequestProfile;
    c.typesFields = format->typesFields;
    c.feWithResults = format->feWithResults;
    if (format->kindText) c.kindText = format->kindText;
    return c;
}

wxString ReadFailureMessage(const wxString& fileName) {
    try {
        // Rethrows the exception being handled to sort it by type, so this may be called only from
        // within a catch block; with no exception active, the program would terminate. The
        // handlers go from special to general: std::bad_alloc is itself a std::exception and would
        // otherwise get the general text.
        throw;
    } catch (const platform::OutOfMemory& e) {
        wxString message = wxString::Format(_("Not enough memory to read '%s'."), fileName);
        if (e.Bytes() > 0)
            message += " " + wxString::Format(_("It needs %s of memory."), platform::ByteText(e.Bytes()));
        return message;
    } catch (const std::bad_alloc&) {
        return wxString::Format(_("Not enough memory to read '%s'."), fileName);
    } catch (const std::exception& e) {
        return wxString::Format(_("Loading of '%s' failed: %s."), fileName, wxString::FromUTF8(e.what()));
    } catch (...) {
        return wxString::Format(_("Loading of '%s' failed: %s."), fileName, "Exception");
    }
}

bool RunReader(ReaderContext& context, const ReaderChoice& choice, const wxString& fileName,
               const FileOptionsData& options, SceneDataList& objects, std::shared_ptr<SceneData>* feMesh,
               const std::shared_ptr<Profile>& resultsProfile) {
    // The list is emptied before any check, so a refused file leaves no objects of an earlier
    // read.
    objects.clear();
    if (const wxString refusal = CheckDataFile(fileName); !refusal.empty()) {
        context.reporter.Error(refusal);
        return false;
    }
    switch (choice.refusal) {
        case ReaderChoice::Refusal::Vrml:
            // Deliberately not translated.
            context.reporter.Error("Sorry, VRML is not implemented at this time.");
            return false;
        case ReaderChoice::Refusal::Unsupported:
            context.reporter.Error(wxString::Format(_("Unsupported file type '%s'."), choice.extension));
            return false;
        case ReaderChoice::Refusal::None:
            break;
    }
    bool ok = false;
    try {
        ok = choice.reader(context, fileName, options, objects);
        if (ok && choice.feWithResults) {
            // The model is taken to be the first object; an empty list gives a null mesh, and the
            // results are still looked for.
            std::shared_ptr<SceneData> mesh = objects.empty() ? nullptr : objects.front();
            if (feMesh) *feMesh = mesh;
            wxFileName results(fileName);
            results.SetExt("out");
            // For model.abc this is model.out in the same directory. Without such a file the model
            // alone is a complete read.
            if (results.FileExists()) {
                // The second context shares the abort flag and the reporter, so a cancel while the
                // results are read is seen by the check at the end. Its list of next files stays
                // empty.
                ReaderContext resultsContext(context.scene, context.inThread, context.abortFlag,
                                             resultsProfile ? resultsProfile : context.profile,
                                             context.reporter);
                ok = ReadNodalResultsFile(resultsContext, results.GetFullPath(), options.groupName, objects,
                                          mesh);
                // Results that cannot be read fail the whole load, so the caller is not left with
                // the mesh of a failed one.
                if (!ok && feMesh) feMesh->reset();
            }
        }
    } catch (...) {
        context.reporter.Error(ReadFailureMessage(fileName));
        ok = false;
    }
    // A reader may return true although the user cancelled; the flag then still makes the read a
    // failure.
    if (!ok || context.Aborted()) return false;
    for (auto& object : objects)
        if (object) object->fileType = choice.kindText;
    return true;
}
