// The Discrete Colors page and the colour-scheme picker: rows of colours and opacities, presets, and
// the tables an empty grid must not become.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vtkColorSeries.h>
#include <vtkNew.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/listbox.h>

#include "support/SettingsTestSupport.h"
#include "scene/Profile.h"
#include "settings/EditIndexedColorTables.h"
#include "settings/SelectPresetColorsDialog.h"

using namespace zeblin::test;

namespace {

// The picker's scheme `scheme` and `button`, in the user's place.
class PickerScript {
  public:
    // Replaces the picker's modal loop: the lambda acts on the dialog and returns the button code.
    // A negative scheme leaves the dialog's own selection alone. The lambda holds this object's
    // address, so the script must stay in place, uncopied, while a picker may open.
    PickerScript(int scheme, int button) {
        previous_ =
            SelectPresetColorsDialog::SetShowPrompt([this, scheme, button](SelectPresetColorsDialog& d) {
                ++shown;
                title = d.GetTitle();
                if (scheme >= 0) {
                    d.schemeList->SetSelection(scheme);
                    // SetSelection sends no event, so the list box event is sent by hand; without
                    // it the dialog would not learn of the new scheme.
                    wxCommandEvent chosen(wxEVT_LISTBOX, 10001);
                    chosen.SetInt(scheme);
                    d.schemeList->ProcessWindowEvent(chosen);
                }
                return button;
            });
    }
    // Puts the previous prompt back, so the block around a script limits which button presses it
    // answers.
    ~PickerScript() { SelectPresetColorsDialog::SetShowPrompt(std::move(previous_)); }
    int shown = 0;
    wxString title;

  private:
    SelectPresetColorsDialog::ShowPrompt previous_;
};

// Reads the expected colours straight from VTK, so that the page and the picker are compared with
// the source and not with each other.
std::vector<wxColour> SchemeColours(int scheme) {
    vtkNew<vtkColorSeries> series;
    series->SetColorScheme(scheme);
    std::vector<wxColour> colours;
    for (int i = 0; i < series->GetNumberOfColors(); ++i) {
        const vtkColor3ub c = series->GetColor(i);
        colours.emplace_back(c.GetRed(), c.GetGreen(), c.GetBlue());
    }
    return colours;
}

// An indexed table of the colours' count, opaque greys.
vtkSmartPointer<vtkLookupTable> Greys(int colours) {
    // A lookup table is a gradient until indexed lookup is switched on, and the page lists only
    // indexed ones. The size is set first because SetTableValue needs the entry to exist.
    auto table = vtkSmartPointer<vtkLookupTable>::New();
    table->IndexedLookupOn();
    table->SetNumberOfTableValues(colours);
    // Each grey differs from its neighbours, so a test can tell which row moved after a delete.
    // The values stay within 1 for up to eleven colours.
    for (int i = 0; i < colours; ++i) table->SetTableValue(i, 0.1 * i, 0.1 * i, 0.1 * i, 1);
    return table;
}

// Supplies a page on an editable table, plus the user's steps on it. The tests need a table of the
// profile's own because item 0, the built-in one, is read-only.
class EditIndexedColorTablesTest : public SettingsPageTest<EditIndexedColorTables> {
  protected:
    // A page showing the profile's table "Greys" of five colours, the page's item 1.
    EditIndexedColorTables* GreysPage() {
        // Added before the page is built, so that it is in the list; item 0 is the built-in table,
        // which makes this one item 1.
        profile->AddColorTable("Greys", Greys(5));
        EditIndexedColorTables* page = MakePage();
        Choose(page, 1);
        EXPECT_EQ(page->currentTableName, "Greys");
        return page;
    }
    void Choose(EditIndexedColorTables* page, int item) {
        page->tableChoice->SetSelection(item);
        // Selecting from code sends no event, so the page would go on showing the previous table
        // without this one.
        wxCommandEvent chosen(wxEVT_CHOICE, 10008);
        page->tableChoice->ProcessWindowEvent(chosen);
    }
    void SetOpacity(EditIndexedColorTables* page, int row, const wxString& text) {
        page->colorGrid->SetCellValue(row, 1, text);
        // SetCellValue changes the text silently. This event, with the row and the opacity column
        // 1, is what tells the page of an edit.
        wxGridEvent changed(10004, wxEVT_GRID_CELL_CHANGED, page->colorGrid, row, 1);
        page->colorGrid->ProcessWindowEvent(changed);
    }
};

}  // namespace

TEST_F(EditIndexedColorTablesTest, DefaultShowsOneRowPerColourWithOpacitiesAsText) {
    // Left without indexed lookup, so it counts as a gradient and must be missing from the list,
    // where "Kinds" then takes item 1.
    auto scalar = vtkSmartPointer<vtkLookupTable>::New();
    profile->AddColorTable("ramp", scalar);
    auto kinds = vtkSmartPointer<vtkLookupTable>::New();
    kinds->IndexedLookupOn();
    kinds->SetNumberOfTableValues(2);
    kinds->SetTableValue(0, 0.9, 0.5, 0.0, 0.25);
    kinds->SetTableValue(1, 0.0, 0.0, 1.0, 1.0);
    profile->AddColorTable("Kinds", kinds);
    EditIndexedColorTables* page = MakePage();
    ASSERT_EQ(page->tableChoice->GetCount(), 2u) << "gradient and built-in tables are not listed";
    EXPECT_EQ(page->tableChoice->GetString(1), "Kinds");

    auto defaults = profile->GetDefaultIndexedColorTable();
    ASSERT_EQ(page->colorGrid->GetNumberRows(), int(defaults->GetNumberOfTableValues()));
    for (int i = 0; i < page->colorGrid->GetNumberRows(); ++i) {
        double rgba[4];
        defaults->GetTableValue(i, rgba);
        const wxColour shown = page->colorGrid->GetCellBackgroundColour(i, 0);
        EXPECT_EQ(shown.Red(), int(rgba[0] * 255)) << i;
        EXPECT_EQ(shown.Blue(), int(rgba[2] * 255)) << i;
        EXPECT_EQ(page->colorGrid->GetCellValue(i, 1), wxString::Format("%4.3f", rgba[3]));
        EXPECT_TRUE(page->colorGrid->IsReadOnly(i, 0));
    }
    // The built-in table is shown, not edited, and the page says so.
    EXPECT_FALSE(page->colorGrid->IsEditable());
    for (int id : {10001, 10007}) EXPECT_FALSE(Enabled(page, id)) << id;
    // With a whole row selected, the only thing left to keep Delete Color disabled is that the
    // table is built in.
    page->colorGrid->SelectRow(0);
    EXPECT_FALSE(Enabled(page, 10005)) << "Delete Color";
    {
        // Calls the row edit directly, past the disabled buttons. The empty list of offered
        // colours shows that no prompt was opened.
        ColourScript colours({});
        page->EditRowColor(0);
        EXPECT_TRUE(colours.offered.empty());
    }
    EXPECT_FALSE(page->IsModified());
    // Stops the test on a null note, before the next line dereferences it.
    ASSERT_TRUE(page->builtInNote);
    EXPECT_TRUE(page->builtInNote->IsShown());

    Choose(page, 1);
    EXPECT_TRUE(page->colorGrid->IsEditable());
    EXPECT_FALSE(page->builtInNote->IsShown());
    for (int id : {10001, 10007}) EXPECT_TRUE(Enabled(page, id)) << id;
    ASSERT_EQ(page->colorGrid->GetNumberRows(), 2);
    // The table keeps bytes: 0.9 as 230/255, 0.25 as 64/255; the swatch is opaque.
    EXPECT_EQ(page->colorGrid->GetCellBackgroundColour(0, 0), wxColour(230, 128, 0));
    // 0.25 * 255 = 63.75 is kept as byte 64, and 64 / 255 = 0.25098 prints as 0.251 with three
    // decimals.
    EXPECT_EQ(page->colorGrid->GetCellValue(0, 1), "0.251");
    EXPECT_FALSE(page->IsModified());
}

TEST_F(EditIndexedColorTablesTest, OpacitiesAreClampedAndAnUnreadableOneIsOpaque) {
    struct Case {
        const char* locale;
        const char* typed;
        double stored;
    };
    // Values out of range go to the nearer end and text that is no number becomes opaque. Under
    // the German locale comma and point both count as the decimal mark.
    const Case cases[] = {{"C", "1.5", 1.0},
                          {"C", "-0.2", 0.0},
                          {"C", "", 1.0},
                          {"C", "x", 1.0},
                          {"C", "0.4", 0.4},
                          {"de_DE.UTF-8", "0,4", 0.4},
                          {"de_DE.UTF-8", "0.3", 0.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " '" + c.typed + "'");
        ScopedNumericLocale locale(c.locale);
        if (!locale.ok()) {
            ADD_FAILURE() << c.locale << " is not installed (test.sh generates it)";
            continue;
        }
        EditIndexedColorTables* page = GreysPage();
        SetOpacity(page, 1, c.typed);
        // The edit marks the page even when the text cannot be read; the fallback to 1.0 shows up
        // in the stored table.
        EXPECT_TRUE(page->IsModified());
        Apply(page);
        double rgba[4];
        profile->GetColorTable("Greys")->GetTableValue(1, rgba);
        // A byte can be off by half a step. 0.3 * 255 = 76.5 lies exactly between 76 and 77, so
        // the error reaches the full 0.5 / 255 and the tiny extra absorbs floating-point noise.
        EXPECT_NEAR(rgba[3], c.stored, 0.5 / 255 + 1e-12) << "the table keeps bytes";
        page->Destroy();
    }
}

TEST_F(EditIndexedColorTablesTest, AddColorAppendsOnlyAfterOkAndDeleteColorTakesTheFirstWholeRow) {
    EditIndexedColorTables* page = GreysPage();
    const int rows = page->colorGrid->GetNumberRows();
    {
        // The script answers in order: the invalid colour plays Cancel for the first press, and
        // the second press gets a real colour.
        ColourScript colours({wxColour(), wxColour(12, 34, 56)});
        Press(page, 10001);
        EXPECT_EQ(page->colorGrid->GetNumberRows(), rows) << "Cancel adds nothing";
        EXPECT_FALSE(page->IsModified());
        Press(page, 10001);
    }
    ASSERT_EQ(page->colorGrid->GetNumberRows(), rows + 1);
    EXPECT_EQ(page->colorGrid->GetCellBackgroundColour(rows, 0), wxColour(12, 34, 56));
    EXPECT_EQ(page->colorGrid->GetCellValue(rows, 1), "1.000");
    EXPECT_TRUE(page->IsModified());

    // Single cells selected: Delete Color stays disabled; whole rows 2 and 4: only row 2 goes.
    page->colorGrid->SelectBlock(1, 1, 1, 1);
    EXPECT_FALSE(Enabled(page, 10005));
    page->colorGrid->ClearSelection();
    // Taken before the delete: once row 2 is gone, row 3 moves up into its place, so this colour
    // must then be found at index 2.
    const wxColour third = page->colorGrid->GetCellBackgroundColour(3, 0);
    page->colorGrid->SelectRow(2);
    // The second argument adds to the selection; without it row 4 would replace row 2.
    page->colorGrid->SelectRow(4, true);
    EXPECT_TRUE(Enabled(page, 10005));
    Press(page, 10005);
    ASSERT_EQ(page->colorGrid->GetNumberRows(), rows);
    EXPECT_EQ(page->colorGrid->GetCellBackgroundColour(2, 0), third);
    Apply(page);
    auto stored = profile->GetColorTable("Greys");
    ASSERT_EQ(stored->GetNumberOfTableValues(), rows);
    double rgba[4];
    // The added colour was at index 5 and moved to 4 with the delete, so the last entry proves
    // both steps reached the profile.
    stored->GetTableValue(rows - 1, rgba);
    EXPECT_DOUBLE_EQ(rgba[0], 12 / 255.0);
    EXPECT_DOUBLE_EQ(rgba[3], 1.0);
}

TEST_F(EditIndexedColorTablesTest, PresetsReplaceEveryRowWithOpaqueSchemeColours) {
    EditIndexedColorTables* page = GreysPage();
    // Applied at once so that the page is unmodified before the picker opens. A modified page
    // after Cancel could then only be the picker's doing.
    SetOpacity(page, 0, "0.5");
    Apply(page);
    {
        // A scheme is chosen before cancelling, so the dialog's own colours have changed and must
        // still not reach the page.
        PickerScript picker(3, wxID_CANCEL);
        Press(page, 10007);
        EXPECT_EQ(picker.shown, 1);
    }
    EXPECT_FALSE(page->IsModified()) << "Cancel in the picker changes nothing";
    EXPECT_EQ(page->colorGrid->GetCellValue(0, 1), "0.5") << "as typed";
    {
        PickerScript picker(3, wxID_OK);
        Press(page, 10007);
        EXPECT_EQ(picker.title, "Select Color Scheme");
    }
    // The grid takes the scheme's length, whatever the table had before, and the 0.5 typed in row
    // 0 gives way to 1.000.
    const std::vector<wxColour> scheme = SchemeColours(3);
    ASSERT_EQ(page->colorGrid->GetNumberRows(), int(scheme.size()));
    for (size_t i = 0; i < scheme.size(); ++i) {
        EXPECT_EQ(page->colorGrid->GetCellBackgroundColour(int(i), 0), scheme[i]) << i;
        EXPECT_EQ(page->colorGrid->GetCellValue(int(i), 1), "1.000") << i;
    }
    EXPECT_TRUE(page->IsModified());
}

TEST_F(EditIndexedColorTablesTest, AnEmptyTableIsRefusedAndThePageStaysModified) {
    EditIndexedColorTables* page = MakePage();
    {
        // Add Table asks for a name. The new table is then listed and selected on the page but
        // enters the profile only with a successful Apply, which is why the lookup below still
        // finds none.
        NameScript names({"Soils"});
        Press(page, 10002);
    }
    EXPECT_EQ(page->tableChoice->GetStringSelection(), "Soils");
    EXPECT_EQ(page->colorGrid->GetNumberRows(), 0);
    EXPECT_TRUE(Enabled(page, 10003)) << "Apply at once after Add Table";
    {
        // Catches the message box, which would otherwise wait for a user. The block ends it after
        // one Apply, so the recorder further down counts from zero.
        MessageRecorder boxes;
        Apply(page);
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text, "At least one color is needed.");
        EXPECT_EQ(boxes.Messages()[0].caption, "Error");
    }
    EXPECT_TRUE(page->IsModified());
    EXPECT_FALSE(profile->GetColorTable("Soils"));
    EXPECT_FALSE(profile->changed);

    // One colour is enough.
    {
        ColourScript colours({wxColour(1, 2, 3)});
        Press(page, 10001);
    }
    Apply(page);
    ASSERT_EQ(profile->GetColorTable("Soils")->GetNumberOfTableValues(), 1);
    EXPECT_FALSE(page->IsModified());

    // Emptied by hand, a stored table is refused the same way.
    page->colorGrid->SelectRow(0);
    Press(page, 10005);
    MessageRecorder boxes;
    // Returns true although the empty table was refused, so the result alone does not tell a
    // caller that anything was stored. The profile keeps its one colour.
    EXPECT_TRUE(page->SaveChanges(true));
    EXPECT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(profile->GetColorTable("Soils")->GetNumberOfTableValues(), 1);
}

TEST(SelectPresetColorsDialogTest, ListsEverySchemeOfTheSeriesInOrderAndShowsItsColours) {
    // Comes before the dialog is built, as a wxWidgets window needs a display. The picker needs
    // neither profile nor page, hence a plain TEST.
    ZEBLIN_REQUIRE_DISPLAY();
    SelectPresetColorsDialog dialog(nullptr, "Select Color Scheme");
    vtkNew<vtkColorSeries> series;
    ASSERT_EQ(int(dialog.schemeList->GetCount()), series->GetNumberOfColorSchemes());
    // The list position doubles as the VTK scheme number, so the order must match exactly. The
    // scheme is set first because GetColorSchemeName() names the current one.
    for (int i = 0; i < series->GetNumberOfColorSchemes(); ++i) {
        series->SetColorScheme(i);
        EXPECT_EQ(dialog.schemeList->GetString(i), wxString::FromUTF8(series->GetColorSchemeName())) << i;
    }
    // Untouched: scheme 0.
    EXPECT_EQ(dialog.schemeList->GetSelection(), 0);
    EXPECT_EQ(dialog.GetColours(), SchemeColours(0));
    for (int scheme : {1, series->GetNumberOfColorSchemes() - 1}) {
        dialog.schemeList->SetSelection(scheme);
        wxCommandEvent chosen(wxEVT_LISTBOX, 10001);
        // Sent without SetInt, so the dialog has to take the scheme from the list's selection and
        // not from the event.
        dialog.schemeList->ProcessWindowEvent(chosen);
        series->SetColorScheme(scheme);
        EXPECT_EQ(dialog.colourGrid->GetNumberRows(), series->GetNumberOfColors()) << scheme;
        EXPECT_EQ(dialog.GetColours(), SchemeColours(scheme)) << scheme;
    }
    EXPECT_EQ(dialog.GetId(), 10000);
    EXPECT_EQ(dialog.colourGrid->GetRowLabelSize(), 0);
    EXPECT_EQ(dialog.colourGrid->GetColLabelSize(), 0);
}
