#pragma once

#include <functional>
#include <memory>

#include <wx/dialog.h>

#include "scene/Profile.h"

class wxBookCtrlEvent;
class wxNotebook;
class SetupDialogPanel;

// The modal settings dialog: six pages over one live profile (General, Scalar Colors, Discrete
// Colors, Fields, Charts, Animation). It never touches files; the frame saves and applies the profile
// after OK. Cancel undoes nothing: what was applied stays in the profile, unapplied edits stay in the
// pages for the next showing.
class SetupDialog : public wxDialog {
  public:
    SetupDialog() = default;
    explicit SetupDialog(std::shared_ptr<Profile> profile) : profile(std::move(profile)) {}

    // Always true.
    bool Create(wxWindow* parent, const wxString& title);
    void CreateControls();

    // Shows the dialog modally, or hands it to the installed prompt; wxID_OK or wxID_CANCEL.
    int Run();
    // Replaces what Run does (tests drive the pages and press a button, then return the dialog's
    // return code); an empty function shows the dialog. Returns the previous prompt.
    using ShowPrompt = std::function<int(SetupDialog* dialog)>;
    static ShowPrompt SetShowPrompt(ShowPrompt prompt);

    void OnPageChanging(wxBookCtrlEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxNotebook* GetNotebook() const { return notebook; }
    size_t GetPageCount() const;
    // The page at a notebook index, or null.
    SetupDialogPanel* GetPage(size_t index) const;
    const std::shared_ptr<Profile>& GetProfile() const { return profile; }

  private:
    // Ends a modal run, or, when a prompt drives the dialog, records the code and hides it.
    void Finish(int code);

    wxNotebook* notebook = nullptr;
    std::shared_ptr<Profile> profile;

    wxDECLARE_DYNAMIC_CLASS(SetupDialog);
    wxDECLARE_EVENT_TABLE();
};
