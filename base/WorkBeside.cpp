/*
 * Runs a long step on a worker thread while the calling thread keeps the progress dialog and the
 * toolkit's events going. The two sides meet in a WorkBeside: the worker writes its fraction there
 * and the waiting loop writes the stop request. VtkWorkObserver links a VTK algorithm to it from
 * the worker's side. The call returns only after the worker has been joined, so work may refer to
 * the caller's locals.
 */
#include "base/WorkBeside.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include <vtkAlgorithm.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>

#include "base/ReaderReporter.h"

namespace {

// RunBeside, with a dialog of its own titled *title that opens at the first look at the clock when
// title is given.
bool Run(ReaderReporter& reporter, const std::function<void(WorkBeside&)>& work,
         const std::function<wxString(int percent)>& message, int first, int last, const wxString* title) {
    WorkBeside shared;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    // Written by the worker and read only after the join, so it needs no lock.
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work(shared);
        } catch (...) {
            failure = std::current_exception();
        }
        // Reached after an exception too, or the loop below would wait for ever. Setting done
        // under the mutex keeps the notification from falling between the waiter's check and its
        // sleep.
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ended.notify_all();
    });

    ProgressPace pace(reporter);
    // The wait between looks never exceeds the pace, and never spins.
    const auto wait = std::clamp<std::chrono::milliseconds>(
        reporter.ProgressInterval(), std::chrono::milliseconds(1), std::chrono::milliseconds(100));
    bool cancelled = false, opened = false;
    // A look before the first wait: a reporter whose pace is 0 sees every run, however short.
    for (;;) {
        if (pace.Due()) {
            const double fraction = std::clamp(shared.Fraction(), 0.0, 1.0);
            // Maps the fraction into the caller's range: with first 20 and last 60, a fraction of
            // 0.5 gives 40.
            const int percent = first + static_cast<int>(fraction * (last - first));
            if (title && !opened) {
                reporter.StartProgress(*title, message(percent));
                opened = true;
            } else if (cancelled) {
                // After Cancel the dialog is no longer updated, so the yield is what keeps events
                // handled until the work ends.
                reporter.Yield();
            } else if (!reporter.UpdateProgress(percent, message(percent))) {
                cancelled = true;
                shared.AskToStop();
            }
        }
        // Taken only for the wait, which releases it while sleeping; the dialog calls above run
        // without it, so the worker can finish meanwhile.
        std::unique_lock<std::mutex> lock(mutex);
        if (ended.wait_for(lock, wait, [&] { return done; })) break;
    }
    worker.join();
    // Only a dialog opened here is closed; one the caller had open stays.
    if (opened) reporter.EndProgress();
    if (failure) std::rethrow_exception(failure);
    // False after Cancel even when the work still ran to its end; an exception of the work takes
    // precedence over both results.
    return !cancelled;
}

}  // namespace

bool RunBeside(ReaderReporter& reporter, const std::function<void(WorkBeside&)>& work,
               const std::function<wxString(int percent)>& message, int first, int last) {
    return Run(reporter, work, message, first, last, nullptr);
}

bool RunBesideInDialog(ReaderReporter& reporter, const wxString& title,
                       const std::function<void(WorkBeside&)>& work,
                       const std::function<wxString(int percent)>& message) {
    return Run(reporter, work, message, 0, 99, &title);
}

VtkWorkObserver::VtkWorkObserver(WorkBeside& work, vtkAlgorithm* algorithm, double first, double last)
    : work_(work), algorithm_(algorithm), first_(first), last_(last), callback_(vtkCallbackCommand::New()) {
    callback_->SetCallback(&VtkWorkObserver::OnProgress);
    callback_->SetClientData(this);
    // VTK reports progress 0 as an algorithm starts: a stop asked before then ends it there.
    if (algorithm_) tag_ = algorithm_->AddObserver(vtkCommand::ProgressEvent, callback_);
}

VtkWorkObserver::~VtkWorkObserver() {
    if (algorithm_) algorithm_->RemoveObserver(tag_);
    callback_->Delete();
}

// The callback stays owned here and points back to this object, so whoever adds it to an algorithm
// must remove it before this object goes.
vtkCommand* VtkWorkObserver::Command() const {
    return callback_;
}

void VtkWorkObserver::OnProgress(vtkObject* caller, unsigned long, void* clientData, void*) {
    auto* self = static_cast<VtkWorkObserver*>(clientData);
    auto* algorithm = vtkAlgorithm::SafeDownCast(caller);
    if (!self || !algorithm) return;
    // Scaled into this step's share of the work: with first 0.5 and last 1, half progress sets
    // 0.75. The stop request is seen only at such events, so a filter that reports seldom ends
    // late.
    self->work_.SetFraction(self->first_ + (self->last_ - self->first_) * algorithm->GetProgress());
    if (self->work_.StopAsked()) algorithm->SetAbortExecute(1);
}
