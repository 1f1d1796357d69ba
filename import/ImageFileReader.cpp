/*
 * Reads a picture file into a vtkImageData, choosing the decoder by the file's extension and
 * handing it the caller's memory budget. ReadImageFile checks that the file can be used and
 * ReadExisting decodes it. The two share a rule that keeps each failure to one message: a null
 * image with an empty reason has already been reported, while a null image with a reason is still
 * to be reported by ReadImageFile. Exceptions thrown on the way are caught in ReadImageFile and
 * become a message and a null result.
 */
#include "import/ImageFileReader.h"

#include <exception>
#include <string>

#include <sys/stat.h>

#include <vtkImageData.h>
#include <vtkJPEGReader.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "import/BmpDecoder.h"
#include "import/JpegDecoder.h"
#include "import/PngDecoder.h"
#include "import/ReaderContext.h"
#include "import/ReaderDispatch.h"
#include "import/TiffDecoder.h"
#include "import/VtkDataConversion.h"

namespace {

// An image with pixels and scalars: what the readers below hand on.
bool HasPixels(vtkImageData* image) {
    // The order matters: a null image stops the test before it is dereferenced.
    return image && image->GetNumberOfPoints() > 0 && image->GetPointData()->GetScalars();
}

// Steps 2 to 6 of a read: the image, or null with reason (to be reported as "Loading of '%s' failed")
// or with the message already given.
vtkSmartPointer<vtkImageData> ReadExisting(const wxString& fileName, ReaderReporter& reporter,
                                           const ImageBudget& budget, wxString& reason) {
    // Only the name picks the decoder, in any case: "SCAN.TIF" goes to TIFF. A BMP file named
    // "a.png" goes to the PNG decoder and ends as "not a PNG file".
    const wxString extension = wxFileName(fileName).GetExt().Lower();
    const std::string path = FileSystemPath(fileName);
    // Reports at once and leaves reason empty, so that ReadImageFile does not report the same
    // failure again.
    auto unreadable = [&](const std::string& why) {
        reporter.Error(wxString::Format(_("Unable to read '%s': %s."), fileName, wxString::FromUTF8(why)));
        return nullptr;
    };
    // Each format's own decoder; a file of other bytes is "not a ... file".
    auto decoded = [&](auto& decoder, auto notOfTheFormat,
                       const char* format) -> vtkSmartPointer<vtkImageData> {
        // Fits any decoder that has Decode, image and error; the value meaning "other bytes" is
        // passed in because each decoder has its own Result type.
        const auto result = decoder.Decode(path, budget);
        if (result == notOfTheFormat) {
            reason = wxString::Format(_("not a %s file"), format);
            return nullptr;
        }
        if (!decoder.image) return unreadable(decoder.error);
        if (!HasPixels(decoder.image)) return unreadable(_("the file holds no pixels").utf8_string());
        // The returned smart pointer holds a reference of its own, so the image outlives the
        // decoder, which is a local of the branch below.
        return decoder.image;
    };
    if (extension == "png") {
        PngDecoder decoder;
        return decoded(decoder, PngDecoder::Result::NotPng, "PNG");
    }
    if (extension == "bmp") {
        BmpDecoder decoder;
        return decoded(decoder, BmpDecoder::Result::NotBmp, "BMP");
    }
    if (extension == "tif" || extension == "tiff") {
        TiffDecoder decoder;
        return decoded(decoder, TiffDecoder::Result::NotTiff, "TIFF");
    }
    // PNG, BMP and TIFF have returned by now, so whatever passes this test is handled as JPEG.
    if (extension != "jpg" && extension != "jpeg") {
        reporter.Error(wxString::Format(_("Unsupported image type '%s'."), fileName));
        return nullptr;
    }
    JpegDecoder decoder;
    switch (decoder.Decode(path, budget)) {
        case JpegDecoder::Result::Decoded:
            return decoder.image;
        case JpegDecoder::Result::Refused:
            return unreadable(decoder.error);
        case JpegDecoder::Result::LeftToVtk:
            break;  // VTK's reader reads or refuses it below
    }
    vtkNew<vtkJPEGReader> reader;
    // Attached before the first call on the reader, so that errors from CanReadFile are caught as
    // well. Being declared after the reader, it is also destroyed before it.
    VtkErrorWatch watch(reader);
    if (!reader->CanReadFile(path.c_str())) {
        // A refusal has two causes: with an error code the file could not be read, and the code is
        // reported here; without one its bytes are not JPEG, which goes back as the reason.
        if (const unsigned long code = reader->GetErrorCode(); code != 0) {
            reporter.Error(wxString::Format(_("Unable to read '%s': %lu."), fileName, code));
            return nullptr;
        }
        reason = wxString::Format(_("not a %s file"), "JPEG");
        return nullptr;
    }
    reader->SetFileName(path.c_str());
    reader->Update();
    if (const unsigned long code = reader->GetErrorCode(); code != 0) {
        reporter.Error(wxString::Format(_("Unable to read '%s': %lu."), fileName, code));
        return nullptr;
    }
    // A file that breaks off gives an error without an error code.
    if (watch.HasError()) return unreadable(watch.FirstError());
    // Held in a smart pointer because the reader, which owns its output, is destroyed on return.
    vtkSmartPointer<vtkImageData> image = reader->GetOutput();
    if (!HasPixels(image)) return unreadable(_("the file holds no pixels").utf8_string());
    return image;
}

}  // namespace

vtkSmartPointer<vtkImageData> ReadImageFile(const wxString& fileName, ReaderReporter& reporter,
                                            const ImageBudget& budget) {
    wxString reason;
    try {
        // A refusal comes as a complete message, so it is reported as it stands and not wrapped in
        // "Loading of '%s' failed".
        if (const wxString refusal = CheckDataFile(fileName); !refusal.empty()) {
            reporter.Error(refusal);
            return nullptr;
        }
        struct stat status {};
        // Only success or failure counts; the contents of status are not used. Any failure of
        // stat, not just a missing file, gives this reason.
        if (stat(FileSystemPath(fileName).c_str(), &status) != 0) {
            reason = "File not found";
        } else {
            vtkSmartPointer<vtkImageData> image = ReadExisting(fileName, reporter, budget, reason);
            // An empty reason with a null image means ReadExisting has given its message. Only a
            // null image with a reason goes on to the report at the end.
            if (image || reason.empty()) return image;
        }
    } catch (...) {
        reporter.Error(ReadFailureMessage(fileName));
        return nullptr;
    }
    reporter.Error(wxString::Format(_("Loading of '%s' failed: %s."), fileName, reason));
    return nullptr;
}

// The reporter needs to live only for this call, as the messages are given during the read. The
// budget is the default one, which counts the image alone.
vtkSmartPointer<vtkImageData> ReadImageFile(const wxString& fileName) {
    StandardReaderReporter reporter;
    return ReadImageFile(fileName, reporter);
}
