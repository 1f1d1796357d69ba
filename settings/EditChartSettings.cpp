/*
 * Edits the chart's text and background colours, its pen width and its list of colours. The
 * controls themselves hold the unsaved state: two samples carry the text colour as foreground and
 * the background colour as background, and the grid holds the list in row order. CreateControls
 * loads them from the profile, the colour dialogs change them and lead to MarkModified on OK, and
 * WriteToProfile reads them back.
 */
#include "settings/EditChartSettings.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/generic/stattextg.h>
#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "settings/ColourGrid.h"
#include "settings/SettingsPrompts.h"

wxIMPLEMENT_DYNAMIC_CLASS(EditChartSettings, SetupDialogPanel);

// Add Color is 10001 here, the identifier the base page gives Apply: these entries come first.
wxBEGIN_EVENT_TABLE(EditChartSettings, SetupDialogPanel) EVT_BUTTON(10002, EditChartSettings::OnApply)
    EVT_BUTTON(10001, EditChartSettings::OnAddColor) EVT_BUTTON(10005, EditChartSettings::OnDeleteColor)
        EVT_BUTTON(10007, EditChartSettings::OnPresets)
            EVT_GRID_CMD_CELL_LEFT_DCLICK(10003, EditChartSettings::OnGridCellDClick)
                EVT_GRID_CMD_SELECT_CELL(10003, EditChartSettings::OnGridSelectCell)
                    EVT_UPDATE_UI(10002, EditChartSettings::OnUpdateApply)
                        EVT_UPDATE_UI(10001, EditChartSettings::OnUpdateAddColor)
                            EVT_TEXT(10006, EditChartSettings::OnModified)
                                EVT_SPINCTRL(10006, EditChartSettings::OnModified)
                                    EVT_UPDATE_UI(10005, EditChartSettings::OnUpdateDeleteColor)
                                        wxEND_EVENT_TABLE();

void EditChartSettings::CreateControls() {
    const Profile& p = *profile;
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* upper = new wxFlexGridSizer(4, 3, 0, 0);
    upper->AddGrowableCol(1, 1);
    top->Add(upper, 0, wxEXPAND, 0);

    const int cell = wxALIGN_CENTER_VERTICAL | wxALL;
    auto label = [&](const wxString& text) {
        upper->Add(new wxStaticText(this, wxID_STATIC, text), 0, cell, 5);
    };
    auto sample = [&](int id) {
        auto* s = new wxGenericStaticText(this, id, _("Sample"), wxDefaultPosition, wxSize(120, -1),
                                          wxALIGN_CENTRE_HORIZONTAL);
        s->SetToolTip(_("Double-click to change."));
        upper->Add(s, 0, cell, 5);
        // Mouse events do not travel up to the parent window as button events do, so the handler
        // is bound on the sample itself and not in the event table.
        s->Bind(wxEVT_LEFT_DCLICK, &EditChartSettings::OnColorSampleDClick, this, id);
        return s;
    };
    auto button = [&](wxSizer* box, int id, const wxString& text) {
        auto* b = new wxButton(this, id, text, wxDefaultPosition, wxSize(120, -1));
        box->Add(b, 0, wxALL, 5);
        return b;
    };

    label(_("&Text Color:"));
    textSample = sample(10008);
    applyButton = button(upper, 10002, _("&Apply"));
    label(_("&Background Color:"));
    backgroundSample = sample(10004);
    upper->Add(0, 0);
    label(_("&Pen Width:"));
    penWidthSpin = new wxSpinCtrl(this, 10006, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxSP_ARROW_KEYS, 1, 99, 1, "wxSpinCtrl");
    // At least 50 pixels wide: a best width of 38 gives 50, one of 90 stays 90.
    penWidthSpin->SetInitialSize(wxSize(std::max(50, penWidthSpin->GetBestSize().x), -1));
    penWidthSpin->SetToolTip(_("Change pen width from 1 to 99."));
    upper->Add(penWidthSpin, 0, cell, 5);
    upper->Add(0, 0);

    auto* lower = new wxFlexGridSizer(1, 2, 0, 0);
    lower->AddGrowableCol(0, 1);
    top->Add(lower, 0, wxEXPAND, 0);
    colorGrid = new wxGrid(this, 10003, wxDefaultPosition, wxSize(390, 300), wxWANTS_CHARS, "grid");
    // Starts without rows, which InsertRow adds. Whole rows are selected, as FirstSelectedRow
    // needs.
    colorGrid->CreateGrid(0, 1, wxGrid::wxGridSelectRows);
    colorGrid->SetColLabelValue(0, _("Color"));
    colorGrid->SetColSize(0, 350);
    colorGrid->SetRowLabelSize(32);
    lower->Add(colorGrid, 1, wxALL, 5);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    lower->Add(buttons, 0, wxALIGN_RIGHT, 0);
    button(buttons, 10007, _("&Presets..."));
    button(buttons, 10001, _("Add Color"));
    button(buttons, 10005, _("Delete Color"));

    SetSampleColors(textSample, p.ChartTextColor, p.ChartBackgroundColor);
    SetSampleColors(backgroundSample, p.ChartTextColor, p.ChartBackgroundColor);
    // The control holds whole numbers: a stored width of 2.7 shows as 2, and storing the page then
    // writes 2.
    penWidthSpin->SetValue(int(std::trunc(p.ChartPenWidth)));
    for (size_t i = 0; i < p.chartColors.size(); ++i) {
        const wxColour c = ToSampleColour(p.chartColors[i]);
        // Alpha is set to 255, so the cell's colour is opaque whatever alpha the conversion gave.
        InsertRow(int(i), wxColour(c.Red(), c.Green(), c.Blue(), 255));
    }
    modified = false;
}

// The page's rows are all made here, on loading, adding and choosing a preset. Read-only keeps a
// double-click from opening the cell's text editor, so that it can open the colour dialog instead.
void EditChartSettings::InsertRow(int row, const wxColour& colour) {
    colorGrid->InsertRows(row, 1);
    colorGrid->SetReadOnly(row, 0);
    colorGrid->SetCellBackgroundColour(row, 0, colour);
}

// Without rows this shows an error box and returns false. WriteToProfile does not test it again:
// with an empty grid it would leave chartColors empty.
bool EditChartSettings::CanApply() {
    return HasColourRows(this, colorGrid);
}

void EditChartSettings::WriteToProfile() {
    Profile& p = *profile;
    p.ChartBackgroundColor = FromSampleColour(backgroundSample->GetBackgroundColour());
    p.ChartPenWidth = float(penWidthSpin->GetValue());
    p.ChartTextColor = FromSampleColour(textSample->GetForegroundColour());
    // Rebuilt from the top row down, so the row order becomes the order of the colours.
    p.chartColors.clear();
    for (int i = 0; i < colorGrid->GetNumberRows(); ++i)
        p.chartColors.push_back(FromSampleColour(colorGrid->GetCellBackgroundColour(i, 0)));
}

void EditChartSettings::OnColorSampleDClick(wxMouseEvent& event) {
    auto* sample = dynamic_cast<wxStaticTextBase*>(event.GetEventObject());
    if (!sample) return;
    // Started from the swatch's background, also for the text sample.
    wxColour colour = sample->GetBackgroundColour();
    if (!AskColour(this, colour)) return;
    // Both samples take the change, so both keep showing the text colour on the background colour.
    // 10004 is the background sample; the other, 10008, sets the text colour.
    for (wxWindow* s : {static_cast<wxWindow*>(textSample), static_cast<wxWindow*>(backgroundSample)}) {
        if (sample->GetId() == 10004)
            s->SetBackgroundColour(colour);
        else
            s->SetForegroundColour(colour);
        s->Refresh();
    }
    MarkModified();
}

void EditChartSettings::EditRowColor(int row) {
    // For row -1 the row is inserted black and then gets the chosen colour from EditGridRowColour;
    // on Cancel nothing is inserted or marked.
    if (EditGridRowColour(this, colorGrid, row, [this](int added) { InsertRow(added, wxColour(0, 0, 0)); }))
        MarkModified();
}

void EditChartSettings::OnAddColor(wxCommandEvent&) {
    EditRowColor(-1);
}

void EditChartSettings::OnDeleteColor(wxCommandEvent&) {
    if (DeleteFirstSelectedRow(colorGrid)) MarkModified();
}

void EditChartSettings::OnPresets(wxCommandEvent&) {
    if (ReplaceWithPresetColours(this, colorGrid,
                                 [this](int row, const wxColour& colour) { InsertRow(row, colour); }))
        MarkModified();
}

void EditChartSettings::OnGridCellDClick(wxGridEvent& event) {
    if (event.GetCol() == 0) EditRowColor(event.GetRow());
}

void EditChartSettings::OnGridSelectCell(wxGridEvent& event) {
    const int row = event.GetRow();
    // With rows 1 and 4 selected, moving to row 4 deselects row 1. Delete Color takes the first
    // selected row, so one left over could be deleted in place of the current one.
    for (int selected : colorGrid->GetSelectedRows())
        if (selected != row) colorGrid->DeselectRow(selected);
    event.Skip();
}

void EditChartSettings::OnUpdateDeleteColor(wxUpdateUIEvent& event) {
    event.Enable(FirstSelectedRow(colorGrid) >= 0);
}

void EditChartSettings::OnUpdateAddColor(wxUpdateUIEvent& event) {
    // Without an entry here the update event for 10001 would go on to the base page, where that
    // identifier belongs to Apply.
    event.Enable(true);
}
