/*
 * Asks the user for a template file, starting in the folder ExportTemplateFolder picks, and hands
 * the chosen path to ExportTemplate::CreateFromFile; the caller owns the result.
 */
#include "export/ExportTemplatePrompt.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "base/OpenPathPrompt.h"
#include "base/PathText.h"
#include "export/ExportTemplate.h"
#include "platform/KnownFolders.h"

// The data folder's existence is tested before wxDir opens it, because opening a missing folder
// logs an error.
wxString ExportTemplateFolder() {
    const wxString data = PathText(platform::DataFolder());
    const wxString samples = PathText(platform::ProgramFolder()) + "/Resources";
    // A user who has no template of their own yet starts beside the samples the program brings.
    if (!wxDir::Exists(data) || wxDir(data).HasFiles("*.export") || !wxDir::Exists(samples)) return data;
    return samples;
}

std::unique_ptr<ExportTemplate> AskForExportTemplate(wxWindow* parent) {
    const wxString path =
        AskOpenPath(parent, _("Open Export Template"),
                    _("Export Templates (*.export)|*.export|All files (*.*)|*.*"), ExportTemplateFolder());
    if (path.empty()) return nullptr;
    return ExportTemplate::CreateFromFile(path);
}
