#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <wx/aui/aui.h>
#include <wx/fdrepdlg.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include "app/LogMessages.h"
#include "scene/FieldInfo.h"
#include "scene/SceneHost.h"

class CutPlaneDialog;
class CutVolumeDialog;
class Profile;
class SceneData;
class ScenePanel;
class wxAuiToolBar;
class wxAuiToolBarItem;
class wxBitmap;
class wxChoice;
class wxComboBox;
class wxImageList;
class wxListView;
class wxSpinCtrl;
class wxStatusBar;

// Fixed identifiers of the frame's own windows and tools.
enum ZeblinFrameId {
    ID_FRAME = 10000,  // the frame and its browser timer
    ID_CLEAR_FILTER = 10001,
    ID_MESSAGE_LOG = 10002,
    ID_CUT_X = 10007,
    ID_CUT_Y = 10008,
    ID_CUT_Z = 10009,
    ID_SETTINGS = 10020,
    ID_FILTER_BOX = 10022,
    ID_SYNCHRONIZE = 10033,
    ID_NEXT_FRAME = 10036,
    ID_OPEN_FILE = 10046,
    ID_POINT_SIZE = 10048,
    ID_PLAY = 10049,
    ID_PREV_FRAME = 10050,
    ID_RESET_VIEW = 10052,
    ID_SCENE_TREE = 10055,
    ID_ZOOM_IN = 10083,
    ID_ZOOM_OUT = 10084,
};

// The six values of "/General/WindowPosition".
struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
    int state = -1;  // -1 none stored, 0 normal, 1 minimised, 2 maximised
    int logHeight = 80;
};

// Parses "/General/WindowPosition"; a text with fewer than six numbers gives state -1 and log height 80.
WindowRect ParseWindowPosition(const wxString& text);
// What a close writes to "/General/WindowPosition": the current rectangle of a normal window, else the
// values read at start-up; nothing (false) when the window is not normal and nothing was stored.
bool WindowPositionToWrite(const WindowRect& atStart, const WindowRect& current, bool iconized,
                           bool maximized, wxString* text);

class ZeblinFrame : public wxFrame, public SceneHost {
  public:
    ZeblinFrame();
    ~ZeblinFrame() override;

    bool Create(const wxString& title, const wxSize& defaultSize);

    // Message log, page status and UI synchronisation (GUI thread unless noted).
    void AddLogLine(const wxString& text, const wxString& colour = wxString());
    void PostPageStatus(ScenePanel* page, const wxString& text) override;  // any thread
    void SetPageStatusText(ScenePanel* page, const wxString& text, int field) override;
    void PostSyncUI() override;  // any thread

    void SetCameraView(int menuId, double dx, double dy, double dz);
    void ResetFieldControls();
    void EndSceneInteraction();
    std::shared_ptr<Profile> GetCurrentProfile();
    wxString GetActiveProfileName() const;
    CutPlaneDialog* GetPlaneCutDialog(bool create);
    CutVolumeDialog* GetVolumeCutDialog(bool create);

    wxMenuBar* CreateMenuBar(int mode);
    bool SaveTextFile(ScenePanel* page, bool asNewFile);

    // The notebook's current page, or null.
    ScenePanel* GetCurrentPage() const;
    bool IsClosing() const { return closing; }
    wxAuiManager& GetAuiManager() { return auiManager; }

    // Asks Yes/No/Cancel about a modified text page at close; returns wxYES, wxNO or wxCANCEL.
    // Replaceable so that tests answer instead of a modal box; an empty function restores the box.
    using SavePrompt = std::function<int(const wxString& message, const wxString& caption)>;
    static SavePrompt SetSavePrompt(SavePrompt prompt);

    void OnClose(wxCloseEvent& event);
    void OnMenuExit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);

    void OnLogMessage(wxCommandEvent& event);
    void OnErrorMessage(wxCommandEvent& event);
    void OnLoadFinished(wxCommandEvent& event);
    void OnOpenDroppedFiles(wxCommandEvent& event);
    void OnRedrawScene(wxCommandEvent& event);
    void OnPageStatus(wxCommandEvent& event);
    void OnSyncUI(wxCommandEvent& event);

    // ---- framewire: text pages, help documents, field choice and filter box -------------------
    // Text pages (app/ZeblinFrameText.cpp).
    void OnNewTextFile(wxCommandEvent& event);
    void OnOpenTextFile(wxCommandEvent& event);
    void OnSaveFile(wxCommandEvent& event);
    void OnFind(wxCommandEvent& event);
    void OnFindNext(wxCommandEvent& event);
    void OnFindPrevious(wxCommandEvent& event);
    void OnReplace(wxCommandEvent& event);
    void OnGoToLine(wxCommandEvent& event);
    void OnFindDialogEvent(wxFindDialogEvent& event);
    // The tab text of a text page: its file's name, marked while the text has unsaved changes.
    void UpdateTextPageTitle(ScenePanel* page);
    // Help documents and viewers (app/ZeblinFrameHelp.cpp).
    void OnDocumentation(wxCommandEvent& event);
    void OnQuickReference(wxCommandEvent& event);
    void OnReleaseNotes(wxCommandEvent& event);
    void OpenHelpDocument(bool perLanguage, const wxString& name);
    void OpenPdfFile(const wxString& path);
    void OpenHtmlFile(const wxString& path);
    // Field choice and filter box (app/ZeblinFrameFilter.cpp).
    void FillFieldChoice(const FieldInfoMap& fields);
    void SelectField(const wxString& name);
    void OnFilterEnter(wxCommandEvent& event);
    void OnFilterSelected(wxCommandEvent& event);
    void OnClearFilter(wxCommandEvent& event);
    // Shows the play tool as playing (stop image) or not.
    void SetAnimationButton(bool playing);

    int assemblyCounter = 0;
    wxListView* messageLog = nullptr;
    wxChoice* recentFolderChoice = nullptr;
    wxWindow* fileBrowser = nullptr;       // the directory control while the pane is shown
    wxWindow* fileBrowserPanel = nullptr;  // the pane panel while the pane is shown
    wxChoice* fieldChoice = nullptr;
    wxComboBox* filterBox = nullptr;
    wxFindReplaceData findData;
    wxFindReplaceDialog* findDialog = nullptr;
    WindowRect windowRect;
    wxBitmap* lockOnBitmap = nullptr;
    wxBitmap* lockBitmap = nullptr;
    wxAuiToolBarItem* synchronizeTool = nullptr;
    wxBitmap* playBitmap = nullptr;
    wxAuiToolBarItem* playTool = nullptr;
    wxSpinCtrl* pointSizeControl = nullptr;
    wxFindReplaceDialog* replaceDialog = nullptr;
    wxFindReplaceData replaceData;
    wxStatusBar* statusBar = nullptr;
    wxBitmap* stopBitmap = nullptr;
    wxAuiToolBar* toolBar = nullptr;
    wxTreeCtrl* sceneTree = nullptr;
    wxImageList* sceneTreeImages = nullptr;
    wxTreeItemId sceneTreeRoot;
    wxAuiNotebook* notebook = nullptr;
    wxMenuBar* assemblyMenuBar = nullptr;
    wxMenuBar* textMenuBar = nullptr;
    wxMenuBar* sceneMenuBar = nullptr;
    wxAuiManager auiManager;
    // Dialogs made on first use and kept; destroyed with the frame.
    wxDialog* extrusionDialog = nullptr;
    wxDialog* reportSettingsDialog = nullptr;
    wxDialog* revolutionDialog = nullptr;
    wxDialog* planeCutDialog = nullptr;
    wxDialog* volumeCutDialog = nullptr;
    wxDialog* openFileOptionsDialog = nullptr;
    wxDialog* editGeometryDialog = nullptr;
    wxDialog* openImageOptionsDialog = nullptr;
    wxDialog* setupDialog = nullptr;
    bool closing = false;
    bool synchronize = false;
    wxTimer browserTimer;

  private:
    void CreateLayout();
    void CreateToolBar();
    // The mirror of one page for OnSyncUI (framewire).
    void SyncPage(ScenePanel* page, const std::vector<std::shared_ptr<SceneData>>& objects);
    // An image of the program's "Images" folder; a missing file gives a stock image, never a box.
    wxBitmap LoadImage(const wxString& name, const wxSize& size) const;
    bool DestroyPages();
    // PostPageStatus lines reach this frame while it lives (a sink installed later still wins).
    void InstallLogRoute();
    void RemoveLogRoute();

    LogSink previousLogSink;

    int logFillCount = 0;

    wxDECLARE_EVENT_TABLE();
};
