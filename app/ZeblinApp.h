#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/ProfileRules.h"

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

// The rotation modes of an animation, by index: "None", "X-axis Rotation", "Y-axis Rotation".
extern const std::vector<std::string> AnimationModes;
// The display modes in the order of the View menu: "Points", "Spheres", "Solid", "Vectors", "Wireframe".
extern const std::vector<std::string> DisplayModes;

// The kind of a modal message box; tests record these instead of showing boxes.
enum class MessageKind { Error, Warning, Info };

// Where ShowError/ShowWarning/ShowInfo send their message. The default shows a modal wxMessageDialog;
// tests replace it with a recorder.
using MessageSink =
    std::function<void(MessageKind kind, wxWindow* parent, const wxString& message, const wxString& caption)>;

class ZeblinApp : public wxApp {
  public:
    ZeblinApp();
    ~ZeblinApp() override;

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
    // Opens the settings file in the user configuration folder.
    void OpenSettings();
    // Reads every application key from the settings object.
    void ReadSettings();
    // Writes the changed filter history, export folder and recent folders.
    void WriteSettings();
    // The first line of the message log: "<name> <version>, built <date>."
    static wxString StartupLogLine();

    wxString GetExeFolder() const { return exeFolder; }
    bool IsFileBrowserShown() const { return showFileBrowser; }

    wxArrayString supportedExtensions;
    wxBitmap* appBitmap = nullptr;
    wxString dataFolder;
    wxString exeFolder;
    wxIcon* appIcon = nullptr;
    wxFileConfig* settings = nullptr;
    wxString userConfigFolder;
    wxString defaultTextFont;
    std::unique_ptr<wxLocale> locale;
    int openFileFilterIndex = -1;
    int fileBrowserWidth = 240;
    bool showFileBrowser = true;
    wxString documentsFolder;
    wxString currentFolder;
    // Notices of start-up (a missing language or icon) shown in the message log once it exists.
    wxArrayString startupNotices;
    // Closes the main frame when the process is asked to terminate (SIGTERM, SIGINT, SIGHUP).
    std::unique_ptr<wxTimer> terminationWatch;

    static void ShowError(wxWindow* parent, const wxString& message, const wxString& caption = wxString());
    static void ShowWarning(wxWindow* parent, const wxString& message, const wxString& caption = wxString());
    static void ShowInfo(wxWindow* parent, const wxString& message, const wxString& caption = wxString());

    // The one application-wide lock over the scenes' object and actor lists. Never hold it while
    // waiting for a thread or showing a modal box.
    static std::recursive_mutex& AppLock();

    // Replaces the message sink; an empty function restores the modal boxes. Returns the previous sink.
    static MessageSink SetMessageSink(MessageSink sink);

    // While one lives, the boxes its thread raises are queued; they are shown when it ends (or at
    // ShowNow), so that no box runs while a lock is held.
    class DeferredMessages {
      public:
        DeferredMessages();
        ~DeferredMessages();
        DeferredMessages(const DeferredMessages&) = delete;
        DeferredMessages& operator=(const DeferredMessages&) = delete;
        void ShowNow();

        struct Box;

      private:
        std::vector<Box>* queue_;
        std::vector<Box>* previous_;
    };

    // Exceptions escaping an event handler: "Out of memory." or the exception's text in an error box,
    // then the main loop ends. Other exception types go on to the toolkit.
    bool OnExceptionInMainLoop() override;
    // The work of OnExceptionInMainLoop, callable inside a catch block; returns false.
    static bool ReportCurrentException();

    // Display profiles by name, shared while anyone holds them and read again from
    // "<name>.profile" in the data folder once nobody does; never null.
    static std::shared_ptr<Profile> GetProfile(const std::string& name);
    static bool RenameProfile(const std::string& oldName, const std::string& newName);

    // The profile-selection rules of "ProfileMap.dat" (read at start-up, never written).
    static void ReadProfileMap();
    static const ProfileRuleMap& GetProfileMap();
    // The profile that the rules choose for a file, or empty.
    static std::string ProfileForFile(const std::string& filePath);

    // Recent folders, most recent first, at most 20.
    static bool AddRecentFolder(const wxString& folder);
    static wxString GetMostRecentFolder();
    static std::vector<wxString> GetRecentFolders();
    // The list as read from the settings at start-up; does not mark it changed.
    static void LoadRecentFolders(const std::vector<wxString>& folders);
    static bool RecentFoldersChanged();
    // The file browser's "Recent Folders:" choice, refilled by AddRecentFolder; null when the pane goes.
    static void SetRecentFolderChoice(wxChoice* choice);

    static void SetExportFolder(const wxString& folder);
    static wxString GetExportFolder();
    static void LoadExportFolder(const wxString& folder);
    static bool ExportFolderChanged();

    // Filter expressions, most recent first, at most 20. SetFilterHistory replaces the list and marks it.
    static void SetFilterHistory(const std::vector<wxString>& expressions);
    static std::vector<wxString> GetFilterHistory();
    static void LoadFilterHistory(const std::vector<wxString>& expressions);
    static bool FilterHistoryChanged();

    // Position of the first entry equal to the name (case-sensitive), else 0.
    static unsigned GetAnimationModeIndex(const std::string& name);
    static unsigned GetDisplayModeIndex(const std::string& name);

    // Empties the folders, history and rules and clears their change marks: the state before start-up.
    static void ResetServiceState();

  private:
    static void Show(MessageKind kind, wxWindow* parent, const wxString& message, const wxString& caption);
};

wxDECLARE_APP(ZeblinApp);
