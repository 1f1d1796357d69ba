#include "settings/EditGeneralSettings.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/generic/stattextg.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include "base/AppBase.h"
#include "settings/SettingsNumbers.h"
#include "settings/SettingsPrompts.h"

namespace {

const wxString ImageWildcard() {
    return _(
        "All Image files|*.jpg;*.jpeg;*.png;*.bmp;*.tif;*.tiff|JPEG Files (*.jpg, *.jpeg)|*.jpg;*.jpeg|"
        "Portable Network Graphics Files (*.png)|*.png|Bitmap Files (*.bmp)|*.bmp|TIFF Files (*.tif, "
        "*.tiff)|*.tif;*.tiff|All files (*.*)|*.*");
}

// The first filter of a wildcard whose patterns name the extension, or -1.
int FilterForExtension(const wxString& wildcard, const wxString& extension) {
    if (extension.empty()) return -1;
    const wxArrayString parts = wxStringTokenize(wildcard, "|", wxTOKEN_RET_EMPTY_ALL);
    for (size_t i = 1; i < parts.size(); i += 2)
        for (const wxString& pattern : wxStringTokenize(parts[i], ";"))
            if (pattern.Lower() == "*." + extension.Lower()) return int(i / 2);
    return -1;
}

std::string Narrow(const wxString& text) {
    return text.utf8_string();
}

wxString Wide(const std::string& text) {
    return wxString::FromUTF8(text);
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(EditGeneralSettings, SetupDialogPanel);

wxBEGIN_EVENT_TABLE(EditGeneralSettings, SetupDialogPanel)
    EVT_BUTTON(10005, EditGeneralSettings::OnBrowseImage) EVT_TEXT(10004, EditGeneralSettings::OnModified)
        EVT_TEXT(10007, EditGeneralSettings::OnModified) EVT_TEXT(10006, EditGeneralSettings::OnModified)
            EVT_TEXT(10009, EditGeneralSettings::OnModified) EVT_TEXT(10012, EditGeneralSettings::OnModified)
                EVT_TEXT(10011, EditGeneralSettings::OnModified)
                    EVT_TEXT(10015, EditGeneralSettings::OnModified)
                        EVT_TEXT(10017, EditGeneralSettings::OnModified)
                            EVT_TEXT(10018, EditGeneralSettings::OnModified)
                                EVT_CHOICE(10019, EditGeneralSettings::OnModified)
                                    EVT_SPINCTRL(10012, EditGeneralSettings::OnModified)
                                        EVT_SPINCTRL(10011, EditGeneralSettings::OnModified)
                                            wxEND_EVENT_TABLE();

std::array<wxWindow*, 4> EditGeneralSettings::ColourSamples() const {
    return {textSample, backgroundSample, pointSample, selectedSample};
}

void EditGeneralSettings::CreateControls() {
    const Profile& p = *profile;
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(15, 3, 0, 0);
    grid->AddGrowableCol(1, 1);
    top->Add(grid, 0, wxEXPAND, 0);

    const int cell = wxALIGN_CENTER_VERTICAL | wxALL;
    auto label = [&](const wxString& text) {
        grid->Add(new wxStaticText(this, wxID_STATIC, text), 0, cell, 5);
    };
    auto empty = [&] { grid->Add(0, 0); };
    auto sample = [&](int id, const wxString& text, long style) {
        auto* s = new wxGenericStaticText(this, id, text, wxDefaultPosition, wxSize(140, -1), style);
        s->SetToolTip(_("Double-click to change."));
        grid->Add(s, 0, cell, 5);
        return s;
    };
    auto field = [&](int id, int width, const wxString& value) {
        auto* t = new wxTextCtrl(this, id, value, wxDefaultPosition, wxSize(width, -1), 0);
        grid->Add(t, 0, cell, 5);
        return t;
    };
    auto spin = [&](int id, int minimum) {
        auto* s = new wxSpinCtrl(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, minimum, 99, 0);
        // 50 pixels wide where the toolkit can draw it so; GTK needs room for its two buttons.
        s->SetInitialSize(wxSize(std::max(50, s->GetBestSize().x), -1));
        grid->Add(s, 0, cell, 5);
        return s;
    };

    label(_("&Text Color:"));
    textSample = sample(10016, _("Sample"), wxALIGN_CENTRE_HORIZONTAL);
    applyButton = new wxButton(this, 10001, _("&Apply"), wxDefaultPosition, wxSize(120, -1));
    grid->Add(applyButton, 0, wxALL, 5);

    label(_("&Background Color:"));
    backgroundSample = sample(10003, _("Sample"), wxALIGN_CENTRE_HORIZONTAL);
    empty();

    label(_("Background &Image:"));
    backgroundImageText = field(10004, 400, Wide(p.GetBackgroundImage()));
    browseButton = new wxButton(this, 10005, _("Bro&wse"), wxDefaultPosition, wxSize(120, -1));
    grid->Add(browseButton, 0, wxALL, 5);

    label(_("&Font Name:"));
    fontSample = sample(10008, p.FontName, 0);
    empty();

    label(_("&Point Color:"));
    pointSample = sample(10010, _("Points"), wxALIGN_CENTRE_HORIZONTAL);
    empty();

    label(_("Selected Object &Color:"));
    selectedSample = sample(10014, _("Objects"), wxALIGN_CENTRE_HORIZONTAL);
    empty();

    label(_("&Unselected Opacity:"));
    opacityText = field(10017, 140, wxString::Format("%g", p.UnselectedOpacity));
    opacityText->SetToolTip(
        _("When an object is selected, partially hide other objects by making them semi-transparent.  Range "
          "is 0.0 for transparent to 1.0 for opaque."));
    empty();

    label(_("&View Type:"));
    viewTypeChoice = new wxChoice(this, 10019);
    grid->Add(viewTypeChoice, 0, cell, 5);
    empty();

    label(_("Point &Size:"));
    pointSizeSpin = spin(10012, 1);
    pointSizeSpin->SetToolTip(_("Change point size from 1 to 99."));
    empty();

    label(_("&Default Field List:"));
    defaultFieldListText = field(10007, 400, wxString());
    defaultFieldListText->SetToolTip(_("Comma-separated list of fields."));
    empty();

    label(_("Default Field &Name:"));
    defaultFieldText = field(10006, 400, wxString());
    defaultFieldText->SetToolTip(_("This field will be automatically selected when you open a file."));
    empty();

    label(_("Size &Field Name:"));
    sizeFieldText = field(10015, 400, wxString());
    sizeFieldText->SetToolTip(_(
        "This field controls the point size of DEM or Molecular data, otherwise the 'point size' setting is "
        "used."));
    empty();

    label(_("Point &Quality:"));
    // From 0: the built-in profile's 0 leaves variable-sized points off.
    pointQualitySpin = spin(10011, 0);
    pointQualitySpin->SetToolTip(_("Change variable-sized point quality from 1 to 99."));
    empty();

    label(_("&Vectors:"));
    vectorsText = field(10018, 400, wxString());
    vectorsText->SetToolTip(_("Comma-separated field names.  Separate multiple vectors by semicolons."));
    empty();

    label(_("Name Filter:"));
    nameFilterText = field(10009, 400, wxString());
    nameFilterText->SetToolTip(_("Regular expression to extract assembly part name from file name."));
    empty();

    SetSampleColors(textSample, p.TextColor, p.BackgroundColor);
    SetSampleColors(backgroundSample, p.TextColor, p.BackgroundColor);
    SetSampleColors(pointSample, p.PointColor, p.BackgroundColor);
    SetSampleColors(selectedSample, p.SelectedObjectColor, p.BackgroundColor);
    fontSample->SetBackgroundColour(wxColour(255, 255, 255));

    for (const std::string& mode : DisplayModes) viewTypeChoice->Append(wxGetTranslation(Wide(mode)));
    viewTypeChoice->SetSelection(int(AppBase::GetDisplayModeIndex(p.ViewType)));

    // Truncated toward zero: a size of 2.5 shows, and is stored back, as 2.
    pointSizeSpin->SetValue(int(std::trunc(p.PointSize)));
    pointQualitySpin->SetValue(p.PointQuality);

    defaultFieldListText->SetValue(Wide(p.DefaultFieldList));
    defaultFieldText->SetValue(Wide(p.DefaultField));
    sizeFieldText->SetValue(Wide(p.SizeField));
    vectorsText->SetValue(Wide(p.Vectors));
    nameFilterText->SetValue(p.NameFilter);

    for (wxWindow* s : ColourSamples())
        s->Bind(wxEVT_LEFT_DCLICK, &EditGeneralSettings::OnColorSampleDClick, this, s->GetId());
    fontSample->Bind(wxEVT_LEFT_DCLICK, &EditGeneralSettings::OnFontDClick, this, fontSample->GetId());

    opacityValue = p.UnselectedOpacity;
    modified = false;
}

void EditGeneralSettings::WriteToProfile() {
    Profile& p = *profile;
    p.BackgroundColor = FromSampleColour(backgroundSample->GetBackgroundColour());
    p.BackgroundImage = Narrow(backgroundImageText->GetValue());
    p.DefaultField = Narrow(defaultFieldText->GetValue());
    p.DefaultFieldList = Narrow(defaultFieldListText->GetValue());
    p.SizeField = Narrow(sizeFieldText->GetValue());
    p.PointQuality = pointQualitySpin->GetValue();
    p.Vectors = Narrow(vectorsText->GetValue());
    if (!fontSample->GetLabel().empty()) p.FontName = Wide(Narrow(fontSample->GetLabel()));
    p.NameFilter = nameFilterText->GetValue();
    const int view = viewTypeChoice->GetSelection();
    p.ViewType = DisplayModes[view >= 0 && size_t(view) < DisplayModes.size() ? size_t(view) : 0];
    p.PointSize = float(pointSizeSpin->GetValue());
    p.PointColor = FromSampleColour(pointSample->GetForegroundColour());
    p.SelectedObjectColor = FromSampleColour(selectedSample->GetForegroundColour());
    p.TextColor = FromSampleColour(textSample->GetForegroundColour());
    // The field keeps showing what was typed.
    if (!ParseUserNumber(opacityText->GetValue(), opacityValue)) opacityValue = 1.0;
    p.UnselectedOpacity = opacityValue < 0 ? 0 : opacityValue > 1 ? 1 : opacityValue;
}

void EditGeneralSettings::OnColorSampleDClick(wxMouseEvent& event) {
    auto* sample = dynamic_cast<wxStaticTextBase*>(event.GetEventObject());
    if (!sample) return;
    // The dialog starts from the swatch's background, also for the samples whose colour is their text.
    wxColour colour = sample->GetBackgroundColour();
    if (!AskColour(this, colour)) return;
    switch (sample->GetId()) {
        case 10003:
            for (wxWindow* s : ColourSamples()) s->SetBackgroundColour(colour);
            break;
        case 10016:
            textSample->SetForegroundColour(colour);
            backgroundSample->SetForegroundColour(colour);
            break;
        case 10010:
            pointSample->SetForegroundColour(colour);
            break;
        case 10014:
            selectedSample->SetForegroundColour(colour);
            break;
        default:
            return;
    }
    for (wxWindow* s : ColourSamples()) s->Refresh();
    MarkModified();
}

void EditGeneralSettings::OnFontDClick(wxMouseEvent&) {
    wxString face = fontSample->GetLabel();
    if (!AskFontFace(this, face)) return;
    fontSample->SetLabel(face);
    MarkModified();
}

void EditGeneralSettings::OnBrowseImage(wxCommandEvent&) {
    const wxFileName current(backgroundImageText->GetValue());
    const wxString wildcard = ImageWildcard();
    const wxString path =
        AskSettingsOpenPath(this, _("Select Image File"), current.GetPath(wxPATH_GET_VOLUME),
                            current.GetFullName(), wildcard, FilterForExtension(wildcard, current.GetExt()));
    if (path.empty()) return;
    backgroundImageText->SetValue(path);
    MarkModified();  // also when the path is the one shown already
}
