// Tools > Remove Outliers: the isolated points of the steps of a time series are dropped.
#include <memory>
#include <mutex>
#include <vector>

#include <vtkPointSet.h>
#include <vtkPolyData.h>
#include <wx/intl.h>
#include <wx/window.h>

#include "base/AppBase.h"
#include "base/LogMessages.h"
#include "base/ReaderReporter.h"
#include "modelling/RadiusOutliers.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"

bool Scene3D::RemoveOutliers(bool allScenes, int minNeighbors, double radius) {
    std::vector<std::shared_ptr<SceneData>> steps;
    int first = 0, last = -1;
    {
        std::unique_lock<std::recursive_mutex> lock(AppBase::AppLock());
        if (sceneKind != SceneKind::TimeSeries) return false;
        // The loader adds steps to the list; it must not change under the removal.
        if (loaderThread) {
            lock.unlock();
            reporter->Error(_("Files are still loading.  Please wait."));
            return false;
        }
        steps = objects;
        if (allScenes) {
            last = static_cast<int>(steps.size()) - 1;
        } else if (currentIndex >= 0 && currentIndex < static_cast<int>(steps.size())) {
            first = last = currentIndex;
        }
    }

    for (int index = first; index <= last; ++index) {
        const int number = index + 1;
        SceneData* step = steps[index].get();
        vtkPointSet* data = step ? step->dataSet.GetPointer() : nullptr;
        const vtkIdType count = data ? data->GetNumberOfPoints() : 0;
        const std::vector<vtkIdType> kept =
            count > 0 ? FindPointsWithNeighbors(data->GetPoints(), radius, minNeighbors)
                      : std::vector<vtkIdType>();
        if (kept.empty()) {
            PostLogMessage(wxString::Format(_("#%d No points remaining: Skip removal."), number));
        } else if (static_cast<vtkIdType>(kept.size()) == count) {
            PostLogMessage(wxString::Format(_("#%d No points removed."), number));
        } else {
            vtkSmartPointer<vtkPolyData> thinned = ExtractPointCloud(data, kept);
            {
                std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
                step->SetDataSet(thinned);
                step->UpdateBounds();
            }
            PostLogMessage(
                wxString::Format(_("#%d: %lld points removed."), number,
                                 static_cast<long long>(count - static_cast<vtkIdType>(kept.size()))));
        }
    }

    std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
    ComputeSceneBounds(objects, false, sceneBounds, sceneCenter);
    return true;
}
