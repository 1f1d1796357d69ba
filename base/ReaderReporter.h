#pragma once

#include <chrono>
#include <functional>

#include <wx/string.h>

class vtkAlgorithm;
class vtkCallbackCommand;
class vtkObject;
class wxProgressDialog;
class wxWindow;

// How work that runs for the user talks to the user: error boxes, message-log lines, one progress
// dialog with Cancel and the toolkit's yield. Readers, writers, the modelling operations, reports and
// the scene's own long counts all report through it. The standard form below shows the real boxes and
// dialog; tests pass the one fake that records (tests/support/FakeReaderReporter.h), and work handed
// a reporter that shows nothing runs without any window.
class ReaderReporter {
  public:
    virtual ~ReaderReporter() = default;

    // An error box captioned "Error"; off the GUI thread the text reaches the user from there.
    virtual void Error(const wxString& message) = 0;
    // One message-log line without colour.
    virtual void Log(const wxString& text) = 0;
    // A warning box captioned caption that asks whether to go on, with OK and Cancel (Cancel the
    // default); true for OK. Off the GUI thread no box can open: false, as for Cancel.
    virtual bool AskToContinue(const wxString& message, const wxString& caption) = 0;
    // Opens the progress dialog (range 0..maximum, with Cancel) at 0. Ignored off the GUI thread (the
    // loader thread). While a dialog is open, work nested in the work that opened it reports to that
    // dialog: the nested StartProgress opens none, and its EndProgress leaves the dialog open.
    virtual void StartProgress(const wxString& title, const wxString& message, int maximum = 100) = 0;
    // Moves the progress dialog (below its maximum: the dialog stays until EndProgress); an empty
    // message keeps the one shown. False once the user pressed Cancel.
    virtual bool UpdateProgress(int value, const wxString& message) = 0;
    virtual void EndProgress() = 0;
    // Lets the GUI process pending events, only when needed. Never off the GUI thread.
    virtual void Yield() = 0;
    // How often work that runs in many small steps moves the dialog (ProgressPace): ten times a
    // second, so that Cancel is taken at once and the toolkit's events, the request to end the program
    // among them, are handled while the work runs.
    virtual std::chrono::milliseconds ProgressInterval() const { return std::chrono::milliseconds(100); }
};

// The reporter of the program: boxes through AppBase::ShowError, the question as a modal
// wxMessageDialog, lines through PostLogMessage, a
// wxProgressDialog (application-modal, with the application's icon) and a safe yield on the GUI
// thread only.
class StandardReaderReporter : public ReaderReporter {
  public:
    // Where an error raised on a worker thread goes (the loader posts it to its frame); empty: it is
    // shown from the GUI thread once that is idle.
    using ThreadErrorRoute = std::function<void(const wxString& message)>;

    // For work on the GUI thread; parent: the window its boxes and dialog belong to (null: the
    // application's top window).
    explicit StandardReaderReporter(wxWindow* parent = nullptr);
    // For work that may run on a worker thread (inThread): there it shows no dialog and yields never.
    StandardReaderReporter(bool inThread, ThreadErrorRoute threadErrors);
    ~StandardReaderReporter() override;
    StandardReaderReporter(const StandardReaderReporter&) = delete;
    StandardReaderReporter& operator=(const StandardReaderReporter&) = delete;

    void Error(const wxString& message) override;
    void Log(const wxString& text) override;
    bool AskToContinue(const wxString& message, const wxString& caption) override;
    void StartProgress(const wxString& title, const wxString& message, int maximum = 100) override;
    bool UpdateProgress(int value, const wxString& message) override;
    void EndProgress() override;
    void Yield() override;

  private:
    bool OffGuiThread() const;

    wxWindow* parent_ = nullptr;
    bool inThread_ = false;
    ThreadErrorRoute threadErrors_;
    wxProgressDialog* dialog_ = nullptr;
    int maximum_ = 100;
    int nested_ = 0;  // StartProgress calls while the dialog was open, each still to be ended
};

// The reporter's progress dialog while the object lives: opened by the constructor, closed when the
// object goes, whatever way the work ends.
class ProgressScope {
  public:
    ProgressScope(ReaderReporter& reporter, const wxString& title, const wxString& message,
                  int maximum = 100);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    // False once the user pressed Cancel.
    bool Update(int value, const wxString& message = wxString()) {
        return reporter_.UpdateProgress(value, message);
    }

  private:
    ReaderReporter& reporter_;
};

// When work that runs in many small steps updates the reporter's dialog: Due() is true once the
// reporter's interval has passed since the last update, its own or one the work made otherwise and
// noted with Updated(). A look at the clock costs a few nanoseconds: ask once per row of work, not per
// item.
class ProgressPace {
  public:
    explicit ProgressPace(const ReaderReporter& reporter);
    bool Due();
    void Updated() { last_ = std::chrono::steady_clock::now(); }

  private:
    std::chrono::steady_clock::duration interval_;
    std::chrono::steady_clock::time_point last_;
};

// While it lives, a VTK algorithm's progress events move the reporter's dialog with "%d%% processed."
// (at most 99); Cancel makes the algorithm end early (its AbortExecute). Follow switches to another
// algorithm (null: none).
class VtkProgressObserver {
  public:
    explicit VtkProgressObserver(ReaderReporter& reporter, vtkAlgorithm* algorithm = nullptr);
    ~VtkProgressObserver();
    VtkProgressObserver(const VtkProgressObserver&) = delete;
    VtkProgressObserver& operator=(const VtkProgressObserver&) = delete;

    void Follow(vtkAlgorithm* algorithm);

  private:
    static void OnProgress(vtkObject* caller, unsigned long eventId, void* clientData, void* callData);

    ReaderReporter& reporter_;
    vtkCallbackCommand* callback_ = nullptr;
    vtkAlgorithm* followed_ = nullptr;
    unsigned long tag_ = 0;
};
