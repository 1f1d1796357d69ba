#pragma once

#include <chrono>

#include <wx/string.h>

class ReaderReporter;
class vtkAlgorithm;
class vtkObject;

// The progress dialog of a reader built on VTK: "Reading %s" with the file's name, "%d%% processed."
// fed by the algorithm's progress events. Cancel in the dialog makes the algorithm end early (its
// AbortExecute); the load's abort flag stays as it was. The dialog moves about ten times a second at
// most. Shows nothing when show is false (the loader
// thread). The observer and the dialog go when the object does.
class VtkReaderProgress {
  public:
    VtkReaderProgress(ReaderReporter& reporter, bool show, const wxString& fileName, vtkAlgorithm* algorithm);
    ~VtkReaderProgress();
    VtkReaderProgress(const VtkReaderProgress&) = delete;
    VtkReaderProgress& operator=(const VtkReaderProgress&) = delete;

    // True when the user pressed Cancel.
    bool Cancelled() const { return cancelled_; }

  private:
    static constexpr std::chrono::milliseconds kUpdateInterval{100};

    static void OnProgress(vtkObject* caller, unsigned long eventId, void* clientData, void* callData);

    ReaderReporter& reporter_;
    vtkAlgorithm* algorithm_ = nullptr;
    unsigned long tag_ = 0;
    bool cancelled_ = false;
    // The dialog moves at most once in kUpdateInterval, and only when its percentage changes.
    bool updated_ = false;
    int percent_ = 0;
    std::chrono::steady_clock::time_point lastUpdate_;
};
