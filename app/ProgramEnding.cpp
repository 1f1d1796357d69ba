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

int ProgramEnding::Enter(wxDialog* dialog) {
    if (!ending_) {
        open_.push_back(dialog);
        return wxID_NONE;
    }
    // Nobody is there to answer: what a box would have said goes where a terminal shows it.
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        std::fprintf(stderr, "%s: %s\n", box->GetTitle().utf8_str().data(),
                     box->GetMessage().utf8_str().data());
        std::fflush(stderr);
    }
    return wxID_CANCEL;
}

void ProgramEnding::Exit(wxDialog* dialog) {
    // The toolkit may enter one dialog twice (a native dialog over its own base): the innermost goes.
    const auto last = std::find(open_.rbegin(), open_.rend(), dialog);
    if (last != open_.rend()) open_.erase(std::next(last).base());
    if (std::find(open_.begin(), open_.end(), dialog) == open_.end()) closing_.erase(dialog);
}

void ProgramEnding::CloseModalWindows() {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
        wxDialog* dialog = *it;
        if (!closing_.insert(dialog).second) continue;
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
    ending_ = true;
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
