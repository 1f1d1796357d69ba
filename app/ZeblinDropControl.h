#pragma once

#include <wx/dnd.h>

class wxEvtHandler;

// The main window's file drop target: a drop is taken when every file has a supported extension, and
// then posted to the frame as EVT_OPEN_DROPPED_FILES, so the drop ends before the files open.
class ZeblinDropControl : public wxFileDropTarget {
  public:
    explicit ZeblinDropControl(wxEvtHandler* frame);

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

  private:
    wxEvtHandler* frame_;  // not owned; the window this target belongs to
};
