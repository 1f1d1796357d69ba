/*
 * Builds the main window, finds its current page and scene, and takes the window down again.
 * Create reads the stored rectangle, makes the window and has CreateLayout fill it, so the
 * settings must be read before. OnClose asks about modified texts, or keeps copies of them when a
 * signal ends the program, then puts the window's state into the settings object, which the
 * application writes to disk on exit. The destructor deletes the pages before what their scenes
 * still use. A save prompt shared by the whole process can stand in for the message box.
 */
#include "app/ZeblinFrame.h"

#include <algorithm>
#include <cstdio>

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/stc/stc.h>
#include <wx/fswatcher.h>
#include <wx/radiobut.h>

#include "app/FileBrowser.h"
#include "base/FrameEvents.h"
#include "app/ZeblinDropControl.h"
#include "import/OpenFileOptionsDialog.h"
#include "platform/MountWatch.h"
#include "app/TextPage.h"
#include "base/LogMessages.h"
#include "scene/ScenePanel.h"
#include "views/CutPlaneDialog.h"
#include "views/CutVolumeDialog.h"
#include "app/ZeblinApp.h"

// The static event table is with the command bindings, in app/ZeblinFrameMenus.cpp.

namespace {
// Guards the shared prompt below; both are built on first use, so the order of static
// initialization does not matter.
std::mutex& PromptMutex() {
    static std::mutex m;
    return m;
}

// Gives a reference to the shared prompt: hold PromptMutex while reading or replacing it.
ZeblinFrame::SavePrompt& CurrentPrompt() {
    static ZeblinFrame::SavePrompt prompt;
    return prompt;
}

// Copies the prompt under the lock and calls it after the lock is released, so a prompt may itself
// call SetSavePrompt without a deadlock. With no prompt set, the message box asks, with Cancel as
// the preselected button.
int AskSave(const wxString& message, const wxString& caption) {
    ZeblinFrame::SavePrompt prompt;
    {
        std::lock_guard<std::mutex> lock(PromptMutex());
        prompt = CurrentPrompt();
    }
    if (prompt) return prompt(message, caption);
    return wxMessageBox(message, caption, wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING, nullptr);
}

wxArrayString FilterHistoryItems() {
    wxArrayString items;
    for (const wxString& f : ZeblinApp::GetFilterHistory()) items.Add(f);
    return items;
}

template <typename T>
void DeleteOwned(T*& p) {
    delete p;
    p = nullptr;
}

// Destroy, not delete, because a dialog is a top-level window that may still have events pending.
// The pointer is cleared, so a second call does nothing.
void DestroyDialog(wxDialog*& dialog) {
    if (dialog) dialog->Destroy();
    dialog = nullptr;
}

}  // namespace

// Reads six numbers: x, y, width, height, state and log height. It is all or nothing:
// "10,20,800,600,0" has five, so the default rectangle comes back and none of the five is used.
WindowRect ParseWindowPosition(const wxString& text) {
    WindowRect r;
    if (text.empty()) return r;
    int v[6];
    if (sscanf(text.utf8_str().data(), "%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) < 6)
        return r;
    r.x = v[0];
    r.y = v[1];
    r.width = v[2];
    r.height = v[3];
    r.state = v[4];
    r.logHeight = v[5];
    return r;
}

// Chooses the rectangle to store. The bounds of an iconized or maximized window are not its normal
// ones, so the rectangle read at start is written again: started from "100,50,1200,800,0,120" and
// closed maximized, it gives that same text. On a first run closed maximized, the start state is
// -1 and the result is false: the text is untouched and the caller must write nothing.
bool WindowPositionToWrite(const WindowRect& atStart, const WindowRect& current, bool iconized,
                           bool maximized, wxString* text) {
    const WindowRect& r = (iconized || maximized) ? atStart : current;
    // A window that was never stored normal has no rectangle worth keeping.
    if (r.state != 0 && atStart.state == -1) return false;
    *text = wxString::Format("%d,%d,%d,%d,%d,%d", r.x, r.y, r.width, r.height, r.state, r.logHeight);
    return true;
}

// Returns the former prompt so that the caller can put it back later; an empty function brings the
// message box back. Taking the old one and setting the new one happen under one lock, so another
// thread never sees the state between.
ZeblinFrame::SavePrompt ZeblinFrame::SetSavePrompt(SavePrompt prompt) {
    std::lock_guard<std::mutex> lock(PromptMutex());
    SavePrompt previous = std::move(CurrentPrompt());
    CurrentPrompt() = std::move(prompt);
    return previous;
}

int ZeblinFrame::AskSaveChanges(const wxString& message, const wxString& caption) {
    return AskSave(message, caption);
}

// Makes no window yet: Create has to follow. The layout manager gets its window in CreateLayout,
// and the timer reports to this frame under ID_FRAME.
ZeblinFrame::ZeblinFrame() : auiManager(nullptr, wxAUI_MGR_DEFAULT), browserTimer(this, ID_FRAME) {}

bool ZeblinFrame::Create(const wxString& title, const wxSize& defaultSize) {
    windowRect = WindowRect();
    wxString stored;
    if (wxGetApp().settings) wxGetApp().settings->Read("/General/WindowPosition", &stored, wxString());
    windowRect = ParseWindowPosition(stored);

    const long style = wxDEFAULT_FRAME_STYLE & ~wxCLIP_CHILDREN;
    if (windowRect.state == -1)
        wxFrame::Create(nullptr, ID_FRAME, title, wxDefaultPosition, defaultSize, style, "frame");
    else
        wxFrame::Create(nullptr, ID_FRAME, title, wxPoint(windowRect.x, windowRect.y),
                        wxSize(windowRect.width, windowRect.height), style, "frame");

    CreateLayout();
    InstallLogRoute();

    // State -1 means that no rectangle was stored, 1 starts the window iconized and 2 maximized;
    // with another value it stays as created.
    if (windowRect.state == -1) {
        Centre(wxBOTH);
        // On a display smaller than the window, centring would push its left or top edge, and with
        // them the menus, off the display.
        const int index = wxDisplay::GetFromWindow(this);
        // A window that lies on no display gives wxNOT_FOUND; the first display is then used.
        const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
        const wxPoint at = GetPosition();
        // Each axis is corrected by itself: with the area at (0,0), a window at (-43,40) moves to
        // (0,40).
        if (at.x < area.x || at.y < area.y) Move(std::max(at.x, area.x), std::max(at.y, area.y));
    } else if (windowRect.state == 1)
        Iconize(true);
    else if (windowRect.state == 2)
        Maximize(true);
    return true;
}

// Loads a PNG from the Images folder beside the program. The size counts just for the stock image
// that replaces a missing or damaged file; a file that loads keeps its own size.
wxBitmap ZeblinFrame::LoadImage(const wxString& name, const wxSize& size) const {
    wxBitmap bitmap;
    const wxString path = wxGetApp().GetExeFolder() + "/Images/" + name;
    if (wxFileExists(path)) {
        wxLogNull quiet;  // a damaged file falls back to the stock image below
        bitmap.LoadFile(path, wxBITMAP_TYPE_PNG);
    }
    if (!bitmap.IsOk()) bitmap = wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_TOOLBAR, size);
    return bitmap;
}

// Makes the child windows and hands them to the layout manager as panes. The toolbar is made
// before its AddPane call, and the pane layout takes effect with the Update at the end.
void ZeblinFrame::CreateLayout() {
    ZeblinApp& app = wxGetApp();
    if (app.appIcon && app.appIcon->IsOk()) SetIcon(*app.appIcon);

    // Three menu bars are made but a frame holds one at a time. Those not attached belong to
    // nobody but this class, so the destructor deletes them.
    assemblyMenuBar = CreateMenuBar(1);
    sceneMenuBar = CreateMenuBar(0);
    textMenuBar = CreateMenuBar(4);
    SetMenuBar(sceneMenuBar);

    statusBar = CreateStatusBar(2, wxSTB_DEFAULT_STYLE, 0, "status_line");
    const int widths[2] = {-1, 100};
    statusBar->SetStatusWidths(2, widths);

    CreateToolBar();
    BindToolbarCommands();

    auiManager.SetManagedWindow(this);
    auiManager.SetFlags(wxAUI_MGR_DEFAULT | wxAUI_MGR_LIVE_RESIZE);
    auiManager.AddPane(toolBar, wxAuiPaneInfo().Name("toolbar").ToolbarPane().Top());
    // The window takes ownership of its drop target.
    SetDropTarget(new ZeblinDropControl(this));

    sceneTree = new wxTreeCtrl(
        this, ID_SCENE_TREE, wxDefaultPosition, wxSize(200, -1),
        wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS | wxTR_HIDE_ROOT | wxBORDER_NONE,
        wxDefaultValidator, "treeCtrl");
    // The root is hidden by wxTR_HIDE_ROOT, so its children appear as the top level of the tree.
    sceneTreeRoot = sceneTree->AddRoot(_("Scenes"));
    sceneTreeImages = new wxImageList(20, 20);
    // The order sets the image indices: time series 0, assembly 1, line chart 2. Code that gives
    // tree items an image relies on it.
    for (const char* name : {"TimeSeries20x20.png", "Assembly20x20.png", "LineChart20x20.png"})
        sceneTreeImages->Add(LoadImage(name, wxSize(20, 20)));
    // SetImageList leaves the list with the frame, unlike AssignImageList; the destructor detaches
    // and deletes it.
    sceneTree->SetImageList(sceneTreeImages);
    auiManager.AddPane(
        sceneTree,
        wxAuiPaneInfo().Name("tree").Left().CaptionVisible(false).Gripper(false).Dockable(false).CloseButton(
            false));

    notebook =
        new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxAUI_NB_DEFAULT_STYLE | wxAUI_NB_WINDOWLIST_BUTTON | wxAUI_NB_CLOSE_ON_ALL_TABS);
    auiManager.AddPane(notebook, wxAuiPaneInfo().Name("notebook").CenterPane());

    messageLog =
        new wxListView(this, ID_MESSAGE_LOG, wxDefaultPosition, wxDefaultSize,
                       wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL, wxDefaultValidator, "listCtrl");
    // The first column is as wide as a full date and time with milliseconds in the current font,
    // plus 16 pixels of margin.
    messageLog->AppendColumn(wxString(), wxLIST_FORMAT_LEFT,
                             messageLog->GetTextExtent("4444-44-44 44:44:44.444").GetWidth() + 16);
    messageLog->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, 200 * messageLog->GetTextExtent("W").GetWidth());
    // The list starts with 200 blank rows, and logFillCount at 0 says that none of them holds a
    // message yet.
    for (int i = 0; i < 200; ++i) messageLog->InsertItem(i, wxString());
    logFillCount = 0;
    auiManager.AddPane(
        messageLog,
        wxAuiPaneInfo().Name("log").Bottom().MinSize(-1, 80).CloseButton(false).CaptionVisible(false));

    auiManager.Update();
}

// Fills the toolbar from left to right in the order of the calls. The controls are children of the
// toolbar, which deletes them; the four bitmaps made with new belong to the frame.
void ZeblinFrame::CreateToolBar() {
    toolBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_OVERFLOW);
    toolBar->SetToolBitmapSize(wxSize(32, 32));
    toolBar->SetMargins(8, 8, 8, 8);
    const wxSize big(32, 32);
    // Tools that do not fit a narrow window are listed by their labels in the overflow menu: the label
    // is the first line of the tip (the toolbar itself shows no labels).
    auto tool = [&](int id, const char* image, const wxString& tip, const wxString& help) {
        // BeforeFirst gives the whole text when there is no line break: "Zoom In\n\nKey: + (plus)"
        // is labelled "Zoom In", and "Open File" stays as it is.
        return toolBar->AddTool(id, tip.BeforeFirst('\n'), LoadImage(image, big), wxNullBitmap, wxITEM_NORMAL,
                                tip, help, nullptr);
    };
    tool(ID_OPEN_FILE, "OpenFileButton32x32.png", _("Open File"), _("Open a file."));
    tool(ID_RESET_VIEW, "HomeButton32x32.png", _("Reset View"), _("Reset to original view."));
    toolBar->AddSeparator();
    tool(ID_SETTINGS, "Gear32x32.png", _("Settings"), _("Change application and profile settings."));
    toolBar->AddSeparator();
    tool(ID_CUT_X, "CutModelX32x32.png",
         _("Cut Left.  Shift-Click to Cut Right.\n\nKeys:\n   cx:  Cut Left.\n   cX:  Cut Right.\n    i:  "
           "Invert "
           "direction."),
         _("Cut left side in the X-Plane.  Press 'i' to invert direction."));
    tool(ID_CUT_Y, "CutModelY32x32.png",
         _("Cut Bottom.  Shift-Click to Cut Top.\n\nKeys:\n   cy:  Cut Bottom.\n   cY:  Cut Top.\n    i:  "
           "Invert "
           "direction."),
         _("Cut bottom in the Y-Plane.  Press 'i' to invert direction."));
    tool(ID_CUT_Z, "CutModelZ32x32.png",
         _("Cut Front.  Shift-Click to Cut Back.\n\nKeys:\n   cz:  Cut Front.\n   cZ:  Cut Back.\n    i:  "
           "Invert "
           "direction."),
         _("Cut front in the Z-Plane.  Press 'i' to invert direction."));
    tool(ID_ZOOM_IN, "ZoomInButton32x32.png", _("Zoom In\n\nKey: + (plus)"), _("Zoom in."));
    tool(ID_ZOOM_OUT, "ZoomOutButton32x32.png", _("Zoom Out\n\nKey: - (minus)"), _("Zoom out."));

    pointSizeControl = new wxSpinCtrl(toolBar, ID_POINT_SIZE, "5", wxDefaultPosition, wxSize(50, -1),
                                      wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 1, 99, 10, "wxSpinCtrl");
    // The initial value 10 is what the control is created with; the text "5" is what shows.
    pointSizeControl->SetValue(5);
    // GTK puts both spin buttons beside the text: 50 pixels leave them no room, so the control grows
    // to the width it needs.
    const int pointSizeWidth = std::max(50, pointSizeControl->GetBestSize().x);
    // The minimum keeps the layout from shrinking the control again. A best width of 120 gives
    // 120, one of 40 gives 50.
    pointSizeControl->SetMinSize(wxSize(pointSizeWidth, -1));
    pointSizeControl->SetSize(wxSize(pointSizeWidth, -1));
    pointSizeControl->SetToolTip(_("Change point size from 1 to 99."));
    toolBar->AddControl(pointSizeControl, wxString());
    toolBar->AddSeparator();

    // These four are kept as members, while the other tools' images are temporaries that the
    // toolbar copies. The destructor deletes them.
    playBitmap = new wxBitmap(LoadImage("PlayAnimationButton32x32.png", big));
    stopBitmap = new wxBitmap(LoadImage("StopAnimationButton32x32.png", big));
    lockBitmap = new wxBitmap(LoadImage("LockButton32x32.png", big));
    lockOnBitmap = new wxBitmap(LoadImage("LockButtonRed32x32.png", big));

    tool(ID_PREV_FRAME, "PrevSceneButton32x32.png", _("Previous frame"), _("Show previous frame in series."));
    // The returned item belongs to the toolbar: playTool and synchronizeTool must not be deleted,
    // nor used once the toolbar is gone.
    playTool = toolBar->AddTool(ID_PLAY, _("Play Animation"), *playBitmap, wxNullBitmap, wxITEM_NORMAL,
                                _("Play Animation"), _("Play back a series of scenes."), nullptr);
    tool(ID_NEXT_FRAME, "NextSceneButton32x32.png", _("Next frame"), _("Show next frame in series."));
    synchronizeTool =
        toolBar->AddTool(ID_SYNCHRONIZE, _("Synchronize scenes"), *lockBitmap, wxNullBitmap, wxITEM_CHECK,
                         _("Synchronize scenes"), _("Synchronize multiple scenes while scrolling."), nullptr);
    toolBar->AddSeparator();

    auto label = [&](const wxString& word) {
        toolBar->AddControl(new wxStaticText(toolBar, wxID_ANY, " " + word + " ", wxDefaultPosition,
                                             wxDefaultSize, 0, "staticText"),
                            wxString());
    };
    label(_("Field:"));
    fieldChoice = new wxChoice(toolBar, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxArrayString(), 0,
                               wxDefaultValidator, "choice");
    toolBar->AddControl(fieldChoice, wxString());
    label(_("Filter:"));
    // The drop-down is filled here from the filter history, so ReadSettings has to load that
    // history before the frame is created, as OnInit does.
    filterBox = new wxComboBox(toolBar, ID_FILTER_BOX, wxString(), wxDefaultPosition, wxSize(220, -1),
                               FilterHistoryItems(), wxCB_DROPDOWN | wxTE_PROCESS_ENTER, wxDefaultValidator,
                               "comboBox");
    filterBox->SetToolTip(_("Press ENTER to activate a new expression."));
    toolBar->AddControl(filterBox, wxString());
    auto* clear = new wxBitmapButton(
        toolBar, ID_CLEAR_FILTER, wxArtProvider::GetBitmap(wxART_DELETE, wxART_TOOLBAR, wxSize(16, 16)),
        wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "button");
    clear->SetToolTip(_("Clear Filter"));
    toolBar->AddControl(clear, wxString());
    // Realize computes the layout of the tools added so far, so it comes after the last of them.
    toolBar->Realize();
}

// Deletes from the last page down, so no remaining page changes its index, and asks for the count
// anew each round. Without a notebook there is nothing to do, and the result is true as well.
bool ZeblinFrame::DestroyPages() {
    if (!notebook) return true;
    // Pages go first: a scene's destructor still calls back into the frame (tree, log, dialogs).
    while (notebook->GetPageCount() > 0) notebook->DeletePage(notebook->GetPageCount() - 1);
    return true;
}

// Takes things down in order of dependence: the timer first, so that no tick reaches a
// half-destroyed frame, then the pages, then the dialogs their scenes may still call, and last the
// layout manager.
ZeblinFrame::~ZeblinFrame() {
    browserTimer.Stop();
    DestroyPages();
    DestroyDialog(extrusionDialog);
    DestroyDialog(revolutionDialog);
    DestroyDialog(reportSettingsDialog);
    DestroyDialog(planeCutDialog);
    DestroyDialog(volumeCutDialog);
    DestroyDialog(editGeometryDialog);
    DestroyDialog(openFileOptionsDialog);
    DestroyDialog(openImageOptionsDialog);
    DestroyDialog(setupDialog);
    // Emptied here, while the frame is still whole, because deleting items sends tree events that
    // travel up to it.
    if (sceneTree) sceneTree->DeleteAllItems();
    DestroyFileBrowser();
    // The toolkit's frame deletes its attached menu bar itself, so deleting that one here would
    // free it twice. With the scene bar attached, the assembly and text bars are deleted here.
    wxMenuBar* attached = GetMenuBar();
    for (wxMenuBar** bar : {&assemblyMenuBar, &sceneMenuBar, &textMenuBar})
        if (*bar != attached) DeleteOwned(*bar);
    DeleteOwned(lockOnBitmap);
    DeleteOwned(lockBitmap);
    DeleteOwned(playBitmap);
    DeleteOwned(stopBitmap);
    // The tree must let go of the images before the list is deleted, because the tree itself is
    // destroyed later, with the frame's children.
    if (sceneTree) sceneTree->SetImageList(nullptr);
    DeleteOwned(sceneTreeImages);
    RemoveLogRoute();
    // The manager has hooked itself into the frame's event handling and has to be unhooked before
    // the frame is destroyed.
    auiManager.UnInit();
}

// Null before the layout exists, when no tab is open, or when the selected page is not a
// ScenePanel. Callers such as AfterMessageBox test for it.
ScenePanel* ZeblinFrame::GetCurrentPage() const {
    if (!notebook) return nullptr;
    const int sel = notebook->GetSelection();
    if (sel == wxNOT_FOUND) return nullptr;
    return dynamic_cast<ScenePanel*>(notebook->GetPage(sel));
}

// Null for a text page too. The scene stays owned by its page, so the pointer must not be kept
// beyond the page's life.
Scene3D* ZeblinFrame::GetCurrentScene() const {
    ScenePanel* page = GetCurrentPage();
    return page && page->pageKind != ScenePanel::TextPage ? page->scene.get() : nullptr;
}

// Returns false when the page has no text editor; OnClose takes false after a Yes as a reason not
// to close. The path question is passed in as a function, so that this frame becomes the parent of
// its dialog.
bool ZeblinFrame::SaveTextFile(ScenePanel* page, bool asNewFile) {
    if (!page || !page->textEditor) return false;
    return TextPage::SavePage(page->textEditor, page->file, asNewFile, ZeblinApp::GetMostRecentFolder(),
                              [this](const wxString& folder, const wxString& name) {
                                  return TextPage::AskSaveAsPath(this, folder, name);
                              });
}

// The counterpart of the save question for an end by signal: each modified text page is handed to
// KeepUnsavedText with the documents folder, and nobody is asked. An empty result means failure,
// which is reported while the loop goes on to the next page.
void ZeblinFrame::KeepUnsavedTextPages() {
    if (!notebook) return;
    for (size_t i = 0; i < notebook->GetPageCount(); ++i) {
        auto* page = dynamic_cast<ScenePanel*>(notebook->GetPage(i));
        if (!page || page->pageKind != ScenePanel::TextPage || !page->textEditor ||
            !page->textEditor->IsModified())
            continue;
        const wxString name = page->file.GetFullPath().empty() ? _("Untitled") : page->file.GetFullPath();
        const wxString kept =
            TextPage::KeepUnsavedText(page->textEditor, page->file, wxGetApp().documentsFolder);
        // The window is going: the terminal that sent the signal is where this can still be read.
        const wxString line =
            kept.empty() ? wxString::Format(_("The unsaved text of '%s' could not be kept."), name)
                         : wxString::Format(_("The unsaved text of '%s' was kept in '%s'."), name, kept);
        std::fprintf(stderr, "%s\n", line.utf8_str().data());
    }
    std::fflush(stderr);
}

// Runs in two stages. Up to the setting of closing, the user can still call the close off; after
// it the state is stored and the window destroyed without a way back. Pages saved before a Cancel
// on a later page stay saved.
void ZeblinFrame::OnClose(wxCloseEvent& event) {
    if (wxGetApp().EndingOnSignal()) KeepUnsavedTextPages();
    if (notebook && !wxGetApp().EndingOnSignal()) {
        for (size_t i = 0; i < notebook->GetPageCount(); ++i) {
            auto* page = dynamic_cast<ScenePanel*>(notebook->GetPage(i));
            if (!page || page->pageKind != ScenePanel::TextPage || !page->textEditor ||
                !page->textEditor->IsModified())
                continue;
            const wxString name = page->file.GetFullPath().empty() ? _("Untitled") : page->file.GetFullName();
            const int answer = AskSave(
                wxString::Format(_("File '%s' has been modified.  Do you want to save the changes?"), name),
                _("File Changed"));
            // No falls through and gives up the changes. Cancel stops, and so does a Yes whose
            // save fails or is abandoned, since the text would otherwise be lost.
            bool stop = answer == wxCANCEL;
            if (answer == wxYES && !SaveTextFile(page, false)) stop = true;
            if (stop) {
                // A close that cannot be refused goes ahead all the same; the break just ends the
                // questions for the remaining pages.
                if (event.CanVeto()) {
                    event.Veto();
                    return;
                }
                break;
            }
        }
    }

    // From here on the cut dialogs are no longer created on demand, so clean-up that asks for one
    // gets null unless it already exists.
    closing = true;
    ZeblinApp& app = wxGetApp();
    // Nobody answers a box of the window's clean-up, nor one queued for the window at the last moment.
    app.MainWindowClosed();
    wxFileConfig* config = app.settings;

    // The rectangle at this moment; WindowPositionToWrite decides between it and the one read at
    // start.
    WindowRect current;
    current.x = GetPosition().x;
    current.y = GetPosition().y;
    current.width = GetSize().x;
    current.height = GetSize().y;
    current.state = messageLog ? 0 : -1;
    current.logHeight = messageLog ? messageLog->GetSize().y : 80;
    wxString text;
    if (config && WindowPositionToWrite(windowRect, current, IsIconized(), IsMaximized(), &text))
        config->Write("/General/WindowPosition", text);

    if (config) {
        // The cast of a null pointer is null, so when the options dialog was never made the stored
        // choice stays as it was.
        if (auto* options = dynamic_cast<OpenFileOptionsDialog*>(openFileOptionsDialog))
            config->Write("/Activity/OpenView",
                          options->assemblyRadio->GetValue() ? "Assembly" : "Time Series");
        config->Write("/Activity/OpenFileFilterIndex", app.openFileFilterIndex);
        const int shown = fileBrowser ? 1 : 0;
        // A hidden browser has no panel to measure, so the width known from the settings is
        // written again: hidden at 240 gives "0 240", which ReadSettings turns back into the same
        // two values.
        const int width = fileBrowserPanel ? fileBrowserPanel->GetSize().x : app.fileBrowserWidth;
        config->Write("/General/ShowFileBrowser", wxString::Format("%d %d", shown, width));
    }
    // Destroy puts the deletion off until pending events are handled, so returning from this
    // handler is still valid. The settings file itself is written later, in OnExit.
    Destroy();
}

// Calls OnClose directly with a close event of its own. The veto is allowed, so a Cancel at the
// save question leaves the program running.
void ZeblinFrame::OnMenuExit(wxCommandEvent&) {
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, GetId());
    close.SetEventObject(this);
    close.SetCanVeto(true);
    OnClose(close);
}

// Gives "Default" both without a settings object and when the key is missing.
wxString ZeblinFrame::GetActiveProfileName() const {
    wxString name = "Default";
    if (wxGetApp().settings) wxGetApp().settings->Read("/Activity/Profile", &name, "Default");
    return name;
}

void ZeblinFrame::PlaceCutDialog(wxDialog* dialog) {
    // Near the top-left corner of the pages, so that it covers neither the menu bar nor the toolbar
    // nor the tabs: a corner of the view, the same for every cut until the user moves it.
    wxWindow* area = notebook && notebook->GetCurrentPage() ? notebook->GetCurrentPage() : notebook;
    // Starts from the current page, else the notebook, else the frame itself, in screen
    // coordinates as Move needs them for a top-level window.
    const wxPoint corner = (area ? area->GetScreenPosition() : GetScreenPosition()) + wxPoint(10, 10);
    int screen = wxDisplay::GetFromWindow(this);
    const wxRect bounds = wxDisplay(screen == wxNOT_FOUND ? 0u : unsigned(screen)).GetClientArea();
    const wxSize size = dialog->GetSize();
    // Keeps the dialog on the display: on one spanning 0 to 1919, a corner at 1700 and a width of
    // 400 give 1519. The outer max wins for a dialog wider than the display, so its left and top
    // edges stay visible.
    dialog->Move(std::max(bounds.x, std::min(corner.x, bounds.GetRight() - size.x)),
                 std::max(bounds.y, std::min(corner.y, bounds.GetBottom() - size.y)));
}

// One dialog of each kind per frame: made on the first call that may create it, then kept where the
// user leaves it; destroyed with the frame.
CutPlaneDialog* ZeblinFrame::GetPlaneCutDialog(bool create) {
    // The result is null when no dialog exists and create is false or the frame is closing, so
    // callers must test it. An existing dialog is returned even while closing.
    if (!planeCutDialog && create && !closing) {
        planeCutDialog = new CutPlaneDialog(this, 10000, _("Plane Cut"));
        PlaceCutDialog(planeCutDialog);
    }
    // The cast is unchecked: planeCutDialog must hold nothing but a CutPlaneDialog.
    return static_cast<CutPlaneDialog*>(planeCutDialog);
}

// Follows the same rules as GetPlaneCutDialog, with its own pointer; the two dialogs can exist
// side by side and start at the same corner.
CutVolumeDialog* ZeblinFrame::GetVolumeCutDialog(bool create) {
    if (!volumeCutDialog && create && !closing) {
        volumeCutDialog = new CutVolumeDialog(this, 10000, _("Volume Cut"));
        PlaceCutDialog(volumeCutDialog);
    }
    return static_cast<CutVolumeDialog*>(volumeCutDialog);
}

// Hands out the dialog as the CutPlaneTool it also is, so that callers need not know the dialog
// class. Null stays null through the conversion.
CutPlaneTool* ZeblinFrame::GetPlaneCutTool(bool create) {
    return GetPlaneCutDialog(create);
}

// With create true this may make and place the dialog; pass false just to find out whether there
// is one.
CutVolumeTool* ZeblinFrame::GetVolumeCutTool(bool create) {
    return GetVolumeCutDialog(create);
}
