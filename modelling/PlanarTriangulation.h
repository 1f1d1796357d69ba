#pragma once

#include <vector>

#include <vtkSmartPointer.h>
#include <vtkType.h>

class vtkCommand;
class vtkPoints;
class vtkPointSet;
class vtkPolyData;

// The point ids ordered along a Hilbert curve over the X-Y bounds of the points: the curve visits
// cells that hold a few points each, and the points of one cell keep their input order. Points
// next to each other in the order lie close in the plane.
std::vector<vtkIdType> HilbertOrderXY(vtkPoints* points);

// VTK's 2-D Delaunay triangulation (vtkDelaunay2D with the alpha, every other setting at its
// default) of the input's points, which the filter is given in Hilbert order: it finds the triangle
// of each new point by walking from the last one, which is quick only while consecutive points lie
// close together. The result refers to the input's own points and ids and passes its point data, as
// the filter's output on the input itself does; the triangles are the same, in another order. The
// observer, when given, follows the filter's progress events (and may abort it).
vtkSmartPointer<vtkPolyData> TriangulateXY(vtkPointSet* input, double alpha, vtkCommand* progressObserver);
