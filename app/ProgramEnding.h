#pragma once

#include <set>
#include <vector>

#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

class wxDialog;

// Ends the program cleanly when the system asks it to (SIGTERM, SIGINT, SIGHUP), whatever is open.
// The signal handler only notes the request; a timer of the GUI thread, which also runs inside modal
// dialogs, message boxes and yields, takes it. From then on every modal window still open is closed
// as its close button closes it (innermost first, GTK's own boxes that the toolkit does not see
// included), a progress dialog is cancelled, and no new modal window is shown: each answers Cancel at
// once, a message box's text going to the error output, as does what the toolkit logs. Once the GUI
// thread is back in the main loop with nothing modal open, the main window is closed without
// questions: modified text pages are kept beside their files, the settings are written as at Exit.
// Once the main window is gone, at whatever end, no modal window is shown either.
class ProgramEnding : private wxModalDialogHook {
  public:
    ProgramEnding();
    ~ProgramEnding() override;
    ProgramEnding(const ProgramEnding&) = delete;
    ProgramEnding& operator=(const ProgramEnding&) = delete;

    // Catches the signals and starts watching for them.
    void Start();
    // Whether the program is ending on a signal.
    bool Ending() const { return ending_; }
    // Starts the ending as a signal does, without waiting for the watch (tests).
    void Begin();
    // One turn of the watch, as its timer makes one every 200 ms (tests turn it themselves).
    void Step();
    // The main window has closed for good: from now on no modal window is shown (each answers Cancel,
    // a message box's text going to the error output), and what the toolkit logs goes there too.
    void MainWindowGone();
    // The main loop has ended, and with it the watch: a further signal ends the process at once.
    void MainLoopEnded();

  private:
    class Watch : public wxTimer {
      public:
        explicit Watch(ProgramEnding& owner) : owner_(owner) {}
        void Notify() override { owner_.Step(); }

      private:
        ProgramEnding& owner_;
    };

    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;
    void CloseModalWindows();
    void Refuse();

    Watch watch_;
    bool ending_ = false;
    bool refusing_ = false;  // no modal window is shown any more
    bool frameClosed_ = false;
    std::vector<wxDialog*> open_;  // the modal dialogs being shown, innermost last
    std::set<wxDialog*> closing_;  // those already asked to close
};

// The program's log: the toolkit's boxes while someone can answer them; once nobody can (the program
// is ending, or its main window is gone), every message, also one logged before and not yet shown,
// goes to the error output instead.
class ProgramLog : public wxLogGui {
  public:
    void ToErrorOutput();
    void Flush() override;

  protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;

  private:
    bool toErrorOutput_ = false;
};
