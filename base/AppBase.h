#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/ProfileRules.h"

#include <wx/app.h>
#include <wx/string.h>

class wxChoice;
class wxIcon;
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

// The services every part of the program uses while it runs: message boxes, the application lock,
// display profiles by name and the rules that pick them, recent folders, the export folder, the filter
// history and the name lists. The program's application class derives from it, so the services are
// its own; they keep their state for the life of the process and work before any application object
// exists (tests build none).
class AppBase : public wxApp {
  public:
    // The icon the application set for its windows (null until then); owned by the application.
    wxIcon* appIcon = nullptr;
    // The face of VTK text when a profile names none; empty for the built-in face.
    wxString defaultTextFont;
    // The default folder of the screenshot dialog and the report's file picker: the most recent
    // folder at start-up, then the folder of the files opened or the screenshot written last.
    wxString currentFolder;

    // The running application's icon when it has a usable one, else null (no application in tests).
    static const wxIcon* AppIcon();
    // The running application's default text face, else empty.
    static wxString DefaultTextFont();
    // The running application's current folder, else empty; setting it without one does nothing.
    static wxString CurrentFolder();
    static void SetCurrentFolder(const wxString& folder);

    static void ShowError(wxWindow* parent, const wxString& message, const wxString& caption = wxString());
    static void ShowWarning(wxWindow* parent, const wxString& message, const wxString& caption = wxString());
    static void ShowInfo(wxWindow* parent, const wxString& message, const wxString& caption = wxString());

    // The one application-wide lock over the scenes' object and actor lists. Never hold it while
    // waiting for a thread or showing a modal box.
    static std::recursive_mutex& AppLock();

    // Replaces the message sink; an empty function restores the modal boxes. Returns the previous sink.
    static MessageSink SetMessageSink(MessageSink sink);

    // A warning that asks Yes or No; true for Yes. The question reaches the message sink as a warning
    // like every other box; while a sink is installed the answer comes from the answerer (No without
    // one, so that an unexpected question changes nothing), else from a modal Yes/No box.
    static bool AskYesNo(wxWindow* parent, const wxString& message, const wxString& caption);
    using YesNoAnswerer = std::function<bool(const wxString& message)>;
    // Replaces the answerer; returns the previous one.
    static YesNoAnswerer SetYesNoAnswerer(YesNoAnswerer answerer);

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

    // Inside a catch block: "Out of memory." or the exception's text in an error box; returns false.
    // Exception types other than the standard ones are rethrown to the caller.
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

  protected:
    // Called on the running application after each message box has been shown or recorded; the
    // program gives the keyboard back to its current view here.
    virtual void AfterMessageBox() {}

  private:
    static void Show(MessageKind kind, wxWindow* parent, const wxString& message, const wxString& caption);
};
