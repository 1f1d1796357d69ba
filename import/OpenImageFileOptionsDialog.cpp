/*
 * Builds a modal dialog of options for an image, chiefly whether and how to make a lithophane from
 * it. Build creates the window and then its controls, which FillProfileChoice needs before it can
 * list the profiles. The depth scale passes between its text box and lithophaneScaleValue through
 * a validator, and OK is enabled only while that transfer succeeds.
 */
#include "import/OpenImageFileOptionsDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/icon.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "base/AppBase.h"
#include "base/Helpers.h"
#include "base/PathText.h"
#include "import/OpenOptionsModel.h"
#include "platform/KnownFolders.h"

wxIMPLEMENT_DYNAMIC_CLASS(OpenImageFileOptionsDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(OpenImageFileOptionsDialog, wxDialog)
    EVT_BUTTON(wxID_CANCEL, OpenImageFileOptionsDialog::OnCancelButton)
    EVT_BUTTON(wxID_OK, ModalChoiceDialog::OnValidatedOK)
    EVT_UPDATE_UI(wxID_OK, OpenImageFileOptionsDialog::OnUpdateValidatedOK)
wxEND_EVENT_TABLE();
// clang-format on

void OpenImageFileOptionsDialog::Build(wxWindow* parent) {
    // Command events of the controls end at this dialog and do not reach the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    Create(parent, 10000, _("Image Processing Options"), wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL, "dialog");
    CreateControls();
    // Must come after CreateControls, which sets the sizer; it fits the window to the controls and
    // makes that size the minimum.
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
}

void OpenImageFileOptionsDialog::CreateControls() {
    if (const wxIcon* icon = AppBase::AppIcon()) SetIcon(*icon);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    // The grid takes items row by row, so each check box is followed by empty() to fill its second
    // column; without it the next item would land beside the box.
    auto* grid = new wxFlexGridSizer(5, 2, 0, 0);
    grid->AddGrowableCol(1, 1);
    top->Add(grid, 0, wxALL, 5);
    auto empty = [&] { grid->Add(0, 0, 0, 0, 0); };
    // One width for the labels and boxes, or the width a text needs in the user's font and language.
    const wxSize width(140, -1);
    auto label = [&](const wxString& text) {
        auto* l = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, width, 0);
        SetWidthAtLeastBest(l, width.x);
        grid->Add(l, 0, wxALL, 5);
    };

    label(_("Display Profile:"));
    profileChoice = new wxChoice(this, 10004, wxDefaultPosition, wxDefaultSize, wxArrayString(), 0);
    grid->Add(profileChoice, 0, wxALL, 5);

    lithophaneCheck = new wxCheckBox(this, 10001, _("Create &Lithophane"), wxDefaultPosition, width, 0);
    SetWidthAtLeastBest(lithophaneCheck, width.x);
    lithophaneCheck->SetValue(false);
    lithophaneCheck->SetToolTip(_("Create lithophane from 2D image."));
    grid->Add(lithophaneCheck, 0, wxALL, 5);
    empty();

    invertLithophaneCheck = new wxCheckBox(this, 10003, _("&Invert Lithophane"), wxDefaultPosition, width, 0);
    SetWidthAtLeastBest(invertLithophaneCheck, width.x);
    invertLithophaneCheck->SetValue(false);
    invertLithophaneCheck->SetToolTip(_("Normal:  White=high, black=low.  Inverted: Black=high, white=low."));
    grid->Add(invertLithophaneCheck, 0, wxALL, 5);
    empty();

    // Created just before its text box because on Windows the mnemonic of a static label moves the
    // focus to the next control.
    label(_("Lithophane &Scale:"));
    lithophaneScaleText = new wxTextCtrl(this, 10002, wxString(), wxDefaultPosition, width, 0,
                                         CountValidator(&lithophaneScaleValue, 1, 1000));
    lithophaneScaleText->SetToolTip(_("Lithophane depth scale."));
    grid->Add(lithophaneScaleText, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    top->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 8);
    okButton = new wxButton(this, wxID_OK, _("&OK"));
    // wxWidgets by default maps Escape and the title-bar close button to wxID_CANCEL, so here they
    // need no SetEscapeId to reach Cancel.
    cancelButton = new wxButton(this, wxID_CANCEL, _("&Cancel"));
    buttons->AddButton(okButton);
    buttons->AddButton(cancelButton);

    // Puts 100 into the empty box, inside the validator's range of 1 to 1000. This runs only when
    // the controls are built, so refilling the profiles leaves a typed scale alone.
    lithophaneScaleValue = 100;
    TransferDataToWindow();
    okButton->SetDefault();
    buttons->Realize();
}

void OpenImageFileOptionsDialog::FillProfileChoice(const wxString& profileName) {
    profileChoice->Clear();
    const std::vector<wxString> names = ListProfileNames(PathText(platform::DataFolder()));
    for (const wxString& name : names) profileChoice->Append(name);
    profileChoice->SetSelection(ProfileEntryIndex(names, profileName));
    // Sizes the window again, since the new profile names may be wider or narrower than the old
    // ones.
    Fit();
}

// The transfer both decides whether OK is enabled and writes the typed scale to
// lithophaneScaleValue, so the member is refreshed at each user-interface update.
void OpenImageFileOptionsDialog::OnUpdateValidatedOK(wxUpdateUIEvent& event) {
    event.Enable(TransferDataFromWindow());
}
