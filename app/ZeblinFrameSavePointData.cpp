// File > Export > Selected Point Data: the active object as point text or as a mesh file, by the
// extension of the path the Save Point Data dialog answers with.
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/checkbox.h>
#include <wx/utils.h>

#include "app/ZeblinFrame.h"
#include "base/ReaderReporter.h"
#include "export/WriterFormats.h"
#include "export/SavePointDataDialog.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

void ZeblinFrame::OnSaveSelectedPointData(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    const std::shared_ptr<SceneData> object = scene ? scene->GetActiveSceneData() : nullptr;
    if (!object) return;

    SavePointDataDialog dialog;
    dialog.Build(this, _("Save Point Data"));
    wxFileName proposed(object->sourceFile);
    proposed.SetName(proposed.GetName() + "_PointCloud");
    proposed.SetExt("csv");
    dialog.filePicker->SetPath(proposed.GetFullPath());
    if (dialog.ShowModal() != wxID_OK) return;

    wxBusyCursor busy;
    const wxString path = dialog.GetPath();
    const bool text = dialog.textCheck->GetValue();
    const wxString extension = wxFileName(path).GetExt().Lower();
    // Every extension has a writer here: what no mesh row takes is point text.
    const WriterFormat* format = FindWriterFormat(extension, kSavePointData);
    if (!format) return;
    PointTextOptions pointText;
    pointText.separator = dialog.GetSeparator();
    pointText.header = dialog.headerCheck->GetValue();
    pointText.pointNumbers = dialog.pointIdsCheck->GetValue();
    pointText.integerWidth = dialog.integerWidth;
    pointText.realFormat = dialog.GetRealFormat();
    WriteRequest request = MakeWriteRequest(*format, kSavePointData, path, {object}, text);
    request.pointText = &pointText;
    StandardReaderReporter reporter(this);
    format->write(reporter, request);
}
