#include "export/OpenFileControls.h"

#include <utility>

#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "base/DialogPaths.h"
#include "base/FileDialogStart.h"
#include "export/WriterFormats.h"

OpenFileControls::OpenFileControls(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {
    if (const auto* dialog = dynamic_cast<const SaveAssemblyFileDialog*>(parent)) parts_ = dialog->parts;
    auto* column = new wxBoxSizer(wxVERTICAL);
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
    column->Add(sizer, 0, 0, 0);
    // The note wraps at the width of the boxes: the file chooser shares its row with the filter list
    // and gives the panel no more than it asks for, so an unwrapped note would be cut off. Its height
    // is that of the longer of its two texts, so that ticking "Selected Objects Only" cuts off nothing.
    note = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "staticText");
    wrapWidth_ = sizer->CalcMin().x - 10;
    wxSize room;
    for (size_t count : {parts_.selected, parts_.all}) {
        note->SetLabel(NoteText(count));
        note->Wrap(wrapWidth_);
        room.IncTo(note->GetBestSize());
    }
    note->SetMinSize(room);
    column->Add(note, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    selectedOnlyCheckBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
        UpdateNote();
        event.Skip();
    });
    // The file chooser gives its extra widget the size the panel has: without the fit that is the
    // default size of an empty window, which shows a sliver of the first box and no label.
    SetSizerAndFit(column);
}

wxString OpenFileControls::NoteText(size_t parts) {
    const wxString perPart = WriterLabels(
        kSaveAssembly, [](const WriterFormat& format, SaveCommand) { return format.perPartFiles; });
    const wxString text = WriterLabels(kSaveAssembly, [](const WriterFormat& format, SaveCommand command) {
        return (format.textBoxIn & command) != 0;
    });
    const wxString binary = WriterLabels(kSaveAssembly, WriterIgnoresTextBox);
    const wxString files =
        parts > 1
            ? wxString::Format(_("%s: each of the %d parts goes to a file of its own, named after the part."),
                               perPart, int(parts))
            : wxString::Format(_("%s: one part, written to the chosen file."), perPart);
    return files + " " +
           wxString::Format(_("\"Save as Text\" applies to %s; %s is always written binary."), text, binary);
}

void OpenFileControls::UpdateNote() {
    const wxString text = NoteText(selectedOnlyCheckBox->GetValue() ? parts_.selected : parts_.all);
    note->SetLabel(text);
    note->Wrap(wrapWidth_);
    Layout();
}

SaveAssemblyFileDialog::SaveAssemblyFileDialog(wxWindow* parent, const wxString& title,
                                               const wxString& folder, const wxString& name,
                                               const wxString& wildcard, SaveAssemblyParts parts)
    : wxFileDialog(parent, title, folder, name, wildcard, wxFD_SAVE, wxDefaultPosition, wxDefaultSize,
                   "filedlg"),
      parts(parts) {}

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
                                       const wxString& folder, const wxString& name,
                                       SaveAssemblyParts parts) {
    if (InstalledPrompt()) {
        CheckProposedFileName(name);
        return InstalledPrompt()(parent, title, wildcard, folder, name);
    }
    wxString start = folder, proposed = name;
    SplitProposedFileName(start, proposed);
    SaveAssemblyFileDialog dialog(parent, title, start, proposed, wildcard, parts);
    dialog.SetExtraControlCreator(CreateOpenFileControls);
    SaveAssemblyChoice choice;
    if (dialog.ShowModal() != wxID_OK) return choice;
    // The boxes are ours; a dialog that gave back no control of ours would write with every box off,
    // which is not what the user chose.
    if (!ReadOpenFileControls(dialog.GetExtraControl(), choice)) {
        wxFAIL_MSG("the save dialog lost its extra controls");
        return choice;
    }
    choice.path = ChosenPath(dialog);
    return choice;
}

SaveAssemblyPrompt SetSaveAssemblyPrompt(SaveAssemblyPrompt prompt) {
    SaveAssemblyPrompt previous = std::move(InstalledPrompt());
    InstalledPrompt() = std::move(prompt);
    return previous;
}
