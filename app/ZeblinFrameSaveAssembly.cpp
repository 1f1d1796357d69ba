// File > Save Assembly As: the objects of the current page, or only the selected ones, in the file
// type of the chosen extension, with the three boxes of the save dialog.
#include <mutex>
#include <vector>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "base/LogMessages.h"
#include "export/CadWriters.h"
#include "export/MeshWriters.h"
#include "export/OpenFileControls.h"
#include "export/X3dWriter.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

namespace {

// Every type the command writes, and no other.
const char* const kAssemblyWildcard =
    "Assembly Files (*.step,*.stp,*.iges,*.igs,*.obj,*.ply,*.stl,*.vtk,*.vtp,*.x3d,*.x3db)|"
    "*.step;*.stp;*.iges;*.igs;*.obj;*.ply;*.stl;*.vtk;*.vtp;*.x3d;*.x3db|All files (*.*)|*.*";

}  // namespace

void ZeblinFrame::OnSaveAssemblyAs(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene || scene->objects.empty()) return;

    const SaveAssemblyChoice choice = AskSaveAssemblyPath(
        this, wxString::Format(_("Save %s As"), _("Assembly")), wxGetTranslation(kAssemblyWildcard),
        scene->sceneFolder.GetPath(wxPATH_GET_VOLUME), scene->sceneFolder.GetFullName());
    if (choice.path.empty()) return;

    wxBusyCursor busy;
    scene->sceneFolder = wxFileName(choice.path);
    SceneObjectList objects;
    {
        std::lock_guard<std::recursive_mutex> lock(ZeblinApp::AppLock());
        for (const auto& object : scene->objects)
            if (object && (!choice.selectedOnly || object->isSelected)) objects.push_back(object);
    }
    if (objects.empty()) {
        ZeblinApp::ShowError(nullptr, _("No objects selected."), _("Error"));
        return;
    }

    const wxString& path = choice.path;
    const bool multi = objects.size() > 1;
    const wxString extension = wxFileName(path).GetExt().Lower();
    bool written = false;
    // The mesh writers name the files they made (one per part of several); the others make the one.
    std::vector<wxString> files;
    if (extension == "igs" || extension == "iges")
        written = WriteIgesFile(path, objects);
    else if (extension == "obj")
        written = WriteObjFile(path, multi, objects, &files);
    else if (extension == "ply")
        written = WritePlyFile(path, multi, false, objects, &files);  // always binary here
    else if (extension == "stl")
        written = WriteStlFile(path, multi, choice.text, objects, &files);
    else if (extension == "x3d" || extension == "x3db")
        written = WriteX3dFile(path, extension == "x3d", scene->GetViewRenderWindow());
    else if (extension == "step" || extension == "stp")
        written = WriteStepFile(choice.faces, path, objects);
    else if (extension == "vtk")
        written = WriteVtkFile(path, choice.text, objects, &files);
    else if (extension == "vtp")
        written = WriteVtpFile(path, choice.text, objects, &files);
    else {
        ZeblinApp::ShowError(nullptr,
                             wxString::Format(_("Save Assembly as type '%s' is not supported."), extension),
                             _("Error"));
        return;
    }
    if (!written) return;  // the writer has shown why

    const wxString folder = wxFileName(path).GetPath(wxPATH_GET_VOLUME);
    ZeblinApp::AddRecentFolder(folder);
    wxGetApp().currentFolder = folder;
    if (files.empty()) files.push_back(path);
    for (const wxString& file : files)
        PostLogMessage(wxString::Format(_("Created assembly file '%s'."), file));
}
