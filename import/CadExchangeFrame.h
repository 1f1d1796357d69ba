#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <wx/string.h>

#include "import/ReaderContext.h"
#include "scene/KernelConsole.h"

// The frame the readers of CAD exchange files (IGES, STEP) share, one per read, made and ended on
// the reading thread:
// - made: the objects emptied, the kernel's console captured, "Loading %s." logged, and, on the GUI
//   thread, the progress dialog "Reading %s" opened at 0;
// - Step: one progress step of the dialog (none on the loader thread); Cancel sets the abort flag;
// - Finish: the dialog closed; after a failure the captured kernel lines go to the log, then, unless
//   the abort flag is set, "Loading of '%s' failed: %s." as the reader's error.
class CadExchangeFrame {
  public:
    CadExchangeFrame(ReaderContext& context, const wxString& fileName, SceneDataList& objects);
    ~CadExchangeFrame();
    CadExchangeFrame(const CadExchangeFrame&) = delete;
    CadExchangeFrame& operator=(const CadExchangeFrame&) = delete;

    // The dialog's steps: total of them, counter already done (shown only at the next step).
    void SetSteps(int total, int counter = 0);
    // One step: the dialog shows counter × 100 / total (at most 99). False when the user pressed
    // Cancel; the abort flag is then set.
    bool Step();

    // Where kernel reports written to a stream go: among the captured kernel lines.
    std::ostream& KernelReport() { return capture_->Stream(); }

    // A new object of the file: owned by the scene, with the file's path and the group name.
    std::shared_ptr<SceneData> NewObject(const wxString& groupName) const;
    // One log line, then a yield.
    void Log(const wxString& text);

    // Ends the read; returns success. message, when given, is the error in place of the one made of
    // error.
    bool Finish(bool success, const std::string& error, const wxString& message = wxString());

  private:
    ReaderContext& context_;
    wxString fileName_;
    std::optional<KernelConsoleCapture> capture_;  // from construction to Finish
    bool dialog_ = false;
    bool finished_ = false;
    int total_ = 1;
    int counter_ = 0;
};

// The end of a read by the CAD kernel: the progress dialog closed (when one was opened) and the capture
// ended before anything can open a box, since kernel work while a box is shown is not this read's;
// after a failure the captured lines go to the log, then, unless the abort flag is set, "Loading of
// '%s' failed: %s." as the reader's error (or message, when given). Returns success.
bool FinishKernelRead(ReaderContext& context, bool dialog, std::optional<KernelConsoleCapture>& capture,
                      const wxString& fileName, bool success, const std::string& error,
                      const wxString& message = wxString());

// Runs one read inside its frame: read returns success, or false with the error text (empty after a
// cancel). Every failure inside read is caught: memory running out gives "Not enough memory to read
// '%s'.", another standard exception its text, anything else (the kernel's own failures are no
// standard exceptions) "Exception". Returns the read's success.
bool RunCadExchangeRead(ReaderContext& context, const wxString& fileName, SceneDataList& objects,
                        const std::function<bool(CadExchangeFrame& frame, std::string& error)>& read);

// The file's path as the kernel opens it.
std::string KernelPath(const wxString& fileName);
