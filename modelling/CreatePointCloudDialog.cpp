/*
 * Builds the point-cloud dialog and turns its fields into the public members the caller reads
 * after OK. Integer fields are bound to members by validators and move only in
 * TransferDataToWindow and TransferDataFromWindow, while the point size and the group lists are
 * parsed from text in SettingsAccepted. That rule runs both from the update event of the OK button
 * and again when it is pressed. CreateControls derives modelSize from modelBounds, and the range
 * of the point size and the estimate rest on it.
 */
#include "modelling/CreatePointCloudDialog.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/valnum.h>

#include "base/AppBase.h"
#include "base/Helpers.h"
#include "modelling/PromptNumbers.h"

namespace {

// One byte holds a voxel's material: free space, no material and 254 groups.
constexpr size_t MaxSizeGroups = 254;

// The number as the point-size field shows it: nine significant digits, no trailing zeros, ".".
wxString PointText(double value) {
    // to_chars ignores the locale, so the text can be read back with "." everywhere. For example
    // 0.50 gives "0.5" and 1234567.891 gives "1234567.89". No terminating zero is written, hence
    // the explicit length.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
    return wxString::FromUTF8(buffer, result.ptr - buffer);
}

// The items of a list typed with blanks or commas between them, each a number with ".".
bool ReadNumbers(const wxString& text, std::vector<double>& values) {
    // The STRTOK mode skips empty items, so "10, 20" gives two numbers although a comma and a
    // blank stand between them. A text of separators alone succeeds with an empty list. On false,
    // values keeps the items read before the bad one.
    values.clear();
    wxStringTokenizer items(text, " ,", wxTOKEN_STRTOK);
    while (items.HasMoreTokens()) {
        double value = 0;
        if (!ParsePointNumber(items.GetNextToken(), &value)) return false;
        values.push_back(value);
    }
    return true;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CreatePointCloudDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(CreatePointCloudDialog, wxDialog)
    EVT_TEXT(10001, CreatePointCloudDialog::OnPointSizeChanged)
    EVT_CHECKBOX(10002, CreatePointCloudDialog::OnInteriorPointsChecked)
    EVT_UPDATE_UI(wxID_OK, CreatePointCloudDialog::OnUpdateOK)
    EVT_BUTTON(wxID_OK, CreatePointCloudDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, CreatePointCloudDialog::OnCancel)
wxEND_EVENT_TABLE();
// clang-format on

CreatePointCloudDialog::CreatePointCloudDialog() = default;

CreatePointCloudDialog::~CreatePointCloudDialog() = default;

bool CreatePointCloudDialog::Create(wxWindow* parent, const wxString& title) {
    // The spacing fields sit in their framed group: the transfer has to reach them.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS | wxWS_EX_VALIDATE_RECURSIVELY);
    if (!wxDialog::Create(parent, 10000, title, wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL, "dialog"))
        return false;
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

double CreatePointCloudDialog::LargestPointSize() const {
    // Relies on CreateControls having replaced extents of 0 by 1: a model of 10 x 4 x 0 allows
    // point sizes up to 1, where the raw extents would allow none.
    return std::min({modelSize[0], modelSize[1], modelSize[2]});
}

void CreatePointCloudDialog::CreateControls() {
    if (const wxIcon* icon = AppBase::AppIcon()) SetIcon(*icon);
    for (int axis = 0; axis < 3; ++axis)
        modelSize[axis] = std::fabs(modelBounds[2 * axis + 1] - modelBounds[2 * axis]);

    // The sizer belongs to the dialog and the controls to their parent windows, which delete them;
    // the member pointers only refer to them.
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    // The label is made before the loop below changes modelSize, so a flat model is shown with its
    // real extent of 0.
    headerLabel = new wxStaticText(
        this, wxID_STATIC,
        wxString::Format(_("Size: %g x %g x %g.  Bounds: X %g to %g, Y %g to %g, Z %g to %g."), modelSize[0],
                         modelSize[1], modelSize[2], modelBounds[0], modelBounds[1], modelBounds[2],
                         modelBounds[3], modelBounds[4], modelBounds[5]));
    top->Add(headerLabel, 0, wxALL, 5);
    // An extent of 1 keeps the product in the estimate, and the largest point size, above 0 for a
    // flat model.
    for (double& extent : modelSize)
        if (extent <= 0) extent = 1;
    pointSize = std::min(1.0, LargestPointSize());

    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1, 1);
    top->Add(grid, 0, wxALL, 5);
    const wxSize width(120, -1);
    const auto label = [this, grid](const wxString& text) {
        grid->Add(new wxStaticText(this, wxID_STATIC, text), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    };
    const auto field = [grid](wxWindow* window) { grid->Add(window, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5); };
    // Fills the second cell of a row whose control stands alone; without it the next label would
    // slip into the wrong column.
    const auto empty = [grid] { grid->Add(0, 0); };
    // The control keeps its own copy of the validator, so the local one may go out of scope. The
    // int it points to must outlive the control, which is why members of the dialog are passed.
    const auto integerField = [this, &width](int* value, const wxString& tip) {
        wxIntegerValidator<int> validator(value);
        validator.SetRange(0, INT_MAX);
        auto* text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, width, 0, validator);
        if (!tip.empty()) text->SetToolTip(tip);
        return text;
    };

    label(_("&Point Size:"));
    // No locale validator: the OK rule reads the size with ".", range included.
    pointSizeText = new wxTextCtrl(this, 10001, wxEmptyString, wxDefaultPosition, width);
    pointSizeText->SetToolTip(_("Point size in MODEL units."));
    field(pointSizeText);
    estimateLabel = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    grid->Add(estimateLabel, 0, wxALL, 5);
    empty();
    meshScannerCheck = new wxCheckBox(this, wxID_ANY, _("&Use mesh scanner v2.5"));
    meshScannerCheck->SetValue(true);
    meshScannerCheck->SetToolTip(
        _("Use scan algorithm introduced at version 2.5, otherwise use legacy "
          "algorithm. Helpful when mesh has no walls."));
    field(meshScannerCheck);
    empty();
    interiorPointsCheck = new wxCheckBox(this, 10002, _("&Create interior points"));
    field(interiorPointsCheck);
    empty();
    label(_("Group Sizes:"));
    groupSizesText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, width);
    groupSizesText->SetToolTip(_("Size of each group"));
    field(groupSizesText);
    label(_("Group Volume Distribution:"));
    groupVolumesText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, width);
    groupVolumesText->SetToolTip(_("Percent of total volume for each size group"));
    field(groupVolumesText);
    singleParticleCheck = new wxCheckBox(this, wxID_ANY, _("Create Single Particle from Group"));
    grid->Add(singleParticleCheck, 0, wxALL, 5);
    empty();
    label(_("Random Number Seed:"));
    seedText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, width, 0,
                              wxIntegerValidator<uint32_t>(&seed));
    field(seedText);
    label(_("Minimum wall thickness:"));
    minWallText = integerField(
        &minWallThickness,
        _("Minimum expected wall thickness.  Helps to identify outer extremes of curved surfaces."));
    field(minWallText);
    label(_("Maximum wall thickness:"));
    maxWallText = integerField(&maxWallThickness,
                               _("Maximum expected wall thickness.  Helps to identify overhanging parts."));
    field(maxWallText);

    auto* scan = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Scan Direction"));
    top->Add(scan, 0, wxEXPAND | wxALL, 5);
    scanXCheck = new wxCheckBox(scan->GetStaticBox(), wxID_ANY, _("&X"));
    scanYCheck = new wxCheckBox(scan->GetStaticBox(), wxID_ANY, _("&Y"));
    scanZCheck = new wxCheckBox(scan->GetStaticBox(), wxID_ANY, _("&Z"));
    for (wxCheckBox* box : {scanXCheck, scanYCheck, scanZCheck}) {
        box->SetValue(true);
        scan->Add(box, 0, wxALL, 5);
    }

    auto* spacing = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Outside Spacing"));
    top->Add(spacing, 0, wxEXPAND | wxALL, 5);
    auto* spacingGrid = new wxFlexGridSizer(3, 4, 0, 0);
    spacing->Add(spacingGrid, 0, 0, 0);
    // Rows: front (max Z) and back (min Z), left (min X) and right (max X), top (max Y) and bottom (min Y).
    const struct {
        const char* label;
        int side;
    } cells[] = {{wxTRANSLATE("Front:"), 5}, {wxTRANSLATE("Back:"), 4}, {wxTRANSLATE("Left:"), 0},
                 {wxTRANSLATE("Right:"), 1}, {wxTRANSLATE("Top:"), 3},  {wxTRANSLATE("Bottom:"), 2}};
    // The side indexes both outsideSpacing and spacingTexts, which run in pairs of minimum and
    // maximum per axis, while the table gives the order on screen. "Front:" comes first but is
    // bound to index 5. The labels are only marked in the table and are translated here, when the
    // language is known.
    for (const auto& cell : cells) {
        wxWindow* box = spacing->GetStaticBox();
        spacingGrid->Add(new wxStaticText(box, wxID_STATIC, wxGetTranslation(cell.label)), 0, wxALL, 5);
        wxIntegerValidator<int> validator(&outsideSpacing[cell.side]);
        validator.SetRange(0, INT_MAX);
        spacingTexts[cell.side] =
            new wxTextCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, validator);
        spacingGrid->Add(spacingTexts[cell.side], 0, wxALL, 5);
    }

    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    ok->SetDefault();
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 8);

    // These members are reset before the transfer, so values a caller put there before Create do
    // not reach the fields. The seed is not reset and shows what it held.
    minWallThickness = 0;
    maxWallThickness = 0;
    std::fill(outsideSpacing, outsideSpacing + 6, 0);
    TransferDataToWindow();
    pointSizeText->SetValue(PointText(pointSize));  // sends the change that shows the estimate
    // Setting up the check box sends no event, so the handler is called once by hand to bring the
    // dependent controls in line with it.
    wxCommandEvent start;
    OnInteriorPointsChecked(start);
}

// Runs on each edit of the point size. Text that is no positive number hides the estimate and
// leaves pointSize as it was; a size above the largest allowed still gets an estimate, as only the
// OK rule tests that limit.
void CreatePointCloudDialog::OnPointSizeChanged(wxCommandEvent&) {
    if (!estimateLabel || !pointSizeText) return;
    double size = 0;
    if (!ParsePointNumber(pointSizeText->GetValue(), &size) || !(size > 0)) {
        estimateLabel->Hide();
        return;
    }
    pointSize = size;
    // With equal Z bounds the points lie in one layer and the area of a point counts, not its
    // volume. A 10 x 4 x 0 model at size 0.5 gives 10 * 4 * 1 / 0.25 = 160; a 10 x 10 x 10 model
    // gives 1000 / 0.125 = 8000.
    const double denominator = modelBounds[4] == modelBounds[5] ? size * size : size * size * size;
    const double estimate = std::floor(modelSize[0] * modelSize[1] * modelSize[2] / denominator);
    // Converting a double beyond the range of long long is undefined, so larger estimates are
    // capped. This also catches the infinity that arises when the power of a tiny size underflows
    // to 0.
    const long long count = estimate < 9.2e18 ? static_cast<long long>(estimate) : LLONG_MAX;
    estimateLabel->SetLabel(wxString::Format(_("Maximum possible points: %s."), FormatCount(count)));
    estimateLabel->Show();
    Layout();
}

// The mesh scanner choice and the interior controls exclude each other: exactly one side is
// enabled. Disabling leaves the entered values in place, so they are back when the box is toggled
// again.
void CreatePointCloudDialog::OnInteriorPointsChecked(wxCommandEvent&) {
    const bool interior = interiorPointsCheck->GetValue();
    wxWindow* interiorControls[] = {scanXCheck,     scanYCheck,       scanZCheck, singleParticleCheck,
                                    groupSizesText, groupVolumesText, seedText,   minWallText,
                                    maxWallText};
    for (wxWindow* control : interiorControls) control->Enable(interior);
    for (wxTextCtrl* text : spacingTexts) text->Enable(interior);
    meshScannerCheck->Enable(!interior);
}

bool CreatePointCloudDialog::SettingsAccepted() {
    double size = 0;
    if (!ParsePointNumber(pointSizeText->GetValue(), &size)) return false;
    // Stored ahead of the range test, and before the group sizes are compared with it further
    // down.
    pointSize = size;
    // A size above the smallest extent would give the validators' transfer nothing to stop at.
    if (!(size > 0) || size > LargestPointSize()) return false;
    if (!interiorPointsCheck->GetValue()) return true;
    if (!scanXCheck->GetValue() && !scanYCheck->GetValue() && !scanZCheck->GetValue()) return false;
    // The rule runs again and again while the dialog is open, so the list is rebuilt from empty;
    // otherwise each run would append the same groups once more.
    groupEntries.clear();
    const wxString volumesText = groupVolumesText->GetValue();
    const wxString sizesText = groupSizesText->GetValue();
    // The two lists describe the same groups, so one without the other is refused. Both empty is
    // accepted and leaves no groups.
    if (volumesText.empty() != sizesText.empty()) return false;
    if (volumesText.empty()) return true;
    std::vector<double> volumes, sizes;
    if (!ReadNumbers(volumesText, volumes)) return false;
    for (double volume : volumes)
        if (volume < 0 || volume > 100) return false;
    if (!ReadNumbers(sizesText, sizes)) return false;
    // A group may be as small as one point but no smaller.
    for (double groupSize : sizes)
        if (groupSize < pointSize) return false;
    if (sizes.size() != volumes.size() || sizes.size() > MaxSizeGroups) return false;
    // Entries are paired by position and numbered from 0: volumes "60 40" with sizes "2, 3" give
    // {0, 60, 2} and {1, 40, 3}.
    for (size_t i = 0; i < sizes.size(); ++i)
        groupEntries.push_back({static_cast<int>(i), volumes[i], sizes[i]});
    return true;
}

// wxWidgets sends this event repeatedly, mostly in idle time, so the button follows edits in any
// field without a handler for each; the rule it calls must stay cheap and repeatable.
void CreatePointCloudDialog::OnUpdateOK(wxUpdateUIEvent& event) {
    event.Enable(SettingsAccepted());
}

// SettingsAccepted fills pointSize and groupEntries, then the transfer fills the seed, wall limits
// and spacing; the dialog ends only after both succeed.
void CreatePointCloudDialog::OnOK(wxCommandEvent&) {
    // The texts may have changed since the last idle check; an integer field that does not transfer
    // keeps the dialog open rather than ending it with settings the user did not give.
    if (!SettingsAccepted() || !TransferDataFromWindow()) return;
    EndModal(wxID_OK);
}

// Nothing is transferred from the validated fields, but pointSize and groupEntries may already
// hold typed values from the checks made while the dialog was open. Callers must go by the
// returned identifier, not by the members.
void CreatePointCloudDialog::OnCancel(wxCommandEvent&) {
    EndModal(wxID_CANCEL);
}
