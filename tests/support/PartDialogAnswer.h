#pragma once

#include <functional>
#include <utility>

#include <wx/testing.h>

#include "export/EditPartPropertiesDialog.h"

namespace zeblin::test {

// Answers a part properties dialog as the user would (inside wxTEST_DIALOG): the function edits the
// shown dialog and returns the button pressed.
class AnswerPart : public wxExpectModalBase<EditPartPropertiesDialog, AnswerPart> {
  public:
    explicit AnswerPart(std::function<int(EditPartPropertiesDialog*)> f) : f_(std::move(f)) {}

  protected:
    int OnInvoked(EditPartPropertiesDialog* dialog) const override { return f_(dialog); }

  private:
    std::function<int(EditPartPropertiesDialog*)> f_;
};

}  // namespace zeblin::test
