#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vtkSmartPointer.h>

class SceneData;
class vtkPolyData;
class vtkPolyDataToImageStencil;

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

// The bytes of a voxel grid, x fastest, then y, then z (as in vtkImageData). Its memory is taken
// from the system untouched: a grid of two gigabytes costs nothing until it is written, slice by
// slice. Throws std::bad_alloc when there is not enough.
class VoxelGrid {
  public:
    VoxelGrid() = default;
    explicit VoxelGrid(const int n[3]);

    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    size_t SliceSize() const { return static_cast<size_t>(n_[0]) * n_[1]; }
    const int* Counts() const { return n_; }

  private:
    struct Free {
        void operator()(uint8_t* bytes) const;
    };
    std::unique_ptr<uint8_t, Free> bytes_;
    size_t size_ = 0;
    int n_[3] = {0, 0, 0};
};

// A closed surface cut by the planes of a grid's slices (z): the runs of voxels of one slice whose
// centres lie inside it. Each slice is cut on its own, which gives what a cut of the whole grid gives,
// so that work on the GUI thread can report between slices. The grid's voxel centres start at origin,
// spacing apart, n per axis.
class SurfaceStencil {
  public:
    SurfaceStencil(vtkPolyData* surface, const double origin[3], double spacing, const int n[3]);
    ~SurfaceStencil();
    SurfaceStencil(SurfaceStencil&&) noexcept;
    SurfaceStencil(const SurfaceStencil&) = delete;
    SurfaceStencil& operator=(const SurfaceStencil&) = delete;

    // Calls run(first, count) for each run of inside voxels of slice k, first being the index of the
    // run's first voxel in the whole grid.
    void Runs(int k, const std::function<void(size_t first, size_t count)>& run) const;

  private:
    vtkSmartPointer<vtkPolyDataToImageStencil> stencil_;
    int n_[3];
};

// The material of the point-cloud files, a slice at a time: a voxel of the grid box at the point size
// with counts n is 255 when its centre (half a point size inside the box) lies inside the merged
// surface or inside any of the closed parts, 0 elsewhere. So a part lying within another keeps its
// material. A null surface stands for the merged surface of parts that are all among the closed ones.
class PointCloudVoxeliser {
  public:
    PointCloudVoxeliser(vtkPolyData* surface, const std::vector<vtkSmartPointer<vtkPolyData>>& closedParts,
                        const double gridBox[6], double pointSize, const int n[3]);

    // Writes every voxel of slice k of the grid.
    void Slice(int k, VoxelGrid& grid) const;
    // Every slice, for work that does not report (benchmarks).
    void All(VoxelGrid& grid) const;

  private:
    std::vector<SurfaceStencil> stencils_;
    int n_[3];
};
