// File > Export > Analysis Data: the page's template (asked for on first use), a part dialog for every
// part, the export dialog with the values saved last time, the values saved again, then the back end
// the template names.
#include <memory>
#include <vector>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>

#include "app/ZeblinFrame.h"
#include "base/AppBase.h"
#include "base/LogMessages.h"
#include "export/AnalysisDataExport.h"
#include "export/EditPartPropertiesDialog.h"
#include "export/ExportAnalysisDataDialog.h"
#include "export/ExportTemplate.h"
#include "export/ExportTemplatePrompt.h"
#include "export/PropertyValues.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

// Carries the current scene's parts through one export. The template is kept on the scene and each
// properties dialog on its part, so a later run finds both again, while the export dialog lives
// only for this call. One copy of the part list serves the warnings, loading, saving and the back
// end, so all four see the same parts. Cancelling either prompt ends the run before any values are
// saved.
void ZeblinFrame::OnExportAnalysisData(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene || !scene->GetActiveSceneData()) return;
    if (!scene->exportTemplate) {
        std::unique_ptr<ExportTemplate> read = AskForExportTemplate(this);
        if (!read) return;
        scene->exportTemplate = std::move(read);
    }
    // Sharing ownership keeps this template alive while the dialogs run, even if the scene's
    // pointer is replaced meanwhile.
    const std::shared_ptr<ExportTemplate> exportTemplate = scene->exportTemplate;
    std::vector<std::shared_ptr<SceneData>> objects;
    {
        // The lock covers only the copy and is released before any dialog opens; the copied
        // pointers keep the parts alive afterwards.
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        objects = scene->objects;
    }

    // The warning is decided before the dialog and the automatic load, so a part whose values are
    // loaded below is still named on this run.
    for (const auto& object : objects) {
        if (!object->partPropertiesDialog)
            object->partPropertiesDialog = new EditPartPropertiesDialog(
                object, exportTemplate, this, 10000,
                wxString::Format(_("Edit Part Properties: %s"), object->sourceFile.GetName()));
        const EditPartPropertiesDialog* dialog = object->partPropertiesDialog;
        // Either flag silences the warning. With autoLoad, a new part has both false and is named;
        // once the export is confirmed, loaded becomes true and the next run passes it over.
        if (!dialog->okPressed && !dialog->loaded)
            PostLogMessage(wxString::Format(_("'%s' (subassembly %d) properties have not been set."),
                                            object->partName, object->subItemIndex),
                           "YELLOW");
    }

    ExportAnalysisDataDialog dialog(this, 10000, _("Export Analysis Data"), exportTemplate.get(), scene);
    LoadPropertyValues(false, *exportTemplate, wxString(), dialog.propertyGrid);
    if (dialog.ShowModal() != wxID_OK) return;

    if (exportTemplate->autoLoad)
        for (const auto& object : objects) {
            EditPartPropertiesDialog* partDialog = object->partPropertiesDialog;
            // Loading again would replace what the user has since changed in the part's grid with
            // the stored values.
            if (partDialog->loaded) continue;
            LoadPropertyValues(true, *exportTemplate, object->partName, partDialog->propertyGrid);
            partDialog->loaded = true;
        }
    // Saving comes before the back end runs, so the entered values are kept whatever the export's
    // outcome.
    SavePropertyValues(false, *exportTemplate, wxString(), dialog.propertyGrid);
    for (const auto& object : objects)
        SavePropertyValues(true, *exportTemplate, object->partName,
                           object->partPropertiesDialog->propertyGrid);

    if (exportTemplate->format == ExportFormat::OpenFOAM)
        ExportOpenFOAMCase(scene, objects, *exportTemplate, dialog.propertyGrid);
    else
        ExportAnalysisDataFile(scene, objects, *exportTemplate, dialog.propertyGrid);
}

void ZeblinFrame::ExportAnalysisDataFile(Scene3D* scene,
                                         const std::vector<std::shared_ptr<SceneData>>& objects,
                                         const ExportTemplate& exportTemplate, wxPropertyGrid* exportGrid) {
    // The back end calls this with its point size and the part grids; the scene supplies the
    // bounds and fills the cloud through the reference.
    auto makeCloud = [scene](double pointSize, std::vector<wxPropertyGrid*>& grids) {
        vtkSmartPointer<vtkPolyData> cloud;
        scene->CreateAnalysisPointCloud(cloud, pointSize, scene->sceneBounds, grids);
        return cloud;
    };
    ::ExportAnalysisDataFile(*scene->reporter, this, exportTemplate, exportGrid,
                             static_cast<int32_t>(objects.size()), makeCloud);
}
