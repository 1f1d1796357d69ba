#pragma once

#include <functional>

#include "views/ReportDocument.h"

class wxProgressDialog;
class wxWindow;

// What a report asks of the world outside the scene: the clock of its time stamp and its progress
// dialog. Tests replace both, since a modal progress dialog's Cancel cannot be pressed from a test.
struct ReportHooks {
    ReportClock clock;                       // empty: the system's clock
    std::function<void(int maximum)> start;  // the dialog opens with this maximum, at 0
    std::function<bool(int value)> update;   // false: the user pressed Cancel
    std::function<void()> finish;            // the dialog closes
};

// Replaces the hooks (members left empty use the real clock and dialog); returns the previous ones.
ReportHooks SetReportHooks(ReportHooks hooks);
const ReportHooks& GetReportHooks();

// The report's progress: the modal "Creating Images" dialog with Cancel, or the installed hooks.
class ReportProgress {
  public:
    ReportProgress(wxWindow* parent, int maximum);
    ~ReportProgress();
    ReportProgress(const ReportProgress&) = delete;
    ReportProgress& operator=(const ReportProgress&) = delete;

    // False once the user pressed Cancel.
    bool Update(int value);

  private:
    wxProgressDialog* dialog_ = nullptr;
    int maximum_ = 0;
};
