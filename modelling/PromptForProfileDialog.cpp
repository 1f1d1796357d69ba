#include "modelling/PromptForProfileDialog.h"

#include <wx/choice.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/KnownFolders.h"

PromptForProfileDialog::PromptForProfileDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                               const wxPoint& pos, const wxSize& size, long style,
                                               const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name) {}

void PromptForProfileDialog::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_STATIC, _("Display Profile:")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
             5);
    profileChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(200, -1));
    row->Add(profileChoice, 1, wxEXPAND | wxALL, 5);
    top->Add(row, 0, wxEXPAND | wxALL, 5);
    if (wxSizer* buttons = CreateButtonSizer(wxOK | wxCANCEL)) top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
}

wxArrayString ProfileChoicesInFolder(const wxString& folder) {
    wxArrayString names;
    if (wxDir::Exists(folder)) {
        wxArrayString files;
        wxDir::GetAllFiles(folder, &files, "*.profile", wxDIR_FILES);
        for (const wxString& f : files) names.Add(wxFileName(f).GetName());
    }
    if (names.Index("Default") == wxNOT_FOUND) names.Add("Default");
    names.Sort();
    return names;
}

void PromptForProfileDialog::SetProfileChoices(const wxString& name) {
    if (!profileChoice) return;
    profileChoice->Set(ProfileChoicesInFolder(wxString::FromUTF8(platform::DataFolder())));
    const int at = profileChoice->FindString(name, true);
    profileChoice->SetSelection(at == wxNOT_FOUND ? 0 : at);
}

wxString PromptForProfileDialog::GetProfileName() const {
    return profileChoice ? profileChoice->GetStringSelection() : wxString();
}
