#include "app/ZeblinApp.h"

#include "app/ProgramEnding.h"
#include "app/ZeblinFrame.h"
#include "scene/ScenePanel.h"

void ZeblinApp::AfterMessageBox() {
    // The keys of the 3-D view work again at once, whatever window the box had as parent.
    auto* frame = dynamic_cast<ZeblinFrame*>(GetTopWindow());
    if (ScenePanel* page = frame ? frame->GetCurrentPage() : nullptr) page->SetFocus();
}

bool ZeblinApp::OnExceptionInMainLoop() {
    return ReportCurrentException();
}

bool ZeblinApp::EndingOnSignal() const {
    return ending && ending->Ending();
}

void ZeblinApp::MainWindowClosed() {
    if (ending) ending->MainWindowGone();
}
