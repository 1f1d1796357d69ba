#pragma once

#include <memory>
#include <set>
#include <vector>

#include <wx/modalhook.h>
#include <wx/timer.h>

class wxDialog;

// Ends the program cleanly when the system asks it to (SIGTERM, SIGINT, SIGHUP), whatever is open.
// The signal handler only notes the request; a timer of the GUI thread, which also runs inside modal
// dialogs, message boxes and yields, takes it. From then on every modal window still open is closed
// as its close button closes it (innermost first), a progress dialog is cancelled, and no new modal
// window is shown: each answers Cancel at once, a message box's text going to the error output. Once
// the GUI thread is back in the main loop with nothing modal open, the main window is closed without
// questions: modified text pages are kept beside their files, the settings are written as at Exit.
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
    void Begin() { ending_ = true; }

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
    void Step();
    void CloseModalWindows();

    Watch watch_;
    bool ending_ = false;
    bool frameClosed_ = false;
    std::vector<wxDialog*> open_;  // the modal dialogs being shown, innermost last
    std::set<wxDialog*> closing_;  // those already asked to close
};
