#pragma once

#include <atomic>
#include <functional>

#include <wx/string.h>

class ReaderReporter;
class vtkAlgorithm;
class vtkCallbackCommand;
class vtkCommand;
class vtkObject;

// What work handed to RunBeside shares with the GUI thread that waits for it; safe from any thread.
class WorkBeside {
  public:
    // How far the work has come, 0 to 1.
    void SetFraction(double fraction) { fraction_.store(fraction, std::memory_order_relaxed); }
    double Fraction() const { return fraction_.load(std::memory_order_relaxed); }
    // Whether the user has pressed Cancel: the work stops as soon as it can (a VTK filter's abort,
    // the kernel's user break).
    bool StopAsked() const { return stop_.load(std::memory_order_relaxed); }
    void AskToStop() { stop_.store(true, std::memory_order_relaxed); }

  private:
    std::atomic<double> fraction_{0};
    std::atomic<bool> stop_{false};
};

// For one step that cannot be cut into short ones on the GUI thread (a VTK filter that reports
// seldom, a kernel algorithm that runs on threads of its own): runs work on a thread of its own while
// the calling GUI thread waits, moving the reporter's open dialog at the reporter's pace to the
// percentage first + fraction · (last − first) with message(percentage), so that Cancel and the
// toolkit's events are taken meanwhile. Cancel asks the work to stop; the call still waits for it to
// end, taking the toolkit's events the while. False once Cancel was pressed. An exception of the work
// comes back out of this call.
//
// The work must not touch windows, and nothing that the GUI thread may change while it yields: give
// it data of its own, or data that nothing changes while the dialog is up (the dialog is modal).
bool RunBeside(ReaderReporter& reporter, const std::function<void(WorkBeside&)>& work,
               const std::function<wxString(int percent)>& message, int first = 0, int last = 99);

// RunBeside for work that is mostly quick (a Boolean of two boxes): no dialog is open; one titled title
// opens once the work has lasted one pace of the reporter, so that a quick run shows none, and closes
// as the work ends.
bool RunBesideInDialog(ReaderReporter& reporter, const wxString& title,
                       const std::function<void(WorkBeside&)>& work,
                       const std::function<wxString(int percent)>& message);

// While it lives, a VTK algorithm run by work of RunBeside moves the work's fraction from first to
// last with its own progress, and ends early (its AbortExecute) once the work was asked to stop; VTK
// calls it on the work's thread. Without an algorithm it follows none: hand Command() to code that
// adds it to an algorithm of its own as the observer of its progress events.
class VtkWorkObserver {
  public:
    VtkWorkObserver(WorkBeside& work, vtkAlgorithm* algorithm, double first = 0, double last = 1);
    ~VtkWorkObserver();
    VtkWorkObserver(const VtkWorkObserver&) = delete;
    VtkWorkObserver& operator=(const VtkWorkObserver&) = delete;

    vtkCommand* Command() const;

  private:
    static void OnProgress(vtkObject* caller, unsigned long eventId, void* clientData, void* callData);

    WorkBeside& work_;
    vtkAlgorithm* algorithm_;
    double first_, last_;
    vtkCallbackCommand* callback_;
    unsigned long tag_ = 0;
};
