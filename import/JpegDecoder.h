#pragma once

#include <string>

#include <vtkSmartPointer.h>

#include "import/ImageMemory.h"

class vtkImageData;

// Decodes a baseline or progressive JPEG file of grey or colour (YCbCr or RGB) samples with libjpeg
// into the image VTK's own JPEG reader gives for it: extent from 0, one slice, rows bottom-up,
// unsigned char samples, one or three of them per pixel. Its pixels come from large-array memory:
// VTK's reader spends a good part of its time faulting in the fresh pages of a large image.
//
// Everything else is left to VTK's reader, which reports it in its own words: files that are not
// JPEG, damaged files (libjpeg's warnings of corrupt data refuse a file here as they do there), and
// the four-channel colour spaces. A header that claims far more pixels than the file can hold, or
// more than the budget allows, is refused here, before libjpeg (or VTK) allocates memory for them.
class JpegDecoder {
  public:
    enum class Result { Decoded, LeftToVtk, Refused };

    // Throws std::bad_alloc when the pixels do not fit in memory. path is the file-system name.
    Result Decode(const std::string& path, const ImageBudget& budget = ImageBudget());

    // The decoded image (Decoded only).
    vtkSmartPointer<vtkImageData> image;
    // Why the file was refused (Refused only).
    std::string error;
};
