#pragma once

#include <mutex>
#include <vector>

#include <wx/string.h>

#include "import/ReaderContext.h"

namespace zeblin::test {

// A reader reporter that records every call and can play the user who presses Cancel: with
// cancelAtUpdate = n, the n-th progress update (counted from 1) answers false.
class FakeReaderReporter : public ReaderReporter {
  public:
    struct Progress {
        int percent;
        wxString message;
    };

    void Error(const wxString& message) override;
    void Log(const wxString& text) override;
    void StartProgress(const wxString& title, const wxString& message) override;
    bool UpdateProgress(int percent, const wxString& message) override;
    void EndProgress() override;
    void Yield() override;

    int cancelAtUpdate = 0;

    std::vector<wxString> Errors() const;
    std::vector<wxString> LogLines() const;
    std::vector<Progress> Updates() const;
    std::vector<wxString> ProgressTitles() const;
    std::vector<wxString> ProgressStartMessages() const;  // the message each dialog opened with
    int Yields() const;
    int Starts() const;
    int Ends() const;

  private:
    mutable std::mutex mutex_;
    std::vector<wxString> errors_, log_, titles_, startMessages_;
    std::vector<Progress> updates_;
    int yields_ = 0, starts_ = 0, ends_ = 0;
};

}  // namespace zeblin::test
