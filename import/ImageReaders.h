#pragma once

#include <memory>

#include <vtkSmartPointer.h>

#include "scene/FieldInfo.h"

class vtkImageData;
class vtkPolyData;

// The relief of a lithophane from the first slice of an image: one point (x, y, z) per pixel, point
// x·H + y for pixel (x, y) of a W × H image, and one vertex cell per point. z is the mean luminance of
// the six-by-six window from three pixels before to two after (cut at the borders), 0 for black to
// about scale for white, reversed when invert is set. The luminance is 0.587·G + 0.2989·R + 0.114·B
// of the first three components; an image of one or two components (grey, grey and alpha) uses its
// first as the luminance; 16-bit samples count as value / 257; samples of any other type (signed or
// floating-point heights) span 0 to 255 from the image's own lowest value to its highest. A NaN
// sample is a missing pixel: its point keeps its place at a NaN height without a vertex cell (a hole),
// and its neighbours' windows leave it out. Summed column by column, rows inside, so every point
// equals the plain per-pixel loop bit for bit. The cells' offsets and point ids share
// one block: a vertex array that grows gets its own copy, but one written in place writes both.
// image is released once the points are made, before the cells take their memory, when the caller
// holds no other reference.
vtkSmartPointer<vtkPolyData> BuildLithophane(vtkSmartPointer<vtkImageData> image, bool invert, double scale);

// The field table of an image-stack object and a lithophane: X, Y and Z only, not typed by a profile.
std::unique_ptr<FieldInfoMap> AxisFieldTable();
