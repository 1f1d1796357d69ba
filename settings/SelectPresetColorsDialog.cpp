/*
 * Offers the schemes of vtkColorSeries and returns the colours of the chosen one. CreateControls
 * fills the list, OnSchemeSelected copies the selected scheme into the grid, and GetColours reads
 * the grid back. The series object holds one current scheme at a time, so a scheme has to be set
 * before its name or colours are read. AskPresetColours wraps all this for callers, and Run can
 * hand the dialog to an installed prompt instead of showing it.
 */
#include "settings/SelectPresetColorsDialog.h"

#include <utility>

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

namespace {

// Empty until SetShowPrompt is called. As a static inside a function it is created on first use,
// whatever the order in which other statics are initialised.
SelectPresetColorsDialog::ShowPrompt& InstalledShowPrompt() {
    static SelectPresetColorsDialog::ShowPrompt prompt;
    return prompt;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(SelectPresetColorsDialog, wxDialog);

wxBEGIN_EVENT_TABLE(SelectPresetColorsDialog, wxDialog)
    EVT_LISTBOX(10001, SelectPresetColorsDialog::OnSchemeSelected)
        EVT_GRID_CMD_SELECT_CELL(10002, SelectPresetColorsDialog::OnGridSelectCell) wxEND_EVENT_TABLE();

SelectPresetColorsDialog::SelectPresetColorsDialog(wxWindow* parent, const wxString& title) {
    // Keeps command events from passing on to the parent window, whose own controls may use the
    // same identifiers, such as 10001. As the style is set first, it holds from the moment the
    // window exists.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, 10000, title, wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL, "dialog");
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
}

void SelectPresetColorsDialog::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, 0, 0);

    schemeList = new wxListBox(this, 10001, wxDefaultPosition, wxSize(300, 400), 0, nullptr, wxLB_SINGLE,
                               wxDefaultValidator, "listBox");
    row->Add(schemeList, 0, wxALL, 5);
    colourGrid = new wxGrid(this, 10002, wxDefaultPosition, wxSize(100, 400), wxWANTS_CHARS, "grid");
    colourGrid->CreateGrid(0, 1, wxGrid::wxGridSelectRows);
    colourGrid->SetRowLabelSize(0);
    colourGrid->SetColLabelSize(0);
    colourGrid->EnableEditing(false);
    row->Add(colourGrid, 0, 0, 0);

    // The library's own names, untranslated, in its order.
    for (int i = 0; i < series->GetNumberOfColorSchemes(); ++i) {
        // The name belongs to the current scheme, so each one is made current in turn. The loop
        // ends on the last scheme; OnSchemeSelected sets the right one again.
        series->SetColorScheme(i);
        schemeList->Append(wxString::FromUTF8(series->GetColorSchemeName()));
    }

    auto* buttons = new wxStdDialogButtonSizer;
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 8);
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();

    Fit();
    if (!schemeList->IsEmpty()) {
        schemeList->SetSelection(0);
        // SetSelection sends no event, so the handler is called directly to fill the grid for the
        // first scheme. It ignores the event it gets.
        wxCommandEvent shown;
        OnSchemeSelected(shown);
    }
}

void SelectPresetColorsDialog::OnSchemeSelected(wxCommandEvent&) {
    // The old rows go before the selection is checked, so with nothing selected the grid stays
    // empty and GetColours returns no colours.
    if (colourGrid->GetNumberRows() > 0) colourGrid->DeleteRows(0, colourGrid->GetNumberRows());
    const int selected = schemeList->GetSelection();
    if (selected == wxNOT_FOUND) return;
    // The list is unsorted and was filled in the series' order, so a position in it is also the
    // scheme's index.
    series->SetColorScheme(selected);
    for (int i = 0; i < series->GetNumberOfColors(); ++i) {
        const vtkColor3ub c = series->GetColor(i);
        colourGrid->InsertRows(i, 1);
        colourGrid->SetCellBackgroundColour(i, 0, wxColour(c.GetRed(), c.GetGreen(), c.GetBlue(), 255));
    }
    colourGrid->ForceRefresh();
}

void SelectPresetColorsDialog::OnGridSelectCell(wxGridEvent& event) {
    // A preview only: a selection would hide the colour under the highlight.
    colourGrid->ClearSelection();
    event.Skip();
}

std::vector<wxColour> SelectPresetColorsDialog::GetColours() const {
    std::vector<wxColour> colours;
    for (int i = 0; i < colourGrid->GetNumberRows(); ++i) {
        const wxColour c = colourGrid->GetCellBackgroundColour(i, 0);
        colours.emplace_back(c.Red(), c.Green(), c.Blue(), 255);
    }
    return colours;
}

// AskPresetColours takes wxID_OK as acceptance and any other result as Cancel, so an installed
// prompt has to return a button identifier.
int SelectPresetColorsDialog::Run() {
    if (const ShowPrompt& prompt = InstalledShowPrompt()) return prompt(*this);
    return ShowModal();
}

// The caller can install the returned prompt again to restore the earlier state. An empty prompt
// brings back ShowModal.
SelectPresetColorsDialog::ShowPrompt SelectPresetColorsDialog::SetShowPrompt(ShowPrompt prompt) {
    ShowPrompt previous = std::move(InstalledShowPrompt());
    InstalledShowPrompt() = std::move(prompt);
    return previous;
}

bool AskPresetColours(wxWindow* parent, std::vector<wxColour>& colours) {
    SelectPresetColorsDialog dialog(parent, _("Select Color Scheme"));
    dialog.Centre(wxBOTH);
    if (dialog.Run() != wxID_OK) return false;
    // Copied while the dialog still exists, since the grid goes with it.
    colours = dialog.GetColours();
    return true;
}
