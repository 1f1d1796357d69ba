#pragma once

#include <functional>

#include <wx/string.h>

class SceneHost;

// What a load tells the main frame. All of these are safe from any thread.
enum class LoadEvent {
    PageStatus,    // text for the page's status field
    ErrorMessage,  // an error box the frame shows (EVT_ERROR_MESSAGE)
    LoadFinished,  // a loader thread ended (EVT_LOAD_FINISHED)
    SyncUI,        // field controls and menus need refreshing
};

// page is the page (or scene) the event is about; null for frame-wide events.
using LoadEventSink = std::function<void(LoadEvent event, const void* page, const wxString& text)>;

// With a host (the main frame of the page), the standard route posts the frame's own events to it.
void PostLoadEvent(LoadEvent event, const void* page, const wxString& text = wxString(),
                   SceneHost* host = nullptr);

// The route of a reader reporter's errors off the GUI thread (StandardReaderReporter): each text
// becomes an ErrorMessage event to the host.
std::function<void(const wxString& message)> LoadErrorRoute(SceneHost* host);

// Replaces the route of load events (tests install a recorder). With no route, events go to the host
// given with them as the frame's events (page status, EVT_ERROR_MESSAGE, EVT_LOAD_FINISHED,
// EVT_SYNC_UI); without a host, error texts are shown as boxes on the GUI thread and other events
// are dropped.
LoadEventSink SetLoadEventSink(LoadEventSink sink);
