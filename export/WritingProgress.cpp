/*
 * Ties a modal progress dialog to at most one VTK writer at a time, through an observer whose tag
 * is kept for its removal.
 */
#include "export/WritingProgress.h"

#include <algorithm>

#include <vtkAlgorithm.h>
#include <vtkCallbackCommand.h>
#include <wx/progdlg.h>

#include "base/AppBase.h"
#include "base/Helpers.h"

int WritingProgressValue(size_t k, size_t n) {
    if (n == 0) return 0;
    // For n = 3 the values are 33, 66 and 99, the last cut down from 100.
    return static_cast<int>(std::min<size_t>(99, 100 * (k + 1) / n));
}

WritingProgress::WritingProgress() {
    dialog_ =
        new wxProgressDialog(_("Writing Data"), wxString(), 100, nullptr, wxPD_CAN_ABORT | wxPD_APP_MODAL);
    if (const wxIcon* icon = AppBase::AppIcon()) dialog_->SetIcon(*icon);
    dialog_->Fit();
    dialog_->Update(0);
    callback_->SetCallback(VtkProgressCallback);
    callback_->SetClientData(dialog_);
}

WritingProgress::~WritingProgress() {
    // observed_ is a plain pointer, so a writer must outlive this object or be released first with
    // Observe(nullptr).
    if (observed_) observed_->RemoveObserver(tag_);
    // Deleted now, not at the next idle time, so that no "Writing Data" window outlives the writer.
    delete dialog_;
}

void WritingProgress::Observe(vtkAlgorithm* writer) {
    if (writer == observed_) return;
    if (observed_) observed_->RemoveObserver(tag_);
    observed_ = writer;
    tag_ = writer ? writer->AddObserver(vtkCommand::ProgressEvent, callback_) : 0;
}

void WritingProgress::SetValue(int value) {
    dialog_->Update(value);
}
