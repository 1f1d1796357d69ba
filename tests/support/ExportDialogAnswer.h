#pragma once

#include <functional>
#include <utility>

#include <wx/testing.h>

#include "export/ExportAnalysisDataDialog.h"

namespace zeblin::test {

// Answers the analysis data export dialog as the user would (inside wxTEST_DIALOG): the function looks
// at or edits the shown dialog and returns the button pressed.
class AnswerExport : public wxExpectModalBase<ExportAnalysisDataDialog, AnswerExport> {
  public:
    explicit AnswerExport(std::function<int(ExportAnalysisDataDialog*)> f) : f_(std::move(f)) {}

  protected:
    int OnInvoked(ExportAnalysisDataDialog* dialog) const override { return f_(dialog); }

  private:
    std::function<int(ExportAnalysisDataDialog*)> f_;
};

}  // namespace zeblin::test
