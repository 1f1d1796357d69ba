// The Fields page: what it shows of a definition, what Apply rebuilds (value labels included), and
// how fields are added and deleted.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "support/SettingsTestSupport.h"
#include "scene/Profile.h"
#include "settings/EditFields.h"

using namespace zeblin::test;

namespace {

// Builds an indexed lookup table whose entries differ in red alone: 0, 0.2, 0.4 and so on. With
// more than six colours red would pass 1.
vtkSmartPointer<vtkLookupTable> Indexed(int colours) {
    auto table = vtkSmartPointer<vtkLookupTable>::New();
    table->IndexedLookupOn();
    table->SetNumberOfTableValues(colours);
    for (int i = 0; i < colours; ++i) table->SetTableValue(i, 0.2 * i, 0.5, 1.0, 1);
    return table;
}

// Adds helpers that act on the controls as a user would. Selecting or checking from code sends no
// event in wxWidgets, so each helper sets the control and then sends the event itself.
class EditFieldsTest : public SettingsPageTest<EditFields> {
  protected:
    void SetUp() override {
        // The base class goes first, because the profile is used right after it.
        SettingsPageTest::SetUp();
        // A profile of its own few fields.
        profile->fields.clear();
    }
    // The page as the dialog shows it: built, then entered.
    EditFields* Enter() {
        EditFields* page = MakePage();
        // Activation is a separate step from building, and the tests look at the page after both.
        page->PageActivated(true);
        return page;
    }
    // Only asks for the change: with unsaved edits the page may put its question first, and a
    // cancelled question leaves the old field selected.
    void ChooseField(EditFields* page, const wxString& name) {
        page->fieldChoice->SetStringSelection(name);
        wxCommandEvent chosen(wxEVT_CHOICE, 10010);
        chosen.SetEventObject(page->fieldChoice);
        page->fieldChoice->ProcessWindowEvent(chosen);
    }
    void ChooseTable(EditFields* page, const wxString& name) {
        page->colorTableChoice->SetStringSelection(name);
        wxCommandEvent chosen(wxEVT_CHOICE, 10012);
        chosen.SetEventObject(page->colorTableChoice);
        page->colorTableChoice->ProcessWindowEvent(chosen);
    }
    void SetDiscrete(EditFields* page, bool discrete) {
        page->discreteCheck->SetValue(discrete);
        wxCommandEvent clicked(wxEVT_CHECKBOX, 10011);
        clicked.SetEventObject(page->discreteCheck);
        // The event carries the new state as well, so a handler sees the same value whether it
        // asks the event or the checkbox.
        clicked.SetInt(discrete);
        page->discreteCheck->ProcessWindowEvent(clicked);
    }
    // A discrete "Soil" on `table` with the labels 1 "sand", 2 "clay", 3 "silt".
    FieldInfo* AddSoil(const std::string& table) {
        // The map is keyed by the value, so the labels come out in the order 1, 2, 3 whatever
        // order they are written in.
        FieldInfo* soil = profile->AddField("Soil", "int", true, table, "Material");
        soil->valueLabels = {{1, "sand"}, {2, "clay"}, {3, "silt"}};
        return soil;
    }
};

}  // namespace

// The page must open even on a definition whose words are not in its lists: "Vorticity" is shown
// as Other and "quad" as float, without marking the page as modified.
TEST_F(EditFieldsTest, ShowsADefinitionWithFallbacksForWhatTheListsLack) {
    FieldInfo* p = profile->AddField("P", "double", false, "_defaultScalarColors", "Vorticity");
    p->dataType = "quad";  // as a damaged definition might carry
    p->description = "Pressure at the node";
    p->displayName = "Pressure";
    p->units = "MPa";
    p->contentDetail = "Static";
    p->scalarBarMin = 0.5;
    p->scalarBarMax = 1e6;
    p->scalarBarLabelFormat = "7.2f";
    profile->AddField("Q", "int", false, "", "stress");
    // Neither field sets a label count of its own, so this general count is what the page has to
    // show.
    profile->ScalarBarLabelCount = 7;
    EditFields* page = Enter();
    EXPECT_EQ(page->fieldChoice->GetCount(), 2u);
    EXPECT_EQ(page->fieldChoice->GetStringSelection(), "P");
    EXPECT_EQ(page->contentTypeChoice->GetStringSelection(), "Other");
    EXPECT_EQ(page->dataTypeChoice->GetStringSelection(), "float");
    EXPECT_EQ(page->descriptionText->GetValue(), "Pressure at the node");
    EXPECT_EQ(page->displayText->GetValue(), "Pressure");
    EXPECT_EQ(page->unitsText->GetValue(), "MPa");
    EXPECT_EQ(page->contentDetailText->GetValue(), "Static");
    EXPECT_EQ(page->minimumText->GetValue(), "0.5");
    // Limits are shown in a short form, so 1e6 appears as "1e+06" and not as 1000000.
    EXPECT_EQ(page->maximumText->GetValue(), "1e+06");
    EXPECT_EQ(page->labelCountSpin->GetValue(), 7) << "0 shows the General count";
    EXPECT_EQ(page->labelFormatText->GetValue(), "7.2f");
    EXPECT_EQ(page->colorTableChoice->GetStringSelection(), "(Default)") << "a built-in table";
    EXPECT_FALSE(page->labelGrid->IsEnabled());
    EXPECT_FALSE(page->IsModified());

    ChooseField(page, "Q");
    EXPECT_EQ(page->contentTypeChoice->GetStringSelection(), "Stress") << "case is ignored";
    EXPECT_EQ(page->dataTypeChoice->GetStringSelection(), "int");
    // Moving to another field reloads the controls, and that must not count as an edit either.
    EXPECT_FALSE(page->IsModified());
}

// Applies three settings in turn to the same field on the same page, so a row starts from the
// controls as the row before left them.
TEST_F(EditFieldsTest, ApplyRebuildsTheDefinitionFromTheControls) {
    // Added before the page is entered, so that Color Table can offer it.
    profile->AddColorTable("Warm", vtkSmartPointer<vtkLookupTable>::New());
    profile->AddField("P", "float", false, "", "Pressure");
    EditFields* page = Enter();
    struct Case {
        const char* name;
        bool discrete;
        const char* table;  // chosen in Color Table; null: (Default)
        int labelCount;
        const char* minimum;
        const char* maximum;
        std::string storedTable;
        int storedCount;
        double storedMin, storedMax;
    };
    // The limits are read as far as they are numbers: "1e3" gives 1000, "7x" gives 7, and "abc"
    // and an empty field give 0. A count of 10 is stored as 0, which means that the General count
    // applies. The last row chooses no table although "Warm" was selected before it, so switching
    // to discrete must go back to the built-in table for that kind.
    const Case cases[] = {
        {"10 means not set", false, nullptr, 10, "1e3", "", "_defaultScalarColors", 0, 1000, 0},
        {"a count of its own", false, "Warm", 4, "-2.5", "7x", "Warm", 4, -2.5, 7},
        {"discrete has no count", true, nullptr, 4, "abc", "3", "_defaultIndexedColors", 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the table is chosen, because switching the kind resets the table.
        SetDiscrete(page, c.discrete);
        if (c.table) ChooseTable(page, c.table);
        page->labelCountSpin->SetValue(c.labelCount);
        page->minimumText->SetValue(c.minimum);
        page->maximumText->SetValue(c.maximum);
        page->descriptionText->SetValue("described");
        Apply(page);
        // Looked up again after each Apply, because the definition is rebuilt and an older pointer
        // might no longer be the stored one.
        const FieldInfo* stored = profile->FindField("P");
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->isDiscrete, c.discrete);
        EXPECT_EQ(stored->lookupTableName, c.storedTable);
        EXPECT_EQ(stored->scalarBarLabelCount, c.storedCount);
        EXPECT_DOUBLE_EQ(stored->scalarBarMin, c.storedMin);
        EXPECT_DOUBLE_EQ(stored->scalarBarMax, c.storedMax);
        EXPECT_EQ(stored->description, "described");
        EXPECT_EQ(stored->contentType, "Pressure");
        EXPECT_TRUE(profile->changed);
        EXPECT_FALSE(page->IsModified());
    }
}

// The grid is a view of the labels limited by the number of colours. Apply must merge it with the
// labels that have no row, or choosing a smaller table would delete them.
TEST_F(EditFieldsTest, TheLabelGridShowsOneRowPerColourAndApplyKeepsTheLabelsItDoesNotShow) {
    profile->AddColorTable("Five", Indexed(5));
    profile->AddColorTable("Two", Indexed(2));
    AddSoil("Five");
    EditFields* page = Enter();
    ASSERT_EQ(page->colorTableChoice->GetStringSelection(), "Five");
    ASSERT_TRUE(page->labelGrid->IsEnabled());
    ASSERT_EQ(page->labelGrid->GetNumberRows(), 5);
    // Five colours but three labels: the rows are filled in the order of the values, and the last
    // two stay empty.
    const char* values[] = {"1", "2", "3", "", ""};
    const char* labels[] = {"sand", "clay", "silt", "", ""};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(page->labelGrid->GetCellValue(i, 0), values[i]) << i;
        EXPECT_EQ(page->labelGrid->GetCellValue(i, 1), labels[i]) << i;
        // The table keeps bytes: its colour i as it holds it, times 255 and truncated.
        const double* rgba = profile->GetColorTable("Five")->GetTableValue(i);
        EXPECT_EQ(page->labelGrid->GetCellBackgroundColour(i, 2),
                  wxColour(int(rgba[0] * 255), int(rgba[1] * 255), int(rgba[2] * 255)))
            << i;
    }
    // Another edit on the page keeps the three labels.
    page->unitsText->SetValue("class");
    // Units were edited, not the grid, yet the definition is rebuilt. The labels must survive
    // that.
    Apply(page);
    const std::map<double, wxString> all = {{1, "sand"}, {2, "clay"}, {3, "silt"}};
    EXPECT_EQ(profile->FindField("Soil")->valueLabels, all);
    EXPECT_EQ(profile->FindField("Soil")->units, "class");

    // Edited rows: a later equal value wins, letters give 0, an emptied value drops its row.
    page->labelGrid->SetCellValue(3, 0, "2");
    page->labelGrid->SetCellValue(3, 1, "loam");
    page->labelGrid->SetCellValue(4, 0, "peat");
    page->labelGrid->SetCellValue(4, 1, "bog");
    page->labelGrid->SetCellValue(2, 0, "");
    // SetCellValue sends no event, so one is sent by hand. One is enough for the five cell
    // changes, since Apply reads the grid itself.
    wxGridEvent changed(10003, wxEVT_GRID_CELL_CHANGED, page->labelGrid, 3, 0);
    page->labelGrid->ProcessWindowEvent(changed);
    EXPECT_TRUE(page->IsModified());
    Apply(page);
    // Row by row: 1 "sand" stays, 2 "clay" is replaced by the later 2 "loam", the row of "silt"
    // has lost its value and goes, and "peat" is read as 0 and labels "bog".
    const std::map<double, wxString> edited = {{0, "bog"}, {1, "sand"}, {2, "loam"}};
    EXPECT_EQ(profile->FindField("Soil")->valueLabels, edited);

    // Fewer colours than labels, and (Default) with no grid at all: nothing is lost.
    profile->FindField("Soil")->valueLabels = all;
    // "Two" has room for two of the three labels, so "silt" is not shown; "(Default)" shows no
    // rows at all. In both cases the three labels must still be there after Apply.
    for (const char* table : {"Two", "(Default)"}) {
        SCOPED_TRACE(table);
        ChooseTable(page, table);
        EXPECT_EQ(page->labelGrid->GetNumberRows(), std::string(table) == "Two" ? 2 : 0);
        // Edited so that there is a change on the page besides the table.
        page->unitsText->SetValue(table);
        Apply(page);
        EXPECT_EQ(profile->FindField("Soil")->valueLabels, all);
    }
    // The page shows "(Default)", but what is stored is the name of the built-in table for
    // discrete fields.
    EXPECT_EQ(profile->FindField("Soil")->lookupTableName, "_defaultIndexedColors");
}

// A new name lives in the choice and in currentField at first, and the profile gets its definition
// with the next Apply. Until then the page has to cope with a field that cannot be found.
TEST_F(EditFieldsTest, AddFieldTakesNewNamesAndTheNextApplyDefinesThem) {
    profile->AddField("temp", "float", false, "", "Temperature");
    EditFields* page = Enter();
    MessageRecorder boxes;
    {
        // The answers to the name prompt, in order. "Temp" is refused because of the existing
        // "temp", as names are compared without regard to case.
        NameScript names({"Temp", "Flow"});
        Press(page, 10001);
        EXPECT_EQ(names.messages[0], "Field Name:");
        EXPECT_EQ(names.captions[0], "Add Field");
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text, "There is already a field named 'Temp'.");
        EXPECT_EQ(boxes.Messages()[0].caption, "Error");
        EXPECT_EQ(page->fieldChoice->GetCount(), 1u);
        // A refused name leaves no trace: no entry in the list and nothing to apply.
        EXPECT_FALSE(page->IsModified());
        Press(page, 10001);
    }
    EXPECT_EQ(page->fieldChoice->GetStringSelection(), "Flow");
    EXPECT_EQ(page->currentField, "Flow");
    EXPECT_TRUE(page->IsModified());
    // The choice already shows "Flow", so the list and the profile differ at this point.
    EXPECT_FALSE(profile->FindField("Flow"));

    // A table chosen before the definition exists snaps back to (Default).
    auto warm = vtkSmartPointer<vtkLookupTable>::New();
    profile->AddColorTable("Warm", warm);
    page->PageActivated(false);  // applies Flow
    ASSERT_TRUE(profile->FindField("Flow"));
    page->PageActivated(true);
    {
        // The same name in two spellings. The second press finds it in the list but not in the
        // profile.
        NameScript names({"Swirl", "swirl"});
        Press(page, 10001);
        ChooseTable(page, "Warm");
        EXPECT_EQ(page->colorTableChoice->GetSelection(), 0);
        // The name only in the list: selected again without an error.
        QuestionScript questions({wxID_NO});
        // The page is modified by the first press, so the save question comes up, and the No
        // leaves "Swirl" undefined.
        Press(page, 10001);
    }
    // Still the single message from "Temp", so the repeated name raised no error.
    EXPECT_EQ(boxes.Messages().size(), 1u);
    // "temp", "Flow" and one "Swirl": the second spelling added no entry.
    EXPECT_EQ(page->fieldChoice->GetCount(), 3u);
    EXPECT_EQ(page->fieldChoice->GetStringSelection(), "Swirl");
    page->unitsText->SetValue("1/s");
    Apply(page);
    ASSERT_TRUE(profile->FindField("swirl"));
    // The lookup ignores case and would find "Swirl" as well, so the spelling is checked on its
    // own.
    EXPECT_EQ(profile->FindField("swirl")->name, "swirl") << "the name as typed last";
}

// Deleting writes to the profile at once, without Apply. The next field is then loaded, and when
// none is left the page has to stay usable without a current field.
TEST_F(EditFieldsTest, DeleteFieldRemovesTheDefinitionAndAfterTheLastLeavesAnEmptyChoice) {
    profile->AddField("A", "float", false, "", "Other");
    profile->AddField("B", "float", false, "", "Other")->units = "m";
    EditFields* page = Enter();
    {
        // No to the first question must leave the field in place, and Yes to the second removes
        // it.
        QuestionScript questions({wxID_NO, wxID_YES});
        Press(page, 10006);
        EXPECT_TRUE(profile->FindField("A"));
        Press(page, 10006);
        EXPECT_EQ(questions.asked[1], "This cannot be undone.  Are you sure you want to delete 'A'?");
        EXPECT_EQ(questions.captions[1], "Delete Field");
    }
    EXPECT_FALSE(profile->FindField("A"));
    EXPECT_TRUE(profile->changed);
    EXPECT_EQ(page->fieldChoice->GetStringSelection(), "B");
    // The units of "B" show that its values were loaded, not just its name selected.
    EXPECT_EQ(page->unitsText->GetValue(), "m");
    EXPECT_TRUE(Enabled(page, 10006));
    {
        QuestionScript questions({wxID_YES});
        Press(page, 10006);
    }
    EXPECT_TRUE(profile->fields.empty());
    EXPECT_EQ(page->fieldChoice->GetCount(), 0u);
    EXPECT_TRUE(page->currentField.empty());
    // With no field left there is nothing to delete, so the button is off.
    EXPECT_FALSE(Enabled(page, 10006));
    EXPECT_EQ(page->unitsText->GetValue(), "m") << "the controls keep the deleted field's values";

    // Edits now write nothing, but the profile counts as changed.
    profile->changed = false;
    page->unitsText->SetValue("s");
    Apply(page);
    EXPECT_TRUE(profile->fields.empty());
    // Cleared above, so it is this Apply that sets the flag, although there was no definition to
    // write.
    EXPECT_TRUE(profile->changed);
}

// Both ways of leaving a modified field, choosing another and adding a new one, ask first. Cancel
// must stop each before anything is stored or reloaded.
TEST_F(EditFieldsTest, CancelInTheSaveQuestionKeepsTheFieldAndItsEdits) {
    profile->AddField("A", "float", false, "", "Other");
    profile->AddField("B", "float", false, "", "Other");
    EditFields* page = Enter();
    page->unitsText->SetValue("K");
    {
        // One Cancel for each of the two actions below. No name is scripted, because a cancelled
        // question must end the add before it asks for one.
        QuestionScript questions({wxID_CANCEL, wxID_CANCEL});
        ChooseField(page, "B");
        Press(page, 10001);
    }
    // The helper had already moved the selection to "B", so the page must set it back to "A"
    // itself.
    EXPECT_EQ(page->fieldChoice->GetStringSelection(), "A");
    EXPECT_EQ(page->unitsText->GetValue(), "K");
    EXPECT_TRUE(page->IsModified());
    // The "K" is still in the control alone; the stored units are as empty as before.
    EXPECT_EQ(profile->FindField("A")->units, "");
}
