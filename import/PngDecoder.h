#pragma once

#include <string>

#include <vtkSmartPointer.h>

#include "import/ImageMemory.h"

class vtkImageData;

// Decodes a PNG file with libpng into the image VTK's own PNG reader gives for it: extent from 0, one
// slice, rows bottom-up, unsigned char samples (unsigned short for 16-bit files, in host order), grey
// below 8 bits widened to 8, palettes expanded to RGB and transparency chunks to an alpha channel.
// One difference: a palette of grey colours only (and no transparency) gives one grey sample, as the
// same picture does saved as a grey PNG, BMP or TIFF. VTK's reader ends the process on the first
// libpng error of a damaged file; here every such error becomes a refusal. path is the file-system
// name.
class PngDecoder {
  public:
    enum class Result { Decoded, NotPng, Failed };

    Result Decode(const std::string& path, const ImageBudget& budget = ImageBudget());

    // The decoded image (Decoded only).
    vtkSmartPointer<vtkImageData> image;
    // Why the file was refused (Failed only): libpng's message or ours.
    std::string error;
};
