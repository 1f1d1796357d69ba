// File > Export > Analysis Data with an OpenFOAM template: the case folder.
#include <exception>

#include <wx/intl.h>

#include "app/ZeblinFrame.h"
#include "base/AppBase.h"
#include "base/FolderPathPrompt.h"
#include "base/LogMessages.h"
#include "base/ReaderReporter.h"
#include "export/ExportTemplate.h"
#include "export/OpenFOAM.h"
#include "scene/Scene3D.h"

void ZeblinFrame::ExportOpenFOAMCase(Scene3D* scene, const std::vector<std::shared_ptr<SceneData>>& objects,
                                     const ExportTemplate& exportTemplate, wxPropertyGrid* generalGrid) {
    if (!scene) return;
    // Names that collide and levels OpenFOAM cannot read would spoil the case half-way; nothing is
    // asked or written then.
    ReaderReporter& reporter = *scene->reporter;
    if (!OpenFOAM::CheckPartNames(objects, reporter) || !OpenFOAM::CheckRefinementLevels(objects, reporter))
        return;
    const wxString folder = AskFolderPath(this, _("Save Analysis Export Data"), AppBase::GetExportFolder());
    if (folder.empty()) return;
    OpenFOAM::LogRenamedParts(objects);
    bool written = false;
    try {
        OpenFOAM writer(reporter, wxFileName::DirName(folder), &objects, exportTemplate.useRegions);
        written = writer.WriteCase(generalGrid, scene->sceneBounds, scene->sceneCenter);
    } catch (const std::exception& error) {
        reporter.Error(wxString::Format(_("Export failed: %s."), wxString::FromUTF8(error.what())));
        written = false;
    }
    if (!written) return;
    AppBase::SetExportFolder(folder);
    PostLogMessage(wxString::Format(_("Created Analysis Input files in '%s'."), folder));
}
