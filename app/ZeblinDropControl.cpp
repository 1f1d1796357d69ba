/*
 * Passes an accepted drop on to the frame as a queued event carrying the file names.
 */
#include "app/ZeblinDropControl.h"

#include "base/FrameEvents.h"
#include "app/OpenDataRules.h"
#include "app/ZeblinApp.h"

ZeblinDropControl::ZeblinDropControl(wxEvtHandler* frame) : frame_(frame) {}

bool ZeblinDropControl::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) {
    if (files.empty()) return true;
    if (!AcceptDroppedFiles(files, wxGetApp().supportedExtensions)) return false;
    auto* event = new wxCommandEvent(EVT_OPEN_DROPPED_FILES, 0);
    // The event does not delete its client data: the receiver has to.
    event->SetClientData(new wxArrayString(files));
    wxQueueEvent(frame_, event);
    return true;
}
