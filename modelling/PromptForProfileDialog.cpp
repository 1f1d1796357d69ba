/*
 * Offers the profiles found in the data folder as a drop-down list. The list is empty after
 * creation, so SetProfileChoices has to run before there is a name to return.
 */
#include "modelling/PromptForProfileDialog.h"

#include <wx/choice.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/sizer.h>

#include "platform/KnownFolders.h"

wxIMPLEMENT_DYNAMIC_CLASS(PromptForProfileDialog, PromptDialog);

PromptForProfileDialog::PromptForProfileDialog() = default;

PromptForProfileDialog::PromptForProfileDialog(wxWindow* parent, wxWindowID id, const wxString& title) {
    Create(parent, id, title);
}

PromptForProfileDialog::~PromptForProfileDialog() = default;

void PromptForProfileDialog::CreateControls() {
    wxFlexGridSizer* grid = BeginLayout(1);
    AddLabel(grid, _("Display Profile:"));
    profileChoice = new wxChoice(this, 10001, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                 wxDefaultValidator, "choice");
    grid->Add(profileChoice, 0, wxALL, 5);
    EndLayout();
}

wxArrayString ProfileChoicesInFolder(const wxString& folder) {
    wxArrayString names;
    if (wxDir::Exists(folder)) {
        wxArrayString files;
        // Without the flag for directories the search stays in this folder and does not enter
        // subfolders.
        wxDir::GetAllFiles(folder, &files, "*.profile", wxDIR_FILES);
        // Only the last extension is cut: "a.b.profile" gives "a.b".
        for (const wxString& f : files) names.Add(wxFileName(f).GetName());
    }
    // The comparison is case-sensitive, so a file "default.profile" still gets "Default" beside
    // it.
    if (names.Index("Default") == wxNOT_FOUND) names.Add("Default");
    names.Sort();
    return names;
}

void PromptForProfileDialog::SetProfileChoices(const wxString& name) {
    if (!profileChoice) return;
    profileChoice->Set(ProfileChoicesInFolder(wxString::FromUTF8(platform::DataFolder())));
    const int at = profileChoice->FindString(name, true);
    // Entry 0 exists because the list holds at least "Default".
    profileChoice->SetSelection(at == wxNOT_FOUND ? 0 : at);
    // The new entries can change the width the list needs.
    Fit();
}

wxString PromptForProfileDialog::GetProfileName() const {
    return profileChoice ? profileChoice->GetStringSelection() : wxString();
}
