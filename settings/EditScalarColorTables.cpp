/*
 * Edits a gradient table as two colour samples and a number of colours. ShowTable turns a table's
 * hue range into sample colours, and MakeTable turns the samples back into hues, so only the hue
 * of a picked colour reaches the table. The samples' backgrounds hold the state between the two.
 * The scalar-bar label count and format belong to the profile instead, and go there through
 * WriteDefaultExtras.
 */
#include "settings/EditScalarColorTables.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/generic/stattextg.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "settings/SettingsPrompts.h"

wxIMPLEMENT_DYNAMIC_CLASS(EditScalarColorTables, ColorTablePage);

// Add Table is 10001 here, the identifier the base page gives Apply: these entries come first.
wxBEGIN_EVENT_TABLE(EditScalarColorTables, ColorTablePage) EVT_CHOICE(10007,
                                                                      EditScalarColorTables::OnTableSelected)
    EVT_BUTTON(10002, EditScalarColorTables::OnApply) EVT_BUTTON(10001, EditScalarColorTables::OnAddTable)
        EVT_BUTTON(10005, EditScalarColorTables::OnDeleteTable) EVT_TEXT(10006,
                                                                         EditScalarColorTables::OnModified)
            EVT_SPINCTRL(10006, EditScalarColorTables::OnModified) EVT_TEXT(10008,
                                                                            EditScalarColorTables::OnModified)
                EVT_SPINCTRL(10008, EditScalarColorTables::OnModified)
                    EVT_TEXT(10009, EditScalarColorTables::OnModified)
                        EVT_UPDATE_UI(10001, EditScalarColorTables::OnUpdateAddTable)
                            EVT_UPDATE_UI(10002, EditScalarColorTables::OnUpdateApply)
                                EVT_UPDATE_UI(10005, EditScalarColorTables::OnUpdateDeleteTable)
                                    EVT_UPDATE_UI(10003, EditScalarColorTables::OnUpdateEditsColors)
                                        EVT_UPDATE_UI(10004, EditScalarColorTables::OnUpdateEditsColors)
                                            EVT_UPDATE_UI(10006, EditScalarColorTables::OnUpdateEditsColors)
                                                wxEND_EVENT_TABLE();

// Red gives 0, green 1/3 and blue 2/3. Saturation and brightness are lost: dark red and pink both
// give 0, and so does any grey, which has no hue of its own.
double HueOf(const wxColour& colour) {
    return wxImage::RGBtoHSV(wxImage::RGBValue(colour.Red(), colour.Green(), colour.Blue())).hue;
}

// Undoes HueOf for fully saturated, bright colours only: 2/3 gives blue again, but the hue of a
// dark blue comes back as bright blue.
wxColour ColourOfHue(double hue) {
    const wxImage::RGBValue rgb = wxImage::HSVtoRGB(wxImage::HSVValue(hue, 1.0, 1.0));
    return wxColour(rgb.red, rgb.green, rgb.blue, 255);
}

void EditScalarColorTables::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(6, 3, 0, 0);
    top->Add(grid, 0, wxEXPAND, 0);

    const int cell = wxALIGN_CENTER_VERTICAL | wxALL;
    // These helpers add to the grid as they create, so the order of the calls below is the order
    // of the cells, three to a row.
    auto label = [&](const wxString& text) {
        grid->Add(new wxStaticText(this, wxID_STATIC, text), 0, cell, 5);
    };
    auto button = [&](int id, const wxString& text) {
        auto* b = new wxButton(this, id, text, wxDefaultPosition, wxSize(120, -1));
        grid->Add(b, 0, cell, 5);
        return b;
    };
    auto sample = [&](int id) {
        auto* s = new wxGenericStaticText(this, id, wxEmptyString, wxDefaultPosition, wxSize(120, -1),
                                          wxALIGN_CENTRE_HORIZONTAL);
        s->SetToolTip(_("Double-click to change."));
        grid->Add(s, 0, cell, 5);
        // Bound on the sample itself because mouse events do not travel up to the parent window,
        // where an event table entry would wait in vain.
        s->Bind(wxEVT_LEFT_DCLICK, &EditScalarColorTables::OnColorSampleDClick, this, id);
        return s;
    };
    auto spin = [&](int id, int minimum, int maximum, int value) {
        auto* s = new wxSpinCtrl(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, minimum, maximum, value);
        // 50 pixels wide where the toolkit can draw it so; GTK needs room for its two buttons.
        s->SetInitialSize(wxSize(std::max(50, s->GetBestSize().x), -1));
        grid->Add(s, 0, cell, 5);
        return s;
    };

    label(_("&Table:"));
    tableChoice = new wxChoice(this, 10007, wxDefaultPosition, wxSize(200, -1));
    grid->Add(tableChoice, 1, cell, 5);
    addTableButton = button(10001, _("Add Table"));

    label(_("&Color for Minimum Value:"));
    minimumSample = sample(10004);
    deleteTableButton = button(10005, _("Delete Table"));

    label(_("Color for &Maximum Value:"));
    maximumSample = sample(10003);
    applyButton = button(10002, _("&Apply"));

    label(_("&Number of Colors:"));
    colorCountSpin = spin(10006, 2, 256, 64);
    colorCountSpin->SetToolTip(_("Set number of gradient colors from 2 to 256."));
    // Fills the third column, which has no button in this row; without it the next label would
    // move up into this row.
    grid->Add(0, 0);

    label(_("Scalar Bar &Labels:"));
    // The label count and format start from the profile, not from a table, since they are not part
    // of the lookup table.
    labelCountSpin = spin(10008, 1, 99, profile->ScalarBarLabelCount);
    labelCountSpin->SetToolTip(_("Number of labels (divisions) in the scalar bar, 1 to 99."));
    grid->Add(0, 0);

    label(_("Scalar Bar Label F&ormat:"));
    labelFormatText = new wxTextCtrl(this, 10009, wxString::FromUTF8(profile->ScalarBarLabelFormat),
                                     wxDefaultPosition, wxSize(120, -1));
    labelFormatText->SetToolTip(
        _("Format string for Scalar Bar labels (e.g., 6.3g, 7.5f, or 10.6e). Do NOT include %."));
    grid->Add(labelFormatText, 0, cell, 5);
    grid->Add(0, 0);
    AddBuiltInNote(top);

    // Last, because ShowTable needs the samples and spin controls, whose pointers are null until
    // they are created.
    ShowDefaultTable();
}

// Also the starting point for a new table, through PrepareNewTable. In hues the ramp runs from 2/3
// down to 0, so it passes through green on its way from blue to red.
void EditScalarColorTables::SetDefaultGradient() {
    minimumSample->SetBackgroundColour(wxColour(0, 0, 255));
    maximumSample->SetBackgroundColour(wxColour(255, 0, 0));
    colorCountSpin->SetValue(64);
    modified = false;
}

// A null table leaves the samples and the colour count as they were, but the label controls still
// follow the selection.
void EditScalarColorTables::ShowTable(vtkLookupTable* table, int selection) {
    if (table) {
        const double* hue = table->GetHueRange();
        // Only the hue range is read, so the samples show the pure colours of its two ends: a
        // range of 2/3 to 0 shows blue and red.
        minimumSample->SetBackgroundColour(ColourOfHue(hue[0]));
        maximumSample->SetBackgroundColour(ColourOfHue(hue[1]));
        minimumSample->Refresh();
        maximumSample->Refresh();
        colorCountSpin->SetValue(int(table->GetNumberOfColors()));
    }
    // The label settings are the profile's, so they can be edited only with the first entry,
    // (Default), selected.
    labelCountSpin->Enable(selection == 0);
    labelFormatText->Enable(selection == 0);
}

// Saturation, value and opacity keep the defaults of vtkLookupTable, full and opaque. A maximum
// sample of dark red therefore makes a ramp that ends in bright red, and ShowTable will show it
// so.
vtkSmartPointer<vtkLookupTable> EditScalarColorTables::MakeTable() const {
    auto table = vtkSmartPointer<vtkLookupTable>::New();
    table->IndexedLookupOff();
    table->SetHueRange(HueOf(minimumSample->GetBackgroundColour()),
                       HueOf(maximumSample->GetBackgroundColour()));
    // Two is the least that gives each end of the range its own colour; it is also the minimum of
    // the spin control.
    table->SetNumberOfColors(std::max(2, colorCountSpin->GetValue()));
    // Built, so that whatever reads the table's values sees the ramp its settings describe.
    table->Build();
    return table;
}

// An empty format keeps the one in the profile, whereas the label count is written on each call.
void EditScalarColorTables::WriteDefaultExtras() {
    if (!labelFormatText->GetValue().empty())
        profile->ScalarBarLabelFormat = labelFormatText->GetValue().utf8_string();
    profile->ScalarBarLabelCount = labelCountSpin->GetValue();
}

void EditScalarColorTables::OnColorSampleDClick(wxMouseEvent& event) {
    if (ShowsBuiltInTable()) return;
    // One handler serves both samples; the event object tells which was clicked.
    auto* sample = dynamic_cast<wxStaticTextBase*>(event.GetEventObject());
    if (!sample) return;
    wxColour colour = sample->GetBackgroundColour();
    // When no colour is chosen, the sample and the modified state stay as they are.
    if (!AskColour(this, colour)) return;
    sample->SetBackgroundColour(colour);
    sample->Refresh();
    MarkModified();
}

// Adding is possible whatever table is selected. The event is not skipped, so the search for a
// handler ends here and no base entry for 10001 can decide this button's state.
void EditScalarColorTables::OnUpdateAddTable(wxUpdateUIEvent& event) {
    event.Enable(true);
}
