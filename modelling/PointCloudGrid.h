#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vtkSmartPointer.h>

class SceneData;
class vtkImageData;
class vtkPolyData;

// The voxel grid of the point-cloud files: counts, point texts and the largest total.

// The largest number of voxels a point-cloud grid may have (2^31 - 1).
constexpr int64_t MaxPointCloudVoxels = 2147483647;

// The voxel counts of a grid box (x min, x max, y min, y max, z min, z max) at the spacing: the extent
// over the spacing rounded up, per axis. False when an axis count alone or their product exceeds
// MaxPointCloudVoxels, or a count is not a number; counts and total are then undefined.
bool CountPointCloudVoxels(const double box[6], double spacing, int counts[3], int64_t* total);

// Appends the value as printf's "%g" writes it in the C locale ("." whatever the user's locale).
void AppendShortNumber(std::string& text, double value);
// Appends the value as printf's "%f" writes it in the C locale (six decimals).
void AppendFixedNumber(std::string& text, double value);

// The parts' data sets as one cleaned surface (coincident points merged, so the faces of a part close
// up). A part flat on an axis (z first, then x, then y) is extruded by the point size along that axis
// so that it encloses voxels; extruded tells whether one was. Parts that are not poly data are left out.
vtkSmartPointer<vtkPolyData> MergePointCloudParts(const std::vector<std::shared_ptr<SceneData>>& parts,
                                                  double pointSize, bool* extruded);

// Each part's faces, cleaned, where they close up (no open or shared-by-three edges) and the part is not
// flat: the parts whose inside is known on its own.
std::vector<vtkSmartPointer<vtkPolyData>> ClosedPointCloudParts(
    const std::vector<std::shared_ptr<SceneData>>& parts);

// The voxel grid of the grid box at the point size with counts n: one byte per voxel, sampled at its
// centre (origin half a point size inside the box), 255 inside the merged surface or inside any of the
// closed parts, 0 elsewhere. So a part lying within another keeps its material.
vtkSmartPointer<vtkImageData> VoxelisePointCloud(vtkPolyData* surface,
                                                 const std::vector<vtkSmartPointer<vtkPolyData>>& closedParts,
                                                 const double gridBox[6], double pointSize, const int n[3]);
