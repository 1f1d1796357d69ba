// Readers whose file types this build cannot read yet. Each refuses its file with a clear message; a
// reader's real implementation replaces its entry here when it arrives.
#include "import/Readers.h"

#include <wx/intl.h>

bool RefuseUnavailableReader(ReaderContext& context, const wxString& fileName, SceneDataList& objects) {
    objects.clear();
    context.reporter.Error(
        wxString::Format(_("Unable to read '%s': %s."), fileName,
                         _("this file type cannot be read by this version of the program")));
    return false;
}
