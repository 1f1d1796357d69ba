// The grid both the neighbour count and the outlier removal count on: counts of a point's
// neighbours within a radius, itself included, whichever pieces of the grid's order they are counted
// in, stopped at a limit, and none for points with a coordinate that is not finite.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <vtkNew.h>
#include <vtkPoints.h>

#include "scene/NeighborCount.h"

namespace {

// Counted by looking at every pair, as the grid must count them.
std::vector<int> BruteCounts(vtkPoints* points, double radius) {
    const vtkIdType n = points->GetNumberOfPoints();
    std::vector<int> counts(static_cast<size_t>(n), 0);
    for (vtkIdType p = 0; p < n; ++p) {
        double a[3];
        points->GetPoint(p, a);
        for (vtkIdType q = 0; q < n; ++q) {
            double b[3];
            points->GetPoint(q, b);
            const double d =
                (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
            counts[p] += d <= radius * radius;
        }
    }
    return counts;
}

}  // namespace

TEST(NeighborGrid, CountsInAnyPiecesOfItsOrderAreTheCountsOfEveryPair) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int type : {VTK_FLOAT, VTK_DOUBLE}) {
        SCOPED_TRACE(type);
        std::mt19937 random(11);
        std::uniform_real_distribution<double> uniform(0, 1);
        vtkNew<vtkPoints> points;
        points->SetDataType(type);
        for (int i = 0; i < 3000; ++i)
            points->InsertNextPoint(uniform(random), uniform(random), uniform(random));
        // Coincident points, and points no distance reaches.
        points->InsertNextPoint(0.5, 0.5, 0.5);
        points->InsertNextPoint(0.5, 0.5, 0.5);
        points->InsertNextPoint(nan, 0.5, 0.5);
        points->InsertNextPoint(0.5, std::numeric_limits<double>::infinity(), 0.5);
        const double radius = 0.08;
        const std::vector<int> expected = BruteCounts(points, radius);
        EXPECT_EQ(expected[3002], 0);
        EXPECT_EQ(expected[3003], 0);

        const NeighborGrid grid(points, radius);
        EXPECT_EQ(grid.PointCount(), 3004);
        EXPECT_EQ(grid.GridPointCount(), 3002);
        for (vtkIdType piece : {vtkIdType(1), vtkIdType(7), vtkIdType(1000), vtkIdType(5000)}) {
            SCOPED_TRACE(piece);
            std::vector<int> counts(expected.size(), 0);
            for (vtkIdType begin = 0; begin < grid.GridPointCount(); begin += piece)
                grid.Count(begin, begin + piece, INT_MAX, counts.data());
            EXPECT_EQ(counts, expected);
        }
        // A limit stops each count there.
        std::vector<int> limited(expected.size(), 0);
        grid.Count(0, grid.GridPointCount(), 4, limited.data());
        for (size_t p = 0; p < expected.size(); ++p) EXPECT_EQ(limited[p], std::min(expected[p], 4)) << p;
        // Every point on the grid is at one place of its order.
        std::vector<int> places(expected.size(), 0);
        for (vtkIdType place = 0; place < grid.GridPointCount(); ++place) ++places[grid.PointAt(place)];
        EXPECT_EQ(places[3002] + places[3003], 0);
        EXPECT_EQ(std::count(places.begin(), places.end(), 1), 3002);
    }
}
