/*
 * Defines the frame's event types, keeps colour names alive for events that carry bare pointers,
 * and queues EVT_SYNC_UI.
 */
#include "base/FrameEvents.h"

#include <mutex>
#include <set>
#include <string>

#include <wx/string.h>

wxDEFINE_EVENT(EVT_FIELD_SELECTED, wxCommandEvent);
wxDEFINE_EVENT(EVT_LOG_MESSAGE, wxCommandEvent);
wxDEFINE_EVENT(EVT_ERROR_MESSAGE, wxCommandEvent);
wxDEFINE_EVENT(EVT_LOAD_FINISHED, wxCommandEvent);
wxDEFINE_EVENT(EVT_OPEN_DROPPED_FILES, wxCommandEvent);
wxDEFINE_EVENT(EVT_FOLDER_SELECTED, wxCommandEvent);
wxDEFINE_EVENT(EVT_REDRAW_SCENE, wxCommandEvent);
wxDEFINE_EVENT(EVT_PAGE_STATUS, wxCommandEvent);
wxDEFINE_EVENT(EVT_SYNC_UI, wxCommandEvent);

const char* InternColourName(const wxString& colour) {
    if (colour.empty()) return nullptr;
    static std::mutex mutex;
    static std::set<std::string> names;  // node-based: the c_str() of an element never moves
    std::lock_guard<std::mutex> lock(mutex);
    // For a name already in the set, insert returns the existing element, hence the same pointer.
    // Nothing is ever erased, so pointers handed out stay valid.
    return names.insert(colour.utf8_string()).first->c_str();
}

void PostSyncUI(wxEvtHandler* frame) {
    if (!frame) return;
    // The queue takes ownership of the event and deletes it after handling.
    frame->QueueEvent(new wxCommandEvent(EVT_SYNC_UI, 0));
}
