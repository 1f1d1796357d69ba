#pragma once

#include <mutex>
#include <sstream>
#include <string>
#include <vector>

// What Open CASCADE prints while one kernel operation runs (a read, a write, making a shape), kept
// apart per thread.
//
// The kernel prints through its default messenger. One printer of ours takes the place of the
// messenger's own printers (InstallKernelConsole): it hands each message of at least information
// level to the capture open on the calling thread, and passes it to the printers it replaced (the
// console) when no capture is open there. So two operations on two threads each collect only their
// own messages, and std::cout is never redirected. Captures nest: the innermost one collects.
//
// A capture lives on the stack of the thread that opened it, for the length of the operation.
class KernelConsoleCapture {
  public:
    KernelConsoleCapture();
    ~KernelConsoleCapture();
    KernelConsoleCapture(const KernelConsoleCapture&) = delete;
    KernelConsoleCapture& operator=(const KernelConsoleCapture&) = delete;

    // For reports the kernel writes to a stream (its check reports): they land among the messages,
    // in the order they came.
    std::ostream& Stream() { return text_; }

    std::string Text() const { return text_.str(); }
    // The text split at line feeds, without carriage returns or terminal colour codes; blank lines
    // are left out unless keepBlank is set (a report that shows the kernel's text line for line).
    std::vector<std::string> Lines(bool keepBlank = false) const;

  private:
    friend class KernelConsolePrinter;
    void Append(const char* message);

    std::ostringstream text_;
    KernelConsoleCapture* outer_;
};

// Puts our printer on the kernel's default messenger. The first call does it, later ones do nothing;
// start-up calls it before any thread uses the kernel, and every capture calls it too.
void InstallKernelConsole();

// The kernel's data-exchange parameters (Interface_Static) and its XCAF application are one per
// process. This lock is held while a read or write sets the parameters it needs and runs the kernel
// step that uses them, and while XCAF documents are created and closed; so the GUI thread and the
// loader thread may read at once. Never held while showing a window or yielding.
std::unique_lock<std::mutex> LockKernelExchange();
