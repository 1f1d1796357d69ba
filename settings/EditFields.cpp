#include "settings/EditFields.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "base/AppBase.h"
#include "base/Helpers.h"
#include "settings/ColourGrid.h"
#include "settings/SettingsNumbers.h"
#include "settings/SettingsPrompts.h"

wxIMPLEMENT_DYNAMIC_CLASS(EditFields, SetupDialogPanel);

// Add Field is 10001 here, the identifier the base page gives Apply: these entries come first. The
// Field choice's second entry runs only when the first passes the event on (Cancel in the save
// question), so the page stays modified then.
wxBEGIN_EVENT_TABLE(EditFields, SetupDialogPanel) EVT_CHOICE(10010, EditFields::OnFieldSelected)
    EVT_CHOICE(10012, EditFields::OnColorTableSelected) EVT_BUTTON(10002, EditFields::OnApply)
        EVT_BUTTON(10006, EditFields::OnDeleteField) EVT_CHECKBOX(10011, EditFields::OnDiscreteChecked)
            EVT_GRID_CMD_SELECT_CELL(10003, EditFields::OnGridSelectCell)
                EVT_GRID_CMD_CELL_CHANGED(10003, EditFields::OnGridCellChanged)
                    EVT_TEXT(10004, EditFields::OnModified) EVT_CHOICE(10005, EditFields::OnModified)
                        EVT_CHOICE(10007, EditFields::OnModified) EVT_TEXT(10009, EditFields::OnModified)
                            EVT_TEXT(10008, EditFields::OnModified) EVT_CHOICE(10010, EditFields::OnModified)
                                EVT_TEXT(10014, EditFields::OnModified)
                                    EVT_TEXT(10017, EditFields::OnModified) EVT_TEXT(10013,
                                                                                     EditFields::OnModified)
                                        EVT_TEXT(10015, EditFields::OnModified)
                                            EVT_TEXT(10016, EditFields::OnModified)
                                                EVT_SPINCTRL(10013, EditFields::OnModified)
                                                    EVT_UPDATE_UI(10002, EditFields::OnUpdateApply)
                                                        EVT_UPDATE_UI(10006, EditFields::OnUpdateDeleteField)
                                                            EVT_UPDATE_UI(10001, EditFields::OnUpdateAddField)
                                                                EVT_BUTTON(10001, EditFields::OnAddField)
                                                                    wxEND_EVENT_TABLE();

namespace {

const char* const kContentTypes[] = {"Other",        "Acceleration", "Bounds",      "Density",
                                     "Displacement", "Force",        "Geometry",    "Material",
                                     "Pressure",     "Stress",       "Temperature", "Velocity"};
const char* const kDataTypes[] = {"byte",  "double", "float", "int",  "long",
                                  "short", "string", "uint",  "ulong"};
constexpr int kFloatIndex = 2;

}  // namespace

void EditFields::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(13, 3, 0, 0);
    grid->AddGrowableCol(1, 1);
    top->Add(grid, 0, wxEXPAND, 0);

    for (const auto& [name, info] : profile->fields) fieldNames.Add(wxString::FromUTF8(name));

    bool firstRow = true;
    auto label = [&](const wxString& text) {
        grid->Add(new wxStaticText(this, wxID_STATIC, text), 0,
                  firstRow ? wxALL : wxALIGN_CENTER_VERTICAL | wxALL, 5);
    };
    auto text = [&](int id, int width, const wxString& tip) {
        auto* t = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1));
        if (!tip.empty()) t->SetToolTip(tip);
        grid->Add(t, 0, wxALL, 5);
        grid->Add(0, 0);
        return t;
    };
    auto choice = [&](wxWindow* parent, int id) {
        return new wxChoice(parent, id, wxDefaultPosition, wxSize(200, -1));
    };

    label(_("&Field:"));
    fieldChoice = choice(this, 10010);
    fieldChoice->Append(fieldNames);
    grid->Add(fieldChoice, 0, wxALL, 5);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    grid->Add(buttons, 0, 0, 0);
    auto button = [&](int id, const wxString& caption) {
        auto* b = new wxButton(this, id, caption, wxDefaultPosition, wxSize(120, -1));
        buttons->Add(b, 0, wxALL, 5);
        return b;
    };
    addFieldButton = button(10001, _("Add Field"));
    deleteFieldButton = button(10006, _("Delete Field"));
    applyButton = button(10002, _("&Apply"));
    firstRow = false;

    label(_("D&escription:"));
    descriptionText = text(10009, 200, _("Optional description."));
    label(_("Display &Text:"));
    displayText = text(10008, 200, _("Optional display text.  If not set, the field name is displayed."));

    label(_("Content T&ype:"));
    contentTypeChoice = choice(this, 10007);
    for (const char* type : kContentTypes) contentTypeChoice->Append(type);
    contentTypeChoice->SetToolTip(_(
        "Content type.  In a future version this may be used to provide additional analysis capabilities."));
    grid->Add(contentTypeChoice, 0, wxALL, 5);
    grid->Add(0, 0);

    label(_("Co&ntent Detail:"));
    contentDetailText = text(10004, 200, _("English name of the content such as Radius or Diameter."));

    label(_("&Data Type:"));
    auto* typeRow = new wxBoxSizer(wxHORIZONTAL);
    dataTypeChoice = choice(this, 10005);
    for (const char* type : kDataTypes) dataTypeChoice->Append(type);
    typeRow->Add(dataTypeChoice, 0, wxALIGN_CENTER_VERTICAL, 0);
    discreteCheck = new wxCheckBox(this, 10011, _("D&iscrete"));
    discreteCheck->SetToolTip(
        _("Check this for variables that have a limited number of values such as Materials.  Leave this "
          "unchecked for variables with continuous values such as Density."));
    typeRow->Add(discreteCheck, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    grid->Add(typeRow, 0, wxALL, 5);
    grid->Add(0, 0);

    label(_("Scalar Bar &Labels:"));
    labelCountSpin = new wxSpinCtrl(this, 10013, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxSP_ARROW_KEYS, 1, 99, 10);
    labelCountSpin->SetInitialSize(wxSize(std::max(50, labelCountSpin->GetBestSize().x), -1));
    labelCountSpin->SetToolTip(_("Number of labels (divisions) in the scalar bar, 1 to 99."));
    grid->Add(labelCountSpin, 0, wxALL, 5);
    grid->Add(0, 0);

    label(_("Scalar Bar Label F&ormat:"));
    labelFormatText = text(
        10014, 120, _("Format string for Scalar Bar labels (e.g., 6.3g, 7.5f, or 10.6e). Do NOT include %."));
    label(_("Scalar Bar &Minimum:"));
    minimumText = text(10015, 120, _("User-defined Scalar Bar minimum value."));
    label(_("Scalar Bar Ma&ximum:"));
    maximumText = text(10016, 120, _("User-defined Scalar Bar maximum value."));

    label(_("&Color Table:"));
    colorTableChoice = choice(this, 10012);
    grid->Add(colorTableChoice, 0, wxALL, 5);
    grid->Add(0, 0);

    label(_("&Units:"));
    unitsText = text(10017, 200, _("Optional units such as m/s or MPa."));

    grid->Add(0, 0);
    labelGrid = new wxGrid(this, 10003, wxDefaultPosition, wxSize(390, 200));
    labelGrid->CreateGrid(0, 3, wxGrid::wxGridSelectCells);
    labelGrid->SetColLabelValue(0, _("Value"));
    labelGrid->SetColLabelValue(1, _("Label"));
    labelGrid->SetColLabelValue(2, _("Color"));
    labelGrid->SetColSize(0, 80);
    labelGrid->SetColSize(1, 150);
    labelGrid->SetColSize(2, 100);
    labelGrid->SetRowLabelSize(32);
    grid->Add(labelGrid, 0, wxALL, 5);
    grid->Add(0, 0);

    if (!fieldNames.empty()) {
        fieldChoice->SetSelection(0);
        wxCommandEvent chosen(wxEVT_CHOICE, 10010);
        OnFieldSelected(chosen);
    }
    modified = false;
}

bool EditFields::PageActivated(bool entering) {
    if (!entering) {
        SaveChanges(true);
        return true;
    }
    indexedTableNames.clear();
    scalarTableNames.clear();
    indexedTableNames.Add(_("(Default)"));
    scalarTableNames.Add(_("(Default)"));
    for (const auto& [name, table] : profile->colorTables) {
        if (name.empty() || name[0] == '_' || !table) continue;
        (table->GetIndexedLookup() ? indexedTableNames : scalarTableNames).Add(wxString::FromUTF8(name));
    }
    wxCommandEvent chosen(wxEVT_CHOICE, 10010);
    OnFieldSelected(chosen);
    return true;
}

void EditFields::OnFieldSelected(wxCommandEvent& event) {
    if (!SaveChanges(false)) {
        const int index = fieldNames.Index(currentField, false);
        fieldChoice->SetSelection(index);
        event.Skip();  // the second entry marks the page modified
        return;
    }
    LoadSelectedField();
}

void EditFields::LoadSelectedField() {
    const int selection = fieldChoice->GetSelection();
    if (selection == wxNOT_FOUND) return;
    currentField = fieldChoice->GetString(selection);
    const FieldInfo* info = profile->FindField(currentField.utf8_string());
    if (!info) {
        modified = false;
        return;
    }
    const int content = contentTypeChoice->FindString(wxString::FromUTF8(info->contentType), false);
    contentTypeChoice->SetSelection(content == wxNOT_FOUND ? 0 : content);
    contentDetailText->SetValue(wxString::FromUTF8(info->contentDetail));
    descriptionText->SetValue(wxString::FromUTF8(info->description));
    displayText->SetValue(wxString::FromUTF8(info->displayName));
    unitsText->SetValue(wxString::FromUTF8(info->units));
    const int type = dataTypeChoice->FindString(wxString::FromUTF8(info->dataType), false);
    dataTypeChoice->SetSelection(type == wxNOT_FOUND ? kFloatIndex : type);
    labelCountSpin->SetValue(info->scalarBarLabelCount > 0 ? info->scalarBarLabelCount
                                                           : profile->ScalarBarLabelCount);
    maximumText->SetValue(wxString::Format("%g", info->scalarBarMax));
    minimumText->SetValue(wxString::Format("%g", info->scalarBarMin));
    currentTable = wxString::FromUTF8(info->lookupTableName);
    if (currentTable.StartsWith("_")) currentTable.clear();
    discreteCheck->SetValue(info->isDiscrete);
    wxCommandEvent checked(wxEVT_CHECKBOX, 10011);
    OnDiscreteChecked(checked);
    modified = false;
}

void EditFields::OnDiscreteChecked(wxCommandEvent&) {
    const bool discrete = discreteCheck->GetValue();
    RefillChoice(colorTableChoice, discrete ? indexedTableNames : scalarTableNames, wxString(), true);
    labelCountSpin->Enable(!discrete);
    const FieldInfo* info = currentField.empty() ? nullptr : profile->FindField(currentField.utf8_string());
    if (!discrete && info) {
        labelFormatText->Enable();
        labelFormatText->SetValue(wxString::FromUTF8(info->scalarBarLabelFormat));
    } else {
        labelFormatText->SetValue(wxString());
        labelFormatText->Disable();
    }
    if (currentTable.empty()) {
        colorTableChoice->SetSelection(colorTableChoice->IsEmpty() ? wxNOT_FOUND : 0);
    } else {
        const wxArrayString& names = discrete ? indexedTableNames : scalarTableNames;
        colorTableChoice->SetSelection(names.Index(currentTable, false));
    }
    wxCommandEvent selected(wxEVT_CHOICE, 10012);
    OnColorTableSelected(selected);
    modified = true;
}

void EditFields::OnColorTableSelected(wxCommandEvent&) {
    ClearGridRows(labelGrid);
    labelGrid->Disable();
    modified = true;
    currentTable.clear();
    shownLabelValues.clear();

    const int field = fieldChoice->GetSelection();
    const FieldInfo* info = field == wxNOT_FOUND ? nullptr : profile->FindField(currentField.utf8_string());
    // A field not applied yet has no table of its own.
    if (!info && !colorTableChoice->IsEmpty()) colorTableChoice->SetSelection(0);

    const int selection = colorTableChoice->GetSelection();
    if (selection <= 0) return;
    currentTable = colorTableChoice->GetString(selection);
    selectedTable = profile->GetColorTable(currentTable.utf8_string());
    if (!selectedTable || !selectedTable->GetIndexedLookup() || !info) return;

    const int rows =
        int(std::min(selectedTable->GetNumberOfColors(), selectedTable->GetNumberOfTableValues()));
    if (rows > 0) labelGrid->InsertRows(0, rows);
    int row = 0;
    for (const auto& [value, text] : info->valueLabels) {
        if (row >= rows) break;
        labelGrid->SetCellValue(row, 0, wxString::Format("%g", value));
        labelGrid->SetCellValue(row, 1, text);
        shownLabelValues.push_back(value);
        ++row;
    }
    for (int i = 0; i < rows; ++i) {
        double rgba[4];
        selectedTable->GetTableValue(i, rgba);
        labelGrid->SetCellBackgroundColour(i, 2, ToSampleColour({rgba[0], rgba[1], rgba[2], 1.0}));
        labelGrid->SetReadOnly(i, 2);
    }
    labelGrid->Enable();
}

void EditFields::WriteToProfile() {
    if (currentField.empty()) return;
    const bool discrete = discreteCheck->GetValue();
    const int table = colorTableChoice->GetSelection();
    const std::string tableName = table > 0  ? colorTableChoice->GetString(table).utf8_string()
                                  : discrete ? "_defaultIndexedColors"
                                             : "_defaultScalarColors";
    const std::string name = currentField.utf8_string();

    // The labels the grid does not show stay: a table with fewer colours than labels, "(Default)" or a
    // continuous field shows some or none of them.
    std::map<double, wxString> labels;
    if (const FieldInfo* old = profile->FindField(name)) {
        labels = old->valueLabels;
        for (double shown : shownLabelValues) labels.erase(shown);
    }

    const int type = dataTypeChoice->GetSelection();
    const int content = contentTypeChoice->GetSelection();
    FieldInfo* info = profile->AddField(name, kDataTypes[type == wxNOT_FOUND ? kFloatIndex : type], discrete,
                                        tableName, kContentTypes[content == wxNOT_FOUND ? 0 : content]);
    info->contentDetail = contentDetailText->GetValue().utf8_string();
    info->description = descriptionText->GetValue().utf8_string();
    info->displayName = displayText->GetValue().utf8_string();
    info->units = unitsText->GetValue().utf8_string();
    if (discrete) {
        info->scalarBarLabelCount = 0;
        info->scalarBarLabelFormat.clear();
        for (int row = 0; row < labelGrid->GetNumberRows(); ++row) {
            const wxString value = labelGrid->GetCellValue(row, 0);
            if (!value.empty()) labels[LeadingNumber(value)] = labelGrid->GetCellValue(row, 1);
        }
    } else {
        // 10 stands for "not set": the field follows the profile's count.
        const int count = labelCountSpin->GetValue();
        info->scalarBarLabelCount = count == 10 ? 0 : count;
        info->scalarBarLabelFormat = labelFormatText->GetValue().utf8_string();
    }
    info->valueLabels = std::move(labels);
    info->scalarBarMax = LeadingNumber(maximumText->GetValue());
    info->scalarBarMin = LeadingNumber(minimumText->GetValue());
    // The grid now shows what the definition holds.
    shownLabelValues.clear();
    for (int row = 0; row < labelGrid->GetNumberRows(); ++row)
        if (!labelGrid->GetCellValue(row, 0).empty())
            shownLabelValues.push_back(LeadingNumber(labelGrid->GetCellValue(row, 0)));
}

void EditFields::OnAddField(wxCommandEvent&) {
    if (!SaveChanges(false)) return;
    wxString name;
    if (!AskName(this, _("Field Name:"), _("Add Field"), name) || name.empty()) return;
    if (profile->FindField(name.utf8_string())) {
        AppBase::ShowError(this, wxString::Format(_("There is already a field named '%s'."), name),
                           _("Error"));
        return;
    }
    fieldChoice->SetSelection(RefillChoice(fieldChoice, fieldNames, name, false));
    currentField = name;
    currentTable.clear();
    discreteCheck->SetValue(false);
    modified = true;
}

void EditFields::OnDeleteField(wxCommandEvent&) {
    const int selection = fieldChoice->GetSelection();
    if (selection == wxNOT_FOUND) return;
    const wxString name = fieldChoice->GetString(selection);
    const int answer = AskSettingsQuestion(
        nullptr, wxString::Format(_("This cannot be undone.  Are you sure you want to delete '%s'?"), name),
        _("Delete Field"), wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION);
    if (answer != wxID_YES) return;
    {
        std::unique_lock<std::mutex> lock = profile->LockForEdit();
        profile->fields.erase(name.utf8_string());
        profile->changed = true;
    }
    fieldNames.RemoveAt(size_t(selection));
    RefillChoice(fieldChoice, fieldNames, wxString(), true);
    currentField.clear();
    shownLabelValues.clear();
    if (!fieldNames.empty()) {
        fieldChoice->SetSelection(0);
        wxCommandEvent chosen(wxEVT_CHOICE, 10010);
        OnFieldSelected(chosen);
    }
    modified = false;
}

void EditFields::OnGridSelectCell(wxGridEvent& event) {
    DeselectCellsAwayFrom(labelGrid, event.GetRow(), event.GetCol());
    event.Skip();
}

void EditFields::OnGridCellChanged(wxGridEvent& event) {
    MarkModified();
    event.Skip();
}

void EditFields::OnUpdateDeleteField(wxUpdateUIEvent& event) {
    event.Enable(fieldChoice && fieldChoice->GetSelection() != wxNOT_FOUND);
}

void EditFields::OnUpdateAddField(wxUpdateUIEvent& event) {
    event.Enable(true);
}
