#pragma once

#include <memory>

#include <wx/colour.h>
#include <wx/panel.h>
#include <wx/spinbutt.h>

#include "scene/Profile.h"

class wxButton;
class wxKeyEvent;
class wxUpdateUIEvent;

// One page of the settings dialog. A page keeps its edits in its controls and writes them into the
// shared profile only when it is applied: its Apply button (identifier 10001 unless the page's own
// event table binds its Apply elsewhere), leaving the page, or OK. A page that edits something derives from
// this, builds its controls in CreateControls, calls MarkModified from its edit handlers and writes the
// controls in WriteToProfile; the protocol around them (the question, the modified flag, the Apply button,
// the edit lock and the profile's changed flag) is here. A page that edits nothing is this class as it is.
class SetupDialogPanel : public wxPanel {
  public:
    SetupDialogPanel() = default;
    explicit SetupDialogPanel(std::shared_ptr<Profile> profile) : profile(std::move(profile)) {}

    // The page window on the notebook (identifier 10000, name "panel", background 240, 240, 240),
    // its controls from the profile, and its size hints; the page is then not modified.
    bool CreatePage(wxWindow* notebook);

    // Applies a modified page. Without `silent` it asks first: Yes applies, No keeps the edits and
    // the modified flag, Cancel returns false (the only false).
    virtual bool SaveChanges(bool silent);
    // Leaving a page (entering false) applies it silently; always true.
    virtual bool PageActivated(bool entering);
    virtual bool IsModified() { return modified; }

    // The Apply button's handler, and what SaveChanges calls: writes a modified page under the
    // profile's edit lock, marks the profile changed and clears the modified flag.
    void OnApply(wxCommandEvent& event);
    // The edit handlers of the pages: any edit event marks the page modified.
    void OnModified(wxCommandEvent& event);
    void OnModified(wxSpinEvent& event);
    // Apply is enabled exactly while the page is modified.
    void OnUpdateApply(wxUpdateUIEvent& event);
    // Hands the keys on to the dialog, which the page's extra style would keep from it.
    void OnCharHook(wxKeyEvent& event);

    void MarkModified() { modified = true; }
    wxButton* GetApplyButton() const { return applyButton; }
    const std::shared_ptr<Profile>& GetProfile() const { return profile; }

  protected:
    // Builds the page's controls from the profile; the base has none.
    virtual void CreateControls() {}
    // Writes the controls into the profile; called with the edit lock held.
    virtual void WriteToProfile() {}
    // Checked before anything is written: a page whose controls hold what the profile cannot take says
    // so and returns false; the page then stays modified and the profile untouched.
    virtual bool CanApply() { return true; }

    std::shared_ptr<Profile> profile;
    bool modified = false;
    wxButton* applyButton = nullptr;

  private:
    wxDECLARE_DYNAMIC_CLASS(SetupDialogPanel);
    wxDECLARE_EVENT_TABLE();
};

// A profile colour (components 0 to 1) as a swatch colour: each component times 255, truncated.
wxColour ToSampleColour(const ProfileColor& colour);
// A swatch colour back as a profile colour: red, green and blue over 255, alpha 1.
ProfileColor FromSampleColour(const wxColour& colour);
// The sample's text (foreground) and background colours from two profile colours.
void SetSampleColors(wxWindow* sample, const ProfileColor& text, const ProfileColor& background);
