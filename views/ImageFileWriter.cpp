/*
 * Encodes an image in memory with the VTK writer its extension selects and passes the bytes to a
 * file replacement. WriteImageFile runs the whole sequence of begin, write and commit, while
 * WriteImage does just the middle step for a caller that holds a begun replacement. Errors of the
 * encoder and of the file end up in the same ImageWriteResult, which ImageWriteFailureText turns
 * into a message.
 */
#include "views/ImageFileWriter.h"

#include <cerrno>

#include <vtkBMPWriter.h>
#include <vtkCommand.h>
#include <vtkErrorCode.h>
#include <vtkImageData.h>
#include <vtkJPEGWriter.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkUnsignedCharArray.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "base/PathText.h"
#include "base/ReplacementStart.h"
#include "base/WriteFailure.h"
#include "platform/ReplaceFile.h"

namespace {

// The writer's complaints become its error code, which the caller reports once.
class QuietErrors : public vtkCommand {
  public:
    // The new object starts with a reference count of one, which the vtkNew in Encode takes over.
    static QuietErrors* New() { return new QuietErrors; }
    void Execute(vtkObject*, unsigned long, void*) override {}
};

// Runs the writer into memory and hands back its bytes (null when it made none).
template <typename Writer>
vtkSmartPointer<vtkUnsignedCharArray> Encode(vtkImageData* image, unsigned long& code) {
    vtkNew<Writer> writer;
    vtkNew<QuietErrors> quiet;
    // With an observer for ErrorEvent, VTK calls it instead of showing the error text itself.
    writer->AddObserver(vtkCommand::ErrorEvent, quiet);
    writer->SetInputData(image);
    writer->WriteToMemoryOn();
    writer->Write();
    code = writer->GetErrorCode();
    // The returned smart pointer takes its own reference, so the bytes outlive the writer, which
    // is destroyed on return.
    return writer->GetResult();
}

// An error of 0 would leave the failure without a cause to name, so it is reported as EIO.
ImageWriteResult Failure(int error) {
    if (error == 0) error = EIO;
    return ImageWriteResult{VtkErrorCodeOf(error), error};
}

}  // namespace

bool IsImageFileType(const wxString& extension) {
    return extension == "jpg" || extension == "jpeg" || extension == "png" || extension == "bmp";
}

// The extension is compared as it stands, so "PNG" ends as an unrecognized type. Until the
// encoding has succeeded, nothing is written to the replacement.
ImageWriteResult WriteImage(vtkImageData* image, const wxString& extension, platform::FileReplacement& into) {
    unsigned long code = vtkErrorCode::NoError;
    vtkSmartPointer<vtkUnsignedCharArray> bytes;
    if (!image)
        code = vtkErrorCode::UnknownError;
    else if (extension == "jpg" || extension == "jpeg")
        bytes = Encode<vtkJPEGWriter>(image, code);
    else if (extension == "png")
        bytes = Encode<vtkPNGWriter>(image, code);
    else if (extension == "bmp")
        bytes = Encode<vtkBMPWriter>(image, code);
    else
        code = vtkErrorCode::UnrecognizedFileTypeError;
    if (code != vtkErrorCode::NoError) return ImageWriteResult{code, 0};
    // An encoder that reports no error but yields no bytes still counts as failed; otherwise an
    // empty file could be committed as an image.
    if (!bytes || bytes->GetNumberOfValues() == 0) return ImageWriteResult{vtkErrorCode::UnknownError, 0};
    if (!into.Write(bytes->GetPointer(0), static_cast<size_t>(bytes->GetNumberOfValues())))
        return Failure(into.Error());
    return ImageWriteResult();
}

ImageWriteResult WriteImageFile(vtkImageData* image, const wxString& path) {
    platform::FileReplacement replacement(PathBytes(path));
    // The steps depend on each other: a replacement that did not begin is not written to, and
    // Commit is reached only after the complete image has been written.
    if (const int error = BeginReplacement(replacement)) return Failure(error);
    const ImageWriteResult written = WriteImage(image, wxFileName(path).GetExt(), replacement);
    if (!written) return written;  // the new file goes with the replacement
    const platform::ReplaceFileResult done = replacement.Commit();
    // Commit can fail although all bytes were written, so its error is reported like that of a
    // write.
    return done ? ImageWriteResult() : Failure(done.error);
}

wxString ImageWriteFailureText(const wxString& path, const ImageWriteResult& result) {
    return wxString::Format(_("Unable to write '%s': %s."), path, VtkFailureText(result.code, result.error));
}

wxString NoViewImageText(const wxString& path) {
    return wxString::Format(_("Unable to write '%s': the view shows no image yet."), path);
}
