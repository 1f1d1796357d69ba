#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <vtkType.h>

class vtkPoints;

// The points of one point set binned once on a grid of cubic cells at least radius wide, so that the
// points within radius of a point lie in its own cell and the 26 around it. Counting then visits those
// cells only, their points side by side in memory, cell by cell over VTK's SMP threads. The outlier
// removal and the neighbour count (Point Density) both count on it.
//
// Distances are compared squared in double precision (the coordinates' own values, as VTK's point
// locators compare them): a point q is within radius of p when (p - q)·(p - q) <= radius². A point
// lies within radius of itself, and coincident points of one another. Points with a coordinate that is
// not finite are left off the grid: they have no neighbours, not even themselves, and are nobody's
// neighbour. The radius is kept within 0 and the largest float (not a number counts as 0).
class NeighborGrid {
  public:
    NeighborGrid(vtkPoints* points, double radius);
    ~NeighborGrid();
    NeighborGrid(const NeighborGrid&) = delete;
    NeighborGrid& operator=(const NeighborGrid&) = delete;

    // All points of the set, and those on the grid (the finite ones).
    vtkIdType PointCount() const { return pointCount_; }
    vtkIdType GridPointCount() const;
    // The id of the point at a place of the grid's order.
    vtkIdType PointAt(vtkIdType place) const;

    // Counts the points within radius of each grid point at the places begin to end - 1 of the grid's
    // own order (0 to GridPointCount(), cell by cell), itself included, stopping at limit: a point
    // with limit or more such points gets limit. Writes each count to counts[the point's id]; the
    // points off the grid are not written.
    void Count(vtkIdType begin, vtkIdType end, int limit, int* counts) const;

  private:
    struct Cells;
    vtkIdType pointCount_ = 0;
    std::unique_ptr<Cells> cells_;
};
