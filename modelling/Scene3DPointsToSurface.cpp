// Tools > Points to Surface: a Delaunay triangulation of an object's points written as a mesh file.
#include <algorithm>
#include <memory>
#include <mutex>

#include <vtkAlgorithm.h>
#include <vtkCallbackCommand.h>
#include <vtkDelaunay3D.h>
#include <vtkFillHolesFilter.h>
#include <vtkGeometryFilter.h>
#include <vtkIncrementalOctreePointLocator.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkPolyData.h>
#include <vtkQuantizePolyDataPoints.h>
#include <vtkSmartPointer.h>
#include <vtkUnstructuredGrid.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/window.h>

#include "base/AppBase.h"
#include "base/LogMessages.h"
#include "base/ReaderReporter.h"
#include "export/MeshWriters.h"
#include "export/WriterFormats.h"
#include "modelling/PlanarTriangulation.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Shows a filter's progress in the reporter's "Creating Mesh" dialog while it lives; Cancel there
// aborts the filter (VTK 9.1's Delaunay filters may only stop at their end) and is remembered.
class FilterProgress {
  public:
    explicit FilterProgress(ReaderReporter& reporter)
        : progress_(reporter, _("Creating Mesh"), wxString::Format(_("%d%% processed."), 0)) {
        command_->SetCallback(&FilterProgress::OnProgress);
        command_->SetClientData(this);
    }
    vtkCommand* Command() { return command_; }
    bool Cancelled() const { return cancelled_; }

  private:
    static void OnProgress(vtkObject* caller, unsigned long, void* clientData, void*) {
        auto* self = static_cast<FilterProgress*>(clientData);
        auto* algorithm = vtkAlgorithm::SafeDownCast(caller);
        if (!algorithm) return;
        const int percent = std::clamp(static_cast<int>(algorithm->GetProgress() * 100.0), 0, 99);
        if (!self->cancelled_ &&
            !self->progress_.Update(percent, wxString::Format(_("%d%% processed."), percent)))
            self->cancelled_ = true;
        if (self->cancelled_) algorithm->SetAbortExecute(1);
    }

    ProgressScope progress_;
    vtkNew<vtkCallbackCommand> command_;
    bool cancelled_ = false;
};

// What both operations start with: the object, the points to mesh (aligned when asked) and the
// lower-case extension, which must be one a writer takes.
struct MeshJob {
    std::shared_ptr<SceneData> object;
    vtkSmartPointer<vtkPointSet> input;
    wxString path;
    wxString extension;
    const WriterFormat* format = nullptr;
    ReaderReporter* reporter = nullptr;  // the scene's

    bool Prepare(Scene3D& scene, const wxFileName& file, int index, double alignment) {
        reporter = scene.reporter;
        {
            Lock lock(AppBase::AppLock());
            if (index < 0 || index >= static_cast<int>(scene.objects.size())) return false;
            object = scene.objects[index];
        }
        if (!object) return false;
        path = file.GetFullPath();
        extension = file.GetExt().Lower();
        format = FindWriterFormat(extension, kSavePointsToSurface);
        if (!format) {
            scene.reporter->Error(wxString::Format(_("Unsupported file type '%s'."), extension));
            return false;
        }
        input = object->filteredDataSet ? static_cast<vtkPointSet*>(object->filteredDataSet)
                                        : object->dataSet.GetPointer();
        if (!input) input = vtkSmartPointer<vtkPolyData>::New();
        if (alignment > 0) {
            vtkSmartPointer<vtkPolyData> poly = vtkPolyData::SafeDownCast(input);
            if (!poly) {
                poly = vtkSmartPointer<vtkPolyData>::New();
                poly->SetPoints(input->GetPoints());
                poly->GetPointData()->PassData(input->GetPointData());
            }
            vtkNew<vtkQuantizePolyDataPoints> quantize;
            quantize->SetQFactor(alignment);
            quantize->SetInputData(poly);
            quantize->Update();
            input = quantize->GetOutput();
        }
        return true;
    }

    // The surface in place of the object's data set while the writer of the extension writes the
    // object; the object's own data set is put back (SetDataSet would drop the scene's part
    // property records). True when the writer reported success, after the log line.
    bool WriteSurface(vtkPolyData* mesh, bool text, double maxHoleSize) {
        vtkSmartPointer<vtkPolyData> surface = mesh;
        if (maxHoleSize > 0) {
            vtkNew<vtkFillHolesFilter> holes;
            holes->SetHoleSize(maxHoleSize);
            holes->SetInputData(surface);
            holes->Update();
            surface = holes->GetOutput();
        }
        struct PutBack {
            SceneData& object;
            vtkSmartPointer<vtkPointSet> own;
            ~PutBack() {
                Lock lock(AppBase::AppLock());
                object.dataSet = own;
            }
        } putBack{*object, object->dataSet};
        {
            Lock lock(AppBase::AppLock());
            object->dataSet = surface;
        }
        WriteRequest request = MakeWriteRequest(*format, kSavePointsToSurface, path, {object}, text);
        return format->write(*reporter, request);
    }

    void LogCreated(double searchRadius, double maxHoleSize) const {
        PostLogMessage(wxString::Format(_("Created mesh file '%s'.  Alpha=%g, MaxHole=%g."), path,
                                        searchRadius, maxHoleSize));
    }
};

vtkSmartPointer<vtkPolyData> SurfaceOf(vtkDataObject* mesh) {
    vtkNew<vtkGeometryFilter> geometry;
    geometry->SetInputData(mesh);
    geometry->Update();
    return geometry->GetOutput();
}

}  // namespace

void Scene3D::PointsToSurface2D(const wxFileName& file, bool saveAsText, int index, double searchRadius,
                                double alignment, double maxHoleSize) {
    MeshJob job;
    if (!job.Prepare(*this, file, index, alignment)) return;
    vtkSmartPointer<vtkPolyData> triangulation;
    {
        // Closed before the writer reports its own progress.
        FilterProgress progress(*reporter);
        triangulation = TriangulateXY(job.input, searchRadius, progress.Command());
        if (progress.Cancelled()) return;
    }
    if (job.WriteSurface(SurfaceOf(triangulation), saveAsText, maxHoleSize))
        job.LogCreated(searchRadius, maxHoleSize);
}

void Scene3D::PointsToSurface3D(const wxFileName& file, bool saveAsText, bool allPolygons, int index,
                                double searchRadius, double alignment, double maxHoleSize) {
    MeshJob job;
    if (!job.Prepare(*this, file, index, alignment)) return;
    const bool wholeMesh = allPolygons && (job.extension == "vtk" || job.extension == "vtp");
    vtkNew<vtkDelaunay3D> delaunay;
    delaunay->SetLocator(vtkSmartPointer<vtkIncrementalOctreePointLocator>::New());
    delaunay->SetAlpha(searchRadius);
    delaunay->AlphaTetsOn();
    delaunay->AlphaTrisOn();
    delaunay->AlphaLinesOff();
    delaunay->AlphaVertsOff();
    delaunay->SetInputData(job.input);
    {
        // Closed before the writer reports its own progress.
        FilterProgress progress(*reporter);
        const unsigned long tag = delaunay->AddObserver(vtkCommand::ProgressEvent, progress.Command());
        delaunay->Update();
        delaunay->RemoveObserver(tag);
        if (progress.Cancelled()) return;
    }

    vtkSmartPointer<vtkUnstructuredGrid> grid = delaunay->GetOutput();
    bool written = false;
    if (!wholeMesh)
        written = job.WriteSurface(SurfaceOf(grid), saveAsText, maxHoleSize);
    else if (job.extension == "vtk")
        written = WriteVtkMeshFile(*job.reporter, job.path, saveAsText, {grid});
    else
        written = WriteVtpMeshFile(*job.reporter, job.path, saveAsText, {grid});
    if (written) job.LogCreated(searchRadius, maxHoleSize);
}
