#pragma once

#include <string>

#include <vtkSmartPointer.h>
#include <wx/string.h>

class vtkImageData;
class ReaderReporter;

// Reads a "bmp", "jpg", "jpeg", "png", "tif" or "tiff" image (chosen by the extension, any case) into
// a VTK image whose extent starts at 0. Every failure is reported through the reporter, once:
// "Unsupported image type '%s'." for another extension, "Loading of '%s' failed: %s." for a missing
// file ("File not found") or one the format's reader does not recognise ("CanReadFile failed"),
// "Unable to read '%s': %lu." with the reader's error code, and "Unable to read '%s': %s." with the
// reason for a damaged file that gives no code. Null on failure.
vtkSmartPointer<vtkImageData> ReadImageFile(const wxString& fileName, ReaderReporter& reporter);
// The same with the messages in error boxes (GUI thread), for the background image of a view.
vtkSmartPointer<vtkImageData> ReadImageFile(const wxString& fileName);

// What is wrong with the header of a BMP file, checked before VTK's BMP reader sees it (it reads a
// damaged header unchecked): empty when the sizes, pixel offset and bit depth fit the file.
std::string CheckBmpFile(const std::string& path);
