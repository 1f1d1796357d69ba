#pragma once

#include <string>

#include <vtkSmartPointer.h>

#include "import/ImageMemory.h"

class vtkImageData;

// Decodes a TIFF file with libtiff into the image the other image readers give for the same picture:
// extent from 0, rows bottom-up (the picture's bottom row first, as the file's Orientation tag places
// it; a file without the tag is top-down), one slice per page.
//
// Grey, grey and alpha, RGB and RGBA pixels keep their samples as they are: 8-bit, 16-bit and 32-bit
// integers (signed or not), 32- and 64-bit floating point; 1-, 2- and 4-bit grey widens to 8 bits
// (0 and 255 for 1-bit); min-is-white grey is turned into min-is-black. Palettes become RGB, or one
// grey sample when every colour of the palette is grey. Other colour spaces (YCbCr, CMYK, CIE L*a*b*)
// come through libtiff's RGBA conversion as 8-bit RGB, with alpha when the file has extra samples.
// Floating-point samples equal to the no-data value of GDAL's tag (42113) are missing: NaN.
// Strips or tiles, contiguous or separate sample planes. The structure is checked against the file
// (CheckTiffFile) before libtiff reads it, and the pages must share one layout.
class TiffDecoder {
  public:
    enum class Result { Decoded, NotTiff, Failed };

    // Throws std::bad_alloc when the pixels do not fit in memory. path is the file-system name.
    Result Decode(const std::string& path, const ImageBudget& budget = ImageBudget());

    // The decoded image (Decoded only).
    vtkSmartPointer<vtkImageData> image;
    // Why the file was refused (Failed only): our reason or libtiff's first error.
    std::string error;
};
