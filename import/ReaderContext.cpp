#include "import/ReaderContext.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/progdlg.h>
#include <wx/thread.h>

#include "base/LogMessages.h"
#include "base/AppBase.h"
#include "import/LoadEvents.h"

StandardReaderReporter::StandardReaderReporter(bool inThread, SceneHost* host)
    : inThread_(inThread), host_(host) {}

StandardReaderReporter::~StandardReaderReporter() {
    EndProgress();
}

void StandardReaderReporter::Error(const wxString& message) {
    // No box may open off the GUI thread: the frame shows it when the event arrives.
    if (inThread_ || !wxThread::IsMain())
        PostLoadEvent(LoadEvent::ErrorMessage, nullptr, message, host_);
    else
        AppBase::ShowError(nullptr, message, _("Error"));
}

void StandardReaderReporter::Log(const wxString& text) {
    PostLogMessage(text);
}

void StandardReaderReporter::StartProgress(const wxString& title, const wxString& message) {
    if (inThread_ || dialog_ || !wxTheApp || !wxThread::IsMain() || !wxTheApp->GetTopWindow()) return;
    dialog_ =
        new wxProgressDialog(title, message, 100, nullptr, wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
}

bool StandardReaderReporter::UpdateProgress(int percent, const wxString& message) {
    if (!dialog_) return true;
    return dialog_->Update(percent, message);
}

void StandardReaderReporter::EndProgress() {
    if (!dialog_) return;
    // Deleted at once, as a dialog on the stack would be: the progress dialog runs an event loop of
    // its own while no other is active, and a deferred deletion would leave that loop registered as
    // the active one after the read, for whatever loop runs next.
    delete dialog_;
    dialog_ = nullptr;
}

void StandardReaderReporter::Yield() {
    if (inThread_ || !wxTheApp || !wxThread::IsMain()) return;
    wxTheApp->SafeYield(nullptr, true);
}
