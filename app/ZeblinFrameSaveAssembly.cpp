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
#include "base/ReaderReporter.h"
#include "export/OpenFileControls.h"
#include "export/WriterFormats.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

namespace {

// Every type the command writes, and no other (the writers' table's kSaveAssembly rows).
const char* const kAssemblyWildcard =
    "Assembly Files (*.step,*.stp,*.iges,*.igs,*.obj,*.ply,*.stl,*.vtk,*.vtp,*.x3d,*.x3db)|"
    "*.step;*.stp;*.iges;*.igs;*.obj;*.ply;*.stl;*.vtk;*.vtp;*.x3d;*.x3db|All files (*.*)|*.*";

// Asks before files are replaced: true when none exists or the user answers Yes.
bool ConfirmReplacing(wxWindow* parent, const std::vector<wxString>& existing) {
    if (existing.empty()) return true;
    wxString message;
    if (existing.size() == 1) {
        message = wxString::Format(_("'%s' already exists. Replace it?"), existing.front());
    } else {
        wxString list;
        for (const wxString& file : existing) list += file + "\n";
        message = wxString::Format(_("These %d files already exist:\n%s\nReplace them?"),
                                   int(existing.size()), list);
    }
    return ZeblinApp::AskYesNo(parent, message, wxString::Format(_("Save %s As"), _("Assembly")));
}

}  // namespace

void ZeblinFrame::OnSaveAssemblyAs(wxCommandEvent&) {
    Scene3D* scene = GetCurrentScene();
    if (!scene || scene->objects.empty()) return;

    SaveAssemblyParts parts;
    {
        std::lock_guard<std::recursive_mutex> lock(ZeblinApp::AppLock());
        for (const auto& object : scene->objects)
            if (object) {
                ++parts.all;
                parts.selected += object->isSelected ? 1 : 0;
            }
    }
    const SaveAssemblyChoice choice = AskSaveAssemblyPath(
        this, wxString::Format(_("Save %s As"), _("Assembly")), wxGetTranslation(kAssemblyWildcard),
        scene->sceneFolder.GetPath(wxPATH_GET_VOLUME), scene->sceneFolder.GetFullName(), parts);
    if (choice.path.empty()) return;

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
    const wxString extension = wxFileName(path).GetExt().Lower();
    const WriterFormat* format = FindWriterFormat(extension, kSaveAssembly);
    if (!format) {
        ZeblinApp::ShowError(nullptr,
                             wxString::Format(_("Save Assembly as type '%s' is not supported."), extension),
                             _("Error"));
        return;
    }
    // The mesh writers name the files they made (one per part of several); the others make the one.
    std::vector<wxString> files;
    WriteRequest request = MakeWriteRequest(*format, kSaveAssembly, path, objects, choice.text);
    request.faces = choice.faces;
    request.window = scene->GetViewRenderWindow();
    request.written = &files;
    // The dialog cannot know which files a write of several parts makes: every one that is there
    // already is asked about here, before anything is written.
    if (!ConfirmReplacing(this, ExistingFiles(*format, request))) return;
    if (choice.text && WriterIgnoresTextBox(*format, kSaveAssembly))
        PostLogMessage(
            wxString::Format(_("\"Save as Text\" does not apply to %s here: it is written binary."),
                             format->label),
            "YELLOW");

    wxBusyCursor busy;
    StandardReaderReporter reporter(this);
    if (!format->write(reporter, request)) return;  // the writer has shown why

    const wxString folder = wxFileName(path).GetPath(wxPATH_GET_VOLUME);
    ZeblinApp::AddRecentFolder(folder);
    wxGetApp().currentFolder = folder;
    if (files.empty()) files.push_back(path);
    for (const wxString& file : files)
        PostLogMessage(wxString::Format(_("Created assembly file '%s'."), file));
}
