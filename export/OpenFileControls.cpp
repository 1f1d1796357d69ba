#include "export/OpenFileControls.h"

#include <utility>

#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include "base/FileDialogStart.h"

OpenFileControls::OpenFileControls(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    auto addBox = [this, sizer](const wxString& label) {
        auto* box = new wxCheckBox(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, "check");
        sizer->Add(box, 0, wxALL, 5);
        return box;
    };
    textCheckBox = addBox(_("Save as &Text"));
    selectedOnlyCheckBox = addBox(_("Selected &Objects Only"));
    facesCheckBox = addBox(_("Save as &Faces"));
    // The file chooser gives its extra widget the size the panel has: without the fit that is the
    // default size of an empty window, which shows a sliver of the first box and no label.
    SetSizerAndFit(sizer);
}

OpenFileControls::~OpenFileControls() = default;

wxWindow* CreateOpenFileControls(wxWindow* parent) {
    return new OpenFileControls(parent);
}

bool ReadOpenFileControls(wxWindow* control, SaveAssemblyChoice& choice) {
    const auto* controls = dynamic_cast<OpenFileControls*>(control);
    if (!controls) return false;
    choice.text = controls->textCheckBox->GetValue();
    choice.selectedOnly = controls->selectedOnlyCheckBox->GetValue();
    choice.faces = controls->facesCheckBox->GetValue();
    return true;
}

namespace {

SaveAssemblyPrompt& InstalledPrompt() {
    static SaveAssemblyPrompt prompt;
    return prompt;
}

}  // namespace

SaveAssemblyChoice AskSaveAssemblyPath(wxWindow* parent, const wxString& title, const wxString& wildcard,
                                       const wxString& folder, const wxString& name) {
    if (InstalledPrompt()) {
        CheckProposedFileName(name);
        return InstalledPrompt()(parent, title, wildcard, folder, name);
    }
    wxString start = folder, proposed = name;
    SplitProposedFileName(start, proposed);
    wxFileDialog dialog(parent, title, start, proposed, wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    dialog.SetExtraControlCreator(CreateOpenFileControls);
    SaveAssemblyChoice choice;
    if (dialog.ShowModal() != wxID_OK) return choice;
    // The boxes are ours; a dialog that gave back no control of ours would write with every box off,
    // which is not what the user chose.
    if (!ReadOpenFileControls(dialog.GetExtraControl(), choice)) {
        wxFAIL_MSG("the save dialog lost its extra controls");
        return choice;
    }
    choice.path = dialog.GetPath();
    return choice;
}

SaveAssemblyPrompt SetSaveAssemblyPrompt(SaveAssemblyPrompt prompt) {
    SaveAssemblyPrompt previous = std::move(InstalledPrompt());
    InstalledPrompt() = std::move(prompt);
    return previous;
}
