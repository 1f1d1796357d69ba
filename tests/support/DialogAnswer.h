#pragma once

#include <functional>
#include <utility>

#include <wx/testing.h>

namespace zeblin::test {

// Answers a modal dialog as the user would (inside wxTEST_DIALOG): the function looks at or edits the
// shown dialog and returns the button pressed.
template <class Dialog>
class AnswerDialog : public wxExpectModalBase<Dialog, AnswerDialog<Dialog>> {
  public:
    explicit AnswerDialog(std::function<int(Dialog*)> f) : f_(std::move(f)) {}

  protected:
    int OnInvoked(Dialog* dialog) const override { return f_(dialog); }

  private:
    std::function<int(Dialog*)> f_;
};

}  // namespace zeblin::test
