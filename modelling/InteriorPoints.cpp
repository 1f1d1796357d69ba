/*
 * Finds the space between walls in a byte grid by passes over whole grid lines. GridLines turns an
 * axis into line starts and a stride and spreads the lines over threads; as lines along one axis
 * share no voxel, the passes write without locks. ScanInteriorAxis counts enclosing axes per
 * voxel, SwapInterior turns the counts into a mask, and ApplyOutsideSpacing then marks a layer in
 * it. The scans must precede the swap, since interior voxels afterwards carry the same value as
 * walls did.
 */
#include "modelling/InteriorPoints.h"

#include <algorithm>

#include <vtkSMPTools.h>
#include <vtkType.h>

namespace {

// The lines of the grid along an axis: their first voxels and the step between neighbours on a line.
struct GridLines {
    GridLines(const int n[3], int axis) {
        const std::ptrdiff_t strides[3] = {1, n[0], static_cast<std::ptrdiff_t>(n[0]) * n[1]};
        stride = strides[axis];
        length = n[axis];
        // The two other axes, the lower one outermost.
        const int a = axis == 0 ? 1 : 0, b = axis == 2 ? 1 : 2;
        outerCount = n[a];
        innerCount = n[b];
        outerStride = strides[a];
        innerStride = strides[b];
    }

    vtkIdType Count() const { return static_cast<vtkIdType>(outerCount) * innerCount; }
    std::ptrdiff_t Start(vtkIdType line) const {
        return (line / innerCount) * outerStride + (line % innerCount) * innerStride;
    }

    // Calls work(first voxel of the line) for the lines first to end - 1, on several threads.
    template <typename Work>
    void ForEach(uint8_t* grid, vtkIdType first, vtkIdType end, Work work) const {
        // Ranges beyond the grid are cut to it. An empty grid returns here, before Start could
        // divide by a zero innerCount.
        first = std::max<vtkIdType>(first, 0);
        end = std::min(end, Count());
        if (length <= 0 || first >= end) return;
        vtkSMPTools::For(first, end, [&](vtkIdType begin, vtkIdType stop) {
            for (vtkIdType line = begin; line < stop; ++line) work(grid + Start(line));
        });
    }

    std::ptrdiff_t stride = 1;
    int length = 0;

  private:
    int outerCount = 0, innerCount = 0;
    std::ptrdiff_t outerStride = 0, innerStride = 0;
};

}  // namespace

void ScanInteriorLine(uint8_t* first, std::ptrdiff_t stride, int count, int minWall, int maxWall) {
    int gap = -1;  // the first voxel of the open run after a wall
    bool seenWall = false;
    int wall = 0;  // the length of the wall run last seen
    for (int p = 0; p < count; ++p) {
        uint8_t& voxel = first[p * stride];
        if (voxel != WallVoxel) {
            if (seenWall && gap < 0) gap = p;
            continue;
        }
        if (gap >= 0) {
            // For 0 W W 0 0 W and minWall 2, the wall at p = 5 closes the gap opened at 3, and
            // voxels 3 and 4 are raised. With minWall 3 they stay.
            if ((minWall <= 0 || wall >= minWall) && (maxWall <= 0 || wall <= maxWall))
                for (int q = gap; q < p; ++q) ++first[q * stride];
            gap = -1;
            wall = 1;
        } else {
            if (!seenWall) wall = 0;
            ++wall;
        }
        seenWall = true;
    }
}

int64_t InteriorLineCount(const int n[3], int axis) {
    return GridLines(n, axis).Count();
}

void ScanInteriorAxis(uint8_t* grid, const int n[3], int axis, int minWall, int maxWall) {
    ScanInteriorAxis(grid, n, axis, minWall, maxWall, 0, InteriorLineCount(n, axis));
}

void ScanInteriorAxis(uint8_t* grid, const int n[3], int axis, int minWall, int maxWall, int64_t first,
                      int64_t end) {
    const GridLines lines(n, axis);
    lines.ForEach(grid, first, end, [&](uint8_t* start) {
        ScanInteriorLine(start, lines.stride, lines.length, minWall, maxWall);
    });
}

void SwapInterior(uint8_t* grid, std::size_t count) {
    vtkSMPTools::For(0, static_cast<vtkIdType>(count), [grid](vtkIdType begin, vtkIdType end) {
        // Walls are tested first: as they are not 0 either, the second test would make them
        // interior.
        for (vtkIdType v = begin; v < end; ++v)
            grid[v] = grid[v] == WallVoxel ? 0 : grid[v] != 0 ? InteriorVoxel : 0;
    });
}

void ApplyOutsideSpacing(uint8_t* grid, const int n[3], int side, int layer) {
    ApplyOutsideSpacing(grid, n, side, layer, 0, InteriorLineCount(n, side / 2));
}

void ApplyOutsideSpacing(uint8_t* grid, const int n[3], int side, int layer, int64_t firstLine, int64_t end) {
    if (layer <= 0) return;
    const GridLines lines(n, side / 2);
    // Side 3 gives axis 1 (3 / 2) walked from its maximum end (3 % 2 is 1).
    const bool fromMax = side % 2 == 1;
    lines.ForEach(grid, firstLine, end, [&](uint8_t* first) {
        // Walked from the side's end of the line towards the other.
        const std::ptrdiff_t step = fromMax ? -lines.stride : lines.stride;
        uint8_t* start = fromMax ? first + (lines.length - 1) * lines.stride : first;
        int p = 0;
        while (p < lines.length && start[p * step] == 0) ++p;
        for (int left = layer; p < lines.length && left > 0; ++p, --left) start[p * step] = SpacingVoxel;
    });
}
