// The analysis point cloud of a scene: solids, surfaces and picked sub-shapes voxelised on one grid,
// each node keeping the smallest label that reaches it, edges sampled along their lines, and the points
// of point clouds taken over where the grid is still free.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkLinearExtrusionFilter.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataNormals.h>
#include <vtkSMPTools.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>
#include <vtkTypeUInt32Array.h>
#include <wx/intl.h>
#include <wx/window.h>

#include "base/AppBase.h"
#include "base/LogMessages.h"
#include "base/ReaderReporter.h"
#include "modelling/PointCloudGrid.h"
#include "scene/PartProperties.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

uint32_t AnalysisLabel(PickingKind kind, size_t index) {
    return (static_cast<uint32_t>(kind) << 16) | static_cast<uint32_t>(index);
}

// One part of the cloud: a picked sub-shape with properties of its own, or an object.
struct AnalysisEntry {
    vtkSmartPointer<vtkPointSet> geometry;
    bool scan = false;  // voxelised; else its points are taken as they are
    PickingKind kind = PickingKind::PickOff;
};

wxString ScannedMessage(int percent) {
    return wxString::Format(_("%d%% scanned."), percent);
}

// A picked sub-shape's copy made into what the grid takes of it: a vertex a sphere of one point size,
// a face a closed slab one point size thick along its normals. The record's own data stays as it is.
vtkSmartPointer<vtkPolyData> PreparedSubShape(PickingKind kind, vtkPolyData* data, double s) {
    if (!data) return nullptr;
    auto prepared = vtkSmartPointer<vtkPolyData>::New();
    if (kind == PickingKind::PickVertex) {
        if (data->GetNumberOfPoints() == 0) return prepared;
        vtkNew<vtkSphereSource> sphere;
        sphere->SetCenter(data->GetPoint(0));
        sphere->SetRadius(s / 2);
        sphere->Update();
        prepared->ShallowCopy(sphere->GetOutput());
        return prepared;
    }
    prepared->ShallowCopy(data);
    if (kind == PickingKind::PickEdge) {
        prepared->BuildCells();
    } else if (kind == PickingKind::PickFace) {
        if (!prepared->GetPointData()->GetNormals()) {
            vtkNew<vtkPolyDataNormals> normals;
            normals->SetInputData(prepared);
            normals->ComputePointNormalsOn();
            normals->ComputeCellNormalsOn();
            normals->ConsistencyOn();
            normals->Update();
            prepared = vtkSmartPointer<vtkPolyData>::New();
            prepared->ShallowCopy(normals->GetOutput());
        }
        vtkNew<vtkLinearExtrusionFilter> extrusion;
        extrusion->SetInputData(prepared);
        extrusion->SetExtrusionTypeToNormalExtrusion();
        extrusion->SetScaleFactor(s);
        extrusion->Update();
        prepared = vtkSmartPointer<vtkPolyData>::New();
        prepared->ShallowCopy(extrusion->GetOutput());
    }
    return prepared;
}

// The grid every scanned entry is drawn on: nodes one spacing apart from one spacing below the bounds
// to one spacing above them, each node standing for the cube whose low corner the cloud writes.
class AnalysisGrid {
  public:
    AnalysisGrid(const double bounds[6], double s) : s_(s) {
        for (int axis = 0; axis < 3; ++axis) {
            lo_[axis] = bounds[2 * axis] - s;
            // The grid's length runs one spacing past hi, so that hi itself has a node.
            box_[2 * axis] = lo_[axis];
            box_[2 * axis + 1] = bounds[2 * axis + 1] + 2 * s;
        }
    }

    // The node counts; false when there are more nodes than the largest signed 32-bit number.
    bool Count() {
        int64_t total = 0;
        return CountPointCloudVoxels(box_, s_, n_, &total);
    }

    vtkSmartPointer<vtkImageData> NewImage() const {
        auto image = vtkSmartPointer<vtkImageData>::New();
        image->SetSpacing(s_, s_, s_);
        image->SetOrigin(lo_[0] + s_ / 2, lo_[1] + s_ / 2, lo_[2] + s_ / 2);
        image->SetExtent(0, n_[0] - 1, 0, n_[1] - 1, 0, n_[2] - 1);
        image->AllocateScalars(VTK_UNSIGNED_INT, 1);
        return image;
    }

    size_t Nodes() const { return static_cast<size_t>(n_[0]) * n_[1] * n_[2]; }
    const int* Dimensions() const { return n_; }
    const double* Low() const { return lo_; }
    double Spacing() const { return s_; }

  private:
    double s_;
    double lo_[3];
    double box_[6];
    int n_[3] = {0, 0, 0};
};

uint32_t* Labels(vtkImageData* image) {
    return static_cast<uint32_t*>(image->GetScalarPointer());
}

void Fill(uint32_t* labels, size_t count, uint32_t value) {
    vtkSMPTools::For(0, static_cast<vtkIdType>(count), [labels, value](vtkIdType begin, vtkIdType end) {
        std::fill(labels + begin, labels + end, value);
    });
}

// The progress of the cloud: the dialog with "%d%% scanned." and the pace of its passes. A pass over
// the grid goes a slice at a time (a band of x for the emission), between which the dialog moves to
// the share of the entries done; false once the user pressed Cancel.
class CloudProgress {
  public:
    CloudProgress(ReaderReporter& reporter, int divisor)
        : scope_(reporter, _("Creating Point Cloud"), _("Analyzing Data...")),
          pace_(reporter),
          divisor_(divisor) {}

    // The update after an entry, and the first and last ones: at once.
    bool Update(int percent) {
        pace_.Updated();
        return scope_.Update(percent, ScannedMessage(percent));
    }
    // Between steps of the entry after `done` entries, `fraction` of the way through it.
    bool Beat(int done, double fraction) {
        if (!pace_.Due()) return true;
        const int percent = std::min(static_cast<int>(100 * (done + fraction) / divisor_), 99);
        return scope_.Update(percent, ScannedMessage(percent));
    }
    void SetDivisor(int divisor) { divisor_ = divisor; }

  private:
    ProgressScope scope_;
    ProgressPace pace_;
    int divisor_;
};

// Samples every segment of the entry's lines one spacing apart into the work labels. The lines are
// lowered by one spacing in Z, where the analysis files expect an edge's nodes. False once the
// progress answered Cancel.
bool SampleEdges(vtkPolyData* edges, const AnalysisGrid& grid, uint32_t label, uint32_t* work,
                 CloudProgress& progress, int done) {
    const int* n = grid.Dimensions();
    const double* lo = grid.Low();
    const double s = grid.Spacing();
    vtkCellArray* lines = edges->GetLines();
    const vtkIdType lineCount = lines ? lines->GetNumberOfCells() : 0;
    PostLogMessage(wxString::Format(_("Process edge with %lld lines."), static_cast<long long>(lineCount)));
    if (!lines) return true;
    vtkIdType line = 0;
    vtkPoints* points = edges->GetPoints();
    auto iterator = vtk::TakeSmartPointer(lines->NewIterator());
    for (iterator->GoToFirstCell(); !iterator->IsDoneWithTraversal(); iterator->GoToNextCell(), ++line) {
        if (!progress.Beat(done, static_cast<double>(line) / lineCount)) return false;
        vtkIdType size = 0;
        const vtkIdType* ids = nullptr;
        iterator->GetCurrentCell(size, ids);
        for (vtkIdType p = 0; p + 1 < size; ++p) {
            double p0[3], p1[3];
            points->GetPoint(ids[p], p0);
            points->GetPoint(ids[p + 1], p1);
            p0[2] -= s;
            p1[2] -= s;
            PostLogMessage(wxString::Format(_("Line from %g %g %g to %g %g %g"), p0[0], p0[1], p0[2], p1[0],
                                            p1[1], p1[2]));
            const double length = std::sqrt(vtkMath::Distance2BetweenPoints(p0, p1));
            const auto samples = static_cast<uint32_t>(std::ceil(length / s));
            if (samples == 0) continue;
            double q[3], step[3];
            for (int axis = 0; axis < 3; ++axis) {
                step[axis] = (p1[axis] - p0[axis]) / samples;
                q[axis] = p0[axis] - lo[axis];
            }
            for (uint32_t sample = 0; sample < samples; ++sample) {
                size_t index[3];
                for (int axis = 0; axis < 3; ++axis) {
                    const double node = std::floor(q[axis] / s);
                    // Negated so that NaN lands on the first node.
                    index[axis] = !(node > 0) ? 0 : static_cast<size_t>(std::min<double>(node, n[axis] - 1));
                    q[axis] += step[axis];
                }
                work[index[0] + n[0] * (index[1] + n[1] * index[2])] = label;
            }
        }
    }
    return true;
}

// Gives each of the count nodes of merged the smaller of the two labels, where the new one is set.
void MergeLabels(const uint32_t* labels, uint32_t* merged, size_t count) {
    if (count == 0) return;
    vtkSMPTools::For(0, static_cast<vtkIdType>(count), [labels, merged](vtkIdType begin, vtkIdType end) {
        for (vtkIdType node = begin; node < end; ++node) {
            const uint32_t label = labels[node];
            if (label != 0 && (merged[node] == 0 || merged[node] > label)) merged[node] = label;
        }
    });
}

// Appends a point at every labelled node, x index outermost and z innermost. False once the progress
// answered Cancel.
bool EmitNodes(const AnalysisGrid& grid, const uint32_t* merged, vtkPoints* points,
               vtkTypeUInt32Array* labels, CloudProgress& progress, int done) {
    const int* n = grid.Dimensions();
    const double* lo = grid.Low();
    const double s = grid.Spacing();
    const size_t row = static_cast<size_t>(n[0]);
    const size_t plane = row * n[1];
    // Neighbouring x indices lie next to each other in the image: a band of them is read together
    // and kept apart until the band is written in x order.
    constexpr int Band = 64;
    std::vector<std::vector<std::pair<int, int>>> found(Band);
    for (int first = 0; first < n[0]; first += Band) {
        const int width = std::min(Band, n[0] - first);
        for (int b = 0; b < width; ++b) found[b].clear();
        for (int j = 0; j < n[1]; ++j) {
            if (!progress.Beat(done, (first + static_cast<double>(width) * j / n[1]) / n[0])) return false;
            for (int k = 0; k < n[2]; ++k) {
                const uint32_t* line = merged + first + j * row + k * plane;
                for (int b = 0; b < width; ++b)
                    if (line[b] != 0) found[b].emplace_back(j, k);
            }
        }
        for (int b = 0; b < width; ++b) {
            const int i = first + b;
            if (!progress.Beat(done, static_cast<double>(i + 1) / n[0])) return false;
            for (const auto& [j, k] : found[b]) {
                points->InsertNextPoint(lo[0] + i * s, lo[1] + j * s, lo[2] + k * s);
                labels->InsertNextValue(merged[i + j * row + k * plane]);
            }
        }
    }
    return true;
}

}  // namespace

wxString Scene3D::TooManyAnalysisPartsMessage() {
    static_assert(maxAnalysisParts == 65536, "the message names the limit");
    return _("Too many parts for one analysis export (at most 65536).");
}

void Scene3D::CreateAnalysisPointCloud(vtkSmartPointer<vtkPolyData>& cloud, double spacing,
                                       const double bounds[6], std::vector<wxPropertyGrid*>& grids) {
    cloud = nullptr;
    std::vector<std::shared_ptr<SceneData>> parts;
    std::vector<const PartProperties*> records;
    {
        Lock lock(AppBase::AppLock());
        parts = objects;
        for (const auto& item : partPropertyItems) records.push_back(item.second.get());
    }
    if (parts.empty()) return;
    const double s = spacing > 0 ? spacing : 1.0;
    AnalysisGrid grid(bounds, s);

    CloudProgress progress(*reporter, 1);
    if (!progress.Update(0)) return;

    long long total = 0, surfacePoints = 0;
    for (const auto& part : parts) {
        const long long count = part && part->dataSet ? part->dataSet->GetNumberOfPoints() : 0;
        total += count;
        if (part && part->isShape) surfacePoints += count;
    }
    if (total == 0) return;
    if (records.size() + parts.size() > maxAnalysisParts) {
        reporter->Error(TooManyAnalysisPartsMessage());
        return;
    }

    grids.clear();
    std::vector<AnalysisEntry> entries;
    entries.reserve(records.size() + parts.size());
    for (const PartProperties* record : records) {
        AnalysisEntry entry;
        entry.kind = record->pickingKind;
        entry.scan = entry.kind != PickingKind::PickPoint;
        entry.geometry = PreparedSubShape(entry.kind, record->data, s);
        entries.push_back(entry);
        grids.push_back(record->GetPropertyGrid());
    }
    for (const auto& part : parts) {
        AnalysisEntry entry;
        entry.geometry = part ? part->dataSet : nullptr;
        entry.scan = part && part->isShape;
        entry.kind = entry.scan ? PickingKind::PickObject : PickingKind::PickPoint;
        entries.push_back(entry);
        grids.push_back(part ? part->GetPartPropertyGrid() : nullptr);
    }

    auto result = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    points->SetDataTypeToDouble();
    vtkNew<vtkTypeUInt32Array> labels;
    labels->SetName("SceneIndex");
    result->SetPoints(points);
    result->GetPointData()->AddArray(labels);
    const int divisor = static_cast<int>(entries.size()) + 1;
    progress.SetDivisor(divisor);

    vtkSmartPointer<vtkImageData> merged;
    int scanned = 0;
    if (surfacePoints > 0) {
        if (!grid.Count()) {
            reporter->Error(_("Too many points.  Change the model units or the point size."));
            return;
        }
        vtkSmartPointer<vtkImageData> work = grid.NewImage();
        const int* n = grid.Dimensions();
        const size_t slice = static_cast<size_t>(n[0]) * n[1];
        for (size_t index = 0; index < entries.size(); ++index) {
            const AnalysisEntry& entry = entries[index];
            if (!entry.scan) continue;
            auto* geometry = vtkPolyData::SafeDownCast(entry.geometry);
            double box[6] = {0, 0, 0, 0, 0, 0};
            if (geometry) {
                geometry->Modified();
                geometry->GetBounds(box);
            }
            const int number = static_cast<int>(index) + 1;
            PostLogMessage(wxString::Format(_("Scan Part #%d, Bounds=%g ~ %g, %g ~ %g, %g ~%g."), number,
                                            box[0], box[1], box[2], box[3], box[4], box[5]));
            PostLogMessage(wxString::Format(_("Scan Part #%d, %d polygons."), number,
                                            geometry ? static_cast<int>(geometry->GetNumberOfPolys()) : 0));
            const uint32_t label = AnalysisLabel(entry.kind, index);
            uint32_t* drawn = nullptr;
            if (entry.kind == PickingKind::PickEdge) {
                drawn = Labels(work);
                for (int k = 0; k < n[2]; ++k) {
                    Fill(drawn + k * slice, slice, 0);
                    if (!progress.Beat(scanned, 0)) return;
                }
                if (geometry && !SampleEdges(geometry, grid, label, drawn, progress, scanned)) return;
            } else if (geometry && geometry->GetNumberOfPoints() > 0) {
                // Inside the closed surface the entry's label, 0 elsewhere; a slice at a time.
                drawn = Labels(work);
                const SurfaceStencil inside(geometry, work->GetOrigin(), grid.Spacing(), n);
                for (int k = 0; k < n[2]; ++k) {
                    Fill(drawn + k * slice, slice, 0);
                    inside.Runs(k, [drawn, label](size_t first, size_t count) {
                        std::fill(drawn + first, drawn + first + count, label);
                    });
                    if (!progress.Beat(scanned, static_cast<double>(k + 1) / n[2])) return;
                }
            }
            const bool first = !merged;
            if (first) merged = grid.NewImage();
            for (int k = 0; k < n[2]; ++k) {
                uint32_t* into = Labels(merged) + k * slice;
                if (!first)
                    MergeLabels(drawn ? drawn + k * slice : nullptr, into, drawn ? slice : 0);
                else if (drawn)
                    std::copy(drawn + k * slice, drawn + (k + 1) * slice, into);
                else
                    Fill(into, slice, 0);
                if (!progress.Beat(scanned, 1)) return;
            }
            ++scanned;
            if (!progress.Update(std::min(100 * scanned / divisor, 99))) return;
        }
        if (merged && !EmitNodes(grid, Labels(merged), points, labels, progress, scanned)) return;
    }
    if (!progress.Update(std::min(100 * (scanned + 1) / divisor, 99))) return;

    if (total != surfacePoints) {
        uint32_t* taken = merged ? Labels(merged) : nullptr;
        for (size_t index = 0; index < entries.size(); ++index) {
            const AnalysisEntry& entry = entries[index];
            if (entry.scan || !entry.geometry) continue;
            const uint32_t label = AnalysisLabel(PickingKind::PickPoint, index);
            vtkPoints* free = entry.geometry->GetPoints();
            const vtkIdType count = free ? free->GetNumberOfPoints() : 0;
            for (vtkIdType p = 0; p < count; ++p) {
                if (p % 4096 == 0 && !progress.Beat(scanned + 1, static_cast<double>(p) / count)) return;
                double x[3];
                free->GetPoint(p, x);
                if (taken) {
                    int node[3];
                    double within[3];
                    if (!merged->ComputeStructuredCoordinates(x, node, within)) continue;
                    uint32_t& cell = taken[merged->ComputePointId(node)];
                    if (cell != 0) continue;
                    cell = label;
                }
                points->InsertNextPoint(x);
                labels->InsertNextValue(label);
            }
        }
    }
    points->Squeeze();
    labels->Squeeze();
    cloud = result;
}
