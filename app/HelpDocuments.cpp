/*
 * Finds the help documents on disk and opens files in an external viewer. Opening goes through one
 * replaceable launcher, with the desktop's own route used while none is set. A failure can surface
 * in two ways: at once, through the launcher's return value, or later, through a callback that may
 * run on another thread. Both lead to the same error text.
 */
#include "app/HelpDocuments.h"

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "app/ZeblinApp.h"
#include "base/PathText.h"
#include "platform/Processes.h"

wxString HelpDocumentPath(const wxString& programFolder, const wxString& languageName, bool perLanguage,
                          const wxString& name) {
    wxFileName docs = wxFileName::DirName(programFolder);
    docs.AppendDir("Docs");
    if (!perLanguage) return wxFileName(docs.GetPath(), name).GetFullPath();

    // For "de_DE" the folders tried are de_DE, then de, and then en as the fallback. A two-letter
    // name is not added twice.
    wxArrayString folders;
    if (!languageName.empty()) folders.Add(languageName);
    if (languageName.length() > 2) folders.Add(languageName.Left(2));
    for (const wxString& folder : folders) {
        wxFileName candidate(docs);
        candidate.AppendDir(folder);
        candidate.SetFullName(name);
        if (candidate.FileExists()) return candidate.GetFullPath();
    }
    wxFileName fallback(docs);
    fallback.AppendDir("en");
    fallback.SetFullName(name);
    return fallback.GetFullPath();
}

namespace {

// Created empty on first use; an empty function is what selects the desktop's route in
// OpenWithViewer.
ViewerLauncher& CurrentLauncher() {
    static ViewerLauncher launcher;
    return launcher;
}

}  // namespace

bool LaunchDesktopViewer(const wxString& extension, const wxString& path, std::function<void()> failedLater) {
    const std::string type = platform::MimeTypeOfExtension(extension.utf8_string());
    if (type.empty()) return false;
    // A program that is named but fails to start is not reported: the desktop has a viewer.
    return platform::OpenWithSystemViewer(PathBytes(path), type, std::move(failedLater)) !=
           platform::ViewerResult::NoProgram;
}

ViewerLauncher SetViewerLauncher(ViewerLauncher launcher) {
    // Copied before the assignment below, so the caller can hand it back later to restore it.
    ViewerLauncher previous = CurrentLauncher();
    CurrentLauncher() = std::move(launcher);
    return previous;
}

void OpenWithViewer(wxWindow* parent, const wxString& path, const wxString& extension,
                    const wxString& message) {
    // Built up front and captured by value, because the callback may run long after this call has
    // returned.
    const wxString text = message + "\n\n" + wxString::Format(_("The file is '%s'."), path);
    // Called from the thread that watched the launcher: the box is shown on the GUI thread, over the
    // window that is in front by then, since the one that asked may have closed meanwhile.
    auto failedLater = [text] {
        if (wxApp* app = wxTheApp)
            app->CallAfter([text] {
                ZeblinApp::ShowError(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, text, _("Error"));
            });
    };
    const ViewerLauncher& launcher = CurrentLauncher();
    const bool tried =
        launcher ? launcher(extension, path, failedLater) : LaunchDesktopViewer(extension, path, failedLater);
    // Reached when nothing was started, still inside the caller's call, so the box can use the
    // given parent.
    if (!tried) ZeblinApp::ShowError(parent, text, _("Error"));
}

void OpenPdfWithViewer(wxWindow* parent, const wxString& path) {
    OpenWithViewer(parent, path, "pdf",
                   _("Unable to identify file type '.pdf'.  Do you have a PDF Reader such as Acrobat Reader "
                     "installed?"));
}

void OpenHtmlWithViewer(wxWindow* parent, const wxString& path) {
    OpenWithViewer(parent, path, "html",
                   _("Unable to identify file type '.html'.  Do you have a browser installed?"));
}
