// The three message boxes, their replaceable sink and their deferral, and the application lock.
#include "base/AppBase.h"

#include <mutex>
#include <new>
#include <stdexcept>

#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

namespace {

// Guards both the message sink and the yes/no answerer, so that AskYesNo reads the two as a pair.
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
    // A box without a parent is attached to the application's top window, if there is one.
    if (!parent && wxTheApp) parent = wxTheApp->GetTopWindow();
    wxMessageDialog dlg(parent, message, caption, style);
    dlg.ShowModal();
}

}  // namespace

MessageSink AppBase::SetMessageSink(MessageSink sink) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    MessageSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

// One message held back. The parent is kept as a bare pointer, so that window must outlive the
// wait until the message is shown.
struct AppBase::DeferredMessages::Box {
    MessageKind kind;
    wxWindow* parent;
    wxString message;
    wxString caption;
};

namespace {
// The queue of the innermost deferral on this thread, or null when messages are shown at once.
// Other threads are not affected by it.
thread_local std::vector<AppBase::DeferredMessages::Box>* deferredBoxes = nullptr;
}

// Remembers the enclosing deferral's queue, which makes deferrals nest. They must end in reverse
// order, on the thread that began them, for the pointer to be restored correctly.
AppBase::DeferredMessages::DeferredMessages() : queue_(new std::vector<Box>), previous_(deferredBoxes) {
    deferredBoxes = queue_;
}

AppBase::DeferredMessages::~DeferredMessages() {
    // Must come first: it still needs the queue, and it sets deferredBoxes back to the value it
    // found, which would otherwise point to the deleted queue.
    ShowNow();
    deferredBoxes = previous_;
    delete queue_;
}

void AppBase::DeferredMessages::ShowNow() {
    std::vector<Box> boxes;
    // Emptying the queue first means that no message is shown twice, and that messages raised
    // meanwhile cannot disturb the loop.
    boxes.swap(*queue_);
    // Shown outside the deferral, so that they reach the sink (or an outer deferral) now.
    std::vector<Box>* active = deferredBoxes;
    // With an outer deferral, Show appends the messages to its queue, and they appear when that
    // one is shown; without one they appear here.
    deferredBoxes = previous_;
    for (const Box& b : boxes) AppBase::Show(b.kind, b.parent, b.message, b.caption);
    deferredBoxes = active;
}

// A message goes to the active deferral, else to the installed sink, else to a modal box.
// AfterMessageBox runs after the last two only, so for a deferred message it waits until that is
// shown.
void AppBase::Show(MessageKind kind, wxWindow* parent, const wxString& message, const wxString& caption) {
    if (deferredBoxes) {
        deferredBoxes->push_back({kind, parent, message, caption});
        return;
    }
    MessageSink sink;
    {
        std::lock_guard<std::mutex> lock(SinkMutex());
        // The copy lets the sink run without the lock, so it may show another message or replace
        // the sink.
        sink = Sink();
    }
    if (sink)
        sink(kind, parent, message, caption);
    else
        ShowModalBox(kind, parent, message, caption);
    if (auto* app = dynamic_cast<AppBase*>(wxTheApp)) app->AfterMessageBox();
}

void AppBase::ShowError(wxWindow* parent, const wxString& message, const wxString& caption) {
    Show(MessageKind::Error, parent, message, caption.empty() ? _("Error") : caption);
}

void AppBase::ShowWarning(wxWindow* parent, const wxString& message, const wxString& caption) {
    Show(MessageKind::Warning, parent, message, caption.empty() ? _("Warning") : caption);
}

void AppBase::ShowInfo(wxWindow* parent, const wxString& message, const wxString& caption) {
    Show(MessageKind::Info, parent, message, caption);
}

namespace {
AppBase::YesNoAnswerer& Answerer() {
    static AppBase::YesNoAnswerer answerer;
    return answerer;
}
}  // namespace

// The answerer is consulted only while a message sink is installed; the real dialog ignores it.
AppBase::YesNoAnswerer AppBase::SetYesNoAnswerer(YesNoAnswerer answerer) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    YesNoAnswerer previous = std::move(Answerer());
    Answerer() = std::move(answerer);
    return previous;
}

// Questions are not deferred, since the caller needs the answer at once; one asked during a
// deferral therefore comes before the messages already waiting.
bool AppBase::AskYesNo(wxWindow* parent, const wxString& message, const wxString& caption) {
    MessageSink sink;
    YesNoAnswerer answerer;
    {
        std::lock_guard<std::mutex> lock(SinkMutex());
        sink = Sink();
        answerer = Answerer();
    }
    bool yes = false;
    if (sink) {
        sink(MessageKind::Warning, parent, message, caption);
        // Without an answerer the answer is no, matching the dialog's default button.
        yes = answerer && answerer(message);
    } else {
        if (!parent && wxTheApp) parent = wxTheApp->GetTopWindow();
        wxMessageDialog dlg(parent, message, caption, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
        yes = dlg.ShowModal() == wxID_YES;
    }
    if (auto* app = dynamic_cast<AppBase*>(wxTheApp)) app->AfterMessageBox();
    return yes;
}

// Recursive, so that a thread holding the lock can take it again; each lock needs its own unlock.
std::recursive_mutex& AppBase::AppLock() {
    static std::recursive_mutex lock;
    return lock;
}

const wxIcon* AppBase::AppIcon() {
    auto* app = dynamic_cast<AppBase*>(wxTheApp);
    // Null also when the icon is set but did not load, so a non-null result can be used without a
    // further check.
    return app && app->appIcon && app->appIcon->IsOk() ? app->appIcon : nullptr;
}

wxString AppBase::DefaultTextFont() {
    auto* app = dynamic_cast<AppBase*>(wxTheApp);
    return app ? app->defaultTextFont : wxString();
}

wxString AppBase::CurrentFolder() {
    auto* app = dynamic_cast<AppBase*>(wxTheApp);
    return app ? app->currentFolder : wxString();
}

void AppBase::SetCurrentFolder(const wxString& folder) {
    // Without an AppBase application the folder is dropped, and CurrentFolder returns an empty
    // text.
    if (auto* app = dynamic_cast<AppBase*>(wxTheApp)) app->currentFolder = folder;
}
