#pragma once

#include "base/ReaderReporter.h"

// A reader reporter that says nothing: benchmarks time the readers, not their messages.
class QuietReporter : public ReaderReporter {
  public:
    void Error(const wxString&) override {}
    void Log(const wxString&) override {}
    bool AskToContinue(const wxString&, const wxString&) override { return true; }
    void StartProgress(const wxString&, const wxString&, int) override {}
    bool UpdateProgress(int, const wxString&) override { return true; }
    void EndProgress() override {}
    void Yield() override {}
};
