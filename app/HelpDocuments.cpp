#include "app/HelpDocuments.h"

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "app/ZeblinApp.h"

wxString HelpDocumentPath(const wxString& programFolder, const wxString& languageName, bool perLanguage,
                          const wxString& name) {
    wxFileName docs = wxFileName::DirName(programFolder);
    docs.AppendDir("Docs");
    if (!perLanguage) return wxFileName(docs.GetPath(), name).GetFullPath();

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

ViewerLauncher& CurrentLauncher() {
    static ViewerLauncher launcher;
    return launcher;
}

wxString MimeTypeOf(const wxString& extension) {
    if (extension.CmpNoCase("pdf") == 0) return "application/pdf";
    if (extension.CmpNoCase("html") == 0 || extension.CmpNoCase("htm") == 0) return "text/html";
    return wxString();
}

}  // namespace

bool LaunchDesktopViewer(const wxString& extension, const wxString& path) {
    const wxString type = MimeTypeOf(extension);
    if (type.empty()) return false;
    // The query holds only our own type name; the path goes to xdg-open as one element of an
    // argument vector, so nothing in it is read by a shell.
    wxArrayString output, errors;
    long rc;
    {
        wxLogNull quiet;  // a missing xdg-utils means no viewer, reported as such below
        rc = wxExecute("xdg-mime query default " + type, output, errors, wxEXEC_SYNC | wxEXEC_NODISABLE);
    }
    bool known = false;
    if (rc == 0)
        for (const wxString& line : output)
            if (!line.Strip(wxString::both).empty()) known = true;
    if (!known) return false;
    wxScopedCharBuffer pathBytes = path.utf8_str();
    const char* open[] = {"xdg-open", pathBytes.data(), nullptr};
    wxExecute(const_cast<char**>(open), wxEXEC_ASYNC | wxEXEC_NODISABLE);
    return true;
}

ViewerLauncher SetViewerLauncher(ViewerLauncher launcher) {
    ViewerLauncher previous = CurrentLauncher();
    CurrentLauncher() = std::move(launcher);
    return previous;
}

void OpenWithViewer(wxWindow* parent, const wxString& path, const wxString& extension,
                    const wxString& message) {
    const ViewerLauncher& launcher = CurrentLauncher();
    const bool opened = launcher ? launcher(extension, path) : LaunchDesktopViewer(extension, path);
    if (!opened) ZeblinApp::ShowError(parent, message, _("Error"));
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
