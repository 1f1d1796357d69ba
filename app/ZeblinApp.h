#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/AppBase.h"

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/string.h>

class wxBitmap;
class wxChoice;
class wxFileConfig;
class wxIcon;
class wxLocale;
class wxTimer;
class wxWindow;
class Profile;
class ProgramEnding;

// The program's application: start-up, settings and shut-down over the services of AppBase, whose
// static operations are reached as ZeblinApp::ShowError and the like.
class ZeblinApp : public AppBase {
  public:
    ZeblinApp();
    ~ZeblinApp() override;

    // The toolkit's own start-up, then the file-name conversion that keeps every byte of a path.
    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    int OnExit() override;

    // Start-up and shut-down steps, callable one by one (tests run them without the main loop).
    // Application and vendor names.
    void SetNames();
    // Image handlers, program folder, icon and bitmap; a missing image never shows a box.
    void LoadImages();
    // The interface language chosen by the command line, starting from the given language; bad
    // arguments are reported and end the reading.
    static int ParseLanguageArguments(const wxArrayString& args, int startLanguage);
    // Sets up the locale for the language; a language this machine lacks leaves the interface in
    // English and is noted for the message log.
    void InitLocale(int language);
    // Data, documents and user configuration folders (created when missing) and VTK's log file.
    void InitFolders();
    // Reads the settings file of the user configuration folder into the settings object.
    void OpenSettings();
    // Reads every application key from the settings object.
    void ReadSettings();
    // Writes the changed filter history, export folder and recent folders.
    void WriteSettings();
    // Writes the settings object to the settings file, whole or not at all (the old file stays byte for
    // byte); nothing when nothing changed. Empty when done, else the failure in words.
    wxString SaveSettings();
    // The first line of the message log: "<name> <version>, built <date>."
    static wxString StartupLogLine();

    wxString GetExeFolder() const { return exeFolder; }
    bool IsFileBrowserShown() const { return showFileBrowser; }

    wxArrayString supportedExtensions;
    wxBitmap* appBitmap = nullptr;
    wxString dataFolder;
    wxString exeFolder;
    wxFileConfig* settings = nullptr;
    // The settings file (bytes; empty when its folder cannot be named), what it holds as far as the
    // program knows, and whether it was there but could not be read (then it is never written over).
    std::string settingsFile;
    std::string settingsOnDisk;
    bool settingsUnreadable = false;
    wxString userConfigFolder;
    std::unique_ptr<wxLocale> locale;
    int openFileFilterIndex = -1;
    int fileBrowserWidth = 240;
    bool showFileBrowser = true;
    wxString documentsFolder;
    // Notices of start-up (a missing language or icon) shown in the message log once it exists.
    wxArrayString startupNotices;
    // Ends the program cleanly when the process is asked to terminate (SIGTERM, SIGINT, SIGHUP).
    std::unique_ptr<ProgramEnding> ending;
    // Whether it is ending so: closing the frame then asks nothing.
    bool EndingOnSignal() const;
    // The main window has closed for good: no modal window is shown any more, and what the toolkit
    // logs goes to the error output.
    void MainWindowClosed();

    // Exceptions escaping an event handler: "Out of memory." or the exception's text in an error box,
    // then the main loop ends. Other exception types go on to the toolkit.
    bool OnExceptionInMainLoop() override;

  protected:
    // Gives the keyboard back to the current page's 3-D view.
    void AfterMessageBox() override;
};

wxDECLARE_APP(ZeblinApp);
