/*
 * Builds the controls of the report options and decides when they are complete enough for OK.
 * CreateControls must run first, because it fills the member pointers that the other methods read.
 * After that the path picker, the field list and the view boxes are the whole state: CanAccept
 * reads them afresh on each update event of the OK button, and nothing is cached. The browse
 * button is taken over, so a path reaches the picker either typed or through OnBrowse.
 * CompleteReportPath stands apart and works on its arguments alone.
 */
#include "views/CreateReportSettingsDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "base/AppBase.h"
#include "base/SavePathPrompt.h"
#include "views/ReportDocument.h"

namespace {
// Kept untranslated here, since a constant at namespace scope is set up before any locale is
// loaded; both uses pass it through wxGetTranslation when they run.
const char* const ReportWildcard = "Report Files (*.html,*.htm)|*.html;*.htm|All files (*.*)|*.*";
}

// Fills the missing parts in turn: name, extension, folder. With the default name "Pump" and the
// folder "/data", an empty path becomes "/data/Pump.html", while "a.htm" keeps its extension and
// becomes "/data/a.htm".
wxString CompleteReportPath(const wxString& path, const wxString& defaultName, const wxString& folder) {
    wxFileName file(path);
    // A path that ends in a separator is all folder, so its last part must not be read as a file
    // name.
    if (path.empty() || path.EndsWith(wxFileName::GetPathSeparator())) file.AssignDir(path);
    if (file.GetName().empty()) file.SetName(defaultName);
    if (!file.HasExt()) file.SetExt("html");
    // A path with a folder of its own keeps it, even a relative one: "out/" becomes
    // "out/Pump.html" and the given folder is not put in front.
    if (file.GetPath().empty()) file.SetPath(folder);
    return file.GetFullPath();
}

wxIMPLEMENT_DYNAMIC_CLASS(CreateReportSettingsDialog, wxDialog);

// The table chains straight to wxDialog, so the inherited OK and Cancel handlers have to be
// entered here to be reached through it.
wxBEGIN_EVENT_TABLE(CreateReportSettingsDialog, wxDialog)
    EVT_BUTTON(wxID_OK, CreateReportSettingsDialog::OnOKButton)
        EVT_BUTTON(wxID_CANCEL, CreateReportSettingsDialog::OnCancelButton)
            EVT_UPDATE_UI(wxID_OK, CreateReportSettingsDialog::OnUpdateOK) wxEND_EVENT_TABLE()

                void CreateReportSettingsDialog::CreateControls() {
    if (const wxIcon* icon = AppBase::AppIcon()) SetIcon(*icon);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* grid = new wxFlexGridSizer(4, 2, 0, 0);
    grid->AddGrowableCol(1);
    top->Add(grid, 0, wxEXPAND, 0);

    grid->Add(new wxStaticText(this, wxID_ANY, _("&Report File:"), wxDefaultPosition, wxDefaultSize, 0,
                               "staticText"),
              0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // The text control lets the user type a path without browsing, which is why CanAccept has to
    // judge the text itself.
    reportFilePicker =
        new wxFilePickerCtrl(this, wxID_ANY, wxString(), wxString::Format(_("Save %s As"), _("Report")),
                             wxGetTranslation(ReportWildcard), wxDefaultPosition, wxSize(400, -1),
                             wxFLP_USE_TEXTCTRL | wxFLP_SAVE | wxFLP_OVERWRITE_PROMPT | wxFLP_SMALL,
                             wxDefaultValidator, "filepicker");
    reportFilePicker->SetInitialDirectory(AppBase::CurrentFolder());
    // A handler bound later runs before the button's own, and OnBrowse does not skip the event, so
    // the picker's built-in dialog does not open as well.
    if (wxControl* browse = reportFilePicker->GetPickerCtrl())
        browse->Bind(wxEVT_BUTTON, &CreateReportSettingsDialog::OnBrowse, this);
    grid->Add(reportFilePicker, 0, wxALL | wxEXPAND, 5);

    grid->Add(new wxStaticText(this, wxID_ANY, _("&Description:")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    descriptionText = new wxTextCtrl(this, 10002, wxString(), wxDefaultPosition, wxSize(400, -1), 0,
                                     wxDefaultValidator, "text");
    descriptionText->SetToolTip(_("Optional description."));
    grid->Add(descriptionText, 0, wxALL, 5);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("&Fields:")), 0, wxALL, 5);
    // Starts without items; until some are added and one is checked, CanAccept stays false.
    fieldsList = new wxCheckListBox(this, 10011, wxDefaultPosition, wxSize(200, -1), 0, nullptr, wxLB_SINGLE,
                                    wxDefaultValidator, "listBox");
    grid->Add(fieldsList, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);

    grid->Add(new wxStaticText(this, wxID_ANY, _("&Image type:")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    const wxString types[] = {"BMP", "JPEG", "PNG"};
    imageTypeChoice = new wxChoice(this, 10003, wxDefaultPosition, wxDefaultSize, 3, types, 0,
                                   wxDefaultValidator, "choice");
    // Index 2 is "PNG", so a change in the order of types has to change this number too.
    imageTypeChoice->SetSelection(2);
    grid->Add(imageTypeChoice, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);

    auto* viewsBox = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Views")), wxHORIZONTAL);
    top->Add(viewsBox, 0, wxALL | wxEXPAND, 5);
    // Takes the member pointer by reference so that one call both creates the box and stores it.
    // The boxes appear in the order of the calls.
    auto addCheck = [&](wxCheckBox*& box, const wxString& label, int id, bool checked) {
        box =
            new wxCheckBox(this, id, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
        box->SetValue(checked);
        viewsBox->Add(box, 0, wxALL | wxEXPAND, 5);
    };
    // Three views start checked, so the view condition of CanAccept is met from the beginning.
    addCheck(topCheck, _("Top"), 10009, true);
    addCheck(frontCheck, _("Front"), 10005, true);
    addCheck(rightCheck, _("Right"), 10008, true);
    addCheck(bottomCheck, _("Bottom"), 10004, false);
    addCheck(leftCheck, _("Left"), 10006, false);
    addCheck(backCheck, _("Back"), 10007, false);
    addCheck(allScenesCheck, _("All Scenes"), 10010, false);
    allScenesCheck->SetToolTip(
        _("Check to create graphics for all sub-scenes, otherwise create graphics for the current scene."));

    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK, _("&OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            "button");
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 8);
}

// Joins the bits of the checked boxes with OR. With the initial settings the result is ReportTop |
// ReportFront | ReportRight; with nothing checked, or before the controls exist, it is 0.
int CreateReportSettingsDialog::CheckedViews() const {
    const struct {
        wxCheckBox* box;
        int bit;
    } boxes[] = {{bottomCheck, ReportBottom}, {frontCheck, ReportFront}, {leftCheck, ReportLeft},
                 {backCheck, ReportBack},     {rightCheck, ReportRight}, {topCheck, ReportTop}};
    int views = 0;
    for (const auto& b : boxes)
        if (b.box && b.box->GetValue()) views |= b.bit;
    return views;
}

// Goes from the path to the views to the fields and stops at the first thing missing. An empty
// field list gives false, as the loop then finds nothing checked.
bool CreateReportSettingsDialog::CanAccept() const {
    if (!reportFilePicker || !fieldsList) return false;
    const wxFileName file(reportFilePicker->GetPath());
    // A path such as "/data/" is a valid wxFileName but has no file part, so the second test is
    // needed to refuse it.
    if (!file.IsOk() || file.GetFullName().empty()) return false;
    if (CheckedViews() == 0) return false;
    for (unsigned i = 0; i < fieldsList->GetCount(); ++i)
        if (fieldsList->IsChecked(i)) return true;
    return false;
}

// wxWidgets sends update events repeatedly while idle, so the button follows every control without
// a change handler on each.
void CreateReportSettingsDialog::OnUpdateOK(wxUpdateUIEvent& event) {
    event.Enable(CanAccept());
}

void CreateReportSettingsDialog::OnBrowse(wxCommandEvent&) {
    const wxFileName current(reportFilePicker->GetPath());
    // A bare name such as "pump.html" has no folder, so the prompt opens in the current folder
    // with that name proposed.
    const wxString folder = current.GetPath().empty() ? AppBase::CurrentFolder() : current.GetPath();
    const wxString chosen = AskSavePath(this, wxString::Format(_("Save %s As"), _("Report")),
                                        wxGetTranslation(ReportWildcard), folder, current.GetFullName());
    // An empty answer means no path was chosen, and the one in the picker stays.
    if (!chosen.empty()) reportFilePicker->SetPath(chosen);
}
