#include "app/ZeblinApp.h"

#include <mutex>

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "app/ZeblinFrame.h"
#include "scene/ScenePanel.h"

namespace {

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

MessageSink& Sink() {
    static MessageSink sink;
    return sink;
}

void ShowModalBox(MessageKind kind, wxWindow* parent, const wxString& message, const wxString& caption) {
    long style = wxOK;
    switch (kind) {
        case MessageKind::Error:
            style |= wxICON_ERROR;
            break;
        case MessageKind::Warning:
            style |= wxICON_WARNING;
            break;
        case MessageKind::Info:
            style |= wxICON_INFORMATION;
            break;
    }
    if (!parent && wxTheApp) parent = wxTheApp->GetTopWindow();
    wxMessageDialog dlg(parent, message, caption, style);
    dlg.ShowModal();
}

}  // namespace

std::recursive_mutex& ZeblinApp::AppLock() {
    static std::recursive_mutex lock;
    return lock;
}

MessageSink ZeblinApp::SetMessageSink(MessageSink sink) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    MessageSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

struct ZeblinApp::DeferredMessages::Box {
    MessageKind kind;
    wxWindow* parent;
    wxString message;
    wxString caption;
};

namespace {
thread_local std::vector<ZeblinApp::DeferredMessages::Box>* deferredBoxes = nullptr;
}

ZeblinApp::DeferredMessages::DeferredMessages() : queue_(new std::vector<Box>), previous_(deferredBoxes) {
    deferredBoxes = queue_;
}

ZeblinApp::DeferredMessages::~DeferredMessages() {
    ShowNow();
    deferredBoxes = previous_;
    delete queue_;
}

void ZeblinApp::DeferredMessages::ShowNow() {
    std::vector<Box> boxes;
    boxes.swap(*queue_);
    // Shown outside the deferral, so that they reach the sink (or an outer deferral) now.
    std::vector<Box>* active = deferredBoxes;
    deferredBoxes = previous_;
    for (const Box& b : boxes) ZeblinApp::Show(b.kind, b.parent, b.message, b.caption);
    deferredBoxes = active;
}

void ZeblinApp::Show(MessageKind kind, wxWindow* parent, const wxString& message, const wxString& caption) {
    if (deferredBoxes) {
        deferredBoxes->push_back({kind, parent, message, caption});
        return;
    }
    MessageSink sink;
    {
        std::lock_guard<std::mutex> lock(SinkMutex());
        sink = Sink();
    }
    if (sink)
        sink(kind, parent, message, caption);
    else
        ShowModalBox(kind, parent, message, caption);
    // The keys of the 3-D view work again at once, whatever window the box had as parent.
    auto* frame = wxTheApp ? dynamic_cast<ZeblinFrame*>(wxTheApp->GetTopWindow()) : nullptr;
    if (ScenePanel* page = frame ? frame->GetCurrentPage() : nullptr) page->SetFocus();
}

void ZeblinApp::ShowError(wxWindow* parent, const wxString& message, const wxString& caption) {
    Show(MessageKind::Error, parent, message, caption.empty() ? _("Error") : caption);
}

void ZeblinApp::ShowWarning(wxWindow* parent, const wxString& message, const wxString& caption) {
    Show(MessageKind::Warning, parent, message, caption.empty() ? _("Warning") : caption);
}

void ZeblinApp::ShowInfo(wxWindow* parent, const wxString& message, const wxString& caption) {
    Show(MessageKind::Info, parent, message, caption);
}
