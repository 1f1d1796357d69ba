#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <wx/aui/aui.h>
#include <wx/fdrepdlg.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <vtkSmartPointer.h>

#include "app/CommandRules.h"
#include "base/LogMessages.h"
#include "scene/FieldInfo.h"
#include "scene/SceneHost.h"

class CutPlaneDialog;
class CutVolumeDialog;
class ExportTemplate;
class Profile;
class Scene3D;
class SceneData;
class ScenePanel;
class wxAuiToolBar;
class wxAuiToolBarItem;
class wxBitmap;
class wxChoice;
class wxComboBox;
class wxImageList;
class wxListView;
class wxPropertyGrid;
class wxSpinCtrl;
class wxStatusBar;
class wxArrayString;
class FileOptionsData;
class wxFileSystemWatcherEvent;
class vtkContextView;
class ZeblinFileBrowser;
class ZeblinFileBrowserPanel;
namespace platform {
class MountWatch;
}

// Fixed identifiers of the frame's own windows and tools.
enum ZeblinFrameId {
    ID_FRAME = 10000,  // the frame and its browser timer
    ID_CLEAR_FILTER = 10001,
    ID_MESSAGE_LOG = 10002,
    ID_COPY_SCREENSHOT = 10003,
    ID_SAVE_MOVIE = 10004,
    ID_CREATE_REPORT = 10005,
    ID_HOLLOW_SOLID = 10006,
    ID_CUT_X = 10007,
    ID_CUT_Y = 10008,
    ID_CUT_Z = 10009,
    ID_SAVE_FILE = 10011,
    ID_SAVE_FILE_AS = 10012,
    ID_FIND = 10013,
    ID_FIND_NEXT = 10014,
    ID_FIND_PREVIOUS = 10015,
    ID_EDIT_GEOMETRY = 10016,
    ID_GO_TO_LINE = 10017,
    ID_EDIT_PART_PROPERTIES = 10018,
    ID_REPLACE = 10019,
    ID_SETTINGS = 10020,
    ID_FILTER_BOX = 10022,
    ID_INSERT_BOX = 10023,
    ID_INSERT_CONE = 10024,
    ID_INSERT_EXTRUSION = 10025,
    ID_INSERT_PIPE = 10026,
    ID_INSERT_REVOLUTION = 10027,
    ID_INSERT_SOLID_PLATE = 10028,
    ID_INSERT_SOLID_DISK = 10029,
    ID_INSERT_SPHERE = 10030,
    ID_INSERT_TORUS = 10031,
    ID_INSERT_WEDGE = 10032,
    ID_SYNCHRONIZE = 10033,
    ID_NEW_ASSEMBLY = 10034,
    ID_NEW_TEXT_FILE = 10035,
    ID_NEXT_FRAME = 10036,
    ID_DELETE = 10037,
    ID_DIFFERENCE = 10038,
    ID_DIFFERENCE_CUT_ONLY = 10039,
    ID_DUPLICATE = 10040,
    ID_INTERSECT = 10041,
    ID_RESET_PART_PROPERTIES = 10042,
    ID_UNION = 10043,
    ID_SELECT_BY_GROUP_NAME = 10044,
    ID_SET_OBJECT_COLOR = 10045,
    ID_OPEN_FILE = 10046,
    ID_OPEN_TEXT_FILE = 10047,
    ID_POINT_SIZE = 10048,
    ID_PLAY = 10049,
    ID_PREV_FRAME = 10050,
    ID_REPAIR_SHAPE = 10051,
    ID_RESET_VIEW = 10052,
    ID_RESET_WINDOW_LAYOUT = 10053,
    ID_SAVE_SELECTED_POINT_DATA = 10054,
    ID_SCENE_TREE = 10055,
    ID_SHOW_FILE_BROWSER = 10056,
    ID_SPLIT_COMPOUNDS = 10057,
    ID_SUBDIVIDE_FACES = 10058,
    ID_SUBDIVIDE_SURFACES = 10059,
    ID_BACKGROUND_MESH_ADD = 10060,
    ID_MESH_INFO = 10061,
    ID_POINT_DENSITY = 10062,
    ID_POINTS_TO_SURFACE = 10063,
    ID_REMOVE_OUTLIERS = 10064,
    ID_REMOVE_BACKGROUND_MESH = 10065,
    ID_BACKGROUND_MESH_REPLACE = 10066,
    ID_SUBDIVIDE_TRIANGLES = 10067,
    ID_UNDO = 10068,
    ID_VIEW_POINTS = 10069,
    ID_VIEW_SPHERES = 10070,
    ID_VIEW_SOLID = 10071,
    ID_VIEW_VECTORS = 10072,
    ID_VIEW_WIREFRAME = 10073,
    ID_CAMERA_FRONT = 10074,
    ID_CAMERA_LEFT = 10075,
    ID_CAMERA_RIGHT = 10076,
    ID_CAMERA_TOP = 10077,
    ID_CAMERA_BOTTOM = 10078,
    ID_CAMERA_BACK = 10079,
    ID_BOUNDING_BOX = 10080,
    ID_LIGHTING = 10081,
    ID_SCALAR_BAR = 10082,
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
    // The filter box's text as the page's scene filters with it (GUI thread).
    std::string GetFilterText(ScenePanel* page) override;
    // The scene tree as the scenes see it.
    wxTreeCtrl* GetSceneTree() override { return sceneTree; }
    wxTreeItemId GetSceneTreeRoot() override { return sceneTreeRoot; }

    void SetCameraView(int menuId, double dx, double dy, double dz);
    void ResetFieldControls();
    void EndSceneInteraction();
    std::shared_ptr<Profile> GetCurrentProfile();
    wxString GetActiveProfileName() const;
    CutPlaneDialog* GetPlaneCutDialog(bool create);
    CutVolumeDialog* GetVolumeCutDialog(bool create);
    // The scenes reach the cut dialogs through these.
    CutPlaneTool* GetPlaneCutTool(bool create = true) override;
    CutVolumeTool* GetVolumeCutTool(bool create = true) override;
    // The edit-geometry dialog lets go of the scene whose edit has ended.
    void EditGeometryEnded(Scene3D* scene) override;

    // ---- picking: scalar-bar prompt and what the view's keys ask of the frame
    void EditScalarBarSettings(Scene3D* scene);
    void QueueScalarBarSettings(Scene3D* scene) override;
    void CheckViewMenuItem(int id, bool check) override;
    // Asks which of the current profile's vector definitions the scene draws, and how long; true when
    // the scene took one.
    bool SetupVectors(Scene3D* scene) override;

    wxMenuBar* CreateMenuBar(int mode);
    bool SaveTextFile(ScenePanel* page, bool asNewFile);

    // The notebook's current page, or null.
    ScenePanel* GetCurrentPage() const;
    // The scene of the current page, or null (no page, a text page).
    Scene3D* GetCurrentScene() const;
    bool IsClosing() const { return closing; }
    wxAuiManager& GetAuiManager() { return auiManager; }

    // Asks Yes/No/Cancel about a modified text page at close; returns wxYES, wxNO or wxCANCEL.
    // Replaceable so that tests answer instead of a modal box; an empty function restores the box.
    using SavePrompt = std::function<int(const wxString& message, const wxString& caption)>;
    static SavePrompt SetSavePrompt(SavePrompt prompt);
    // Asks through the save prompt (or its box); wxYES, wxNO or wxCANCEL.
    static int AskSaveChanges(const wxString& message, const wxString& caption);

    // Closing asks about every modified text page, except when the program ends on a signal: their
    // texts are then kept in copies (TextPage::KeepUnsavedText) and the error output names them.
    void OnClose(wxCloseEvent& event);
    void KeepUnsavedTextPages();
    void OnMenuExit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);

    void OnLogMessage(wxCommandEvent& event);
    void OnErrorMessage(wxCommandEvent& event);
    void OnLoadFinished(wxCommandEvent& event);
    void OnOpenDroppedFiles(wxCommandEvent& event);
    void OnRedrawScene(wxCommandEvent& event);
    void OnPageStatus(wxCommandEvent& event);
    void OnSyncUI(wxCommandEvent& event);

    // ---- Menus, toolbar commands and their enabling (app/ZeblinFrameMenus.cpp) ------------------
    // Binds the toolbar's tools and controls on the frame; CreateLayout calls it once.
    void BindToolbarCommands();
    // The description of the current page's scene that the enabling rules read.
    SceneState CurrentSceneState();
    void OnUpdateUndo(wxUpdateUIEvent& event);
    void OnUpdateEditPartProperties(wxUpdateUIEvent& event);
    void OnUpdateAnalysisData(wxUpdateUIEvent& event);
    void OnUpdateSaveMovie(wxUpdateUIEvent& event);
    void OnUpdateSynchronizeScenes(wxUpdateUIEvent& event);
    void OnUpdateFrameStep(wxUpdateUIEvent& event);
    void OnUpdateParticleHistory(wxUpdateUIEvent& event);
    void OnUpdateTimelineChart(wxUpdateUIEvent& event);
    void OnUpdateViewCommand(wxUpdateUIEvent& event);
    void OnUpdateInsertObject(wxUpdateUIEvent& event);
    void OnUpdateBooleanOperation(wxUpdateUIEvent& event);
    void OnUpdateAssemblyCommand(wxUpdateUIEvent& event);
    void OnUpdateShapeRepair(wxUpdateUIEvent& event);
    void OnUpdateHollowSolid(wxUpdateUIEvent& event);
    void OnUpdateSelectionCommand(wxUpdateUIEvent& event);
    void OnUpdateCameraView(wxUpdateUIEvent& event);
    void OnUpdateDataCommand(wxUpdateUIEvent& event);
    void OnUpdateRemoveBackgroundMesh(wxUpdateUIEvent& event);
    void OnUpdateChartCommand(wxUpdateUIEvent& event);
    void OnUpdateWhenIdle(wxUpdateUIEvent& event);
    void OnUpdateResetView(wxUpdateUIEvent& event);
    void OnUpdateScreenshot(wxUpdateUIEvent& event);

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
    void SetAnimationButton(bool playing) override;
    // View and animation commands (app/ZeblinFrameView.cpp).
    // Every part of the current scene in the DisplayModes name; the View menu checks only menuId.
    void SetDisplayMode(int menuId, const std::string& mode);
    // While synchronised, the other pages that have the source's step show it.
    void SynchronizeScenes(Scene3D* source) override;

    // ---- Menus: the other handlers they bind, each in the file of its commands --------------------
    // Save, export and tools.
    void OnExportAnalysisData(wxCommandEvent& event);
    // The plain analysis data file of the page's parts through the template and the export grid.
    void ExportAnalysisDataFile(Scene3D* scene, const std::vector<std::shared_ptr<SceneData>>& objects,
                                const ExportTemplate& exportTemplate, wxPropertyGrid* exportGrid);
    // The analysis export of an OpenFOAM template: asks for the case folder, then writes the case of
    // the parts with the values of the export dialog's grid (app/ZeblinFrameOpenFOAM.cpp). On success
    // the folder becomes the export folder and "Created Analysis Input files in '%s'." is logged.
    void ExportOpenFOAMCase(Scene3D* scene, const std::vector<std::shared_ptr<SceneData>>& objects,
                            const ExportTemplate& exportTemplate, wxPropertyGrid* generalGrid);
    void OnModelAsPointCloud(wxCommandEvent& event);
    void OnSaveSelectedPointData(wxCommandEvent& event);
    void OnSaveScreenshot(wxCommandEvent& event);
    void OnSaveAssemblyAs(wxCommandEvent& event);
    void OnSaveProfile(wxCommandEvent& event);
    void OnSaveMovie(wxCommandEvent& event);
    void OnCreateReport(wxCommandEvent& event);
    // Shows the report settings dialog modally and returns its answer. Replaceable for tests.
    using ReportSettingsPrompt = std::function<int(wxDialog* dialog)>;
    static ReportSettingsPrompt SetReportSettingsPrompt(ReportSettingsPrompt prompt);
    void OnCopyScreenshot(wxCommandEvent& event);
    void OnSettings(wxCommandEvent& event);
    void OnRemoveBackgroundMesh(wxCommandEvent& event);
    void OnPointsToSurface(wxCommandEvent& event);
    void OnRemoveOutliers(wxCommandEvent& event);
    // Scene information.
    void OnMeshInfo(wxCommandEvent& event);
    void OnPointDensity(wxCommandEvent& event);
    void OnBackgroundMeshAdd(wxCommandEvent& event);
    void OnAboutScene(wxCommandEvent& event);
    // Modelling.
    void OnUndo(wxCommandEvent& event);
    void OnInsertBox(wxCommandEvent& event);
    void OnInsertCone(wxCommandEvent& event);
    void OnInsertExtrusion(wxCommandEvent& event);
    void OnInsertPipe(wxCommandEvent& event);
    void OnInsertRevolution(wxCommandEvent& event);
    void OnInsertSolidPlate(wxCommandEvent& event);
    void OnInsertSolidDisk(wxCommandEvent& event);
    void OnInsertSphere(wxCommandEvent& event);
    void OnInsertTorus(wxCommandEvent& event);
    void OnInsertWedge(wxCommandEvent& event);
    void OnDuplicate(wxCommandEvent& event);
    void OnEditPartProperties(wxCommandEvent& event);
    void OnResetPartProperties(wxCommandEvent& event);
    void OnSelectByGroupName(wxCommandEvent& event);
    void OnSetObjectColor(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnEditGeometry(wxCommandEvent& event);
    void OnDifference(wxCommandEvent& event);
    void OnDifferenceCutOnly(wxCommandEvent& event);
    void OnIntersect(wxCommandEvent& event);
    void OnUnion(wxCommandEvent& event);
    void OnSplitCompounds(wxCommandEvent& event);
    void OnHollowSolid(wxCommandEvent& event);
    void OnRepairShape(wxCommandEvent& event);
    void OnSubdivideTriangles(wxCommandEvent& event);
    void OnSubdivideFaces(wxCommandEvent& event);
    void OnSubdivideSurfaces(wxCommandEvent& event);
    // Shows the colour dialog of Set Object Color and the text entry of Select by Group Name modally
    // and returns the answer. Replaceable for tests; an empty function shows the dialog.
    using PartDialogPrompt = std::function<int(wxDialog* dialog)>;
    static PartDialogPrompt SetPartDialogPrompt(PartDialogPrompt prompt);
    void OnCutX(wxCommandEvent& event);
    void OnCutY(wxCommandEvent& event);
    void OnCutZ(wxCommandEvent& event);
    // View and animation.
    void OnFieldChoice(wxCommandEvent& event);
    void OnFieldSelected(wxCommandEvent& event);
    void OnViewPoints(wxCommandEvent& event);
    void OnViewSpheres(wxCommandEvent& event);
    void OnViewSolid(wxCommandEvent& event);
    void OnViewVectors(wxCommandEvent& event);
    void OnViewWireframe(wxCommandEvent& event);
    void OnCameraFront(wxCommandEvent& event);
    void OnCameraLeft(wxCommandEvent& event);
    void OnCameraRight(wxCommandEvent& event);
    void OnCameraTop(wxCommandEvent& event);
    void OnCameraBottom(wxCommandEvent& event);
    void OnCameraBack(wxCommandEvent& event);
    void OnZoomIn(wxCommandEvent& event);
    void OnZoomOut(wxCommandEvent& event);
    void OnNextFrame(wxCommandEvent& event);
    void OnPreviousFrame(wxCommandEvent& event);
    void OnPlayAnimation(wxCommandEvent& event);
    void OnSynchronizeScenes(wxCommandEvent& event);
    void OnPointSize(wxCommandEvent& event);
    void OnBoundingBox(wxCommandEvent& event);
    void OnLighting(wxCommandEvent& event);
    void OnScalarBar(wxCommandEvent& event);
    void OnResetView(wxCommandEvent& event);
    void OnResetWindowLayout(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnShowFileBrowser(wxCommandEvent& event);
    void OnLineChart(wxCommandEvent& event);
    void OnScatterDiagram(wxCommandEvent& event);
    void OnDistributionChart(wxCommandEvent& event);
    void OnParticleHistory(wxCommandEvent& event);
    void OnTimelineChart(wxCommandEvent& event);

    // ---- Pages and the scene tree (app/ZeblinFramePages.cpp) ------------------------------------
    void OnNewAssembly(wxCommandEvent& event);
    // Makes and selects a chart page showing the view, with its tree item.
    ScenePanel* CreateChartPage(vtkSmartPointer<vtkContextView> chartView, std::shared_ptr<Profile> profile,
                                const wxString& title, int width, int height) override;
    // The tab text of a page (empty for none and for text pages).
    wxString GetPageTitle(ScenePanel* page);
    void UpdatePageTitle(ScenePanel* page);
    void OnPageClose(wxAuiNotebookEvent& event);
    void OnPageChanging(wxAuiNotebookEvent& event);
    void OnPageChanged(wxAuiNotebookEvent& event);
    void OnTreeEndLabelEdit(wxTreeEvent& event);
    void OnTreeSelChanged(wxTreeEvent& event);
    bool IsSceneTreeEvent(wxTreeEvent& event);
    // A click on a part's tree item: the part becomes the scene's selected part and toggles; without
    // keepOthers (Shift not held) every other part is deselected first.
    static void SelectPartFromTree(Scene3D* scene, int index, bool keepOthers);
    // The scene tree highlights what an assembly has selected after a change that did not come from
    // the tree (an undo): the item of the part selected last, or none.
    void ShowSelectionInTree(Scene3D* scene);

    // ---- Opening data files, file browser pane and drop target (openui) ---------------------------
    void OnOpenDataFile(wxCommandEvent& event);
    // Every open request ends here; the list (heap, owned from here on) goes to the scene that loads it.
    void OpenDataFiles(wxArrayString* files, bool followInBrowser);
    // The options of a request by its first file: the profile its rules preselect, then the image or
    // the file options dialog. False when the user cancelled.
    bool AskOpenOptions(const wxString& firstFile, FileOptionsData& options);
    void CreateFileBrowser();
    void DestroyFileBrowser();
    void OnBrowserFileActivated(wxTreeEvent& event);
    void OnBrowserFilterChanged(wxCommandEvent& event);
    void OnRecentFolderChoice(wxCommandEvent& event);
    void OnRecentFolderSelected(wxCommandEvent& event);
    void OnFileSystemChanged(wxFileSystemWatcherEvent& event);
    void OnTimer(wxTimerEvent& event);
    // The file browser takes the filter entry and lists its folder anew.
    void ApplyBrowserFilter(int index);
    // The pane's watcher drops its folders and watches this one (once an event loop runs).
    void WatchBrowserFolder(const wxString& folder, int events);
    // Asks for data files (the Open File dialog): true with the chosen paths and filter index. Replaceable
    // so that tests choose files; an empty function restores the dialog.
    using OpenFilePrompt =
        std::function<bool(wxWindow* parent, const wxString& folder, const wxString& filter, int* filterIndex,
                           wxArrayString* paths)>;
    static OpenFilePrompt SetOpenFilePrompt(OpenFilePrompt prompt);
    // The Open File dialog over several files (or the prompt put in its place).
    static bool PromptForFiles(wxWindow* parent, const wxString& folder, const wxString& filter,
                               int* filterIndex, wxArrayString* paths);
    // Shows an open-options dialog modally and returns its answer. Replaceable for tests.
    using OptionsPrompt = std::function<int(wxDialog* dialog)>;
    static OptionsPrompt SetOptionsPrompt(OptionsPrompt prompt);
    // Drive arrival and removal, seen as changes of the mount table while the pane is shown.
    std::unique_ptr<platform::MountWatch> mountWatch;

    int assemblyCounter = 0;
    wxListView* messageLog = nullptr;
    wxChoice* recentFolderChoice = nullptr;
    ZeblinFileBrowser* fileBrowser = nullptr;            // the directory control while the pane is shown
    ZeblinFileBrowserPanel* fileBrowserPanel = nullptr;  // the pane panel while the pane is shown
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
    // Read by the loader thread when it posts page status.
    std::atomic<bool> closing{false};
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
    // The first place of a cut tool dialog: near the top-left corner of the pages, on the screen.
    void PlaceCutDialog(wxDialog* dialog);
    // PostPageStatus lines reach this frame while it lives (a sink installed later still wins).
    void InstallLogRoute();
    void RemoveLogRoute();

    LogSink previousLogSink;

    int logFillCount = 0;

    wxDECLARE_EVENT_TABLE();
};
