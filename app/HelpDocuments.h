#pragma once

#include <functional>

#include <wx/string.h>

class wxWindow;

// The document of the Help menu below the program folder's "Docs": per language, the first of
// Docs/<language>/<name> and (for a language name longer than two characters) Docs/<first two
// characters>/<name> that is a regular file, else Docs/en/<name> without a further test. A document
// that is not per language is Docs/<name>, never in a language folder.
wxString HelpDocumentPath(const wxString& programFolder, const wxString& languageName, bool perLanguage,
                          const wxString& name);

// Hands a file to the program the desktop associates with its extension ("pdf", "html"). False when
// nothing could be tried; the launch itself runs asynchronously. Where the desktop names no program
// and a search of the launcher's own may still find none, `failedLater` is called once that search
// has failed, on any thread.
using ViewerLauncher =
    std::function<bool(const wxString& extension, const wxString& path, std::function<void()> failedLater)>;

// The desktop's route: `xdg-mime query default` names the program for the type and `xdg-open` is
// started with the path as its one argument. Where none is named, `xdg-open` is started all the same
// and `failedLater` called when it finds no way to open the file; without xdg-utils, false.
bool LaunchDesktopViewer(const wxString& extension, const wxString& path, std::function<void()> failedLater);

// Replaces the route (tests); an empty function restores the desktop's. Returns the previous one.
ViewerLauncher SetViewerLauncher(ViewerLauncher launcher);

// Opens the file through the current route; when nothing opens it, shows message, followed by the
// file's path so that the user can open it by hand, in an error box captioned "Error" over parent
// (over the top window when the failure is known only later).
void OpenWithViewer(wxWindow* parent, const wxString& path, const wxString& extension,
                    const wxString& message);

// The files of the Help menu and the report: PDF and HTML through the viewer route, each with its
// own message when the desktop has no program for the type.
void OpenPdfWithViewer(wxWindow* parent, const wxString& path);
void OpenHtmlWithViewer(wxWindow* parent, const wxString& path);
