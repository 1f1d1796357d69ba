/*
 * Builds a modal dialog of load options and reads it back. Build makes the window and its
 * controls; FillProfileChoice and GetOptions need those controls to exist. The every-nth number
 * travels through everyNthValue, which the validator of its text box fills when
 * TransferDataFromWindow runs, while the other answers are read straight from their controls.
 * Append ends the dialog only if that transfer succeeds, and Load is disabled while it fails.
 */
#include "import/OpenFileOptionsDialog.h"

#include <algorithm>
#include <limits>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/icon.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "base/AppBase.h"
#include "base/Helpers.h"
#include "base/PathText.h"
#include "import/OpenOptionsModel.h"
#include "platform/KnownFolders.h"

// Names wxDialog as the parent class, so wxWidgets' run-time class information passes over
// ModalChoiceDialog.
wxIMPLEMENT_DYNAMIC_CLASS(OpenFileOptionsDialog, wxDialog);

// The buttons carry the standard identifiers in crossed roles: Append has wxID_CANCEL and Cancel has
// wxID_APPLY, while the answers are 5102 for Append and 5101 for Cancel.
// clang-format off
wxBEGIN_EVENT_TABLE(OpenFileOptionsDialog, wxDialog)
    EVT_BUTTON(wxID_APPLY, OpenFileOptionsDialog::OnCancelButton)
    EVT_BUTTON(wxID_CANCEL, OpenFileOptionsDialog::OnAppend)
    EVT_BUTTON(wxID_OK, ModalChoiceDialog::OnValidatedOK)
    EVT_UPDATE_UI(wxID_OK, OpenFileOptionsDialog::OnUpdateValidatedOK)
wxEND_EVENT_TABLE();
// clang-format on

void OpenFileOptionsDialog::Build(wxWindow* parent) {
    // Stops command events of the controls from rising to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    Create(parent, 10000, _("File Processing Options"), wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL, "dialog");
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
}

void OpenFileOptionsDialog::CreateControls() {
    if (const wxIcon* icon = AppBase::AppIcon()) SetIcon(*icon);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    // Cells fill left to right in the order of the Add calls, two to a row, so a row with one
    // control needs a spacer from empty(), or every later control would shift by one cell.
    auto* grid = new wxFlexGridSizer(8, 2, 0, 0);
    grid->AddGrowableCol(1, 1);
    top->Add(grid, 0, wxALL, 5);
    auto empty = [&] { grid->Add(0, 0, 0, 0, 0); };

    // Every label at least as wide as its text needs in the user's font and language.
    auto label = [&](const wxString& text, int width) {
        auto* l = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxSize(width, -1), 0);
        SetWidthAtLeastBest(l, width);
        grid->Add(l, 0, wxALL, 5);
    };
    label(_("Display Profile:"), 160);
    profileChoice = new wxChoice(this, 10001, wxDefaultPosition, wxDefaultSize, wxArrayString(), 0);
    grid->Add(profileChoice, 0, wxALL, 5);

    auto check = [&](int id, const wxString& text, const wxString& tip) {
        auto* box = new wxCheckBox(this, id, text, wxDefaultPosition, wxSize(160, -1), 0);
        SetWidthAtLeastBest(box, 160);
        box->SetValue(false);
        if (!tip.empty()) box->SetToolTip(tip);
        grid->Add(box, 0, wxALL, 5);
        empty();
        return box;
    };
    generatePointIdsCheck =
        check(10002, _("Generate Point IDs"), _("Generate Point IDs that can be used in a data filter."));
    singlePartCheck =
        check(10004, _("Load as single part"),
              _("Load as composite object instead of individual objects (STEP and IGES only)."));
    extendedReaderCheck =
        check(10007, _("Use Extended Reader"), _("Use Extended Reader (OBJ and STL only)."));
    backgroundImageCheck = check(10006, _("Use Background Image"), wxString());

    label(_("Group Name:"), 140);
    groupNameText = new wxTextCtrl(this, 10003, wxString(), wxDefaultPosition, wxSize(140, -1), 0);
    groupNameText->SetToolTip(_("For Assembly Mode, optional name for grouping common subparts."));
    grid->Add(groupNameText, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);

    label(_("Read every nth value:"), 140);
    everyNthText = new wxTextCtrl(this, 10008, wxString(), wxDefaultPosition, wxSize(140, -1), 0,
                                  CountValidator(&everyNthValue, 1, std::numeric_limits<int32_t>::max()));
    everyNthText->SetToolTip(_("Read only every nth value for speedup and memory saving."));
    grid->Add(everyNthText, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);

    auto* view = new wxStaticBoxSizer(wxHORIZONTAL, this, _("View"));
    top->Add(view, 0, wxALL | wxEXPAND, 5);
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    view->Add(radios, 0, wxALL, 5);
    // wxRB_GROUP starts the group and the next radio button joins it, so choosing one clears the
    // other.
    timeSeriesRadio = new wxRadioButton(view->GetStaticBox(), wxID_ANY, _("Time Series (Post-processing)"),
                                        wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    assemblyRadio = new wxRadioButton(view->GetStaticBox(), wxID_ANY, _("Assembly (Pre-processing)"),
                                      wxDefaultPosition, wxDefaultSize, 0);
    radios->Add(timeSeriesRadio, 0, 0, 0);
    radios->Add(assemblyRadio, 0, 0, 0);
    timeSeriesRadio->SetValue(true);

    auto* buttons = new wxStdDialogButtonSizer;
    top->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 8);
    loadButton = new wxButton(this, wxID_OK, _("L&oad"));
    appendButton = new wxButton(this, wxID_CANCEL, _("&Append"));
    cancelButton = new wxButton(this, wxID_APPLY, _("&Cancel"));
    // The sizer places buttons by identifier, not by the order of these calls, so Append takes the
    // cancel position and Cancel the apply position. Realize must follow the last AddButton.
    buttons->AddButton(loadButton);
    buttons->AddButton(appendButton);
    buttons->AddButton(cancelButton);

    // The text box was created empty; the transfer writes 1 into it, the lowest value its
    // validator is given.
    everyNthValue = 1;
    TransferDataToWindow();
    loadButton->SetDefault();
    buttons->Realize();

    // Escape and the title-bar close button press the button with this identifier: Cancel, so that
    // they drop the request instead of appending to the current page.
    SetEscapeId(wxID_APPLY);
}

void OpenFileOptionsDialog::FillProfileChoice(const wxString& profileName) {
    profileChoice->Clear();
    const std::vector<wxString> names = ListProfileNames(PathText(platform::DataFolder()));
    for (const wxString& name : names) profileChoice->Append(name);
    // The control is not sorted, so its entries keep the order of names and an index into names
    // selects the same entry here.
    profileChoice->SetSelection(ProfileEntryIndex(names, profileName));
    Fit();
}

// Reads everyNthValue, not the text, so the number is that of the last transfer. append is set to
// false whatever the answer, because only the modal result 5102 tells that Append was pressed.
void OpenFileOptionsDialog::GetOptions(FileOptionsData& options) {
    options.profileName = profileChoice->GetStringSelection();
    options.append = false;
    options.generatePointIds = generatePointIdsCheck->GetValue();
    options.groupName = groupNameText->GetValue();
    // The box asks the opposite of the field: ticked gives false.
    options.loadIndividualObjects = !singlePartCheck->GetValue();
    options.everyNth = everyNthValue;
    options.assemblyMode = assemblyRadio->GetValue();
    options.useBackgroundImage = backgroundImageCheck->GetValue();
    options.useExtendedReader = extendedReaderCheck->GetValue();
}

// The update handler is bound to wxID_OK alone, so Append makes its own check here; if the
// transfer fails, the dialog stays open. The result is wxID_APPLY (5102) although the button
// itself carries wxID_CANCEL.
void OpenFileOptionsDialog::OnAppend(wxCommandEvent&) {
    if (TransferDataFromWindow()) EndModal(wxID_APPLY);
}

// More than a test: each user-interface update also stores the typed number in everyNthValue, so
// the member follows the text while the dialog is open.
void OpenFileOptionsDialog::OnUpdateValidatedOK(wxUpdateUIEvent& event) {
    event.Enable(TransferDataFromWindow());
}
