#include "import/VtkReaderProgress.h"

#include <algorithm>
#include <chrono>

#include <vtkAlgorithm.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "import/ReaderContext.h"

VtkReaderProgress::VtkReaderProgress(ReaderReporter& reporter, bool show, const wxString& fileName,
                                     vtkAlgorithm* algorithm)
    : reporter_(reporter) {
    if (!show) return;
    reporter_.StartProgress(wxString::Format(_("Reading %s"), wxFileName(fileName).GetFullName()),
                            wxString::Format(_("%d%% processed."), 0));
    algorithm_ = algorithm;
    vtkNew<vtkCallbackCommand> command;
    command->SetCallback(&VtkReaderProgress::OnProgress);
    command->SetClientData(this);
    tag_ = algorithm_->AddObserver(vtkCommand::ProgressEvent, command, 0.0f);
}

VtkReaderProgress::~VtkReaderProgress() {
    if (!algorithm_) return;
    algorithm_->RemoveObserver(tag_);
    reporter_.EndProgress();
}

void VtkReaderProgress::OnProgress(vtkObject* caller, unsigned long, void* clientData, void* callData) {
    auto* self = static_cast<VtkReaderProgress*>(clientData);
    double progress = callData ? *static_cast<double*>(callData) : 0.0;
    int percent = std::clamp(static_cast<int>(progress * 100.0), 0, 99);
    // Readers report every row or profile, thousands of times a second; redrawing the dialog for each
    // took a quarter of a DEM's read. About ten times a second is as often as anyone can see it, and
    // Cancel is still noticed within a tenth of a second.
    const auto now = std::chrono::steady_clock::now();
    if (self->updated_ && (percent == self->percent_ || now - self->lastUpdate_ < kUpdateInterval)) return;
    self->updated_ = true;
    self->percent_ = percent;
    self->lastUpdate_ = now;
    if (!self->reporter_.UpdateProgress(percent, wxString::Format(_("%d%% processed."), percent))) {
        self->cancelled_ = true;
        if (auto* algorithm = vtkAlgorithm::SafeDownCast(caller)) algorithm->SetAbortExecute(1);
    }
}
