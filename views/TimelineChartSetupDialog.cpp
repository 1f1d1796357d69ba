/*
 * Builds the timeline chart's setup dialog, judges its answers and keeps the statistic boxes level
 * with the field lines. CreateControls lays out empty columns, SetFields then fills them, and both
 * rely on the grid and sizers kept in the members. Interface updates and the OK button go through
 * the same check, which also stores the typed time scale. Showing the dialog starts a timer that
 * measures the drawn list, enlarges it if lines are hidden, and moves the boxes by changing the
 * borders above them.
 */
#include "views/TimelineChartSetupDialog.h"

#include <algorithm>
#include <limits>

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include "base/AppBase.h"
#include "views/ChartPage.h"

wxIMPLEMENT_DYNAMIC_CLASS(TimelineChartSetupDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(TimelineChartSetupDialog, wxDialog)
    EVT_BUTTON(wxID_OK, TimelineChartSetupDialog::OnOK)
    EVT_UPDATE_UI(wxID_OK, TimelineChartSetupDialog::OnUpdateOK)
    EVT_BUTTON(wxID_CANCEL, TimelineChartSetupDialog::OnCancelButton)
    EVT_SHOW(TimelineChartSetupDialog::OnShow)
    EVT_TIMER(wxID_ANY, TimelineChartSetupDialog::OnAlignTimer)
wxEND_EVENT_TABLE();
// clang-format on

bool TimelineChartSetupDialog::Create(wxWindow* parent) {
    return CreateChartSetupDialog(*this, parent, _("Timeline Chart Setup"), [this] { CreateControls(); });
}

void TimelineChartSetupDialog::CreateControls() {
    if (const wxIcon* icon = AppBase::AppIcon()) SetIcon(*icon);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto label = [this](const wxString& text) {
        return new wxStaticText(this, wxID_STATIC, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    };

    auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(titleRow, 0, 0, 0);
    titleRow->Add(label(_("&Title:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    titleText = new wxTextCtrl(this, 10004, "10", wxDefaultPosition, wxSize(400, -1), wxTE_MULTILINE,
                               wxDefaultValidator, "text");
    titleRow->Add(titleText, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* scaleGrid = new wxFlexGridSizer(2, 2, 0, 0);
    scaleGrid->AddGrowableCol(1, 1);
    top->Add(scaleGrid, 0, wxALL, 5);
    scaleGrid->Add(label(_("Time &Scale:")), 0, wxALL, 5);
    // The validator writes the typed number to timeScale on each transfer, so that member must
    // live as long as the control. The range admits every finite double; the demand for a scale
    // above 0 is made in ChoicesComplete. lowest() is the most negative double, whereas min()
    // would be the smallest positive normal one.
    wxFloatingPointValidator<double> scaleValidator(9, &timeScale, wxNUM_VAL_NO_TRAILING_ZEROES);
    scaleValidator.SetRange(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    timeScaleText =
        new wxTextCtrl(this, 10003, "1.0", wxDefaultPosition, wxSize(100, -1), 0, scaleValidator, "text");
    scaleGrid->Add(timeScaleText, 1, wxLEFT | wxTOP | wxBOTTOM, 5);

    // The fields with their boxes scroll together when they are more than the screen holds: the list
    // shows all its lines, so that each line keeps its boxes beside it.
    fieldsArea = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxVSCROLL | wxTAB_TRAVERSAL, "fieldsArea");
    fieldsArea->SetScrollRate(0, 8);
    // Cells fill in the order of the Add calls: five headings make the first row, then the list
    // and the four column sizers the second. Adding anything in between would shift the boxes
    // under the wrong headings.
    fieldsGrid = new wxFlexGridSizer(2, 5, 0, 0);
    fieldsGrid->AddGrowableCol(1, 1);
    fieldsArea->SetSizer(fieldsGrid);
    top->Add(fieldsArea, 0, wxALL, 5);
    for (const wxString& heading : {_("Fields"), _("Average"), _("Maximum"), _("Minimum"), _("StdDev")})
        fieldsGrid->Add(new wxStaticText(fieldsArea, wxID_STATIC, heading, wxDefaultPosition, wxDefaultSize,
                                         0, "staticText"),
                        0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxTOP, 5);
    fieldsList = new wxCheckListBox(fieldsArea, 10001, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                    wxLB_SINGLE, wxDefaultValidator, "listBox");
    fieldsGrid->Add(fieldsList, 0, wxLEFT | wxTOP, 5);
    // Pointers to the members let the loop store each new sizer in the dialog. Their order must
    // match the headings above.
    for (wxBoxSizer** column : {&averageColumn, &maximumColumn, &minimumColumn, &stdDevColumn}) {
        *column = new wxBoxSizer(wxVERTICAL);
        fieldsGrid->Add(*column, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    }

    yLogScaleCheck = new wxCheckBox(this, 10002, _("Y-Axis Log Scale"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "check");
    top->Add(yLogScaleCheck, 0, wxALL, 5);

    AddChartSetupButtons(*this, top);
}

void TimelineChartSetupDialog::SetFields(const wxArrayString& names) {
    if (!fieldsList) return;
    fieldsList->Clear();
    if (!names.empty()) fieldsList->Append(names);
    struct Column {
        std::vector<wxCheckBox*>& checks;
        wxBoxSizer* sizer;
    };
    // checks is a reference, so push_back below fills the dialog's own vectors. Each sizer has to
    // be paired with the vector of the same statistic.
    const Column columns[] = {{averageChecks, averageColumn},
                              {maximumChecks, maximumColumn},
                              {minimumChecks, minimumColumn},
                              {stdDevChecks, stdDevColumn}};
    for (const Column& column : columns) {
        for (size_t i = 0; i < names.size(); ++i) {
            auto* check = new wxCheckBox(fieldsArea, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                         wxDefaultSize, 0, wxDefaultValidator, "check");
            column.checks.push_back(check);
            // The first box lines up with the list's first line, the others follow its line height;
            // once the list is drawn, AlignStatisticBoxes puts each on its line exactly.
            column.sizer->Add(check, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, i == 0 ? 8 : 2);
        }
    }
    // Comes after the boxes are made, because the grid's minimum size depends on them.
    FitFieldsArea();
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

// Measures the grid, works out the height the screen can spare, and gives the area the smaller of
// the two. It runs again whenever the list or the borders change size.
void TimelineChartSetupDialog::FitFieldsArea() {
    if (!fieldsArea || !fieldsGrid) return;
    const wxSize content = fieldsGrid->CalcMin();
    fieldsArea->SetVirtualSize(content);
    // At most as tall as leaves the rest of the dialog on the screen.
    const int screen = wxDisplay::GetFromWindow(this);
    const wxRect area = wxDisplay(screen == wxNOT_FOUND ? 0u : unsigned(screen)).GetClientArea();
    // The height taken by everything except the scrolled area: the dialog's minimum less the
    // area's present share of it.
    const int others = GetSizer()->CalcMin().y - fieldsArea->GetMinSize().y;
    // With a screen area 1040 high and 300 taken by the other controls, 1040 - 300 - 40 leaves
    // 700: a grid of 900 scrolls, one of 500 shows whole. On a very small screen, four text
    // heights remain.
    const int room = std::max(4 * fieldsList->GetCharHeight(), area.height - std::max(others, 0) - 40);
    const bool scrolls = content.y > room;
    // The scroll bar takes its width from the area, so it is added to keep the last column
    // uncovered.
    const int bar = scrolls ? wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) : 0;
    fieldsArea->SetMinSize(wxSize(content.x + bar, std::min(content.y, room)));
    // Resizes the dialog to its new minimum, so it has to follow SetMinSize.
    GetSizer()->SetSizeHints(this);
    Layout();
    // A dialog grown past the bottom of the screen comes up again.
    const wxRect shown = GetScreenRect();
    if (IsShown() && shown.GetBottom() > area.GetBottom())
        Move(shown.x, std::max(area.y, area.GetBottom() - shown.height));
}

// The array follows the numbering of TimelineStatistic, which callers pass as an int; reordering
// either one alone would return the wrong box.
wxCheckBox* TimelineChartSetupDialog::StatisticCheck(int field, int statistic) const {
    const std::vector<wxCheckBox*>* columns[] = {&averageChecks, &maximumChecks, &minimumChecks,
                                                 &stdDevChecks};
    if (statistic < 0 || statistic > 3 || field < 0) return nullptr;
    const std::vector<wxCheckBox*>& checks = *columns[statistic];
    return size_t(field) < checks.size() ? checks[size_t(field)] : nullptr;
}

// The transfer comes first because it refreshes timeScale from the text; testing the member before
// it would judge an older number. Writing the test as !(timeScale > 0) also turns down a NaN. No
// checked field at all counts as incomplete.
bool TimelineChartSetupDialog::ChoicesComplete() {
    if (!TransferDataFromWindow() || !(timeScale > 0) || !fieldsList) return false;
    wxArrayInt checked;
    if (fieldsList->GetCheckedItems(checked) == 0) return false;
    for (int field : checked) {
        bool any = false;
        for (int statistic = 0; statistic < 4 && !any; ++statistic) {
            const wxCheckBox* box = StatisticCheck(field, statistic);
            any = box && box->IsChecked();
        }
        if (!any) return false;
    }
    return true;
}

// Each interface update thus also rewrites timeScale whenever the text is a valid number.
void TimelineChartSetupDialog::OnUpdateOK(wxUpdateUIEvent& event) {
    event.Enable(ChoicesComplete());
}

void TimelineChartSetupDialog::OnOK(wxCommandEvent&) {
    if (ChoicesComplete()) EndModal(wxID_OK);
}

// Each showing starts the count of tries afresh, with a tick every 20 ms. Hiding starts nothing.
void TimelineChartSetupDialog::OnShow(wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown()) return;
    alignTries_ = 0;
    alignTimer_.SetOwner(this);
    alignTimer_.Start(20);
}

void TimelineChartSetupDialog::OnAlignTimer(wxTimerEvent&) {
    // The toolkit draws the list some time after the dialog shows; two seconds are plenty.
    if (AlignStatisticBoxes() || ++alignTries_ >= 100) alignTimer_.Stop();
}

// Works in two phases over several timer ticks. While lines are hidden it enlarges the list and
// returns false, so that the next tick measures the new layout; once all are visible it sets the
// borders and returns true. A list without lines, or one whose boxes don't match it in number, has
// nothing to align and also returns true, which stops the timer.
bool TimelineChartSetupDialog::AlignStatisticBoxes() {
    const int n = fieldsList ? int(fieldsList->GetCount()) : 0;
    if (n == 0 || averageChecks.size() != size_t(n)) return true;
    // The lines of the list, from the list itself: which line is under each row of pixels.
    const int x = std::max(1, fieldsList->GetClientSize().x / 2);
    const int height = fieldsList->GetClientSize().y;
    // First and last pixel row of each line, -1 while no row has hit it.
    std::vector<int> top(size_t(n), -1), bottom(size_t(n), -1);
    for (int y = 0; y < height; ++y) {
        const int line = fieldsList->HitTest(wxPoint(x, y));
        if (line < 0 || line >= n) continue;
        if (top[size_t(line)] < 0) top[size_t(line)] = y;
        bottom[size_t(line)] = y;
    }
    if (top[0] < 0) return false;  // not drawn yet
    // A last line that reaches the final pixel row may be cut off, so it counts as not fully
    // shown.
    if (top[size_t(n - 1)] < 0 || bottom[size_t(n - 1)] >= height - 1) {
        // Not every line shows: the list grows by the lines it lacks, then they are measured.
        const int shown = std::count_if(top.begin(), top.end(), [](int t) { return t >= 0; });
        const int last = top[size_t(shown - 1)];
        // Line tops at 2, 24 and 46 give a pitch of (46 - 2) / 2 = 22. Ten lines then need 2 + 220
        // + 11 = 233 pixels, the 11 being half a line to spare; a client height of 70 makes the
        // list grow by 163. A lone visible line has no neighbour to measure against and uses its
        // own height.
        const int pitch = shown > 1 ? (last - top[0]) / (shown - 1) : bottom[0] - top[0] + 1;
        const int needed = top[0] + n * pitch + pitch / 2;
        fieldsList->SetMinSize(wxSize(fieldsList->GetSize().x, fieldsList->GetSize().y + needed - height));
        FitFieldsArea();
        return false;
    }

    // Every column starts where the list's row of the grid starts; each box goes to the middle of its
    // line, the gap above it taking up the difference.
    const int listTop = fieldsList->GetPosition().y +
                        (fieldsList->ClientToScreen(wxPoint(0, 0)).y - fieldsList->GetScreenPosition().y);
    bool changed = false;
    for (wxBoxSizer* column : {averageColumn, maximumColumn, minimumColumn, stdDevColumn}) {
        // The y at which the next item's border begins, carried down the column.
        int reached = column->GetPosition().y;
        for (int i = 0; i < n && size_t(i) < column->GetItemCount(); ++i) {
            wxSizerItem* item = column->GetItem(size_t(i));
            const int boxHeight = item->GetWindow() ? item->GetWindow()->GetSize().y : item->GetMinSize().y;
            // With listTop 40 and a line over rows 2 to 23, the middle is 40 + 26 / 2 = 53. A box
            // 18 high should start at 44, so from a reached of 38 its border is 6 and reached
            // becomes 62. The next line, rows 24 to 45, has its middle at 75 and gets a border of
            // 75 - 9 - 62 = 4.
            const int middle = listTop + (top[size_t(i)] + bottom[size_t(i)] + 1) / 2;
            const int border = std::max(0, middle - boxHeight / 2 - reached);
            if (item->GetBorder() != border) {
                item->SetBorder(border);
                changed = true;
            }
            reached += border + boxHeight;
        }
    }
    // Borders alter the grid's height, so the area is fitted again, but only if one really
    // changed.
    if (changed) FitFieldsArea();
    return true;
}
