/*
 * Opens a progress dialog on construction and closes it on destruction, also when an exception
 * unwinds.
 */
#include "import/PointReadProgress.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include "base/Helpers.h"

PointReadProgress::PointReadProgress(ReaderContext& context, const wxString& fileName) {
    // On the loader thread reporter_ stays null, so the destructor ends nothing.
    if (context.inThread) return;
    context.reporter.StartProgress(wxString::Format(_("Reading %s"), wxFileName(fileName).GetFullName()),
                                   wxString::Format(_("Read %s points."), FormatCount(0)));
    reporter_ = &context.reporter;
}

PointReadProgress::~PointReadProgress() {
    if (reporter_) reporter_->EndProgress();
}
