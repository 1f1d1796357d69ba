/*
 * Turns the numbers of a failed write into text for the user. A VTK failure goes through
 * VtkFailureText, which derives a missing code from errno, picks the words and joins the two. The
 * functions share no state, and zero means no error throughout.
 */
#include "base/WriteFailure.h"

#include <cerrno>

#include <vtkErrorCode.h>
#include <wx/intl.h>

#include "platform/ReplaceFile.h"

wxString ErrnoText(int error) {
    return error ? wxString::FromUTF8(platform::ErrorText(error)) : wxString();
}

wxString NumberAndCause(long long number, const wxString& cause) {
    if (cause.empty()) return wxString::Format("%lld", number);
    return wxString::Format("%lld (%s)", number, cause);
}

wxString VtkErrorCodeText(unsigned long code) {
    switch (code) {
        case vtkErrorCode::NoError:
            return wxString();
        case vtkErrorCode::FileNotFoundError:
            return _("file not found");
        case vtkErrorCode::CannotOpenFileError:
            return _("cannot open the file");
        case vtkErrorCode::UnrecognizedFileTypeError:
            return _("unrecognized file type");
        case vtkErrorCode::PrematureEndOfFileError:
            return _("premature end of file");
        case vtkErrorCode::FileFormatError:
            return _("file format error");
        case vtkErrorCode::NoFileNameError:
            return _("no file name");
        case vtkErrorCode::OutOfDiskSpaceError:
            return _("out of disk space");
        default:
            // Codes not listed above end here too, so a plain errno such as 28 passed as the code
            // reads "unknown error".
            return _("unknown error");
    }
}

unsigned long VtkErrorCodeOf(int error) {
    switch (error) {
        case 0:
            return vtkErrorCode::NoError;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return vtkErrorCode::OutOfDiskSpaceError;
        case ENOENT:
        case ENOTDIR:
            return vtkErrorCode::FileNotFoundError;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case EINVAL:
        case ENAMETOOLONG:
            return vtkErrorCode::CannotOpenFileError;
        // Any other errno still gives a nonzero code, so a failure is not taken for NoError.
        default:
            return vtkErrorCode::UnknownError;
    }
}

wxString VtkFailureText(unsigned long code, int error) {
    // A nonzero code is kept as given; (0, ENOSPC) becomes 20007.
    if (code == 0) code = VtkErrorCodeOf(error);
    // The errno text comes first as it is finer: EACCES and EROFS share one code. Two zeros give a
    // bare "0".
    return NumberAndCause(static_cast<long long>(code), error ? ErrnoText(error) : VtkErrorCodeText(code));
}
