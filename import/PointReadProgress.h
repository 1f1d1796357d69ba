#pragma once

#include <wx/string.h>

#include "import/ReaderContext.h"

// The progress dialog of a reader that counts the points it reads: opened with the title "Reading %s"
// (the file's name) and the message "Read %s points." with 0 when not on the loader thread, closed
// when the object goes.
class PointReadProgress {
  public:
    PointReadProgress(ReaderContext& context, const wxString& fileName);
    ~PointReadProgress();
    PointReadProgress(const PointReadProgress&) = delete;
    PointReadProgress& operator=(const PointReadProgress&) = delete;

  private:
    ReaderReporter* reporter_ = nullptr;  // set while the dialog is open
};
