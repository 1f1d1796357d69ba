#pragma once

#include <chrono>

class ReaderReporter;

// Keeps the reporter's progress dialog answering through work made of steps that are short each but
// many (a figure: revert, cut, draw, encode): Pulse() shows the value again once a tenth of a second has
// passed since the dialog last moved, so its Cancel and the program's ending on a signal are taken
// between any two steps. Once the user pressed Cancel it stays cancelled.
class ProgressPulse {
  public:
    explicit ProgressPulse(ReaderReporter& reporter) : reporter_(reporter) {}

    // Moves the dialog to value; false once cancelled.
    bool Update(int value);
    // Shows the last value again when the dialog has not moved for a while; false once cancelled.
    bool Pulse();
    bool Cancelled() const { return cancelled_; }

    // How long the dialog may stay still: a tenth of a second (tests make every pulse show, or none).
    static std::chrono::steady_clock::duration interval;

  private:
    ReaderReporter& reporter_;
    int value_ = 0;
    bool cancelled_ = false;
    std::chrono::steady_clock::time_point shown_ = std::chrono::steady_clock::now();
};
