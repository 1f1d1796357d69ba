#pragma once

#include "export/EditPartPropertiesDialog.h"
#include "support/DialogAnswer.h"

namespace zeblin::test {

// Answers a part properties dialog: the function edits the shown dialog and returns the button pressed.
using AnswerPart = AnswerDialog<EditPartPropertiesDialog>;

}  // namespace zeblin::test
