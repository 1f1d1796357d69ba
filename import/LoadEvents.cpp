#include "import/LoadEvents.h"

#include <mutex>

#include <wx/app.h>

#include "app/ZeblinApp.h"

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

void PostLoadEvent(LoadEvent event, const void* page, const wxString& text) {
    LoadEventSink sink;
    {
        std::lock_guard<std::mutex> lock(SinkMutex());
        sink = Sink();
    }
    if (sink) {
        sink(event, page, text);
        return;
    }
    // Without a frame an error still reaches the user, from the GUI thread.
    if (event == LoadEvent::ErrorMessage && wxTheApp) {
        wxString copy = text;
        wxTheApp->CallAfter([copy] { ZeblinApp::ShowError(nullptr, copy, _("Error")); });
    }
}

LoadEventSink SetLoadEventSink(LoadEventSink sink) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    LoadEventSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}
