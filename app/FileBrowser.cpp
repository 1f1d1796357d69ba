// The file browser pane and the frame's handlers of its events.
#include "app/FileBrowser.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>

#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/fswatcher.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include "base/FrameEvents.h"
#include "base/LogMessages.h"
#include "app/OpenDataRules.h"
#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"
#include "platform/MountWatch.h"

ZeblinFileBrowserPanel::ZeblinFileBrowserPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                               const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name) {}

// The panel owns the watcher through a raw pointer, so destroying the pane also ends the watching
// of its folder.
ZeblinFileBrowserPanel::~ZeblinFileBrowserPanel() {
    delete watcher;
    watcher = nullptr;
}

ZeblinFileBrowser::ZeblinFileBrowser(wxWindow* parent, wxWindowID id, const wxString& dir, const wxPoint& pos,
                                     const wxSize& size, long style, const wxString& filter,
                                     int defaultFilter, const wxString& name)
    : wxGenericDirCtrl(parent, id, dir, pos, size, style, filter, defaultFilter, name) {
    // Before the control's own handler lists the folder.
    Bind(wxEVT_TREE_ITEM_EXPANDING, &ZeblinFileBrowser::OnExpanding, this);
    // The start folder was listed while the control was made.
    NoteUnreadableFolder(dir);
}

ZeblinFileBrowser::~ZeblinFileBrowser() = default;

void ZeblinFileBrowser::OnExpanding(wxTreeEvent& event) {
    // Skipping lets the control's own handler run afterwards; without it the folder would not be
    // filled.
    event.Skip();
    if (event.GetItem().IsOk()) NoteUnreadableFolder(GetPath(event.GetItem()));
}

// Opens the directory just to learn whether it can be read. The set holds the folders already
// reported: a readable folder leaves it, so a later failure is logged again. Empty paths, files
// and vanished folders are ignored.
void ZeblinFileBrowser::NoteUnreadableFolder(const wxString& folder) {
    if (folder.empty() || !wxDirExists(folder)) return;
    DIR* listing = opendir(folder.fn_str());
    // errno is saved at once, because any later library call may overwrite it.
    const int error = listing ? 0 : errno;
    if (listing) closedir(listing);
    if (!error) {
        unreadable_.erase(folder);
        return;
    }
    // The insertion doubles as the test: it reports false for a folder already in the set, which
    // keeps repeated expansions from repeating the log line.
    if (!unreadable_.insert(folder).second) return;
    PostLogMessage(wxString::Format(_("The folder '%s' cannot be read: %s."), folder,
                                    wxString::FromUTF8(std::strerror(error))),
                   "YELLOW");
}

void ZeblinFileBrowser::RelistAt(const wxString& path) {
    // Collapsing comes first because it drops the listed children; expanding a folder that is
    // already open would keep the old listing.
    CollapsePath(path);
    ExpandPath(path);
}

// Every new change moves lastChange forward, so a steady burst keeps postponing the refresh. A gap
// of 999 ms is not yet due, 1000 ms is. Invalid times are turned away before the subtraction,
// which needs two valid dates.
bool BrowserRefreshDue(bool changed, const wxDateTime& lastChange, const wxDateTime& now) {
    if (!changed || !lastChange.IsValid() || !now.IsValid()) return false;
    return (now - lastChange).GetMilliseconds() > 999;
}

// ---- The frame's side ---------------------------------------------------------------------------------

void ZeblinFrame::CreateFileBrowser() {
    // An existing pane is kept, so a repeated call neither builds a second one nor binds the
    // handlers twice.
    if (fileBrowserPanel) return;
    ZeblinApp& app = wxGetApp();
    fileBrowserPanel =
        new ZeblinFileBrowserPanel(this, wxID_ANY, wxDefaultPosition, wxSize(app.fileBrowserWidth, -1),
                                   wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    auto* column = new wxBoxSizer(wxVERTICAL);
    fileBrowserPanel->SetSizer(column);
    column->Add(new wxStaticText(fileBrowserPanel, wxID_ANY, _("Recent Folders:"), wxDefaultPosition,
                                 wxDefaultSize, 0, "staticText"),
                0, 0, 0);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    column->Add(row, 0, wxEXPAND);

    const std::vector<wxString> folders = ZeblinApp::GetRecentFolders();
    recentFolderChoice =
        new wxChoice(fileBrowserPanel, wxID_ANY, wxDefaultPosition, wxSize(app.fileBrowserWidth, -1),
                     wxArrayString(), 0, wxDefaultValidator, "choice");
    for (const wxString& folder : folders) recentFolderChoice->Append(folder);
    ZeblinApp::SetRecentFolderChoice(recentFolderChoice);
    row->Add(recentFolderChoice, 1, wxEXPAND);

    const wxString filter = DataFileFilter();
    // The index is kept in the application between panes, so it is brought into the range of the
    // filter before the control receives it.
    app.openFileFilterIndex = ClampFilterIndex(app.openFileFilterIndex, filter);
    // The most recent folder may have been deleted or unmounted since it was stored; the tree then
    // starts at the root.
    const wxString start = !folders.empty() && wxDirExists(folders.front()) ? folders.front() : wxString("/");
    // Made with a real size: the control lays out its tree and type list at once, and a default size
    // leaves the tree a negative height, which GTK refuses with a critical warning. The sizer gives it
    // the pane's size afterwards.
    fileBrowser = new ZeblinFileBrowser(
        fileBrowserPanel, wxID_ANY, start, wxDefaultPosition, wxSize(app.fileBrowserWidth, 300),
        wxDIRCTRL_SELECT_FIRST | wxDIRCTRL_SHOW_FILTERS | wxDIRCTRL_EDIT_LABELS | wxDIRCTRL_MULTIPLE, filter,
        app.openFileFilterIndex, "treeCtrl");
    column->Add(fileBrowser, 1, wxEXPAND);
    fileBrowserPanel->Fit();

    if (!folders.empty()) {
        recentFolderChoice->SetSelection(0);
        fileBrowser->SetPath(folders.front());
        // A copy, because the deferred call below runs after this method has returned and its
        // folder list is gone.
        const wxString folder = folders.front();
        // The watcher needs a running event loop; at start-up the pane is built before the loop runs.
        if (wxEventLoopBase::GetActive())
            WatchBrowserFolder(folder, wxFSW_EVENT_CREATE | wxFSW_EVENT_DELETE);
        else
            CallAfter(
                [this, folder] { WatchBrowserFolder(folder, wxFSW_EVENT_CREATE | wxFSW_EVENT_DELETE); });
        Bind(EVT_FOLDER_SELECTED, &ZeblinFrame::OnRecentFolderSelected, this);
    }

    auiManager.AddPane(fileBrowserPanel, wxAuiPaneInfo()
                                             .Name("browser")
                                             .Right()
                                             .CaptionVisible(false)
                                             .Gripper(false)
                                             .Resizable(true)
                                             .Dockable(true)
                                             .CloseButton(false));
    auiManager.Update();

    // The control has a filter list only when it was created with filters shown, hence the test.
    if (wxWindow* list = fileBrowser->GetFilterListCtrl())
        list->Bind(wxEVT_CHOICE, &ZeblinFrame::OnBrowserFilterChanged, this);
    mountWatch = std::make_unique<platform::MountWatch>();
}

// Undoes CreateFileBrowser and keeps the pane's width for the next one. The application's pointer
// to the choice is cleared and the pane detached from the layout manager before the windows go, so
// neither is left with a destroyed window. The members are then set to null, which the event
// handlers and the timer test before they touch the browser.
void ZeblinFrame::DestroyFileBrowser() {
    if (!fileBrowserPanel) return;
    wxGetApp().fileBrowserWidth = fileBrowserPanel->GetSize().x;
    Freeze();
    Unbind(EVT_FOLDER_SELECTED, &ZeblinFrame::OnRecentFolderSelected, this);
    ZeblinApp::SetRecentFolderChoice(nullptr);
    auiManager.DetachPane(fileBrowserPanel);
    fileBrowserPanel->Destroy();
    recentFolderChoice = nullptr;
    fileBrowser = nullptr;
    fileBrowserPanel = nullptr;
    mountWatch.reset();
    Thaw();
}

void ZeblinFrame::OnBrowserFileActivated(wxTreeEvent& event) {
    auto* browser = dynamic_cast<ZeblinFileBrowser*>(event.GetEventObject());
    // The event may name the inner tree control as its source instead of the browser, in which
    // case the cast gives null and the frame's own browser is used.
    if (!browser) browser = fileBrowser;
    if (!browser) return;
    auto* files = new wxArrayString;
    browser->GetPaths(*files);
    wxGetApp().openFileFilterIndex = browser->GetFilterIndex();
    OpenDataFiles(files, false);
}

void ZeblinFrame::OnBrowserFilterChanged(wxCommandEvent& event) {
    const int index = event.GetSelection();
    wxGetApp().openFileFilterIndex = index;
    if (!fileBrowser) return;
    fileBrowser->SetFilterIndex(index);
    // Read before the selection is cleared, since the control derives its path from the selected
    // item.
    const wxString path = fileBrowser->GetPath();
    fileBrowser->UnselectAll();
    fileBrowser->RelistAt(path);
}

void ZeblinFrame::OnRecentFolderChoice(wxCommandEvent& event) {
    // The table's choice entry is there for the "Recent Folders:" choice only; other choices' events
    // that reach the frame are not folders.
    if (!recentFolderChoice || event.GetEventObject() != recentFolderChoice) {
        event.Skip();
        return;
    }
    // The repaint happens immediately, while the folder change is queued and handled once control
    // is back in the event loop. The closed choice is thus drawn before a possibly slow listing
    // starts. The queue takes ownership of the posted event.
    Refresh();
    Update();
    auto* posted = new wxCommandEvent(EVT_FOLDER_SELECTED, 0);
    posted->SetString(event.GetString());
    wxQueueEvent(this, posted);
}

void ZeblinFrame::OnRecentFolderSelected(wxCommandEvent& event) {
    if (!fileBrowser) return;
    const wxString folder = event.GetString();
    ZeblinApp::AddRecentFolder(folder);
    fileBrowser->UnselectAll();
    fileBrowser->SetPath(folder);
    WatchBrowserFolder(folder, wxFSW_EVENT_CREATE | wxFSW_EVENT_DELETE | wxFSW_EVENT_RENAME);
}

// Points the single watcher at one folder, creating it on first use with the frame as receiver of
// its events. The pane is tested again because a deferred call from CreateFileBrowser may arrive
// after the pane was removed.
void ZeblinFrame::WatchBrowserFolder(const wxString& folder, int events) {
    if (!fileBrowserPanel || !wxEventLoopBase::GetActive()) return;
    if (!fileBrowserPanel->watcher) {
        fileBrowserPanel->watcher = new wxFileSystemWatcher;
        fileBrowserPanel->watcher->SetOwner(this);
    }
    // Earlier folders are dropped even when the new one does not exist; in that case nothing is
    // watched.
    fileBrowserPanel->watcher->RemoveAll();
    // DirName marks the whole path as a directory; a plain wxFileName would take its last part for
    // a file name.
    if (wxDirExists(folder)) fileBrowserPanel->watcher->Add(wxFileName::DirName(folder), events);
}

// Only records the change, and OnTimer does the listing. Several events in a row overwrite each
// other, so the refresh uses the path and time of the last one.
void ZeblinFrame::OnFileSystemChanged(wxFileSystemWatcherEvent& event) {
    if (!fileBrowser) return;
    fileBrowser->lastChangePath = event.GetPath();
    fileBrowser->lastChangeTime = wxDateTime::UNow();
    fileBrowser->changed = true;
}

void ZeblinFrame::OnTimer(wxTimerEvent&) {
    if (!fileBrowser) return;
    if (BrowserRefreshDue(fileBrowser->changed, fileBrowser->lastChangeTime, wxDateTime::UNow())) {
        fileBrowser->UnselectAll();
        fileBrowser->RelistAt(fileBrowser->lastChangePath.GetFullPath());
        // Cleared so that later ticks do not list the folder again until another change arrives.
        fileBrowser->changed = false;
    }
    // Drives: a change of the mount table lists the current folder anew.
    if (mountWatch && mountWatch->Changed()) {
        fileBrowser->RelistAt(fileBrowser->GetPath());
        // The second argument makes this a no-op when a yield is already in progress, instead of
        // an error.
        wxSafeYield(nullptr, true);
    }
}
