#pragma once

#include <vtkSmartPointer.h>
#include <wx/string.h>

#include "import/ImageMemory.h"

class vtkImageData;
class ReaderReporter;

// Reads a "bmp", "jpg", "jpeg", "png", "tif" or "tiff" image (chosen by the extension, any case) into
// a VTK image whose extent starts at 0, rows bottom-up: the same picture saved in any of the formats
// gives the same image. PNG, BMP, TIFF and most JPEG files are decoded by our own decoders (libpng,
// libtiff, libjpeg), the other JPEG files by VTK's reader. Every failure is reported through the
// reporter, once: "Unsupported image type '%s'." for another extension, "Loading of '%s' failed: %s."
// for a missing file ("File not found") or one of other bytes ("not a PNG file" and the like),
// "Unable to read '%s': %lu." with VTK's error code, and "Unable to read '%s': %s." with the reason
// for a damaged file, one that is not supported, or one whose pixels (with what the budget's caller
// builds from them) would take more memory than one image may. Null on failure.
vtkSmartPointer<vtkImageData> ReadImageFile(const wxString& fileName, ReaderReporter& reporter,
                                            const ImageBudget& budget = ImageBudget());
// The same with the messages in error boxes (GUI thread), for the background image of a view.
vtkSmartPointer<vtkImageData> ReadImageFile(const wxString& fileName);
