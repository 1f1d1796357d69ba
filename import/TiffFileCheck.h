#pragma once

#include <string>

// What is wrong with the structure of a TIFF file, checked before libtiff decodes it (TiffDecoder):
// the check walks the header and every image directory (classic and BigTIFF), and checks each
// directory's entries, its image tags (size, samples, bits, colour map, a decoder for its compression),
// its strips or tiles against the file size, and that all pages share one layout. It reads no pixel
// data. Empty when the structure fits the file.
std::string CheckTiffFile(const std::string& path);
