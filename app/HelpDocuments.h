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
// no such program is known; the launch itself runs asynchronously and its failure is not reported.
using ViewerLauncher = std::function<bool(const wxString& extension, const wxString& path)>;

// The desktop's route: `xdg-mime query default` names the program for the type (none, or no
// xdg-utils, counts as no program) and `xdg-open` is started with the path as its one argument.
bool LaunchDesktopViewer(const wxString& extension, const wxString& path);

// Replaces the route (tests); an empty function restores the desktop's. Returns the previous one.
ViewerLauncher SetViewerLauncher(ViewerLauncher launcher);

// Opens the file through the current route; with no program for the type, shows message in an
// error box captioned "Error" over parent.
void OpenWithViewer(wxWindow* parent, const wxString& path, const wxString& extension,
                    const wxString& message);

// The files of the Help menu and the report: PDF and HTML through the viewer route, each with its
// own message when the desktop has no program for the type.
void OpenPdfWithViewer(wxWindow* parent, const wxString& path);
void OpenHtmlWithViewer(wxWindow* parent, const wxString& path);
