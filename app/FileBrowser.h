#pragma once

#include <memory>
#include <set>

#include <wx/datetime.h>
#include <wx/dirctrl.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/treebase.h>

#include <wx/fswatcher.h>

// The file browser pane of the main frame: a "Recent Folders:" choice over a directory tree with the
// data-file filter. The frame builds and removes it (ZeblinFrame::CreateFileBrowser) and handles its
// events.
class ZeblinFileBrowserPanel : public wxPanel {
  public:
    ZeblinFileBrowserPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name);
    ~ZeblinFileBrowserPanel() override;

    wxFileSystemWatcher* watcher = nullptr;  // owned; null until created
};

// The tree of the pane. It remembers the last file-system change so that the frame's timer refreshes
// the listing once a burst of changes has settled.
class ZeblinFileBrowser : public wxGenericDirCtrl {
  public:
    ZeblinFileBrowser(wxWindow* parent, wxWindowID id, const wxString& dir, const wxPoint& pos,
                      const wxSize& size, long style, const wxString& filter, int defaultFilter,
                      const wxString& name);
    ~ZeblinFileBrowser() override;

    // Lists the folder at the path anew: collapses the tree there and expands it again.
    void RelistAt(const wxString& path);

    wxFileName lastChangePath;
    wxDateTime lastChangeTime;  // invalid until the first change
    bool changed = false;

  private:
    // The tree lists a folder it cannot read as empty: one log line says why, once for each folder
    // until it can be read again.
    void NoteUnreadableFolder(const wxString& folder);
    void OnExpanding(wxTreeEvent& event);

    std::set<wxString> unreadable_;
};

// True when a change is pending and more than 999 ms have passed since it.
bool BrowserRefreshDue(bool changed, const wxDateTime& lastChange, const wxDateTime& now);
