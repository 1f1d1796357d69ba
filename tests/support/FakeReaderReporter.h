#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include <wx/string.h>

#include "base/ReaderReporter.h"

namespace zeblin::test {

// The reporter of every test: records every call and can play the user who presses Cancel: with
// cancelAtUpdate = n, the n-th progress update (counted from 1) and every later one answer false, as
// the real dialog does once cancelled. It shows nothing, so work reported to it needs no window.
class FakeReaderReporter : public ReaderReporter {
  public:
    struct Progress {
        int percent;
        wxString message;
    };

    void Error(const wxString& message) override;
    void Log(const wxString& text) override;
    bool AskToContinue(const wxString& message, const wxString& caption) override;
    void StartProgress(const wxString& title, const wxString& message, int maximum = 100) override;
    bool UpdateProgress(int percent, const wxString& message) override;
    void EndProgress() override;
    void Yield() override;
    std::chrono::milliseconds ProgressInterval() const override { return progressInterval; }

    int cancelAtUpdate = 0;
    // Also plays that user at the first update for which it is true, and every later one: a stage of
    // the work named by its percentage or message, however many updates came before.
    std::function<bool(const Progress& update)> cancelWhen;
    // The pace of work that updates by time (ProgressPace): by default never within a test's run,
    // so that what a test sees does not hang on the machine's speed; 0 makes every look at the clock
    // an update, as a very slow machine would.
    std::chrono::milliseconds progressInterval = std::chrono::hours(24);
    // What AskToContinue answers: Cancel unless a test says OK, so that an unexpected question stops
    // the work rather than going on unseen.
    bool continueAnswer = false;

    std::vector<wxString> Errors() const;
    std::vector<wxString> LogLines() const;
    std::vector<wxString> Questions() const;  // "caption|message" of each AskToContinue
    std::vector<Progress> Updates() const;
    std::vector<wxString> ProgressTitles() const;
    std::vector<wxString> ProgressStartMessages() const;  // the message each dialog opened with
    std::vector<int> ProgressMaximums() const;            // the maximum each dialog opened with
    int Yields() const;
    int Starts() const;
    int Ends() const;

  private:
    mutable std::mutex mutex_;
    std::vector<wxString> errors_, log_, questions_, titles_, startMessages_;
    std::vector<int> maximums_;
    std::vector<Progress> updates_;
    int yields_ = 0, starts_ = 0, ends_ = 0;
    bool cancelledWhen_ = false;
};

// The fake that an owner of a reporter (a scene: anything with a `reporter` member) reports to while
// this object lives; the owner's reporter before is put back when it goes.
template <class Owner>
class ScopedFakeReporter : public FakeReaderReporter {
  public:
    explicit ScopedFakeReporter(Owner& owner) : owner_(owner), previous_(owner.reporter) {
        owner.reporter = this;
    }
    ~ScopedFakeReporter() override { owner_.reporter = previous_; }
    ScopedFakeReporter(const ScopedFakeReporter&) = delete;
    ScopedFakeReporter& operator=(const ScopedFakeReporter&) = delete;

  private:
    Owner& owner_;
    ReaderReporter* previous_;
};

}  // namespace zeblin::test
