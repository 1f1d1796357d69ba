#pragma once

#include <string>

// What is wrong with the structure of a TIFF file, checked before VTK's TIFF reader decodes it: VTK
// reads the pixels of a damaged file unchecked and can write outside its image. The check walks the
// header and every image directory (classic and BigTIFF), and checks each directory's entries, its
// image tags (size, samples, bits, colour map) and its strips or tiles against the file size. It reads
// no pixel data. Empty when the structure fits the file.
std::string CheckTiffFile(const std::string& path);
