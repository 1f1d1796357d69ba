#include "app/ProgramEnding.h"

#include <algorithm>
#include <cstdio>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/fontdlg.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/toplevel.h>

#include "platform/TerminationSignals.h"

namespace {

void ToErrorOutput(const wxString& title, const wxString& message) {
    std::fprintf(stderr, "%s: %s\n", title.utf8_str().data(), message.utf8_str().data());
    std::fflush(stderr);
}

}  // namespace

ProgramEnding::ProgramEnding() : watch_(*this) {
    Register();
}

ProgramEnding::~ProgramEnding() {
    watch_.Stop();
}

void ProgramEnding::Start() {
    platform::CatchTerminationSignals();
    watch_.Start(200, wxTIMER_CONTINUOUS);
}

void ProgramEnding::Begin() {
    ending_ = true;
    Refuse();
}

void ProgramEnding::MainWindowGone() {
    Refuse();
}

void ProgramEnding::MainLoopEnded() {
    watch_.Stop();
    platform::RestoreTerminationSignals();
    Refuse();
}

void ProgramEnding::Refuse() {
    refusing_ = true;
    if (auto* log = dynamic_cast<ProgramLog*>(wxLog::GetActiveTarget())) log->ToErrorOutput();
}

int ProgramEnding::Enter(wxDialog* dialog) {
    if (!refusing_) {
        open_.push_back(dialog);
        return wxID_NONE;
    }
    // Nobody is there to answer: what a box would have said goes where a terminal shows it.
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
        ToErrorOutput(box->GetTitle(), box->GetMessage());
    return wxID_CANCEL;
}

void ProgramEnding::Exit(wxDialog* dialog) {
    // The toolkit may enter one dialog twice (a native dialog over its own base): the innermost goes.
    const auto last = std::find(open_.rbegin(), open_.rend(), dialog);
    if (last != open_.rend()) open_.erase(std::next(last).base());
    if (std::find(open_.begin(), open_.end(), dialog) == open_.end()) closing_.erase(dialog);
}

void ProgramEnding::CloseModalWindows() {
    // GTK's own boxes are the innermost of all: a GTK widget of an open dialog runs them in a loop of
    // their own, which the toolkit's EndModal does not reach.
    std::vector<void*> known;
    for (wxWindow* window : wxTopLevelWindows) known.push_back(window->GetHandle());
    for (wxDialog* dialog : open_) known.push_back(dialog->GetHandle());
    if (platform::CloseInnermostGtkDialog(known)) return;

    // The innermost only: ending an outer dialog's loop while an inner one runs would quit the inner
    // loop in its place and leave the outer one running for good. The next turn takes the next.
    if (!open_.empty() && closing_.insert(open_.back()).second) {
        wxDialog* dialog = open_.back();
        if (dialog->IsModal()) {
            dialog->EndModal(wxID_CANCEL);
        } else if (dynamic_cast<wxMessageDialogBase*>(dialog) || dynamic_cast<wxColourDialog*>(dialog) ||
                   dynamic_cast<wxFontDialog*>(dialog)) {
            // Shown by GTK's own loop, which the toolkit's EndModal does not reach.
            platform::CloseNativeDialog(dialog->GetHandle());
        }
    }
    // A long operation on the GUI thread stops as its Cancel button stops it.
    for (wxWindow* window : wxTopLevelWindows) {
        auto* progress = dynamic_cast<wxGenericProgressDialog*>(window);
        if (!progress || !progress->IsShown()) continue;
        auto* cancel = dynamic_cast<wxButton*>(progress->FindWindow(wxID_CANCEL));
        if (!cancel || !cancel->IsEnabled()) continue;
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(cancel);
        cancel->GetEventHandler()->ProcessEvent(click);
    }
}

void ProgramEnding::Step() {
    if (!ending_ && !platform::TakeTerminationRequest()) return;
    if (!ending_) Begin();
    if (frameClosed_) return;
    CloseModalWindows();
    // The main window goes only from the main loop itself: closing it inside a dialog's loop or a
    // yield would destroy windows that the code below still uses.
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!open_.empty() || !loop || !loop->IsMain() || loop->IsYielding()) return;
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!top) return;
    frameClosed_ = true;
    top->Close(true);
}

void ProgramLog::ToErrorOutput() {
    toErrorOutput_ = true;
    Flush();
}

void ProgramLog::Flush() {
    if (!toErrorOutput_) {
        wxLogGui::Flush();
        return;
    }
    const wxString title = GetTitle();
    for (const wxString& message : m_aMessages) ::ToErrorOutput(title, message);
    Clear();
}

void ProgramLog::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) {
    wxLogGui::DoLogRecord(level, message, info);
    if (toErrorOutput_) Flush();
}
