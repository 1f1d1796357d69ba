// Point-cloud files of the solid parts of a scene: the parts are merged, voxelised on a grid of the
// point size and written as "X,Y,Z" lines, either every voxel inside the solids or points on their
// surfaces.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include <vtkCellLocator.h>
#include <vtkGenericCell.h>
#include <vtkImageData.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/window.h>

#include "base/AppBase.h"
#include "base/Helpers.h"
#include "base/LogMessages.h"
#include "base/ReaderReporter.h"
#include "modelling/InteriorPoints.h"
#include "modelling/PointCloudGrid.h"
#include "modelling/SizeGroup.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

wxString ScannedMessage(int percent, long long points) {
    return wxString::Format(_("%d%% scanned, found %s points."), percent, FormatCount(points));
}

// What one slab of the legacy scan (one i) gives: its lines, its point count and the progress
// updates that fall in it, each with the points found in the slab up to that visit.
struct ScanSlab {
    std::string text;
    long long points = 0;
    std::vector<std::pair<int, long long>> updates;
};

// Writes the voxels of the grid in point order: every voxel that is not 0 or, with a value given,
// those of that value.
class LegacyScan {
  public:
    LegacyScan(const unsigned char* voxels, const int n[3], const double gridBox[6], double s, int value = -1)
        : voxels_(voxels), total_(static_cast<long long>(n[0]) * n[1] * n[2]), value_(value) {
        std::copy(n, n + 3, n_);
        // Every line is made of these pieces: X depends on i alone, Y on j, Z on k.
        xText_.resize(n_[0]);
        yText_.resize(n_[1]);
        zText_.resize(n_[2]);
        for (int i = 0; i < n_[0]; ++i) AppendShortNumber(xText_[i], gridBox[0] + i * s), xText_[i] += ',';
        for (int j = 0; j < n_[1]; ++j) AppendShortNumber(yText_[j], gridBox[2] + j * s), yText_[j] += ',';
        for (int k = 0; k < n_[2]; ++k) AppendShortNumber(zText_[k], gridBox[4] + k * s), zText_[k] += '\n';
    }

    // The progress shown after visit (a multiple of 100), when it differs from the one before.
    int PercentAt(long long visit) const {
        return visit <= 0 ? -1 : static_cast<int>(std::min<long long>(99, 100 * visit / total_));
    }

    // Formats the slabs first .. first + count - 1 together: neighbouring i lie next to each other in
    // the grid, so one pass over (j, k) reads them from the same cache lines.
    void Format(int first, int count, ScanSlab* slabs) const {
        for (int s = 0; s < count; ++s) {
            slabs[s].text.clear();
            slabs[s].updates.clear();
            slabs[s].points = 0;
        }
        const size_t row = static_cast<size_t>(n_[0]);
        const size_t plane = row * n_[1];
        const long long slabVisits = static_cast<long long>(n_[1]) * n_[2];
        for (int j = 0; j < n_[1]; ++j)
            for (int k = 0; k < n_[2]; ++k) {
                const unsigned char* voxel = voxels_ + first + j * row + k * plane;
                // The visit of (j, k) within each slab, counted from 1.
                const long long within = static_cast<long long>(j) * n_[2] + k + 1;
                for (int s = 0; s < count; ++s) {
                    ScanSlab& slab = slabs[s];
                    if (value_ < 0 ? voxel[s] != 0 : voxel[s] == value_) {
                        slab.text += xText_[first + s];
                        slab.text += yText_[j];
                        slab.text += zText_[k];
                        ++slab.points;
                    }
                    const long long visit = (first + s) * slabVisits + within;
                    if (visit % 100 == 0) {
                        const int percent = PercentAt(visit);
                        if (percent != PercentAt(visit - 100))
                            slab.updates.emplace_back(percent, slab.points);
                    }
                }
            }
    }

    // Writes the slabs in order, formatting them on several threads a batch at a time; false when the
    // progress answered Cancel. Without a progress nothing is shown.
    bool Run(FILE* file, ProgressScope* progress, long long* points) const {
        const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
        const int group = 8;  // slabs formatted together
        const int batch = threads * group;
        std::vector<ScanSlab> slabs(batch);
        for (int first = 0; first < n_[0]; first += batch) {
            const int count = std::min(batch, n_[0] - first);
            const int groups = (count + group - 1) / group;
            std::atomic<int> next{0};
            auto work = [&] {
                for (int g; (g = next++) < groups;)
                    Format(first + g * group, std::min(group, count - g * group), &slabs[g * group]);
            };
            std::vector<std::thread> helpers;
            for (int t = 1; t < std::min(threads, groups); ++t) helpers.emplace_back(work);
            work();
            for (auto& helper : helpers) helper.join();
            for (int slab = 0; slab < count; ++slab) {
                if (progress)
                    for (const auto& [percent, found] : slabs[slab].updates)
                        if (!progress->Update(percent, ScannedMessage(percent, *points + found)))
                            return false;
                fwrite(slabs[slab].text.data(), 1, slabs[slab].text.size(), file);
                *points += slabs[slab].points;
            }
        }
        return true;
    }

  private:
    const unsigned char* voxels_;
    long long total_;
    int value_;
    int n_[3];
    std::vector<std::string> xText_, yText_, zText_;
};

// Points on the surface near the nodes of the grid over the part bounds, each written once. A cancel
// is remembered and the scan runs on to its end.
bool SurfaceScan(FILE* file, vtkPolyData* surface, const double bounds[6], double s, long long total,
                 ProgressScope& progress, long long* points) {
    if (surface->GetNumberOfCells() == 0) return true;
    vtkNew<vtkCellLocator> locator;
    locator->SetDataSet(surface);
    locator->BuildLocator();
    vtkNew<vtkGenericCell> cell;
    std::unordered_set<std::string> written;
    bool cancelled = false;
    int lastPercent = -1;
    std::string text;
    for (long long a = 0; bounds[0] + a * s < bounds[1]; ++a)
        for (long long b = 0; bounds[2] + b * s < bounds[3]; ++b)
            for (long long c = 0; bounds[4] + c * s < bounds[5]; ++c) {
                double node[3] = {bounds[0] + a * s, bounds[2] + b * s, bounds[4] + c * s};
                double closest[3];
                vtkIdType cellId = 0;
                int subId = 0;
                double distance2 = 0;
                if (!locator->FindClosestPointWithinRadius(node, 1.5 * s, closest, cell, cellId, subId,
                                                           distance2))
                    continue;
                text.clear();
                AppendFixedNumber(text, closest[0]);
                text += ',';
                AppendFixedNumber(text, closest[1]);
                text += ',';
                AppendFixedNumber(text, closest[2]);
                if (!written.insert(text).second) continue;
                text += '\n';
                fwrite(text.data(), 1, text.size(), file);
                if (++*points % 100 != 0) continue;
                const int percent = static_cast<int>(std::min<long long>(99, 100 * *points / total));
                if (percent == lastPercent) continue;
                lastPercent = percent;
                if (!progress.Update(percent, ScannedMessage(percent, *points))) cancelled = true;
            }
    return !cancelled;
}

// What the interior variant is asked for beside the grid.
struct InteriorSettings {
    const int* outsideSpacing;  // six layers, from min x, max x, min y, max y, min z, max z
    int minWall, maxWall;
    bool scan[3];
    const std::vector<SizeGroup>& groups;
    bool singleParticle;
    uint32_t seed;
};

// The space the walls enclose: filled along the scan axes, thinned next to the walls, written, and
// handed to the size groups. Each step ends with a fixed progress value; false once one answered
// Cancel, at once.
bool WriteInteriorPoints(FILE* file, const wxString& path, std::vector<uint8_t>& grid, const int n[3],
                         const double gridBox[6], double s, const InteriorSettings& settings,
                         ProgressScope& progress, long long* points) {
    const int steps = settings.groups.empty() ? 10 : 11;
    // An empty message leaves the first one shown.
    const auto update = [&](int value) { return progress.Update(std::min(value, 99), wxString()); };
    if (!update(0)) return false;
    for (int axis = 0; axis < 3; ++axis) {
        if (settings.scan[axis]) ScanInteriorAxis(grid.data(), n, axis, settings.minWall, settings.maxWall);
        if (!update(100 * (axis + 1) / steps)) return false;
    }
    SwapInterior(grid.data(), grid.size());
    for (int side = 0; side < 6; ++side) {
        ApplyOutsideSpacing(grid.data(), n, side, settings.outsideSpacing[side]);
        if (!update(100 * (side + 4) / steps)) return false;
    }
    std::fputs("X,Y,Z\n", file);
    if (!grid.empty()) LegacyScan(grid.data(), n, gridBox, s, InteriorVoxel).Run(file, nullptr, points);
    if (!update(1000 / steps)) return false;
    if (settings.groups.empty()) return true;
    Scene3D::WriteRandomMaterialPointCloud(path, s, gridBox, n[0], n[1], n[2], grid, settings.groups,
                                           settings.singleParticle, settings.seed);
    return update(99);
}

// The material's voxels: inside any of the parts, whose merged surface is only needed for parts that
// do not close up on their own.
vtkSmartPointer<vtkImageData> Voxelise(vtkPolyData* surface,
                                       const std::vector<std::shared_ptr<SceneData>>& parts,
                                       const double gridBox[6], double s, const int n[3]) {
    const std::vector<vtkSmartPointer<vtkPolyData>> closed = ClosedPointCloudParts(parts);
    return VoxelisePointCloud(closed.size() == parts.size() ? nullptr : surface, closed, gridBox, s, n);
}

}  // namespace

bool Scene3D::CollectSolidParts(std::vector<std::shared_ptr<SceneData>>& parts, double bounds[6]) {
    parts.clear();
    std::vector<std::shared_ptr<SceneData>> candidates;
    {
        Lock lock(AppBase::AppLock());
        if (sceneKind != SceneKind::TimeSeries)
            candidates = objects;
        else if (currentIndex >= 0 && currentIndex < static_cast<int>(objects.size()))
            candidates.push_back(objects[currentIndex]);
    }
    for (const auto& object : candidates) {
        if (!object || !object->isShape || !object->dataSet) continue;
        double box[6];
        object->dataSet->GetBounds(box);
        if (parts.empty()) {
            std::copy(box, box + 6, bounds);
        } else {
            for (int axis = 0; axis < 3; ++axis) {
                bounds[2 * axis] = std::min(bounds[2 * axis], box[2 * axis]);
                bounds[2 * axis + 1] = std::max(bounds[2 * axis + 1], box[2 * axis + 1]);
            }
        }
        parts.push_back(object);
    }
    return !parts.empty();
}

bool Scene3D::CreatePointCloudFile(const wxString& path, double pointSize, bool useMeshScanner,
                                   bool createInteriorPoints, const double partBounds[6],
                                   const int outsideSpacing[6], int minWallThickness, int maxWallThickness,
                                   bool scanX, bool scanY, bool scanZ,
                                   const std::vector<std::shared_ptr<SceneData>>& parts,
                                   const std::vector<SizeGroup>& groups, bool singleParticle, uint32_t seed) {
    if (parts.empty()) return false;
    const double s = pointSize > 0 ? pointSize : 1.0;
    double gridBox[6];
    for (int axis = 0; axis < 3; ++axis) {
        gridBox[2 * axis] = partBounds[2 * axis] - s;
        gridBox[2 * axis + 1] = partBounds[2 * axis + 1] + s;
    }

    wxFileName name(path);
    name.MakeAbsolute();
    const wxString fullPath = name.GetFullPath();
    const std::string narrowPath = fullPath.utf8_string();
    FILE* file = std::fopen(narrowPath.c_str(), "wb");
    if (!file) {
        const int error = errno;
        reporter->Error(wxString::Format(_("Unable to open '%s': %d."), fullPath, error));
        return false;
    }

    std::optional<ProgressScope> progress;
    progress.emplace(*reporter, _("Creating Point Cloud"), _("Analyzing Data..."));
    bool cancelled = !progress->Update(0, ScannedMessage(0, 0));
    long long points = 0;

    if (!cancelled) {
        bool extruded = false;
        vtkSmartPointer<vtkPolyData> surface = MergePointCloudParts(parts, s, &extruded);
        if (extruded) surface->GetBounds(gridBox);
        int n[3] = {0, 0, 0};
        int64_t total = 0;
        if (!CountPointCloudVoxels(gridBox, s, n, &total)) {
            reporter->Error(_("Too many points.  Change the model units or the point size."));
            cancelled = true;
        } else if (createInteriorPoints) {
            std::vector<uint8_t> voxels;
            if (total > 0) {
                vtkSmartPointer<vtkImageData> grid = Voxelise(surface, parts, gridBox, s, n);
                const auto* values = static_cast<const uint8_t*>(grid->GetScalarPointer());
                if (values) voxels.assign(values, values + total);
            }
            const InteriorSettings settings{outsideSpacing,
                                            minWallThickness,
                                            maxWallThickness,
                                            {scanX, scanY, scanZ},
                                            groups,
                                            singleParticle,
                                            seed};
            cancelled =
                (total > 0 && voxels.empty()) ||
                !WriteInteriorPoints(file, fullPath, voxels, n, gridBox, s, settings, *progress, &points);
        } else {
            std::fputs("X,Y,Z\n", file);
            if (total > 0 && useMeshScanner) {
                cancelled = !SurfaceScan(file, surface, partBounds, s, total, *progress, &points);
            } else if (total > 0) {
                vtkSmartPointer<vtkImageData> grid = Voxelise(surface, parts, gridBox, s, n);
                const auto* voxels = static_cast<const unsigned char*>(grid->GetScalarPointer());
                cancelled = !voxels || !LegacyScan(voxels, n, gridBox, s).Run(file, &*progress, &points);
            }
        }
    }

    // A full disk shows only here; a file cut short must not be reported as written.
    const bool written = !std::ferror(file) & (std::fclose(file) == 0);
    progress.reset();
    if (cancelled) {
        std::remove(narrowPath.c_str());
        return false;
    }
    if (!written) {
        const int error = errno;
        std::remove(narrowPath.c_str());
        reporter->Error(wxString::Format(_("Unable to write '%s': %d."), fullPath, error));
        return false;
    }
    PostLogMessage(
        wxString::Format(_("Created point cloud file '%s' with %s points."), fullPath, FormatCount(points)));
    return true;
}
