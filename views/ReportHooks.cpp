/*
 * Holds one process-wide set of hooks, which a progress object consults when it is built, updated
 * and destroyed, falling back to a modal wxWidgets dialog.
 */
#include "views/ReportHooks.h"

#include <algorithm>

#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/progdlg.h>

#include "base/AppBase.h"

namespace {
ReportHooks& Hooks() {
    static ReportHooks hooks;
    return hooks;
}
}  // namespace

ReportHooks SetReportHooks(ReportHooks hooks) {
    ReportHooks previous = std::move(Hooks());
    Hooks() = std::move(hooks);
    return previous;
}

const ReportHooks& GetReportHooks() {
    return Hooks();
}

ReportProgress::ReportProgress(wxWindow* parent, int maximum) : maximum_(maximum) {
    if (const auto& start = Hooks().start) {
        start(maximum);
        return;
    }
    // An update hook alone also keeps the dialog away, since Update would return before reaching
    // it.
    if (Hooks().update) return;
    dialog_ = new wxProgressDialog(_("Creating Images"), wxString(), maximum, parent,
                                   wxPD_CAN_ABORT | wxPD_APP_MODAL);
    if (const wxIcon* icon = AppBase::AppIcon()) dialog_->SetIcon(*icon);
    dialog_->Update(0);
}

ReportProgress::~ReportProgress() {
    if (dialog_) dialog_->Destroy();
    if (const auto& finish = Hooks().finish) finish();
}

bool ReportProgress::Update(int value) {
    if (const auto& update = Hooks().update) return update(value);
    // A start hook without an update hook leaves no dialog, so the report just continues.
    if (!dialog_) return true;
    // wxProgressDialog asserts on values above its maximum: 12 of 10 is passed as 10.
    return dialog_->Update(std::min(value, maximum_));
}
