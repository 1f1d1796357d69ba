#pragma once

#include <cstddef>

#include <vtkNew.h>

class vtkAlgorithm;
class vtkCallbackCommand;
class wxProgressDialog;

// The value the writing progress dialog shows after element k (from 0) of n has been written: the
// integer part of 100 (k + 1) / n, at most 99, so the dialog never reads 100 while the writer runs.
int WritingProgressValue(size_t k, size_t n);

// The modal "Writing Data" dialog of the mesh and scene writers, shown at 0 from construction until
// destruction. Observe lets it follow a VTK writer's progress ("%d%% processed.", Cancel aborts that
// writer); the observer is removed again before the dialog goes. GUI thread only.
class WritingProgress {
  public:
    WritingProgress();
    ~WritingProgress();
    WritingProgress(const WritingProgress&) = delete;
    WritingProgress& operator=(const WritingProgress&) = delete;

    void Observe(vtkAlgorithm* writer);
    // Shows the value without a new message.
    void SetValue(int value);

  private:
    wxProgressDialog* dialog_ = nullptr;
    vtkNew<vtkCallbackCommand> callback_;
    vtkAlgorithm* observed_ = nullptr;
    unsigned long tag_ = 0;
};
