#pragma once

#include <vector>

class vtkPolyData;

// Copies the cells of input whose entry in keep is set (one entry per cell, in VTK's cell order) into
// output with their cell data. With compact set only the points those cells use are copied
// (renumbered, with their point data); otherwise points and point data are shared with input.
// Field data is passed on, shared.
void CadCopyCells(vtkPolyData* input, const std::vector<char>& keep, bool compact, vtkPolyData* output);
