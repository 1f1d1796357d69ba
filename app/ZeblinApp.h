#pragma once

#include <functional>
#include <mutex>

#include <wx/app.h>
#include <wx/string.h>

class wxWindow;

// The kind of a modal message box; tests record these instead of showing boxes.
enum class MessageKind { Error, Warning, Info };

// Where ShowError/ShowWarning/ShowInfo send their message. The default shows a modal wxMessageDialog;
// tests replace it with a recorder.
using MessageSink =
    std::function<void(MessageKind kind, wxWindow* parent, const wxString& message, const wxString& caption)>;

class ZeblinApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;

    static void ShowError(wxWindow* parent, const wxString& message, const wxString& caption = wxString());
    static void ShowWarning(wxWindow* parent, const wxString& message, const wxString& caption = wxString());
    static void ShowInfo(wxWindow* parent, const wxString& message, const wxString& caption = wxString());

    // The one application-wide lock over the scenes' object and actor lists. Never hold it while
    // waiting for a thread or showing a modal box.
    static std::recursive_mutex& AppLock();

    // Replaces the message sink; an empty function restores the modal boxes. Returns the previous sink.
    static MessageSink SetMessageSink(MessageSink sink);

private:
    static void Show(MessageKind kind, wxWindow* parent, const wxString& message, const wxString& caption);
};

wxDECLARE_APP(ZeblinApp);
