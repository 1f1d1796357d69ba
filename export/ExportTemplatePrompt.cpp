#include "export/ExportTemplatePrompt.h"

#include <wx/intl.h>

#include "base/OpenPathPrompt.h"
#include "export/ExportTemplate.h"
#include "platform/KnownFolders.h"

std::unique_ptr<ExportTemplate> AskForExportTemplate(wxWindow* parent) {
    const wxString path = AskOpenPath(parent, _("Open Export Template"),
                                      _("Export Templates (*.export)|*.export|All files (*.*)|*.*"),
                                      wxString::FromUTF8(platform::DataFolder()));
    if (path.empty()) return nullptr;
    return ExportTemplate::CreateFromFile(path);
}
