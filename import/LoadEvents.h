#pragma once

#include <functional>

#include <wx/string.h>

// What a load tells the main frame. All of these are safe from any thread.
enum class LoadEvent {
    PageStatus,    // text for the page's status field
    ErrorMessage,  // an error box the frame shows (EVT_ERROR_MESSAGE)
    LoadFinished,  // a loader thread ended (EVT_LOAD_FINISHED)
    SyncUI,        // field controls and menus need refreshing
};

// page is the page (or scene) the event is about; null for frame-wide events.
using LoadEventSink = std::function<void(LoadEvent event, const void* page, const wxString& text)>;

void PostLoadEvent(LoadEvent event, const void* page, const wxString& text = wxString());

// Replaces the route of load events (the frame installs its event posting; tests a recorder). With no
// route, error texts are shown as boxes on the GUI thread and other events are dropped.
LoadEventSink SetLoadEventSink(LoadEventSink sink);
