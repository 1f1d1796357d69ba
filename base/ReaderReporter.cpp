/*
 * Shows the user how running work fares, through boxes, log lines and one progress dialog, and
 * opens no window itself when called off the GUI thread. The reporter keeps a single dialog and
 * counts the starts nested inside it, so starts and ends have to be paired; ProgressScope does
 * that by its lifetime. ProgressPace tells a loop when the next update is worth making.
 * VtkProgressObserver feeds VTK progress events into UpdateProgress and turns a refused update
 * into an abort of the algorithm.
 */
#include "base/ReaderReporter.h"

#include <algorithm>
#include <utility>

#include <vtkAlgorithm.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <wx/app.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/thread.h>

#include "base/AppBase.h"
#include "base/LogMessages.h"

StandardReaderReporter::StandardReaderReporter(wxWindow* parent) : parent_(parent) {}

StandardReaderReporter::StandardReaderReporter(bool inThread, ThreadErrorRoute threadErrors)
    : inThread_(inThread), threadErrors_(std::move(threadErrors)) {}

StandardReaderReporter::~StandardReaderReporter() {
    // Dropping the count makes the call below delete the dialog even when nested starts were never
    // ended.
    nested_ = 0;
    EndProgress();
}

bool StandardReaderReporter::OffGuiThread() const {
    return inThread_ || !wxThread::IsMain();
}

void StandardReaderReporter::Error(const wxString& message) {
    if (!OffGuiThread()) {
        AppBase::ShowError(parent_, message, _("Error"));
        return;
    }
    // No box may open off the GUI thread: the route takes the text there.
    if (threadErrors_) {
        threadErrors_(message);
    } else if (wxTheApp) {
        // Built from the raw characters, so that it shares no buffer with message, which belongs
        // to the calling thread while the lambda runs later on the GUI thread.
        const wxString copy(message.wc_str());
        wxTheApp->CallAfter([copy] { AppBase::ShowError(nullptr, copy, _("Error")); });
    }
}

void StandardReaderReporter::Log(const wxString& text) {
    PostLogMessage(text);
}

bool StandardReaderReporter::AskToContinue(const wxString& message, const wxString& caption) {
    if (OffGuiThread() || !wxTheApp) return false;
    wxMessageDialog box(parent_, message, caption,
                        wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING | wxCENTRE);
    return box.ShowModal() == wxID_OK;
}

void StandardReaderReporter::StartProgress(const wxString& title, const wxString& message, int maximum) {
    // A nested start is only counted; its title, message and maximum are dropped. Its values are
    // then held to the outer range: with an outer maximum of 100, a nested value of 250 shows as
    // 99.
    if (dialog_) {
        ++nested_;
        return;
    }
    // Without a dialog nothing is counted either: UpdateProgress then answers true and EndProgress
    // does nothing, so callers need not know whether one opened.
    if (OffGuiThread() || !wxTheApp || (!parent_ && !wxTheApp->GetTopWindow())) return;
    // At least 1, because UpdateProgress clamps to 0..maximum_ - 1 and std::clamp needs an upper
    // bound not below the lower one.
    maximum_ = std::max(maximum, 1);
    dialog_ = new wxProgressDialog(title, message, maximum_, parent_,
                                   wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
    if (const wxIcon* icon = AppBase::AppIcon()) dialog_->SetIcon(*icon);
    dialog_->Update(0);
}

bool StandardReaderReporter::UpdateProgress(int value, const wxString& message) {
    if (!dialog_) return true;
    // The maximum would end the dialog before the work has finished its last step.
    return dialog_->Update(std::clamp(value, 0, maximum_ - 1), message);
}

void StandardReaderReporter::EndProgress() {
    if (!dialog_) return;
    if (nested_ > 0) {
        --nested_;
        return;
    }
    // Deleted at once, as a dialog on the stack would be: the progress dialog runs an event loop of
    // its own while no other is active, and a deferred deletion would leave that loop registered as
    // the active one after the work, for whatever loop runs next.
    delete dialog_;
    dialog_ = nullptr;
}

void StandardReaderReporter::Yield() {
    if (OffGuiThread() || !wxTheApp) return;
    // With no window named, user input is blocked in all windows while events are handled; true
    // makes a yield inside another yield return quietly.
    wxTheApp->SafeYield(nullptr, true);
}

ProgressScope::ProgressScope(ReaderReporter& reporter, const wxString& title, const wxString& message,
                             int maximum)
    : reporter_(reporter) {
    reporter_.StartProgress(title, message, maximum);
}

ProgressScope::~ProgressScope() {
    reporter_.EndProgress();
}

// The interval is capped at 24 hours before the cast, since a huge millisecond count would
// overflow the clock's finer unit. Counting starts at construction, so the first Due() is true
// only after one interval, or at once when that is 0.
ProgressPace::ProgressPace(const ReaderReporter& reporter)
    : interval_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::min(reporter.ProgressInterval(), std::chrono::milliseconds(std::chrono::hours(24))))),
      last_(std::chrono::steady_clock::now()) {}

bool ProgressPace::Due() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < interval_) return false;
    // Counted from now, so missed intervals do not pile up: at 100 ms, a gap of 350 ms gives one
    // true, not three.
    last_ = now;
    return true;
}

VtkProgressObserver::VtkProgressObserver(ReaderReporter& reporter, vtkAlgorithm* algorithm)
    : reporter_(reporter), callback_(vtkCallbackCommand::New()) {
    callback_->SetCallback(&VtkProgressObserver::OnProgress);
    callback_->SetClientData(this);
    Follow(algorithm);
}

VtkProgressObserver::~VtkProgressObserver() {
    // The callback holds a plain pointer to this object, so it has to leave the algorithm before
    // the object goes; Delete only gives up this object's own reference.
    Follow(nullptr);
    callback_->Delete();
}

// The algorithm is held without a reference, so it must outlive this object or be released first
// with Follow(nullptr). The old observer is removed while tag_ still belongs to it.
void VtkProgressObserver::Follow(vtkAlgorithm* algorithm) {
    if (algorithm == followed_) return;
    if (followed_) followed_->RemoveObserver(tag_);
    followed_ = algorithm;
    tag_ = algorithm ? algorithm->AddObserver(vtkCommand::ProgressEvent, callback_) : 0;
}

void VtkProgressObserver::OnProgress(vtkObject* caller, unsigned long, void* clientData, void*) {
    auto* self = static_cast<VtkProgressObserver*>(clientData);
    auto* algorithm = vtkAlgorithm::SafeDownCast(caller);
    if (!self || !algorithm) return;
    // Cut to a whole percentage: progress 0.427 gives 42, and 1.0 gives 99 rather than 100.
    const int percent = std::clamp(static_cast<int>(algorithm->GetProgress() * 100.0), 0, 99);
    if (!self->reporter_.UpdateProgress(percent, wxString::Format(_("%d%% processed."), percent)))
        algorithm->SetAbortExecute(1);
}
