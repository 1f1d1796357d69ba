#pragma once

#include "export/ExportAnalysisDataDialog.h"
#include "support/DialogAnswer.h"

namespace zeblin::test {

// Answers the analysis data export dialog: the function looks at or edits the shown dialog and returns
// the button pressed.
using AnswerExport = AnswerDialog<ExportAnalysisDataDialog>;

}  // namespace zeblin::test
