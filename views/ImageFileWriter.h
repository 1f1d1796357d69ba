#pragma once

#include <wx/string.h>

class vtkImageData;

namespace platform {
class FileReplacement;
}

// The image files of the views (screenshots, report figures, recorded animation frames): JPEG, PNG or
// BMP by the file's extension, each written whole or not at all. VTK's writers encode into memory and
// the bytes go to the new file through the replacement's own checked writes, so a full disk or a
// file-size limit is seen at the byte it happens, whichever writer it is.

// Whether the lower-case extension names an image type these write ("jpg", "jpeg", "png", "bmp").
bool IsImageFileType(const wxString& extension);

// How an image write ended: VTK's error code (0: written) and the errno behind it, 0 when none is known.
struct ImageWriteResult {
    unsigned long code = 0;
    int error = 0;
    explicit operator bool() const { return code == 0; }
};

// Encodes the image as the type of the lower-case extension and writes it into the begun replacement;
// nothing is put in place here.
ImageWriteResult WriteImage(vtkImageData* image, const wxString& extension, platform::FileReplacement& into);

// The image as a whole file at path, of the type of its extension (lower case): an existing file is
// replaced only by the complete new one, and on any failure stays as it was, with nothing beside it.
ImageWriteResult WriteImageFile(vtkImageData* image, const wxString& path);

// The failure in words: "Unable to write '<path>': 20007 (No space left on device)."
wxString ImageWriteFailureText(const wxString& path, const ImageWriteResult& result);

// A view that has no pixels yet (a page never shown): "Unable to write '<path>': the view shows no image
// yet."
wxString NoViewImageText(const wxString& path);
