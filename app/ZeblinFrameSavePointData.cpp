// File > Export > Selected Point Data: the active object as point text or as a mesh file, by the
// extension of the path the Save Point Data dialog answers with.
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/checkbox.h>
#include <wx/utils.h>

#include "app/ZeblinFrame.h"
#include "export/MeshWriters.h"
#include "export/PointTextWriter.h"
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
    const SceneObjectList objects{object};
    const wxString extension = wxFileName(path).GetExt().Lower();
    if (extension == "obj")
        WriteObjFile(path, false, objects);
    else if (extension == "ply")
        WritePlyFile(path, false, text, objects);
    else if (extension == "stl")
        WriteStlFile(path, false, text, objects);
    else if (extension == "vtk")
        WriteVtkFile(path, text, objects);
    else if (extension == "vtp")
        WriteVtpFile(path, text, objects);
    else
        WritePointTextFile(object.get(), path, dialog.GetSeparator(), dialog.headerCheck->GetValue(),
                           dialog.pointIdsCheck->GetValue(), dialog.integerWidth,
                           dialog.GetRealFormat().c_str());
}
