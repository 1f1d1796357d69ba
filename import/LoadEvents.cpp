/*
 * Routes load events from any thread to one of three places: an installed sink, which takes them
 * all, else the host's event queue, else an error box on the GUI thread. The sink is shared state,
 * read and replaced only under one mutex.
 */
#include "import/LoadEvents.h"

#include <mutex>

#include <wx/app.h>

#include "base/FrameEvents.h"
#include "base/AppBase.h"
#include "scene/SceneHost.h"

namespace {

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

LoadEventSink& Sink() {
    static LoadEventSink sink;
    return sink;
}

}  // namespace

void PostLoadEvent(LoadEvent event, const void* page, const wxString& text, SceneHost* host) {
    // The sink is copied under the lock and called after its release, so it may itself post events
    // or replace the sink without deadlock. A sink just replaced can therefore still get a call
    // already under way.
    LoadEventSink sink;
    {
        std::lock_guard<std::mutex> lock(SinkMutex());
        sink = Sink();
    }
    if (sink) {
        sink(event, page, text);
        return;
    }
    if (host) {
        // Every route below only queues: safe from any thread. The string is copied deeply because
        // the event crosses threads.
        auto* frame = dynamic_cast<wxEvtHandler*>(host);
        // Returns false when the host is no wxEvtHandler; only ErrorMessage acts on that, by
        // falling back to the box below.
        auto queue = [frame](wxEventType type, const wxString& s) {
            if (!frame) return false;
            auto* e = new wxCommandEvent(type, 0);
            e->SetString(wxString(s.wc_str()));
            frame->QueueEvent(e);
            return true;
        };
        switch (event) {
            case LoadEvent::PageStatus:
                host->PostPageStatus(static_cast<ScenePanel*>(const_cast<void*>(page)), text);
                return;
            case LoadEvent::SyncUI:
                host->PostSyncUI();
                return;
            case LoadEvent::LoadFinished:
                queue(EVT_LOAD_FINISHED, wxString());
                return;
            case LoadEvent::ErrorMessage:
                if (queue(EVT_ERROR_MESSAGE, text)) return;
                break;
        }
    }
    // Without a frame an error still reaches the user, from the GUI thread.
    if (event == LoadEvent::ErrorMessage && wxTheApp) {
        wxString copy = text;
        wxTheApp->CallAfter([copy] { AppBase::ShowError(nullptr, copy, _("Error")); });
    }
}

// The returned function keeps the bare host pointer, so the host must outlive it.
std::function<void(const wxString& message)> LoadErrorRoute(SceneHost* host) {
    return
        [host](const wxString& message) { PostLoadEvent(LoadEvent::ErrorMessage, nullptr, message, host); };
}

// Passing the returned sink back in restores the earlier route; an empty one restores the standard
// route.
LoadEventSink SetLoadEventSink(LoadEventSink sink) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    LoadEventSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}
