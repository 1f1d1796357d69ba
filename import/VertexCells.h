#pragma once

#include <vtkType.h>

class vtkCellArray;
class vtkPolyData;

// One vertex cell per point, cell k holding point k, in 32-bit ids where they fit. The point ids
// 0..n-1 are the offsets 0..n without their last, so both arrays share one block of large-array
// memory. Throws platform::OutOfMemory when the block cannot be had.
void SetOneVertexPerPoint(vtkIdType count, vtkCellArray* cells);

// Points that no cell uses are not drawn: a reader's poly data that holds points and no cells at all
// (a PLY or OBJ file of vertices only, poly data of points only) gets one vertex cell per point, so
// that every point shows, and loses the cell arrays, which had no cells to hold values for. True when
// it got them.
bool GiveBarePointsVertices(vtkPolyData* polyData);
