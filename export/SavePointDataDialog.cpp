/*
 * Collects the output path and the writer options for saving point data. Build makes the window,
 * fills it through CreateControls and sizes it to the result. Validators tie the three number
 * fields to integerWidth, realWidth and realPrecision: CreateControls copies the members into the
 * fields, and the update handler of OK copies the fields back. GetRealFormat therefore depends on
 * that last transfer, while GetPath and GetSeparator ask their controls directly.
 */
#include "export/SavePointDataDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/icon.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include "base/AppBase.h"

wxIMPLEMENT_DYNAMIC_CLASS(SavePointDataDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(SavePointDataDialog, wxDialog)
    EVT_BUTTON(wxID_OK, ModalChoiceDialog::OnValidatedOK)
    EVT_BUTTON(wxID_CANCEL, SavePointDataDialog::OnCancelButton)
    EVT_UPDATE_UI(wxID_OK, SavePointDataDialog::OnUpdateOK)
wxEND_EVENT_TABLE();
// clang-format on

wxString SavePointDataWildcard() {
    // A literal, not built from WriterFormats(): an extension added to the table for Save Point
    // Data has to be added here by hand, in the combined first entry as well as in its own.
    return _(
        "Point Cloud Files|*.csv;*.dat;*.obj;*.ply;*.stl;*.txt;*.vtk;*.vtp|CSV Files (*.csv)|*.csv|"
        "Plain Data Files (*.dat,*.txt)|*.dat;*.txt|Wavefront Files (*.obj)|*.obj|"
        "Polygon Files (*.ply)|*.ply|Stereolithography Files (*.stl)|*.stl|"
        "Visualization Toolkit Files (*.vtk,*.vtp)|*.vtk;*.vtp|All files (*.*)|*.*");
}

void SavePointDataDialog::Build(wxWindow* parent, const wxString& title) {
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    Create(parent, 10000, title, wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL, "dialog");
    CreateControls();
    // Needs the sizer that CreateControls installs; centring comes last because it depends on the
    // final size.
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
}

void SavePointDataDialog::CreateControls() {
    if (const wxIcon* icon = AppBase::AppIcon()) SetIcon(*icon);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    // Eight rows of two cells, filled left to right, so every row must add exactly two items or
    // all later ones shift a column. A new row means raising the 8.
    auto* grid = new wxFlexGridSizer(8, 2, 0, 0);
    grid->AddGrowableCol(1, 1);
    top->Add(grid, 0, wxEXPAND | wxALL, 5);
    auto empty = [&] { grid->Add(0, 0, 0, wxALL, 5); };
    auto label = [&](const wxString& text) {
        grid->Add(new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0), 0, wxALL, 5);
    };
    // The box carries its own text, so it takes the label column and an empty cell completes the
    // row.
    auto check = [&](int id, const wxString& text, bool value, const wxString& tip) {
        auto* box = new wxCheckBox(this, id, text);
        box->SetValue(value);
        box->SetToolTip(tip);
        grid->Add(box, 0, wxALL, 5);
        empty();
        return box;
    };
    // The control keeps a clone of the validator, so the local one may go, but the clone still
    // writes through value: it must point to something that outlives the field, here a member of
    // the dialog.
    auto number = [&](int32_t* value, int maximum, const wxString& tip) {
        wxIntegerValidator<int32_t> validator(value);
        validator.SetRange(0, maximum);
        auto* field = new wxTextCtrl(this, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, 0, validator);
        field->SetToolTip(tip);
        grid->Add(field, 0, wxALL, 5);
        return field;
    };

    label(_("&File Name:"));
    filePicker =
        new wxFilePickerCtrl(this, wxID_ANY, wxString(), wxString::Format(_("Save %s As"), _("Points")),
                             SavePointDataWildcard(), wxDefaultPosition, wxSize(400, -1),
                             wxFLP_SAVE | wxFLP_OVERWRITE_PROMPT | wxFLP_USE_TEXTCTRL | wxFLP_SMALL,
                             wxDefaultValidator, "filepicker");
    filePicker->SetInitialDirectory(AppBase::GetMostRecentFolder());
    grid->Add(filePicker, 0, wxALL, 5);

    textCheck = check(10006, _("Save as &Text"), true,
                      _("Check to save as ASCII text, otherwise save as binary data."));
    headerCheck = check(10002, _("Field name &header"), true, _("Include a header line with field names."));
    pointIdsCheck = check(10001, _("Point &IDs"), false, _("Include point numbers."));

    label(_("Field &separator:"));
    // GetSeparator decodes the choice by its index, so this order and its switch must change
    // together.
    const wxString separators[] = {"Comma", "Space", "Tab"};
    separatorChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, separators, 0);
    separatorChoice->SetSelection(0);
    grid->Add(separatorChoice, 0, wxALL, 5);

    label(_("Integer value &width:"));
    integerWidthText =
        number(&integerWidth, 10, _("Minimum output width for integer values, or 0 for variable width."));
    label(_("&Real value width:"));
    realWidthText =
        number(&realWidth, 20, _("Minimum output width for real values, or 0 for variable width."));
    label(_("Real &precision:"));
    realPrecisionText = number(&realPrecision, 20, _("Number of digits after the decimal point."));

    auto* buttons = new wxStdDialogButtonSizer;
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 8);
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    ok->SetDefault();
    buttons->Realize();

    // Set before the transfer, which replaces the "0" each field was created with by 0, 15 and 7.
    integerWidth = 0;
    realWidth = 15;
    realPrecision = 7;
    TransferDataToWindow();
}

void SavePointDataDialog::OnUpdateOK(wxUpdateUIEvent& event) {
    // The transfer is more than a test: it also stores the fields in the members. A path that ends
    // in a folder, such as "/data/", has an empty name and keeps OK disabled.
    event.Enable(TransferDataFromWindow() && !wxFileName(GetPath()).GetName().empty());
}

wxString SavePointDataDialog::GetPath() const {
    return filePicker->GetPath();
}

char SavePointDataDialog::GetSeparator() const {
    switch (separatorChoice->GetSelection()) {
        case 1:
            return ' ';
        case 2:
            return '\t';
        // Index 0, and also wxNOT_FOUND when nothing is selected.
        default:
            return ',';
    }
}

std::string SavePointDataDialog::GetRealFormat() const {
    // "%%" yields a literal percent sign, so width 15 and precision 7 give "%15.7e". With width 0
    // the precision is not used at all.
    if (realWidth > 0) return wxString::Format("%%%d.%de", realWidth, realPrecision).ToStdString();
    return "%g";
}
