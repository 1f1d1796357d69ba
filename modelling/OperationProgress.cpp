/*
 * Gives long operations a progress display that can be swapped. OpenOperationProgress asks the
 * installed factory first and falls back to a modal wx dialog with a Cancel button, whose Update
 * returns false once the user has cancelled.
 */
#include "modelling/OperationProgress.h"

#include <algorithm>
#include <utility>

#include <wx/icon.h>
#include <wx/progdlg.h>

#include "base/AppBase.h"

namespace {

OperationProgressFactory& InstalledFactory() {
    // A local static is constructed at first use, so other static initialisers may install a
    // factory early.
    static OperationProgressFactory factory;
    return factory;
}

class DialogProgress : public OperationProgress {
  public:
    DialogProgress(wxWindow* parent, const wxString& title, const wxString& message)
        : dialog_(title, message, 100, parent, wxPD_CAN_ABORT | wxPD_APP_MODAL) {
        if (const wxIcon* icon = AppBase::AppIcon()) dialog_.SetIcon(*icon);
    }
    bool Update(int percent, const wxString& message) override {
        // 100 would close the dialog before the operation has finished its last step.
        return dialog_.Update(std::clamp(percent, 0, 99), message);
    }

  private:
    wxProgressDialog dialog_;
};

}  // namespace

std::unique_ptr<OperationProgress> OpenOperationProgress(wxWindow* parent, const wxString& title,
                                                         const wxString& message) {
    if (InstalledFactory()) return InstalledFactory()(parent, title, message);
    return std::make_unique<DialogProgress>(parent, title, message);
}

OperationProgressFactory SetOperationProgressFactory(OperationProgressFactory factory) {
    // The old factory goes back to the caller, who can reinstall it later; installing an empty one
    // brings the wx dialog back.
    OperationProgressFactory previous = std::move(InstalledFactory());
    InstalledFactory() = std::move(factory);
    return previous;
}
