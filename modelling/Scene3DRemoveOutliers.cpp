// Tools > Remove Outliers: the isolated points of the steps of a time series are dropped.
#include <algorithm>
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
#include "base/WorkBeside.h"
#include "modelling/RadiusOutliers.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"

// Works in three stages: the steps are chosen under the lock, counted without it, and changed
// under it again. The result is true even if no point was removed, and false for another kind of
// scene, a running loader or Cancel.
bool Scene3D::RemoveOutliers(bool allScenes, int minNeighbors, double radius) {
    std::vector<std::shared_ptr<SceneData>> steps;
    // An empty range until steps are chosen: with no valid current step, last - first + 1 is 0 and
    // nothing is counted.
    int first = 0, last = -1;
    {
        std::unique_lock<std::recursive_mutex> lock(AppBase::AppLock());
        if (sceneKind != SceneKind::TimeSeries) return false;
        // The loader adds steps to the list; it must not change under the removal.
        if (loaderThread) {
            // Released first so that the lock is not held while the message is shown.
            lock.unlock();
            reporter->Error(_("Files are still loading.  Please wait."));
            return false;
        }
        // Copying the shared pointers keeps the steps alive once the lock is released.
        steps = objects;
        if (allScenes) {
            last = static_cast<int>(steps.size()) - 1;
        } else if (currentIndex >= 0 && currentIndex < static_cast<int>(steps.size())) {
            first = last = currentIndex;
        }
    }

    // The counting of a large step takes seconds: beside the GUI thread, in steps that take Cancel,
    // which leaves every step as it was. Nothing changes the steps meanwhile: the modal dialog keeps
    // every command from them, and the loader has ended.
    struct Outcome {
        // A missing or empty step keeps these zeros. A null thinned means the step's data stays as
        // it is.
        vtkIdType count = 0, kept = 0;
        vtkSmartPointer<vtkPolyData> thinned;
    };
    std::vector<Outcome> outcomes(static_cast<size_t>(std::max(last - first + 1, 0)));
    if (!outcomes.empty()) {
        const auto message = [](int percent) { return wxString::Format(_("%d%% processed."), percent); };
        ProgressScope progress(*reporter, _("Remove Outliers"), message(0));
        const bool done = RunBeside(
            *reporter,
            [&](WorkBeside& work) {
                // Each step gets an equal part of the progress: with four steps, the second runs
                // from 0.25 to 0.5.
                const double share = 1.0 / static_cast<double>(outcomes.size());
                for (size_t o = 0; o < outcomes.size() && !work.StopAsked(); ++o) {
                    SceneData* step = steps[first + o].get();
                    vtkPointSet* data = step ? step->dataSet.GetPointer() : nullptr;
                    Outcome& outcome = outcomes[o];
                    outcome.count = data ? data->GetNumberOfPoints() : 0;
                    if (outcome.count == 0) continue;
                    const std::vector<vtkIdType> kept = FindPointsWithNeighbors(
                        data->GetPoints(), radius, minNeighbors, &work, o * share, (o + 1) * share);
                    // After Cancel the list may not be complete, so it is not used.
                    if (work.StopAsked()) return;
                    outcome.kept = static_cast<vtkIdType>(kept.size());
                    // A new data set is made only if some points go and some stay.
                    if (outcome.kept > 0 && outcome.kept < outcome.count)
                        outcome.thinned = ExtractPointCloud(data, kept);
                }
            },
            message);
        // Nothing has been applied to the steps yet, so leaving here needs no undoing.
        if (!done) return false;
    }

    for (size_t o = 0; o < outcomes.size(); ++o) {
        // Counted from 1 over the whole series: the step at index 4 is reported as #5, even when
        // it is the only one handled.
        const int number = first + static_cast<int>(o) + 1;
        const Outcome& outcome = outcomes[o];
        // Covers steps that had no points as well as those where none has enough neighbours. The
        // latter keep all their points rather than become empty.
        if (outcome.kept == 0) {
            PostLogMessage(wxString::Format(_("#%d No points remaining: Skip removal."), number));
        } else if (!outcome.thinned) {
            PostLogMessage(wxString::Format(_("#%d No points removed."), number));
        } else {
            SceneData* step = steps[first + o].get();
            {
                // Held just for the exchange, so data and bounds change together and the log line
                // is posted without this lock.
                std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
                step->SetDataSet(outcome.thinned);
                step->UpdateBounds();
            }
            PostLogMessage(wxString::Format(_("#%d: %lld points removed."), number,
                                            static_cast<long long>(outcome.count - outcome.kept)));
        }
    }

    std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
    // Comes after all exchanges, since the scene's box depends on the new bounds of the steps.
    ComputeSceneBounds(objects, false, sceneBounds, sceneCenter);
    return true;
}
