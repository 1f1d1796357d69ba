/*
 * Shows the profile's animation values in controls and reads them back, with fallbacks for input
 * it cannot use. CreateControls fills the controls; later edits reach OnModified through the event
 * table, and WriteToProfile parses the texts when the page is stored. Bad input raises no message
 * there: the time keeps its old value, while the other numbers, an empty format and a missing mode
 * get fixed defaults.
 */
#include "settings/EditAnimationSettings.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "base/AppBase.h"
#include "settings/SettingsNumbers.h"

wxIMPLEMENT_DYNAMIC_CLASS(EditAnimationSettings, SetupDialogPanel);

wxBEGIN_EVENT_TABLE(EditAnimationSettings, SetupDialogPanel)
    EVT_TEXT(10002, EditAnimationSettings::OnModified) EVT_TEXT(10003, EditAnimationSettings::OnModified)
        EVT_TEXT(10004, EditAnimationSettings::OnModified) EVT_TEXT(10005, EditAnimationSettings::OnModified)
            EVT_TEXT(10007, EditAnimationSettings::OnModified)
                EVT_TEXT(10088, EditAnimationSettings::OnModified)
                    EVT_CHOICE(10006, EditAnimationSettings::OnModified) wxEND_EVENT_TABLE();

void EditAnimationSettings::CreateControls() {
    const Profile& p = *profile;
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(7, 3, 0, 0);
    grid->AddGrowableCol(1, 1);
    top->Add(grid, 0, wxEXPAND, 0);

    const int centred = wxALIGN_CENTER_VERTICAL | wxALL;
    // A row: label, control, and an empty third cell.
    auto row = [&](int labelId, const wxString& label, wxWindow* control, int flags) {
        // Fills just two of the three columns. The caller adds the third cell, the Apply button or
        // an empty spacer; without it the next label would land in the third column and shift the
        // rows after it.
        grid->Add(new wxStaticText(this, labelId, label), 0, flags, 5);
        grid->Add(control, 0, flags, 5);
    };
    auto text = [&](int id, int width, const wxString& value,
                    const wxValidator& validator = wxDefaultValidator) {
        return new wxTextCtrl(this, id, value, wxDefaultPosition, wxSize(width, -1), 0, validator);
    };

    timeText = text(10004, 120, wxString::Format("%d", p.AnimationTime), wxTextValidator(wxFILTER_DIGITS));
    timeText->SetToolTip(_("Per-frame display time in milliseconds."));
    row(wxID_STATIC, _("&Animation Time:"), timeText, centred);
    // This page's event table has no entry for 10001: the click goes on to the base page, which
    // gives Apply that identifier.
    applyButton = new wxButton(this, 10001, _("&Apply"), wxDefaultPosition, wxSize(120, -1));
    grid->Add(applyButton, 0, centred, 5);

    titleText = text(10005, 400, p.AnimationTitle);
    titleText->SetToolTip(
        _("Animation title format.  %S=Step Number, %D=Date, %E=Elapsed Time %T=Time, %F=File name."));
    row(wxID_STATIC, _("&Title:"), titleText, centred);
    grid->Add(0, 0);

    scaleText = text(10003, 120, wxString::Format("%g", p.AnimationElapsedTimeScale));
    row(wxID_STATIC, _("Elapsed Time &Scale:"), scaleText, centred);
    grid->Add(0, 0);

    formatText = text(10002, 120, p.AnimationElapsedTimeFormat);
    row(wxID_STATIC, _("Elapsed Time &Format:"), formatText, centred);
    grid->Add(0, 0);

    showcaseChoice = new wxChoice(this, 10006);
    for (const std::string& mode : AnimationModes) showcaseChoice->Append(wxString::FromUTF8(mode));
    // The choice lists the modes in AnimationModes order, so its selection can index that array
    // when the mode is stored.
    showcaseChoice->SetSelection(int(AppBase::GetAnimationModeIndex(p.ShowcaseMode)));
    row(wxID_STATIC, _("Sho&wcase Mode:"), showcaseChoice, centred);
    grid->Add(0, 0);

    incrementText = text(10007, 120, wxString::Format("%g", p.ShowcaseAngleIncr));
    incrementText->SetToolTip(
        _("For counterclockwise camera rotation, a positive value, or negative for clockwise."));
    row(wxID_ANY, _("Angle &Increment:"), incrementText, wxALL);
    grid->Add(0, 0);

    maximumText = text(10088, 120, wxString::Format("%g", p.ShowcaseAngleMax));
    row(wxID_ANY, _("&Maximum Angle:"), maximumText, wxALL);
    grid->Add(0, 0);

    // Filling the controls is not an edit, so any mark it left is dropped.
    modified = false;
}

void EditAnimationSettings::WriteToProfile() {
    Profile& p = *profile;
    // An empty time, or one beyond 32 bits, keeps the time there was: nothing partial is stored.
    int time = 0;
    if (ParseDigitsInt32(timeText->GetValue(), time)) p.AnimationTime = time;
    p.AnimationTitle = titleText->GetValue();
    double scale = 0;
    // Zero, negative or unreadable text gives 1.0; 0.5 stays 0.5.
    p.AnimationElapsedTimeScale = ParseUserNumber(scaleText->GetValue(), scale) && scale > 0 ? scale : 1.0;
    const wxString format = formatText->GetValue();
    p.AnimationElapsedTimeFormat = format.empty() ? wxString("-11.9f") : format;
    // The angles are shown with "%g" in the user's locale, so they are read in it too ("." as well).
    double step = 0, limit = 0;
    // Zero is treated like unreadable text: both give a step of 10.
    if (!ParseUserNumber(incrementText->GetValue(), step) || step == 0) step = 10;
    if (!ParseUserNumber(maximumText->GetValue(), limit)) limit = 360;
    // Runs after both defaults are in place: a step of -5 with an unreadable limit first gets 360,
    // then -360.
    if (step < 0 && limit > 0) limit = -limit;
    p.ShowcaseAngleIncr = step;
    p.ShowcaseAngleMax = limit;
    const int mode = showcaseChoice->GetSelection();
    // No selection is -1 and takes the first mode; the sign is tested before the cast, which would
    // turn -1 into a huge index.
    p.ShowcaseMode = AnimationModes[mode >= 0 && size_t(mode) < AnimationModes.size() ? size_t(mode) : 0];
}
