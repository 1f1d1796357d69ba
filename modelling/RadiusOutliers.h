#pragma once

#include <vector>

#include <vtkSmartPointer.h>
#include <vtkType.h>

class WorkBeside;
class vtkPoints;
class vtkPointSet;
class vtkPolyData;

// The ids, in increasing order, of the points that have at least minNeighbors other points at a
// distance of radius or less (compared as squared distances in double precision; a coincident point
// counts, the point itself does not). Points with a coordinate that is not finite have no neighbours
// and are nobody's neighbour. The radius is kept within 0 and the largest float, minNeighbors at 1
// or more. Counted on a NeighborGrid (scene/NeighborCount.h), each point stopping once it has enough.
// Work running beside the GUI thread, when given, sees the count's progress as its fraction from first
// to last and stops it at its next step once asked to (the result is then incomplete).
std::vector<vtkIdType> FindPointsWithNeighbors(vtkPoints* points, double radius, int minNeighbors,
                                               WorkBeside* work = nullptr, double first = 0, double last = 1);

// A new poly data of the input's points at the ids, in the order given, with every point array of
// the input (same names, types, components and values, the active attributes kept) and one vertex
// cell per point (cell i holds point i).
vtkSmartPointer<vtkPolyData> ExtractPointCloud(vtkPointSet* input, const std::vector<vtkIdType>& ids);
