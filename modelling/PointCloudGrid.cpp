/*
 * Turns the surfaces of parts into a grid of bytes that marks the voxels inside them, and writes
 * numbers as text independently of the locale. The voxel counts come first, as they size both the
 * VoxelGrid and the stencils. The parts are prepared in two ways, merged into one surface and
 * singly where they are closed, and PointCloudVoxeliser keeps one SurfaceStencil for each surface
 * it is given. Filling a slice clears it and then sets the runs of voxels that each stencil
 * reports, so the result is the union of the surfaces. The voxeliser and the grid must be made
 * with the same counts.
 */
#include "modelling/PointCloudGrid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <new>

#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkCleanPolyData.h>
#include <vtkFeatureEdges.h>
#include <vtkImageStencilData.h>
#include <vtkLinearExtrusionFilter.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataToImageStencil.h>

#include "platform/LargeArrays.h"
#include "scene/SceneData.h"

// A box of 10 x 5 x 1 at spacing 2 gives the counts 5, 3 and 1, total 15. An axis without extent
// gives 0, and a total of 0 still counts as success.
bool CountPointCloudVoxels(const double box[6], double spacing, int counts[3], int64_t* total) {
    int64_t product = 1;
    for (int axis = 0; axis < 3; ++axis) {
        const double count = std::ceil((box[2 * axis + 1] - box[2 * axis]) / spacing);
        // Negated so that NaN fails too.
        if (!(count >= 0 && count <= static_cast<double>(MaxPointCloudVoxels))) return false;
        // The check above keeps the count within the range of int.
        counts[axis] = static_cast<int>(count);
        product *= counts[axis];
        // Tested after each axis, so the product stays below 2^62 and cannot overflow. It also
        // means that 100000 x 100000 x 0 fails at the second axis, before the zero is reached.
        if (product > MaxPointCloudVoxels) return false;
    }
    *total = product;
    return true;
}

namespace {

// The axis a part's bounds have no extent on (z first, as flat plates lie in x-y), or -1.
int FlatAxis(const double bounds[6]) {
    // The bounds are compared exactly, so a part with the slightest thickness is not flat. Of
    // several flat axes the first in this order is returned.
    for (int axis : {2, 0, 1})
        if (bounds[2 * axis] == bounds[2 * axis + 1]) return axis;
    return -1;
}

void AppendNumber(std::string& text, double value, std::chars_format format) {
    char buffer[400];  // "%f" of the largest double has 309 digits before the point
    // The longest text, a sign, 309 digits, the point and six decimals, fits the buffer, so the
    // conversion cannot run out of room and its error code is not read.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, 6);
    text.append(buffer, result.ptr);
}

}  // namespace

// Six significant digits: 1234567 becomes "1.23457e+06" and 2.5 stays "2.5".
void AppendShortNumber(std::string& text, double value) {
    AppendNumber(text, value, std::chars_format::general);
}

// The same values come out as "1234567.000000" and "2.500000".
void AppendFixedNumber(std::string& text, double value) {
    AppendNumber(text, value, std::chars_format::fixed);
}

// The parts as one surface: a part flat on an axis is extruded by one point size along it so that
// it encloses voxels; coincident points are merged so that the faces of a part close up.
vtkSmartPointer<vtkPolyData> MergePointCloudParts(const std::vector<std::shared_ptr<SceneData>>& parts,
                                                  double s, bool* extruded) {
    vtkNew<vtkAppendPolyData> append;
    *extruded = false;
    for (const auto& part : parts) {
        auto* poly = part ? vtkPolyData::SafeDownCast(part->dataSet) : nullptr;
        if (!poly) continue;
        double bounds[6];
        poly->GetBounds(bounds);
        const int flat = FlatAxis(bounds);
        if (flat < 0) {
            append->AddInputData(poly);
            continue;
        }
        vtkNew<vtkLinearExtrusionFilter> extrusion;
        extrusion->SetInputData(poly);
        double vector[3] = {0, 0, 0};
        vector[flat] = 1;
        extrusion->SetVector(vector);
        extrusion->SetScaleFactor(s);
        extrusion->Update();
        auto output = vtkSmartPointer<vtkPolyData>::New();
        // The copy holds the extruded data on its own, so the filter can go at the end of this
        // pass of the loop.
        output->ShallowCopy(extrusion->GetOutput());
        append->AddInputData(output);
        *extruded = true;
    }
    auto merged = vtkSmartPointer<vtkPolyData>::New();
    // Without any poly data the result is an empty surface, not null, and extruded stays false.
    if (append->GetNumberOfInputConnections(0) == 0) return merged;
    append->Update();
    vtkNew<vtkCleanPolyData> clean;
    clean->SetInputConnection(append->GetOutputPort());
    clean->Update();
    merged->ShallowCopy(clean->GetOutput());
    return merged;
}

std::vector<vtkSmartPointer<vtkPolyData>> ClosedPointCloudParts(
    const std::vector<std::shared_ptr<SceneData>>& parts) {
    std::vector<vtkSmartPointer<vtkPolyData>> closed;
    for (const auto& part : parts) {
        auto* poly = part ? vtkPolyData::SafeDownCast(part->dataSet) : nullptr;
        if (!poly || !poly->GetPolys() || poly->GetNumberOfPolys() == 0) continue;
        double bounds[6];
        poly->GetBounds(bounds);
        if (FlatAxis(bounds) >= 0) continue;
        // The faces alone: the drawn edges of a CAD part would count as open edges.
        vtkNew<vtkPolyData> faces;
        faces->SetPoints(poly->GetPoints());
        faces->SetPolys(poly->GetPolys());
        // Faces that carry their own copies of shared corners would look open along every edge. A
        // cube of six separate squares has 24 points; merging leaves 8, and each edge then belongs
        // to two faces.
        vtkNew<vtkCleanPolyData> clean;
        clean->SetInputData(faces);
        clean->Update();
        vtkNew<vtkFeatureEdges> edges;
        edges->SetInputConnection(clean->GetOutputPort());
        edges->BoundaryEdgesOn();
        edges->NonManifoldEdgesOn();
        edges->FeatureEdgesOff();
        edges->ManifoldEdgesOff();
        edges->Update();
        // Only boundary and non-manifold edges are asked for, so a single cell in the output means
        // that the faces do not close up.
        if (edges->GetOutput()->GetNumberOfCells() != 0) continue;
        auto surface = vtkSmartPointer<vtkPolyData>::New();
        surface->ShallowCopy(clean->GetOutput());
        closed.push_back(surface);
    }
    return closed;
}

// Pairs with platform::AllocateLarge in the constructor, whose memory must therefore be one that
// std::free takes.
void VoxelGrid::Free::operator()(uint8_t* bytes) const {
    std::free(bytes);
}

VoxelGrid::VoxelGrid(const int n[3]) {
    std::copy(n, n + 3, n_);
    // Multiplied as size_t, so the counts must not be negative. The bytes are not cleared here: a
    // slice has no defined content until it is written.
    size_ = static_cast<size_t>(n[0]) * static_cast<size_t>(n[1]) * static_cast<size_t>(n[2]);
    // At least one byte is asked for, so that a null pointer means a failed allocation even when a
    // count is 0.
    bytes_.reset(static_cast<uint8_t*>(platform::AllocateLarge(std::max<size_t>(size_, 1))));
    if (!bytes_) throw std::bad_alloc();
}

SurfaceStencil::SurfaceStencil(vtkPolyData* surface, const double origin[3], double spacing, const int n[3])
    : stencil_(vtkSmartPointer<vtkPolyDataToImageStencil>::New()) {
    std::copy(n, n + 3, n_);
    stencil_->SetInputData(surface);
    stencil_->SetOutputOrigin(origin[0], origin[1], origin[2]);
    stencil_->SetOutputSpacing(spacing, spacing, spacing);
    // The extent is inclusive, hence n - 1. Nothing is cut yet; that happens slice by slice in
    // Runs.
    stencil_->SetOutputWholeExtent(0, n[0] - 1, 0, n[1] - 1, 0, n[2] - 1);
    stencil_->SetTolerance(0);
}

SurfaceStencil::~SurfaceStencil() = default;
// The voxeliser's vector moves its stencils when it grows, since they cannot be copied.
SurfaceStencil::SurfaceStencil(SurfaceStencil&&) noexcept = default;

void SurfaceStencil::Runs(int k, const std::function<void(size_t first, size_t count)>& run) const {
    if (k < 0 || k >= n_[2] || n_[0] <= 0 || n_[1] <= 0) return;
    int extent[6] = {0, n_[0] - 1, 0, n_[1] - 1, k, k};
    // Asks the filter for slice k alone. This changes the filter although the method is const, so
    // one stencil must not serve two threads at once.
    stencil_->UpdateExtent(extent);
    vtkImageStencilData* inside = stencil_->GetOutput();
    const size_t row = static_cast<size_t>(n_[0]);
    const size_t slice = static_cast<size_t>(k) * row * n_[1];
    for (int j = 0; j < n_[1]; ++j) {
        int iterator = 0, first = 0, last = 0;
        // Both ends of a run are inclusive. In a grid 10 wide and 5 high, the run 3 to 6 of row 2
        // in slice 1 is reported as first 50 + 20 + 3 = 73, count 4.
        while (inside->GetNextExtent(first, last, 0, n_[0] - 1, j, k, iterator))
            if (last >= first) run(slice + j * row + first, static_cast<size_t>(last - first + 1));
    }
}

PointCloudVoxeliser::PointCloudVoxeliser(vtkPolyData* surface,
                                         const std::vector<vtkSmartPointer<vtkPolyData>>& closedParts,
                                         const double gridBox[6], double s, const int n[3]) {
    std::copy(n, n + 3, n_);
    // The stencils test voxel centres: a box starting at 0 with point size 2 has them at 1, 3, 5
    // and so on.
    const double origin[3] = {gridBox[0] + s / 2, gridBox[2] + s / 2, gridBox[4] + s / 2};
    if (surface) stencils_.emplace_back(surface, origin, s, n);
    for (const auto& part : closedParts) stencils_.emplace_back(part, origin, s, n);
}

// The merged surface alone counts a voxel inside two nested parts as outside; where every part is
// closed it adds nothing (a voxel it finds inside lies inside one of them) and may be left out.
void PointCloudVoxeliser::Slice(int k, VoxelGrid& grid) const {
    uint8_t* values = grid.data();
    const size_t slice = grid.SliceSize();
    // Cleared first because the stencils only ever set voxels. Unlike Runs, this does not check k,
    // which must be a slice of the grid.
    std::fill(values + k * slice, values + (k + 1) * slice, uint8_t(0));
    for (const SurfaceStencil& stencil : stencils_)
        stencil.Runs(k, [values](size_t first, size_t count) {
            std::fill(values + first, values + first + count, uint8_t(255));
        });
}

void PointCloudVoxeliser::All(VoxelGrid& grid) const {
    for (int k = 0; k < n_[2]; ++k) Slice(k, grid);
}
