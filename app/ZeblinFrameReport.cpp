// File > Create Report: the settings dialog, kept from one report to the next, and the report of the
// current page's time series, opened in the desktop's browser afterwards.
#include <wx/arrstr.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>

#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "scene/FieldInfo.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "views/CreateReportSettingsDialog.h"

namespace {

// Collects the report settings in a dialog and passes them to the scene, then opens the finished
// file. The dialog is built once and kept by the frame, so choices such as the views can carry
// over, while the field list is rebuilt from the active data each time. A replaceable prompt in a
// static slot can answer in place of ShowModal.
ZeblinFrame::ReportSettingsPrompt& CurrentReportPrompt() {
    static ZeblinFrame::ReportSettingsPrompt prompt;
    return prompt;
}

}  // namespace

// Returns the former prompt, so the caller can put it back afterwards.
ZeblinFrame::ReportSettingsPrompt ZeblinFrame::SetReportSettingsPrompt(ReportSettingsPrompt prompt) {
    ReportSettingsPrompt previous = std::move(CurrentReportPrompt());
    CurrentReportPrompt() = std::move(prompt);
    return previous;
}

void ZeblinFrame::OnCreateReport(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    const std::shared_ptr<SceneData> active = scene ? scene->GetActiveSceneData() : nullptr;
    if (!active) return;

    auto* dialog = dynamic_cast<CreateReportSettingsDialog*>(reportSettingsDialog);
    if (!dialog) {
        dialog = new CreateReportSettingsDialog;
        // Keeps the dialog's command events from travelling up to the frame, which is its parent.
        dialog->SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
        dialog->Create(this, wxID_ANY, _("Report Settings"), wxDefaultPosition, wxDefaultSize,
                       wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL, "dialog");
        dialog->CreateControls();
        dialog->GetSizer()->SetSizeHints(dialog);
        dialog->Centre(wxBOTH);
        reportSettingsDialog = dialog;
    }

    const wxString folder = wxGetApp().currentFolder;
    const wxString defaultName = active->sourceFile.GetName();
    // The path left from the last report is completed with the active data's name and the current
    // folder, so the picker starts with a usable proposal.
    dialog->reportFilePicker->SetPath(
        CompleteReportPath(dialog->reportFilePicker->GetPath(), defaultName, folder));
    dialog->reportFilePicker->SetInitialDirectory(folder);

    // The fields depend on the active data, so the old entries go, and their ticks with them.
    dialog->fieldsList->Clear();
    if (active->fieldTable)
        for (const auto& entry : *active->fieldTable) {
            const FieldInfo* field = entry.second.get();
            // The coordinates are left out of the list; only the other fields are offered for the
            // report.
            if (field && !field->isX && !field->isY && !field->isZ)
                dialog->fieldsList->Append(wxString::FromUTF8(field->name));
        }
    dialog->Fit();
    const int answer = CurrentReportPrompt() ? CurrentReportPrompt()(dialog) : dialog->ShowModal();
    if (answer != wxID_OK) return;

    const int views = dialog->CheckedViews();
    // Completed a second time, because the user may have typed only part of a path.
    const wxFileName reportFile(CompleteReportPath(dialog->reportFilePicker->GetPath(), defaultName, folder));
    wxArrayString fields;
    for (unsigned i = 0; i < dialog->fieldsList->GetCount(); ++i)
        if (dialog->fieldsList->IsChecked(i)) fields.Add(dialog->fieldsList->GetString(i));
    // With no field ticked, there is nothing to report and the command ends without writing.
    if (fields.IsEmpty()) return;
    // The browser opens on a complete or cancelled report, not when nothing was written.
    if (scene->CreateReport(reportFile, dialog->descriptionText->GetValue(),
                            dialog->allScenesCheck->GetValue(), views, fields,
                            dialog->imageTypeChoice->GetStringSelection()))
        OpenHtmlFile(reportFile.GetFullPath());
}
