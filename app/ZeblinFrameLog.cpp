// The frame's message log, page status and the handlers of its own events.
#include <mutex>

#include <wx/colour.h>
#include <wx/datetime.h>
#include <wx/listctrl.h>
#include <wx/statusbr.h>

#include "base/FrameEvents.h"
#include "scene/ScenePanel.h"
#include "app/ZeblinApp.h"
#include "app/ZeblinFrame.h"

namespace {

// The frame that log lines are posted to; cleared under the mutex before the frame goes, so a
// worker thread never posts to a destroyed frame.
std::mutex& RouteMutex() {
    static std::mutex m;
    return m;
}

ZeblinFrame*& RouteTarget() {
    static ZeblinFrame* target = nullptr;
    return target;
}

void FrameLogRoute(const wxString& text, const wxString& colour) {
    std::lock_guard<std::mutex> lock(RouteMutex());
    ZeblinFrame* frame = RouteTarget();
    if (!frame) return;
    auto* event = new wxCommandEvent(EVT_LOG_MESSAGE, 0);
    event->SetString(wxString(text.wc_str()));  // a deep copy: the event crosses threads
    event->SetClientData(const_cast<char*>(InternColourName(colour)));
    wxQueueEvent(frame, event);
}

using RouteFn = void (*)(const wxString&, const wxString&);

}  // namespace

void ZeblinFrame::InstallLogRoute() {
    {
        std::lock_guard<std::mutex> lock(RouteMutex());
        RouteTarget() = this;
    }
    previousLogSink = SetLogSink(FrameLogRoute);
}

void ZeblinFrame::RemoveLogRoute() {
    {
        std::lock_guard<std::mutex> lock(RouteMutex());
        if (RouteTarget() == this) RouteTarget() = nullptr;
    }
    // Put the earlier route back only when ours is still the current one; a route installed after
    // ours (a test's recorder) stays, and ours, if it comes back, drops lines.
    LogSink current = SetLogSink(LogSink());
    const RouteFn* fn = current.target<RouteFn>();
    if (fn && *fn == &FrameLogRoute)
        SetLogSink(std::move(previousLogSink));
    else
        SetLogSink(std::move(current));
    previousLogSink = LogSink();
}

void ZeblinFrame::AddLogLine(const wxString& text, const wxString& colour) {
    if (closing || !messageLog) return;
    long row;
    bool preInserted = false;
    if (logFillCount < 200) {
        row = logFillCount++;
        preInserted = row < messageLog->GetItemCount();
    } else {
        row = messageLog->GetItemCount();
        if (row >= 200) {
            messageLog->DeleteItem(0);
            --row;
        }
    }
    const wxDateTime now = wxDateTime::UNow();
    const wxString stamp =
        wxString::Format("%d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d.%3.3d", now.GetYear(), int(now.GetMonth()) + 1,
                         now.GetDay(), now.GetHour(), now.GetMinute(), now.GetSecond(), now.GetMillisecond());
    if (preInserted)
        messageLog->SetItem(row, 0, stamp);
    else
        row = messageLog->InsertItem(row, stamp);
    if (!colour.empty()) messageLog->SetItemBackgroundColour(row, wxColour(colour));
    messageLog->SetItem(row, 1, text);
    messageLog->EnsureVisible(row);
    messageLog->Update();
}

void ZeblinFrame::OnLogMessage(wxCommandEvent& event) {
    const char* colour = static_cast<const char*>(event.GetClientData());
    AddLogLine(event.GetString(), colour ? wxString::FromUTF8(colour) : wxString());
}

void ZeblinFrame::OnErrorMessage(wxCommandEvent& event) {
    ZeblinApp::ShowError(this, event.GetString(), _("Error"));
}

void ZeblinFrame::PostPageStatus(ScenePanel* page, const wxString& text) {
    if (closing) return;
    auto* event = new wxCommandEvent(EVT_PAGE_STATUS, 0);
    event->SetString(wxString(text.wc_str()));
    event->SetClientData(page);
    event->SetExtraLong(1);
    wxQueueEvent(this, event);
}

void ZeblinFrame::OnPageStatus(wxCommandEvent& event) {
    SetPageStatusText(static_cast<ScenePanel*>(event.GetClientData()), event.GetString(),
                      int(event.GetExtraLong()));
}

void ZeblinFrame::SetPageStatusText(ScenePanel* page, const wxString& text, int field) {
    if (closing || !notebook) return;
    ScenePanel* current = GetCurrentPage();
    if (notebook->GetSelection() == wxNOT_FOUND) return;
    if (page != current) {
        // The page may have closed since the status was posted: only a page still here is touched.
        bool found = false;
        for (size_t i = 0; i < notebook->GetPageCount() && !found; ++i)
            found = notebook->GetPage(i) == static_cast<wxWindow*>(page);
        if (!found) return;
    }
    if (page == current && statusBar) statusBar->SetStatusText(text, field);
    if (field == 1) page->statusText = text;
}

void ZeblinFrame::PostSyncUI() {
    ::PostSyncUI(this);
}
