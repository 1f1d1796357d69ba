// Tools > Points to Surface: a Delaunay triangulation of an object's points written as a mesh file.
#include <functional>
#include <memory>
#include <mutex>

#include <vtkDelaunay3D.h>
#include <vtkFillHolesFilter.h>
#include <vtkGeometryFilter.h>
#include <vtkIncrementalOctreePointLocator.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPointSet.h>
#include <vtkPolyData.h>
#include <vtkQuantizePolyDataPoints.h>
#include <vtkSmartPointer.h>
#include <vtkUnstructuredGrid.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "base/AppBase.h"
#include "base/LogMessages.h"
#include "base/ReaderReporter.h"
#include "base/WorkBeside.h"
#include "export/MeshWriters.h"
#include "export/WriterFormats.h"
#include "modelling/PlanarTriangulation.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// What both operations start with: the object, a copy of its points of their own for the work beside
// the GUI thread, and the lower-case extension, which must be one a writer takes.
struct MeshJob {
    std::shared_ptr<SceneData> object;
    vtkSmartPointer<vtkPointSet> input;
    wxString path;
    wxString extension;
    const WriterFormat* format = nullptr;
    ReaderReporter* reporter = nullptr;  // the scene's

    bool Prepare(Scene3D& scene, const wxFileName& file, int index) {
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
        Lock lock(AppBase::AppLock());
        vtkPointSet* own = object->filteredDataSet ? static_cast<vtkPointSet*>(object->filteredDataSet)
                                                   : object->dataSet.GetPointer();
        // The filters' look at the bounds of the points writes to them: points of the copy's own,
        // the cells and the point data shared, which the filters only read.
        if (!own) {
            input = vtkSmartPointer<vtkPolyData>::New();
        } else {
            input.TakeReference(own->NewInstance());
            input->ShallowCopy(own);
            if (own->GetPoints()) {
                vtkNew<vtkPoints> points;
                points->DeepCopy(own->GetPoints());
                input->SetPoints(points);
            }
        }
        return true;
    }

    // The surface in place of the object's data set while the writer of the extension writes the
    // object; the object's own data set is put back (SetDataSet would drop the scene's part
    // property records). True when the writer reported success, after the log line.
    bool WriteSurface(vtkPolyData* surface, bool text) {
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

// The mesh is made beside the GUI thread in the reporter's "Creating Mesh" dialog: the Delaunay
// filters of a large cloud run for minutes and report seldom. Cancel aborts the running filter at its
// next progress event and writes nothing. False then.
bool MakeBeside(ReaderReporter& reporter, const std::function<void(WorkBeside&)>& work) {
    const auto message = [](int percent) { return wxString::Format(_("%d%% processed."), percent); };
    ProgressScope progress(reporter, _("Creating Mesh"), message(0));
    return RunBeside(reporter, work, message);
}

// The steps of the work, each moving the work's fraction from first to last.
vtkSmartPointer<vtkPointSet> Aligned(vtkPointSet* input, double alignment, WorkBeside& work, double first,
                                     double last) {
    vtkSmartPointer<vtkPolyData> poly = vtkPolyData::SafeDownCast(input);
    if (!poly) {
        poly = vtkSmartPointer<vtkPolyData>::New();
        poly->SetPoints(input->GetPoints());
        poly->GetPointData()->PassData(input->GetPointData());
    }
    vtkNew<vtkQuantizePolyDataPoints> quantize;
    quantize->SetQFactor(alignment);
    quantize->SetInputData(poly);
    VtkWorkObserver observer(work, quantize, first, last);
    quantize->Update();
    return quantize->GetOutput();
}

vtkSmartPointer<vtkPolyData> SurfaceOf(vtkDataObject* mesh, WorkBeside& work, double first, double last) {
    vtkNew<vtkGeometryFilter> geometry;
    geometry->SetInputData(mesh);
    VtkWorkObserver observer(work, geometry, first, last);
    geometry->Update();
    return geometry->GetOutput();
}

vtkSmartPointer<vtkPolyData> HolesFilled(vtkPolyData* surface, double maxHoleSize, WorkBeside& work,
                                         double first, double last) {
    vtkNew<vtkFillHolesFilter> holes;
    holes->SetHoleSize(maxHoleSize);
    holes->SetInputData(surface);
    VtkWorkObserver observer(work, holes, first, last);
    holes->Update();
    return holes->GetOutput();
}

// Shares of the progress: the alignment's, the Delaunay filter's, then the surface's and the holes'.
struct Shares {
    double aligned, meshed, surfaced;
    Shares(double alignment, double maxHoleSize)
        : aligned(alignment > 0 ? 0.1 : 0),
          meshed(maxHoleSize > 0 ? 0.8 : 0.9),
          surfaced(maxHoleSize > 0 ? 0.9 : 1) {}
};

}  // namespace

void Scene3D::PointsToSurface2D(const wxFileName& file, bool saveAsText, int index, double searchRadius,
                                double alignment, double maxHoleSize) {
    MeshJob job;
    if (!job.Prepare(*this, file, index)) return;
    const Shares shares(alignment, maxHoleSize);
    vtkSmartPointer<vtkPolyData> surface;
    // Closed before the writer reports its own progress.
    const bool made = MakeBeside(*reporter, [&](WorkBeside& work) {
        vtkSmartPointer<vtkPointSet> points = job.input;
        if (alignment > 0) points = Aligned(points, alignment, work, 0, shares.aligned);
        if (work.StopAsked()) return;
        VtkWorkObserver observer(work, nullptr, shares.aligned, shares.meshed);
        vtkSmartPointer<vtkPolyData> triangulation = TriangulateXY(points, searchRadius, observer.Command());
        if (work.StopAsked()) return;
        surface = SurfaceOf(triangulation, work, shares.meshed, shares.surfaced);
        if (maxHoleSize > 0 && !work.StopAsked())
            surface = HolesFilled(surface, maxHoleSize, work, shares.surfaced, 1);
    });
    if (made && job.WriteSurface(surface, saveAsText)) job.LogCreated(searchRadius, maxHoleSize);
}

void Scene3D::PointsToSurface3D(const wxFileName& file, bool saveAsText, bool allPolygons, int index,
                                double searchRadius, double alignment, double maxHoleSize) {
    MeshJob job;
    if (!job.Prepare(*this, file, index)) return;
    const bool wholeMesh = allPolygons && (job.extension == "vtk" || job.extension == "vtp");
    const Shares shares(alignment, wholeMesh ? 0 : maxHoleSize);
    vtkSmartPointer<vtkUnstructuredGrid> grid;
    vtkSmartPointer<vtkPolyData> surface;
    // Closed before the writer reports its own progress.
    const bool made = MakeBeside(*reporter, [&](WorkBeside& work) {
        vtkSmartPointer<vtkPointSet> points = job.input;
        if (alignment > 0) points = Aligned(points, alignment, work, 0, shares.aligned);
        if (work.StopAsked()) return;
        vtkNew<vtkDelaunay3D> delaunay;
        delaunay->SetLocator(vtkSmartPointer<vtkIncrementalOctreePointLocator>::New());
        delaunay->SetAlpha(searchRadius);
        delaunay->AlphaTetsOn();
        delaunay->AlphaTrisOn();
        delaunay->AlphaLinesOff();
        delaunay->AlphaVertsOff();
        delaunay->SetInputData(points);
        {
            VtkWorkObserver observer(work, delaunay, shares.aligned, wholeMesh ? 1 : shares.meshed);
            delaunay->Update();
        }
        grid = delaunay->GetOutput();
        if (wholeMesh || work.StopAsked()) return;
        surface = SurfaceOf(grid, work, shares.meshed, shares.surfaced);
        if (maxHoleSize > 0 && !work.StopAsked())
            surface = HolesFilled(surface, maxHoleSize, work, shares.surfaced, 1);
    });
    if (!made) return;

    bool written = false;
    if (!wholeMesh)
        written = job.WriteSurface(surface, saveAsText);
    else if (job.extension == "vtk")
        written = WriteVtkMeshFile(*job.reporter, job.path, saveAsText, {grid});
    else
        written = WriteVtpMeshFile(*job.reporter, job.path, saveAsText, {grid});
    if (written) job.LogCreated(searchRadius, maxHoleSize);
}
