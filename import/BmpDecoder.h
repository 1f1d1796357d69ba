#pragma once

#include <string>

#include <vtkSmartPointer.h>

#include "import/ImageMemory.h"

class vtkImageData;

// Decodes a BMP file as today's writers make them: the core (OS/2 1.x), information, V4 and V5
// headers; 1-, 4- and 8-bit palettes, uncompressed or run-length coded (RLE4, RLE8); 16- and 32-bit
// pixels with the default or given colour masks (BI_BITFIELDS, BI_ALPHABITFIELDS); 24-bit pixels;
// rows bottom-up or top-down (negative height). VTK's BMP reader reads the old 24-bit and 8-bit files
// only and reads past its buffers on damaged ones; every size here is checked against the file first.
//
// The image: extent from 0, one slice, rows bottom-up as VTK's readers give them, unsigned char
// samples: RGB, RGBA where the masks give an alpha channel, or one grey sample where every colour of
// the palette is grey (a grey picture saved as BMP becomes a grey palette, and its PNG is grey).
// Pixels a run-length code skips take the palette's first colour.
class BmpDecoder {
  public:
    enum class Result { Decoded, NotBmp, Failed };

    // Throws std::bad_alloc when the pixels do not fit in memory. path is the file-system name.
    Result Decode(const std::string& path, const ImageBudget& budget = ImageBudget());

    // The decoded image (Decoded only).
    vtkSmartPointer<vtkImageData> image;
    // Why the file was refused (Failed only).
    std::string error;
};
