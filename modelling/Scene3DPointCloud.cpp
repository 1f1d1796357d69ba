// Point-cloud files of the solid parts of a scene: the parts are merged, voxelised on a grid of the
// point size and written as "X,Y,Z" lines, either every voxel inside the solids or points on their
// surfaces.
//
// A fine grid keeps this busy for minutes on the GUI thread, so every stage is cut into short steps
// (slices, ranges of lines, units of about a million voxels) between which the dialog moves at the
// reporter's pace and Cancel is taken: a cancelled run ends within a step. The few VTK steps that
// cannot be cut (the merge of the parts, a locator's build) and the final flush to the disk run beside
// the GUI thread. The file is written through a platform::FileReplacement: the user's old file stays
// as it was until the new one is complete.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <string_view>
#include <vector>

#include <vtkCellLocator.h>
#include <vtkGenericCell.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/window.h>

#include "base/AppBase.h"
#include "base/Helpers.h"
#include "base/LogMessages.h"
#include "base/ReaderReporter.h"
#include "base/WorkBeside.h"
#include "base/WriteFailure.h"
#include "modelling/InteriorPoints.h"
#include "modelling/PointCloudFiles.h"
#include "modelling/PointCloudGrid.h"
#include "modelling/SizeGroup.h"
#include "platform/ReplaceFile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// About this many voxels make one step of a pass over the grid: some milliseconds of work.
constexpr long long StepVoxels = 1 << 20;

wxString ScannedMessage(int percent, long long points) {
    return wxString::Format(_("%d%% scanned, found %s points."), percent, FormatCount(points));
}

// The progress dialog of one run and the pace of its steps.
class RunProgress {
  public:
    explicit RunProgress(ReaderReporter& reporter)
        : reporter_(reporter),
          scope_(reporter, _("Creating Point Cloud"), _("Analyzing Data...")),
          pace_(reporter) {}

    // An update the run makes of its own; false once the user pressed Cancel.
    bool Update(int value, const wxString& message) {
        pace_.Updated();
        return scope_.Update(value, message);
    }
    // An update when the pace says so; false once the user pressed Cancel.
    bool Beat(int value, const wxString& message) { return !pace_.Due() || scope_.Update(value, message); }

    ReaderReporter& Reporter() { return reporter_; }
    ProgressScope& Scope() { return scope_; }
    ProgressPace& Pace() { return pace_; }

  private:
    ReaderReporter& reporter_;
    ProgressScope scope_;
    ProgressPace pace_;
};

// How a scan or pass ended.
enum class Ended { Done, Cancelled, WriteFailed };

// What one unit of the legacy scan gives for one of its slabs (one i): its lines, its point count and
// the progress updates that fall in it, each with the points found in the slab up to that visit.
struct ScanSlab {
    std::string text;
    long long points = 0;
    std::vector<std::pair<int, long long>> updates;
};

// A piece of the grid in point order: the slabs i0 .. i0 + slabs - 1 whole, or, of one slab, the rows
// j0 .. j1 - 1 whole, or, of one row, the voxels k0 .. k1 - 1. Each holds about StepVoxels voxels.
struct ScanUnit {
    int i0, slabs, j0, j1, k0, k1;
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
        // Neighbouring i lie next to each other in the grid: up to 64 slabs (a cache line) are read
        // together in one pass over (j, k) while they are small; a large slab is cut by rows, a
        // long row by voxels.
        const long long slab = static_cast<long long>(n_[1]) * n_[2];
        if (slab <= StepVoxels) {
            slabsPerUnit_ = static_cast<int>(std::clamp<long long>(StepVoxels / std::max(slab, 1LL), 1, 64));
            units_ = (n_[0] + slabsPerUnit_ - 1) / slabsPerUnit_;
        } else if (n_[2] <= StepVoxels) {
            rowsPerUnit_ = static_cast<int>(std::max<long long>(StepVoxels / n_[2], 1));
            unitsPerSlab_ = (n_[1] + rowsPerUnit_ - 1) / rowsPerUnit_;
            units_ = static_cast<long long>(n_[0]) * unitsPerSlab_;
        } else {
            unitsPerRow_ = (n_[2] + StepVoxels - 1) / StepVoxels;
            units_ = static_cast<long long>(n_[0]) * n_[1] * unitsPerRow_;
        }
    }

    long long Total() const { return total_; }

    // The progress shown after visit (a multiple of 100), when it differs from the one before.
    int PercentAt(long long visit) const {
        return visit <= 0 ? -1 : static_cast<int>(std::min<long long>(99, 100 * visit / total_));
    }

    // Writes the units in order, formatting several at once on threads of their own; with a progress,
    // the updates that fall in them and, between units, one at the pace: the scan's percentage, or with
    // a fixed value that value and no message. Stops at a Cancel or once the file has failed.
    Ended Run(platform::FileReplacement& file, RunProgress* progress, int fixedValue,
              long long* points) const {
        FILE* out = file.File();
        const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
        std::vector<std::vector<ScanSlab>> slabs(threads, std::vector<ScanSlab>(slabsPerUnit_));
        for (long long first = 0; first < units_; first += threads) {
            const int count = static_cast<int>(std::min<long long>(threads, units_ - first));
            std::atomic<int> next{0};
            auto work = [&] {
                for (int u; (u = next++) < count;) Format(UnitAt(first + u), slabs[u].data());
            };
            std::vector<std::thread> helpers;
            for (int t = 1; t < count; ++t) helpers.emplace_back(work);
            work();
            for (auto& helper : helpers) helper.join();
            for (int u = 0; u < count; ++u) {
                const ScanUnit unit = UnitAt(first + u);
                for (int s = 0; s < std::max(unit.slabs, 1); ++s) {
                    const ScanSlab& slab = slabs[u][s];
                    if (progress && fixedValue < 0)
                        for (const auto& [percent, found] : slab.updates)
                            if (!progress->Update(percent, ScannedMessage(percent, *points + found)))
                                return Ended::Cancelled;
                    fwrite(slab.text.data(), 1, slab.text.size(), out);
                    *points += slab.points;
                }
                if (file.Error()) return Ended::WriteFailed;
                if (!progress) continue;
                const int percent =
                    static_cast<int>(std::min<long long>(99, 100 * VisitsAfter(unit) / total_));
                const bool going = fixedValue < 0 ? progress->Beat(percent, ScannedMessage(percent, *points))
                                                  : progress->Beat(fixedValue, wxString());
                if (!going) return Ended::Cancelled;
            }
        }
        return Ended::Done;
    }

  private:
    ScanUnit UnitAt(long long u) const {
        if (slabsPerUnit_ > 0) {
            const int i0 = static_cast<int>(u * slabsPerUnit_);
            return {i0, std::min(slabsPerUnit_, n_[0] - i0), 0, n_[1], 0, n_[2]};
        }
        if (rowsPerUnit_ > 0) {
            const int i = static_cast<int>(u / unitsPerSlab_);
            const int j0 = static_cast<int>(u % unitsPerSlab_) * rowsPerUnit_;
            return {i, 0, j0, std::min(n_[1], j0 + rowsPerUnit_), 0, n_[2]};
        }
        const long long perSlab = static_cast<long long>(n_[1]) * unitsPerRow_;
        const int i = static_cast<int>(u / perSlab);
        const int j = static_cast<int>(u % perSlab / unitsPerRow_);
        const long long k0 = u % unitsPerRow_ * StepVoxels;
        return {i,
                0,
                j,
                j + 1,
                static_cast<int>(k0),
                static_cast<int>(std::min<long long>(n_[2], k0 + StepVoxels))};
    }

    // The visits of the scan up to the end of the unit.
    long long VisitsAfter(const ScanUnit& unit) const {
        const long long slab = static_cast<long long>(n_[1]) * n_[2];
        if (unit.slabs > 0) return (unit.i0 + unit.slabs) * slab;
        return unit.i0 * slab + static_cast<long long>(unit.j1 - 1) * n_[2] + unit.k1;
    }

    // Formats the unit's lines into one ScanSlab per slab it holds (one for a part of a slab).
    void Format(const ScanUnit& unit, ScanSlab* slabs) const {
        const int count = std::max(unit.slabs, 1);
        for (int s = 0; s < count; ++s) {
            slabs[s].text.clear();
            slabs[s].updates.clear();
            slabs[s].points = 0;
        }
        const size_t row = static_cast<size_t>(n_[0]);
        const size_t plane = row * n_[1];
        const long long slabVisits = static_cast<long long>(n_[1]) * n_[2];
        for (int j = unit.j0; j < unit.j1; ++j)
            for (int k = unit.k0; k < unit.k1; ++k) {
                const unsigned char* voxel = voxels_ + unit.i0 + j * row + k * plane;
                // The visit of (j, k) within each slab, counted from 1.
                const long long within = static_cast<long long>(j) * n_[2] + k + 1;
                for (int s = 0; s < count; ++s) {
                    ScanSlab& slab = slabs[s];
                    if (value_ < 0 ? voxel[s] != 0 : voxel[s] == value_) {
                        slab.text += xText_[unit.i0 + s];
                        slab.text += yText_[j];
                        slab.text += zText_[k];
                        ++slab.points;
                    }
                    const long long visit = (unit.i0 + s) * slabVisits + within;
                    if (visit % 100 == 0) {
                        const int percent = PercentAt(visit);
                        if (percent != PercentAt(visit - 100))
                            slab.updates.emplace_back(percent, slab.points);
                    }
                }
            }
    }

    const unsigned char* voxels_;
    long long total_;
    int value_;
    int n_[3];
    int slabsPerUnit_ = 0, rowsPerUnit_ = 0;
    long long unitsPerSlab_ = 0, unitsPerRow_ = 0, units_ = 0;
    std::vector<std::string> xText_, yText_, zText_;
};

// The grid nodes x = xmin, xmin + s, ... while below xmax, and so on each axis.
long long NodeCount(double low, double high, double s) {
    long long count = 0;
    while (low + count * s < high) ++count;
    return count;
}

// The lines written so far, each once: an open-addressing table of places in one buffer of their
// bytes. Neither its growth nor its end moves or frees a million small strings one by one, which
// would hold the scan (and its progress) still for a fifth of a second at a time.
class WrittenLines {
  public:
    // True when the text was not there before (it is now).
    bool Insert(std::string_view text) {
        if (2 * (count_ + 1) > slots_.size()) Grow();
        const uint64_t hash = std::hash<std::string_view>()(text);
        for (size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[at];
            if (slot.length == 0) {
                slot = {hash, bytes_.size(), text.size()};
                bytes_.insert(bytes_.end(), text.begin(), text.end());
                ++count_;
                return true;
            }
            if (slot.hash == hash && Text(slot) == text) return false;
        }
    }

  private:
    struct Slot {
        uint64_t hash;
        size_t offset, length;  // length 0: empty (no line is empty)
    };
    std::string_view Text(const Slot& slot) const { return {bytes_.data() + slot.offset, slot.length}; }
    void Grow() {
        std::vector<Slot> old(std::max<size_t>(1024, 2 * slots_.size()));
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.length == 0) continue;
            size_t at = slot.hash & (slots_.size() - 1);
            while (slots_[at].length != 0) at = (at + 1) & (slots_.size() - 1);
            slots_[at] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::vector<char> bytes_;
    size_t count_ = 0;
};

// Points on the surface near the nodes of the grid over the part bounds, each written once. The
// percentage is that of the nodes visited.
Ended SurfaceScan(platform::FileReplacement& file, vtkPolyData* surface, vtkCellLocator* locator,
                  const double bounds[6], double s, RunProgress& progress, long long* points) {
    if (surface->GetNumberOfCells() == 0) return Ended::Done;
    FILE* out = file.File();
    vtkNew<vtkGenericCell> cell;
    WrittenLines written;
    const long long counts[3] = {NodeCount(bounds[0], bounds[1], s), NodeCount(bounds[2], bounds[3], s),
                                 NodeCount(bounds[4], bounds[5], s)};
    const long long nodes = counts[0] * counts[1] * counts[2];
    long long visited = 0;
    int lastPercent = 0;
    std::string text;
    for (long long a = 0; a < counts[0]; ++a)
        for (long long b = 0; b < counts[1]; ++b) {
            if (file.Error()) return Ended::WriteFailed;
            for (long long c = 0; c < counts[2]; ++c) {
                if (++visited % 64 == 0) {
                    const int percent = static_cast<int>(std::min<long long>(99, 100 * visited / nodes));
                    const bool going = percent != lastPercent
                                           ? progress.Update(percent, ScannedMessage(percent, *points))
                                           : progress.Beat(percent, ScannedMessage(percent, *points));
                    lastPercent = percent;
                    if (!going) return Ended::Cancelled;
                }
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
                if (!written.Insert(text)) continue;
                text += '\n';
                fwrite(text.data(), 1, text.size(), out);
                ++*points;
            }
        }
    return Ended::Done;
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

// Runs pass(first, end) over count items in steps of about StepVoxels voxels (perItem each), with an
// update at the pace between steps at the value; false once one answered Cancel.
template <typename Pass>
bool InSteps(int64_t count, int64_t perItem, RunProgress& progress, int value, Pass pass) {
    const int64_t step = std::max<int64_t>(1, 8 * StepVoxels / std::max<int64_t>(perItem, 1));
    for (int64_t first = 0; first < count; first += step) {
        pass(first, std::min(count, first + step));
        if (!progress.Beat(value, wxString())) return false;
    }
    return true;
}

// The space the walls enclose: filled along the scan axes, thinned next to the walls, written, and
// handed to the size groups. Each step ends with a fixed progress value and keeps that value, with
// the message as it is, while it runs.
Ended WriteInteriorPoints(platform::FileReplacement& file, const wxString& path, VoxelGrid& grid,
                          const double gridBox[6], double s, const InteriorSettings& settings,
                          RunProgress& progress, long long* points, RandomMaterialFiles& materials) {
    const int* n = grid.Counts();
    const int steps = settings.groups.empty() ? 10 : 11;
    int value = 0;
    // An empty message leaves the first one shown.
    const auto update = [&](int next) {
        value = std::min(next, 99);
        return progress.Update(value, wxString());
    };
    if (!update(0)) return Ended::Cancelled;
    for (int axis = 0; axis < 3; ++axis) {
        if (settings.scan[axis] &&
            !InSteps(InteriorLineCount(n, axis), n[axis], progress, value, [&](int64_t first, int64_t end) {
                ScanInteriorAxis(grid.data(), n, axis, settings.minWall, settings.maxWall, first, end);
            }))
            return Ended::Cancelled;
        if (!update(100 * (axis + 1) / steps)) return Ended::Cancelled;
    }
    if (!InSteps(static_cast<int64_t>(grid.size()), 1, progress, value, [&](int64_t first, int64_t end) {
            SwapInterior(grid.data() + first, static_cast<size_t>(end - first));
        }))
        return Ended::Cancelled;
    for (int side = 0; side < 6; ++side) {
        const int axis = side / 2;
        if (!InSteps(InteriorLineCount(n, axis), n[axis], progress, value, [&](int64_t first, int64_t end) {
                ApplyOutsideSpacing(grid.data(), n, side, settings.outsideSpacing[side], first, end);
            }))
            return Ended::Cancelled;
        if (!update(100 * (side + 4) / steps)) return Ended::Cancelled;
    }
    std::fputs("X,Y,Z\n", file.File());
    if (grid.size() > 0) {
        const Ended written =
            LegacyScan(grid.data(), n, gridBox, s, InteriorVoxel).Run(file, &progress, value, points);
        if (written != Ended::Done) return written;
    }
    if (!update(1000 / steps)) return Ended::Cancelled;
    if (settings.groups.empty()) return Ended::Done;
    const RandomMaterialProgress beat{progress.Scope(), progress.Pace(), value};
    if (!WriteRandomMaterialFiles(path, s, gridBox, n, grid.data(), settings.groups, settings.singleParticle,
                                  settings.seed, &beat, materials))
        return Ended::Cancelled;
    return update(99) ? Ended::Done : Ended::Cancelled;
}

// What the grid is made from: the parts merged into one surface, the parts whose inside is known on
// their own, and for the surface scan a locator on the merged surface.
struct PreparedParts {
    vtkSmartPointer<vtkPolyData> surface;
    bool extruded = false;
    std::vector<vtkSmartPointer<vtkPolyData>> closed;
    vtkSmartPointer<vtkCellLocator> locator;
};

// Prepares the parts beside the GUI thread (VTK's cleaning of a large mesh takes seconds and tells
// little of it); false when Cancel was pressed. The parts' data sets are only read meanwhile, and the
// modal dialog keeps every command from them.
bool PrepareParts(RunProgress& progress, const std::vector<std::shared_ptr<SceneData>>& parts, double s,
                  bool locator, PreparedParts& prepared) {
    return RunBeside(
        progress.Reporter(),
        [&](WorkBeside& work) {
            prepared.surface = MergePointCloudParts(parts, s, &prepared.extruded);
            if (work.StopAsked()) return;
            if (locator) {
                prepared.locator = vtkSmartPointer<vtkCellLocator>::New();
                prepared.locator->SetDataSet(prepared.surface);
                if (prepared.surface->GetNumberOfCells() > 0) prepared.locator->BuildLocator();
            } else {
                prepared.closed = ClosedPointCloudParts(parts);
            }
        },
        [](int) { return _("Analyzing Data..."); }, 0, 0);
}

// The voxel grid of the prepared parts, a slice at a time with the dialog at the share of slices
// done; null when Cancel was pressed.
std::unique_ptr<VoxelGrid> Voxelise(RunProgress& progress, const PreparedParts& prepared, size_t partCount,
                                    const double gridBox[6], double s, const int n[3]) {
    auto grid = std::make_unique<VoxelGrid>(n);
    const PointCloudVoxeliser voxeliser(prepared.closed.size() == partCount ? nullptr : prepared.surface,
                                        prepared.closed, gridBox, s, n);
    for (int k = 0; k < n[2]; ++k) {
        voxeliser.Slice(k, *grid);
        if (!progress.Beat(static_cast<int>(100LL * (k + 1) / n[2]), _("Analyzing Data..."))) return nullptr;
    }
    return grid;
}

// Sends what the files hold to the disk and puts them in place, the main file first, beside the GUI
// thread: the flush of a large file and the sync of its folder take seconds. Cancel is taken until the
// files are on the disk: false then, with nothing put in place. Once they are, they go in place whatever
// comes; committed holds what the main file's commit gave.
bool PutInPlace(ReaderReporter& reporter, platform::FileReplacement& file, RandomMaterialFiles& materials,
                platform::ReplaceFileResult& committed) {
    std::vector<platform::FileReplacement*> all{&file};
    for (RandomMaterialFiles::File& group : materials.files) all.push_back(group.replacement.get());
    std::vector<std::string> names;
    for (platform::FileReplacement* one : all) {
        std::fflush(one->File());
        one->Size();  // empties the replacement's own buffer into the file
        names.push_back(one->DirectPath());
    }
    bool inPlace = false;
    RunBeside(
        reporter,
        [&](WorkBeside& work) {
            for (const std::string& name : names) {
                if (work.StopAsked()) return;
                const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
                if (descriptor < 0) continue;  // the commit syncs it all the same
                ::fsync(descriptor);
                ::close(descriptor);
            }
            if (work.StopAsked()) return;
            inPlace = true;
            committed = file.Commit();
            if (committed) materials.Commit();
        },
        [](int) { return wxString(); }, 99, 99);
    return inPlace;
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
    std::unique_ptr<platform::FileReplacement> file =
        BeginPointCloudFile(fullPath, [this](const wxString& message) { reporter->Error(message); });
    if (!file) return false;

    std::optional<RunProgress> progress;
    progress.emplace(*reporter);
    Ended ended = progress->Update(0, ScannedMessage(0, 0)) ? Ended::Done : Ended::Cancelled;
    long long points = 0;
    RandomMaterialFiles materials;

    const bool surfaceScan = !createInteriorPoints && useMeshScanner;
    PreparedParts prepared;
    if (ended == Ended::Done && !PrepareParts(*progress, parts, s, surfaceScan, prepared))
        ended = Ended::Cancelled;
    if (ended == Ended::Done) {
        if (prepared.extruded) prepared.surface->GetBounds(gridBox);
        int n[3] = {0, 0, 0};
        int64_t total = 0;
        if (!CountPointCloudVoxels(gridBox, s, n, &total)) {
            reporter->Error(_("Too many points.  Change the model units or the point size."));
            ended = Ended::Cancelled;
        } else if (createInteriorPoints) {
            std::unique_ptr<VoxelGrid> grid = Voxelise(*progress, prepared, parts.size(), gridBox, s, n);
            const InteriorSettings settings{outsideSpacing,
                                            minWallThickness,
                                            maxWallThickness,
                                            {scanX, scanY, scanZ},
                                            groups,
                                            singleParticle,
                                            seed};
            ended = grid ? WriteInteriorPoints(*file, fullPath, *grid, gridBox, s, settings, *progress,
                                               &points, materials)
                         : Ended::Cancelled;
        } else {
            std::fputs("X,Y,Z\n", file->File());
            if (total > 0 && surfaceScan) {
                ended =
                    SurfaceScan(*file, prepared.surface, prepared.locator, partBounds, s, *progress, &points);
            } else if (total > 0) {
                std::unique_ptr<VoxelGrid> grid = Voxelise(*progress, prepared, parts.size(), gridBox, s, n);
                ended = grid ? LegacyScan(grid->data(), n, gridBox, s).Run(*file, &*progress, -1, &points)
                             : Ended::Cancelled;
            }
        }
    }

    platform::ReplaceFileResult committed;
    if (ended == Ended::Done && !PutInPlace(*reporter, *file, materials, committed)) ended = Ended::Cancelled;
    progress.reset();
    if (ended == Ended::Cancelled) return false;
    if (ended == Ended::WriteFailed || !committed) {
        const int error = committed ? file->Error() : committed.error;
        reporter->Error(wxString::Format(_("Unable to write '%s': %s."), fullPath,
                                         NumberAndCause(error, ErrnoText(error))));
        return false;
    }
    materials.Report();
    PostLogMessage(
        wxString::Format(_("Created point cloud file '%s' with %s points."), fullPath, FormatCount(points)));
    return true;
}
