// Fixed meshes shown behind the steps of a time series.
#include <atomic>
#include <mutex>

#include <vtkAppendPolyData.h>
#include <vtkLODActor.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <wx/arrstr.h>
#include <wx/intl.h>
#include <wx/window.h>

#include "base/AppBase.h"
#include "base/LogMessages.h"
#include "base/ReaderReporter.h"
#include "import/FileOptionsData.h"
#include "import/LoadEvents.h"
#include "import/ReaderContext.h"
#include "import/ReaderDispatch.h"
#include "import/Scene3DImport.h"
#include "import/VtkDataConversion.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"

namespace {

using Lock = std::unique_lock<std::recursive_mutex>;

vtkSmartPointer<vtkPolyData> Combine(vtkPolyData* existing, vtkPolyData* added) {
    vtkNew<vtkAppendPolyData> append;
    append->AddInputData(existing);
    append->AddInputData(added);
    append->Update();
    vtkSmartPointer<vtkPolyData> combined = vtkSmartPointer<vtkPolyData>::New();
    combined->ShallowCopy(append->GetOutput());
    return combined;
}

}  // namespace

vtkSmartPointer<vtkPolyData> Scene3D::ReadBackgroundMesh(const wxString& fileName) {
    // A mesh is no data file of the series: the scene's file count, reader marks and finite-element
    // model stay as they are, so the reader runs here rather than through LoadFile. The readers are
    // told they run on the loader thread: the application lock is held, so they must show no dialog
    // and not yield; their errors reach the frame as events.
    const FileOptionsData options;
    const ReaderChoice choice = ChooseReader(fileName, sceneKind, options);
    StandardReaderReporter reporter(true, LoadErrorRoute(frame));
    std::atomic<bool> abort{false};
    ReaderContext context(this, true, abort, profile, reporter);
    SceneDataList objects;
    if (!RunReader(context, choice, fileName, options, objects, nullptr) || objects.empty() ||
        !objects.front())
        return nullptr;
    const std::shared_ptr<SceneData>& object = objects.front();
    vtkSmartPointer<vtkPolyData> mesh = ToPolyData(object->dataSet);
    if (!mesh || mesh->GetNumberOfPoints() == 0) {
        reporter.Error(
            wxString::Format(_("Unable to read '%s': %s."), fileName, _("the file holds no mesh")));
        return nullptr;
    }
    return mesh;
}

bool Scene3D::LoadBackgroundMeshes(bool addToExisting, const wxArrayString& files) {
    if (files.empty()) return false;
    Lock lock(AppBase::AppLock());
    if (sceneKind != SceneKind::TimeSeries || objects.empty()) return false;
    if (loaderThread) {
        lock.unlock();
        reporter->Error(_("Files are still loading.  Please wait."));
        return false;
    }
    const size_t steps = objects.size();
    size_t count = files.size();
    bool tooMany = false;
    if (count > 1 && count != steps) {
        // A numbered series of meshes longer than the steps is cut to the steps; anything else, fewer
        // alike files included, cannot be paired.
        bool alike = count > steps;
        const wxFileName first(files[0]);
        for (size_t i = 1; alike && i < files.size(); ++i)
            alike = SameNameIgnoringDigits(first, wxFileName(files[i]));
        if (!alike) {
            lock.unlock();
            reporter->Error(_("Number of Time Step Scenes and Number of Meshes must be the same."));
            return false;
        }
        tooMany = true;
        count = steps;
    }

    if (!backgroundMeshActor) {
        backgroundMeshActor = vtkSmartPointer<vtkLODActor>::New();
        vtkNew<vtkPolyDataMapper> mapper;
        backgroundMeshActor->SetMapper(mapper);
        backgroundMeshActor->PickableOff();
        const ProfileColor colour = profile ? profile->PointColor : Profile().PointColor;
        backgroundMeshActor->GetProperty()->SetColor(colour[0], colour[1], colour[2]);
        backgroundMeshActor->GetProperty()->SetOpacity(colour[3]);
        if (renderer) renderer->AddActor(backgroundMeshActor);
    }

    std::vector<vtkSmartPointer<vtkPolyData>> meshes;
    bool failed = false;
    // Every file is read even after a failure, so that each one's message is seen at once.
    for (size_t i = 0; i < count; ++i) {
        meshes.push_back(ReadBackgroundMesh(files[i]));
        failed = failed || !meshes.back();
    }
    if (!failed) {
        if (count == 1) {
            vtkSmartPointer<vtkPolyData> mesh = meshes.front();
            if (addToExisting && objects.front()->backgroundMesh)
                mesh = Combine(objects.front()->backgroundMesh, mesh);
            for (const std::shared_ptr<SceneData>& step : objects) step->backgroundMesh = mesh;
        } else {
            for (size_t i = 0; i < count; ++i) {
                SceneData& step = *objects[i];
                step.backgroundMesh = addToExisting && step.backgroundMesh
                                          ? Combine(step.backgroundMesh, meshes[i])
                                          : meshes[i];
            }
        }
    }
    lock.unlock();
    if (tooMany) PostLogMessage(_("Too many background meshes selected.  Extra files ignored."), "YELLOW");
    return !failed;
}

void Scene3D::RemoveBackgroundMeshes() {
    Lock lock(AppBase::AppLock());
    if (!backgroundMeshActor) return;
    if (renderer) renderer->RemoveActor(backgroundMeshActor);
    for (const std::shared_ptr<SceneData>& step : objects) step->backgroundMesh = nullptr;
    backgroundMeshActor = nullptr;
}
