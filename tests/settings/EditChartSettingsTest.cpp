// The Charts page: the colours and pen width it shows and writes back, its colour list, and the
// presets.
#include <gtest/gtest.h>

#include <vector>

#include <vtkColorSeries.h>
#include <vtkNew.h>
#include <wx/grid.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "support/SettingsTestSupport.h"
#include "scene/Profile.h"
#include "settings/EditChartSettings.h"
#include "settings/SelectPresetColorsDialog.h"

using namespace zeblin::test;

namespace {

// Runs the chart page on the shared settings fixture, which supplies the profile and the helpers
// for pressing buttons and applying.
class EditChartSettingsTest : public SettingsPageTest<EditChartSettings> {};

// Compares red, green, blue and alpha one by one, and prints the index of the component that
// differs.
void ExpectColour(const ProfileColor& stored, const ProfileColor& want) {
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(stored[i], want[i]) << i;
}

}  // namespace

// Apply writes the whole page, not just the control that was edited. Colours have passed through
// bytes by then, so even untouched ones come back slightly changed and opaque.
TEST_F(EditChartSettingsTest, ApplyAfterOnlyThePenWidthWritesTheColoursAsShown) {
    // Chosen to fall between two byte values: 0.9 * 255 is 229.5 and shows as 229, so truncation
    // can be told from rounding.
    profile->ChartBackgroundColor = {0.9, 0.5, 0.1, 0.4};
    profile->ChartTextColor = {0.2, 0.3, 0.9, 1.0};
    profile->ChartPenWidth = 2.5f;
    profile->chartColors = {{0.9, 0.0, 1.0, 0.5}, {0.1, 0.2, 0.3, 1.0}};
    EditChartSettings* page = MakePage();
    EXPECT_EQ(page->penWidthSpin->GetValue(), 2) << "2.5 shows as 2";
    // Both samples show text on the chart background. The alpha of 0.4 is still visible here as
    // 102.
    EXPECT_EQ(page->textSample->GetBackgroundColour(), wxColour(229, 127, 25, 102));
    EXPECT_EQ(page->backgroundSample->GetForegroundColour(), wxColour(51, 76, 229));
    ASSERT_EQ(page->colorGrid->GetNumberRows(), 2);
    EXPECT_EQ(page->colorGrid->GetCellBackgroundColour(0, 0), wxColour(229, 0, 255));
    EXPECT_FALSE(page->IsModified());
    EXPECT_FALSE(Enabled(page, 10002));
    EXPECT_TRUE(Enabled(page, 10001)) << "Add Color";

    SpinTo(page->penWidthSpin, 4);
    EXPECT_TRUE(page->IsModified());
    Apply(page);
    EXPECT_FLOAT_EQ(profile->ChartPenWidth, 4.0f);
    // The stored red is 229 / 255, about 0.898 instead of 0.9, and the alpha of 0.4 has become 1.
    ExpectColour(profile->ChartBackgroundColor, {229 / 255.0, 127 / 255.0, 25 / 255.0, 1.0});
    ExpectColour(profile->ChartTextColor, {51 / 255.0, 76 / 255.0, 229 / 255.0, 1.0});
    ASSERT_EQ(profile->chartColors.size(), 2u);
    ExpectColour(profile->chartColors[0], {229 / 255.0, 0, 1.0, 1.0});
    EXPECT_TRUE(profile->changed);
}

// Each sample edits one colour, but both samples display both, so a change made through one must
// show in the other.
TEST_F(EditChartSettingsTest, TheTextSampleStartsOnTheBackgroundAndChangesOnlyTheTextColour) {
    EditChartSettings* page = MakePage();
    const wxColour background = page->backgroundSample->GetBackgroundColour();
    {
        // The script answers the colour dialogs in order; an invalid wxColour stands for a
        // cancelled one.
        ColourScript colours({wxColour(200, 10, 20), wxColour()});
        DoubleClick(page->textSample);
        // The dialog opened for the text colour starts on the background colour. It is read here
        // because the script ends with this block.
        EXPECT_EQ(colours.offered[0], background);
        DoubleClick(page->backgroundSample);  // Cancel
    }
    // The casts give the two pointers one common type, which the braced list needs.
    for (wxWindow* s : {(wxWindow*)page->textSample, (wxWindow*)page->backgroundSample}) {
        EXPECT_EQ(s->GetForegroundColour(), wxColour(200, 10, 20));
        EXPECT_EQ(s->GetBackgroundColour(), background);
    }
    {
        ColourScript colours({wxColour(1, 2, 3)});
        DoubleClick(page->backgroundSample);
    }
    EXPECT_EQ(page->textSample->GetBackgroundColour(), wxColour(1, 2, 3));
    Apply(page);
    ExpectColour(profile->ChartTextColor, {200 / 255.0, 10 / 255.0, 20 / 255.0, 1.0});
    ExpectColour(profile->ChartBackgroundColor, {1 / 255.0, 2 / 255.0, 3 / 255.0, 1.0});
}

// Follows the row count through the steps: 9 at first, still 9 after a cancelled add, 10 after a
// real one, 9 after the delete, and then the size of the preset.
TEST_F(EditChartSettingsTest, ColourRowsAreAddedEditedDeletedAndReplacedByPresets) {
    EditChartSettings* page = MakePage();
    const int rows = page->colorGrid->GetNumberRows();
    ASSERT_EQ(rows, 9);
    {
        // Three dialogs are answered: the first add is cancelled, the second adds a row, and the
        // last recolours row 0.
        ColourScript colours({wxColour(), wxColour(9, 8, 7), wxColour(6, 5, 4)});
        Press(page, 10001);
        EXPECT_EQ(page->colorGrid->GetNumberRows(), rows);
        Press(page, 10001);
        page->EditRowColor(0);
    }
    ASSERT_EQ(page->colorGrid->GetNumberRows(), rows + 1);
    EXPECT_EQ(page->colorGrid->GetCellBackgroundColour(rows, 0), wxColour(9, 8, 7));
    EXPECT_EQ(page->colorGrid->GetCellBackgroundColour(0, 0), wxColour(6, 5, 4));
    EXPECT_FALSE(Enabled(page, 10005)) << "no row selected";
    // Remembered before the delete, because this row is expected to move up by one.
    const wxColour second = page->colorGrid->GetCellBackgroundColour(2, 0);
    page->colorGrid->SelectRow(1);
    page->colorGrid->SelectRow(3, true);
    Press(page, 10005);
    // Rows 1 and 3 of ten were selected, and nine are left with the old row 2 at index 1. One
    // press therefore removes just the first selected row.
    EXPECT_EQ(page->colorGrid->GetNumberRows(), rows);
    EXPECT_EQ(page->colorGrid->GetCellBackgroundColour(1, 0), second);

    // Presets: Cancel keeps the list, OK replaces it whatever it held.
    auto previous =
        SelectPresetColorsDialog::SetShowPrompt([](SelectPresetColorsDialog&) { return int(wxID_CANCEL); });
    Press(page, 10007);
    EXPECT_EQ(page->colorGrid->GetNumberRows(), rows);
    // Takes the place of the modal dialog: picks scheme 2, sends the event that SetSelection does
    // not send, and returns as OK would.
    SelectPresetColorsDialog::SetShowPrompt([](SelectPresetColorsDialog& d) {
        d.schemeList->SetSelection(2);
        wxCommandEvent chosen(wxEVT_LISTBOX, 10001);
        d.schemeList->ProcessWindowEvent(chosen);
        return int(wxID_OK);
    });
    Press(page, 10007);
    // The prompt is shared by the whole program, so it is put back for the tests that follow.
    SelectPresetColorsDialog::SetShowPrompt(std::move(previous));
    vtkNew<vtkColorSeries> series;
    // The same number as the list selection above, so this also checks that the list is in the
    // order of VTK's scheme numbers.
    series->SetColorScheme(2);
    ASSERT_EQ(page->colorGrid->GetNumberRows(), series->GetNumberOfColors());
    // The last colour is compared, since a list that was cut short or shifted would differ there.
    const vtkColor3ub last = series->GetColor(series->GetNumberOfColors() - 1);
    EXPECT_EQ(page->colorGrid->GetCellBackgroundColour(series->GetNumberOfColors() - 1, 0),
              wxColour(last.GetRed(), last.GetGreen(), last.GetBlue()));
    Apply(page);
    EXPECT_EQ(int(profile->chartColors.size()), series->GetNumberOfColors());
}

// The refusal covers the page as a whole: the pen width is valid, but it must not be stored while
// the colour list is empty.
TEST_F(EditChartSettingsTest, AnEmptyColourListIsRefused) {
    EditChartSettings* page = MakePage();
    // Row 0 is selected anew each time, and the loop ends only because each press removes a row.
    while (page->colorGrid->GetNumberRows() > 0) {
        page->colorGrid->SelectRow(0);
        Press(page, 10005);
    }
    SpinTo(page->penWidthSpin, 7);
    // Catches the message box, which would otherwise wait for a user.
    MessageRecorder boxes;
    Apply(page);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "At least one color is needed.");
    EXPECT_EQ(boxes.Messages()[0].caption, "Error");
    // The page stays modified, so the edits are not lost and can be applied once a colour has been
    // added.
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ(profile->chartColors.size(), 9u);
    EXPECT_FLOAT_EQ(profile->ChartPenWidth, 2.0f) << "nothing of the page is written";
    EXPECT_FALSE(profile->changed);
}
