#pragma once

#include <cstddef>
#include <cstdint>

// The space enclosed by walls in the voxel grid of a point-cloud file. The grid holds nx * ny * nz
// bytes, x fastest, then y, then z (as in vtkImageData); WallVoxel marks wall material.

constexpr uint8_t WallVoxel = 255;
// After the swap: a voxel enclosed by walls; after the spacing passes: a voxel kept free next to them.
constexpr uint8_t InteriorVoxel = 255;
constexpr uint8_t SpacingVoxel = 1;

// One line of count voxels, stride apart: each run of voxels that are not wall and lie between two
// walls is raised by one, when the wall just before the run is at least minWall and at most maxWall
// voxels thick (0: no limit). Voxels before the first wall and a run no wall closes stay as they are.
void ScanInteriorLine(uint8_t* first, std::ptrdiff_t stride, int count, int minWall, int maxWall);

// The number of lines of the grid along the axis (0 x, 1 y, 2 z); the passes below take them in
// ranges, so that work on the GUI thread can report between ranges.
int64_t InteriorLineCount(const int n[3], int axis);

// Every line of the grid along the axis (or the lines first to end - 1 of them), so that a voxel
// enclosed along several axes is raised once per axis.
void ScanInteriorAxis(uint8_t* grid, const int n[3], int axis, int minWall, int maxWall);
void ScanInteriorAxis(uint8_t* grid, const int n[3], int axis, int minWall, int maxWall, int64_t first,
                      int64_t end);

// Walls become 0, and every other voxel that is not 0 (enclosed along some axis) InteriorVoxel.
void SwapInterior(uint8_t* grid, std::size_t count);

// The layer next to the walls seen from one side (0 from min x, 1 from max x, 2 min y, 3 max y,
// 4 min z, 5 max z): on each line along the side's axis, from the first voxel that is not 0 seen from
// that side, layer voxels become SpacingVoxel whatever they hold, stopping at the grid's edge. A layer
// of 0 or less does nothing. The lines along the side's axis (side / 2) may be taken in ranges.
void ApplyOutsideSpacing(uint8_t* grid, const int n[3], int side, int layer);
void ApplyOutsideSpacing(uint8_t* grid, const int n[3], int side, int layer, int64_t first, int64_t end);
