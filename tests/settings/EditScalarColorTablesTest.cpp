// The Scalar Colors page: the tables it lists, the names it takes, and how a table moves between the
// profile and the controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "support/SettingsTestSupport.h"
#include "support/TestSupport.h"
#include "scene/Profile.h"
#include "settings/EditScalarColorTables.h"

using namespace zeblin::test;

namespace {

// Builds a table by hue, the kind this page edits. The size is set before Build so that the ramp
// is computed for that many entries. The page shows the two ends of the range as swatches: h0 =
// 0.5 appears as (0, 255, 255).
vtkSmartPointer<vtkLookupTable> Gradient(double h0, double h1, int colours) {
    auto table = vtkSmartPointer<vtkLookupTable>::New();
    table->SetHueRange(h0, h1);
    table->SetNumberOfTableValues(colours);
    table->Build();
    return table;
}

// The indexed flag is what separates these tables from gradient ones, so this page leaves them out
// of its list. The entries are set by hand and Build is not called. The red part 0.1 * i stays
// within 0..1 for up to 11 colours; the tests use 3 and 4.
vtkSmartPointer<vtkLookupTable> Indexed(int colours) {
    auto table = vtkSmartPointer<vtkLookupTable>::New();
    table->IndexedLookupOn();
    table->SetNumberOfTableValues(colours);
    for (int i = 0; i < colours; ++i) table->SetTableValue(i, 0.1 * i, 0.2, 0.3, 1);
    return table;
}

// Keeps the order of the control, so a comparison checks the sorting as well as the content.
std::vector<wxString> Items(wxChoice* choice) {
    std::vector<wxString> items;
    for (unsigned i = 0; i < choice->GetCount(); ++i) items.push_back(choice->GetString(i));
    return items;
}

class EditScalarColorTablesTest : public SettingsPageTest<EditScalarColorTables> {
  protected:
    // SetSelection sends no event, so the choice event is sent by hand. The control already shows
    // the new item when the handler runs, as after a real click; a handler that refuses the change
    // has to put the old selection back.
    void Choose(EditScalarColorTables* page, int item) {
        page->tableChoice->SetSelection(item);
        wxCommandEvent chosen(wxEVT_CHOICE, 10007);
        chosen.SetInt(item);
        page->tableChoice->ProcessWindowEvent(chosen);
    }
};

}  // namespace

// The tables go in as zeta, Alpha and come out as Alpha, zeta, so the list follows the map and not
// the order of insertion. The name with a leading underscore and the indexed table stay out of it.
TEST_F(EditScalarColorTablesTest, ListsDefaultThenTheUsersGradientTablesInMapOrder) {
    profile->AddColorTable("zeta", Gradient(0.1, 0.9, 12));
    profile->AddColorTable("Alpha", Gradient(0.5, 0.25, 30));
    profile->AddColorTable("_hidden", Gradient(0, 1, 8));
    profile->AddColorTable("kinds", Indexed(3));
    EditScalarColorTables* page = MakePage();
    EXPECT_EQ(Items(page->tableChoice), (std::vector<wxString>{"(Default)", "Alpha", "zeta"}));
    EXPECT_EQ(page->tableChoice->GetSelection(), 0);
    // An empty name stands for (Default); for the other entries it holds the table's own name.
    EXPECT_TRUE(page->currentTableName.empty());
    EXPECT_FALSE(page->IsModified());
    EXPECT_FALSE(Enabled(page, 10002)) << "Apply";
    EXPECT_FALSE(Enabled(page, 10005)) << "Delete Table on (Default)";
    EXPECT_TRUE(Enabled(page, 10001)) << "Add Table";
    // The default table's hue range (2/3, 0): blue to red, 64 colours; the bar settings of the profile.
    EXPECT_EQ(page->minimumSample->GetBackgroundColour(), wxColour(0, 0, 255));
    EXPECT_EQ(page->maximumSample->GetBackgroundColour(), wxColour(255, 0, 0));
    EXPECT_EQ(page->colorCountSpin->GetValue(), 64);
    EXPECT_EQ(page->labelCountSpin->GetValue(), 10);
    EXPECT_EQ(page->labelFormatText->GetValue(), "-6.5g");
    EXPECT_TRUE(page->labelCountSpin->IsEnabled());
    // The built-in table is shown, not edited, and the page says so.
    for (int id : {10003, 10004, 10006}) EXPECT_FALSE(Enabled(page, id)) << id;
    // Has to be fatal, since the next lines go through the pointer.
    ASSERT_TRUE(page->builtInNote);
    EXPECT_TRUE(page->builtInNote->IsShown());
    wxString note = page->builtInNote->GetLabel();
    note.Replace("\n", " ");  // wrapped to the page
    EXPECT_EQ(note,
              "The built-in table cannot be changed. To use other colors, add a table and choose it for "
              "the fields on the Fields page.");

    // A table of the user turns the states round: the table controls and Delete Table come on and
    // the note goes, while the two label controls go off because they belong to (Default) alone.
    Choose(page, 1);
    EXPECT_EQ(page->currentTableName, "Alpha");
    for (int id : {10003, 10004, 10006}) EXPECT_TRUE(Enabled(page, id)) << id;
    EXPECT_FALSE(page->builtInNote->IsShown());
    EXPECT_EQ(page->minimumSample->GetBackgroundColour(), wxColour(0, 255, 255)) << "hue 1/2";
    EXPECT_EQ(page->colorCountSpin->GetValue(), 30);
    EXPECT_TRUE(Enabled(page, 10005));
    EXPECT_FALSE(page->labelCountSpin->IsEnabled());
    EXPECT_FALSE(page->labelFormatText->IsEnabled());
    // Loading a table into the controls must not count as an edit, or merely looking through the
    // list would raise the save question.
    EXPECT_FALSE(page->IsModified());
}

TEST_F(EditScalarColorTablesTest, DefaultStoresOnlyTheBarSettingsAndANamedTableTheHuesOfItsSamples) {
    profile->AddColorTable("Heat", Gradient(0.5, 0.25, 30));
    // Kept for an identity check after Apply: comparing the pointers shows that the table object
    // was not replaced, and its 64 colours that it was not resized.
    const vtkSmartPointer<vtkLookupTable> builtIn = profile->GetDefaultScalarColorTable();
    EditScalarColorTables* page = MakePage();
    {
        // No colour dialog for the built-in table: what it would take, no profile file could keep.
        ColourScript colours({});
        DoubleClick(page->minimumSample);
        DoubleClick(page->maximumSample);
        EXPECT_TRUE(colours.offered.empty());
    }
    EXPECT_FALSE(page->IsModified());
    SpinTo(page->labelCountSpin, 7);
    // The edge case of this Apply: the count of 7 is stored, while the empty format is passed over
    // and "-6.5g" stays.
    page->labelFormatText->SetValue("");
    EXPECT_TRUE(page->IsModified());
    Apply(page);
    EXPECT_TRUE(profile->changed);
    EXPECT_EQ(profile->GetDefaultScalarColorTable(), builtIn) << "the built-in table stays as built";
    EXPECT_EQ(builtIn->GetNumberOfColors(), 64);
    EXPECT_EQ(profile->ScalarBarLabelCount, 7);
    EXPECT_EQ(profile->ScalarBarLabelFormat, "-6.5g") << "an empty format leaves the profile's";

    // A named table: the table only; a dark green and a pale yellow store only their hues (1/3, 1/6).
    Choose(page, 1);
    {
        // The answers are used in order, dark green for the minimum and pale yellow for the
        // maximum. In (255, 255, 200) red and green are equally strong, so the hue lies halfway
        // between red (0) and green (1/3), at 1/6. Saturation and value are lost.
        ColourScript colours({wxColour(0, 100, 0), wxColour(255, 255, 200)});
        DoubleClick(page->minimumSample);
        DoubleClick(page->maximumSample);
        EXPECT_EQ(colours.offered[0], wxColour(0, 255, 255)) << "the dialog starts from the swatch";
    }
    page->colorCountSpin->SetValue(100);
    page->labelFormatText->SetValue("7.5f");  // disabled here; a program's change still reaches it
    // Changed behind the page's back. If applying a named table also wrote the label controls,
    // this 3 would be overwritten.
    profile->ScalarBarLabelCount = 3;
    Apply(page);
    // Added as "Heat" and found as "heat": the lookup of table names ignores case.
    auto heat = profile->GetColorTable("heat");
    ASSERT_TRUE(heat);
    EXPECT_FALSE(heat->GetIndexedLookup());
    EXPECT_NEAR(heat->GetHueRange()[0], 1.0 / 3, 1e-9);
    EXPECT_NEAR(heat->GetHueRange()[1], 1.0 / 6, 1e-9);
    EXPECT_EQ(heat->GetNumberOfColors(), 100);
    EXPECT_EQ(profile->ScalarBarLabelCount, 3);
    EXPECT_EQ(profile->ScalarBarLabelFormat, "-6.5g");

    // Shown again, a stored hue comes back fully saturated at full value.
    Choose(page, 0);
    // Going to (Default) and back makes the page load Heat from the profile again, so the swatches
    // below come from the stored hues and not from the colours picked above.
    Choose(page, 1);
    // The trace for the minimum: (0, 100, 0) was picked, hue 1/3 was stored, and that hue at full
    // saturation and value is (0, 255, 0).
    EXPECT_EQ(page->minimumSample->GetBackgroundColour(), wxColour(0, 255, 0));
    EXPECT_EQ(page->maximumSample->GetBackgroundColour(), wxColour(255, 255, 0));
}

TEST_F(EditScalarColorTablesTest, WhatThePageAcceptsIsWhatTheProfileFileGivesBack) {
    ScopedXdgDirs xdg;
    TempDir dir;
    profile->AddColorTable("Heat", Gradient(0.5, 0.25, 30));
    EditScalarColorTables* page = MakePage();
    SpinTo(page->labelCountSpin, 5);
    // Each edit is applied before the page moves on, so the choice that follows finds nothing
    // unsaved to ask about.
    Apply(page);
    Choose(page, 1);
    SpinTo(page->colorCountSpin, 12);
    Apply(page);
    const std::string path = dir.File("Saved.profile");
    ASSERT_TRUE(profile->SaveToFile(wxString::FromUTF8(path)));
    auto back = Profile::CreateFromFile(wxString::FromUTF8(path));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ScalarBarLabelCount, 5);
    EXPECT_EQ(back->GetColorTable("Heat")->GetNumberOfColors(), 12);
    // Built-in tables in the map are compared too. The page does not alter them, so a profile read
    // from the file must hold equal ones.
    for (const auto& [name, table] : profile->colorTables) {
        SCOPED_TRACE(name);
        auto other = back->GetColorTable(name);
        ASSERT_TRUE(other);
        EXPECT_EQ(other->GetNumberOfColors(), table->GetNumberOfColors());
        // The file keeps six decimals.
        EXPECT_NEAR(other->GetHueRange()[0], table->GetHueRange()[0], 1e-6);
        // Rounding to six decimals is off by at most 5e-7, which is within the tolerance.
        EXPECT_NEAR(other->GetHueRange()[1], table->GetHueRange()[1], 1e-6);
    }
}

TEST_F(EditScalarColorTablesTest, AddTableTakesNewNamesOnlyAndStoresThemAfterAnEdit) {
    // Not listed on this page, yet its name is taken: gradient and indexed tables share one set of
    // names.
    profile->AddColorTable("blues", Indexed(4));
    EditScalarColorTables* page = MakePage();
    MessageRecorder boxes;
    {
        // One answer for each press. "Blues" clashes with blues and gives the only message box;
        // Cancel and the empty name end quietly; "b" and "A" are added. The press after "b" raises
        // no save question because a new table does not count as modified.
        NameScript names({"Blues", NameScript::kCancel, "", "b", "A"});
        for (int i = 0; i < 5; ++i) Press(page, 10001);
        EXPECT_EQ(names.messages[0], "Table Name:");
        EXPECT_EQ(names.captions[0], "Add Color Table");
    }
    ASSERT_EQ(boxes.Messages().size(), 1u) << "Blues is taken by the indexed blues";
    EXPECT_EQ(boxes.Messages()[0].caption, "Error");
    EXPECT_EQ(boxes.Messages()[0].text, "There is already a table named 'Blues'.");
    // "A" was added last but sorts before "b", and the newest table is the one selected.
    EXPECT_EQ(Items(page->tableChoice), (std::vector<wxString>{"(Default)", "A", "b"}));
    EXPECT_EQ(page->tableChoice->GetStringSelection(), "A");
    EXPECT_EQ(page->currentTableName, "A");
    EXPECT_EQ(page->minimumSample->GetBackgroundColour(), wxColour(0, 0, 255));
    EXPECT_EQ(page->maximumSample->GetBackgroundColour(), wxColour(255, 0, 0));
    EXPECT_EQ(page->colorCountSpin->GetValue(), 64);
    EXPECT_FALSE(Enabled(page, 10002)) << "nothing to apply yet";
    EXPECT_FALSE(page->labelCountSpin->IsEnabled());
    // Nothing is modified, so this Apply writes nothing; the new table exists only on the page.
    Apply(page);
    EXPECT_FALSE(profile->GetColorTable("A")) << "not in the profile before an edit";

    SpinTo(page->colorCountSpin, 16);
    EXPECT_TRUE(page->IsModified());
    Apply(page);
    ASSERT_TRUE(profile->GetColorTable("A"));
    EXPECT_EQ(profile->GetColorTable("A")->GetNumberOfColors(), 16);
    // Never edited, so it never reached the profile, although the page lists it.
    EXPECT_FALSE(profile->GetColorTable("b"));
}

TEST_F(EditScalarColorTablesTest, TheNameDialogTakesLettersDigitsAndUnderscoreOnly) {
    EditScalarColorTables* page = MakePage();
    // Shows that the prompt ran and found a validator. Without it the early return below would let
    // the test pass with nothing checked.
    bool checked = false;
    NamePrompt previous = SetNamePrompt([&](wxTextEntryDialog& dialog) {
        wxTextValidator* validator = dialog.GetTextValidator();
        // Both returns are cast to int because a lambda without a declared return type needs the
        // same type in each.
        if (!validator) return int(wxID_CANCEL);
        checked = true;
        // IsValid returns the error text, so an empty string means the name is accepted.
        EXPECT_TRUE(validator->IsValid("Heat_2b").empty());
        for (const char* bad : {"a-b", "a b", "x.y", "\xc3\xa4"}) {
            EXPECT_FALSE(validator->IsValid(wxString::FromUTF8(bad)).empty()) << bad;
            // A key that types one of them is refused, one that types a letter goes through.
            wxKeyEvent key(wxEVT_CHAR);
            // Picks the forbidden character: index 1 for the strings that start with 'a' or 'x'
            // ('-', the space, '.'), index 0 for the last one, which is a single character once
            // converted from UTF-8.
            key.m_uniChar = wxString::FromUTF8(bad)[bad[0] == 'a' || bad[0] == 'x' ? 1 : 0].GetValue();
            key.SetEventObject(validator->GetWindow());
            validator->OnChar(key);
            // A skipped key event travels on to the text control and types its character; one that
            // is not skipped ends here.
            EXPECT_FALSE(key.GetSkipped()) << bad;
        }
        wxKeyEvent letter(wxEVT_CHAR);
        letter.m_uniChar = 'Q';
        letter.SetEventObject(validator->GetWindow());
        validator->OnChar(letter);
        EXPECT_TRUE(letter.GetSkipped());
        // Pasted text goes past the keys: OK refuses it with the application's message box.
        dialog.SetValue("Heat-2");
        MessageRecorder boxes;
        EXPECT_FALSE(validator->Validate(&dialog));
        EXPECT_EQ(boxes.Messages().size(), 1u);
        dialog.SetValue("Heat_2");
        EXPECT_TRUE(validator->Validate(&dialog));
        EXPECT_EQ(boxes.Messages().size(), 1u);
        // Cancelled, so no table is added and the choice still holds one entry at the end.
        return int(wxID_CANCEL);
    });
    Press(page, 10001);
    // The lambda refers to locals of this test, so it must not stay installed after the test
    // returns.
    SetNamePrompt(std::move(previous));
    EXPECT_TRUE(checked);
    EXPECT_EQ(page->tableChoice->GetCount(), 1u);
}

TEST_F(EditScalarColorTablesTest, DeleteAsksThenRemovesTheTableAtOnceDroppingItsEdits) {
    profile->AddColorTable("Heat", Gradient(0.5, 0.25, 30));
    profile->AddColorTable("Cool", Gradient(0.6, 0.7, 20));
    EditScalarColorTables* page = MakePage();
    // The list is sorted as (Default), Cool, Heat, which puts Heat at index 2.
    Choose(page, 2);
    ASSERT_EQ(page->currentTableName, "Heat");
    {
        QuestionScript questions({wxID_NO});
        Press(page, 10005);
        EXPECT_EQ(questions.asked[0], "This cannot be undone.  Are you sure you want to delete 'Heat'?");
        EXPECT_EQ(questions.captions[0], "Delete Color Table");
        EXPECT_EQ(questions.styles[0], wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION);
    }
    EXPECT_TRUE(profile->GetColorTable("Heat"));

    SpinTo(page->colorCountSpin, 99);  // unapplied edits of Heat
    ASSERT_TRUE(page->IsModified());
    {
        QuestionScript questions({wxID_YES});  // and no save question after it
        // The edits have to be dropped before (Default) is shown. A save at that moment could
        // write Heat back into the profile just after its removal.
        Press(page, 10005);
    }
    EXPECT_FALSE(profile->GetColorTable("Heat"));
    EXPECT_TRUE(profile->changed);
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(Items(page->tableChoice), (std::vector<wxString>{"(Default)", "Cool"}));
    EXPECT_EQ(page->tableChoice->GetSelection(), 0);
    EXPECT_TRUE(page->currentTableName.empty());
    EXPECT_EQ(page->colorCountSpin->GetValue(), 64) << "(Default) is shown";
    EXPECT_EQ(profile->GetDefaultScalarColorTable()->GetNumberOfColors(), 64) << "the edits went with Heat";
}

TEST_F(EditScalarColorTablesTest, CancelInTheSaveQuestionKeepsSelectionEditsAndFlag) {
    profile->AddColorTable("Heat", Gradient(0.5, 0.25, 30));
    EditScalarColorTables* page = MakePage();
    SpinTo(page->labelCountSpin, 12);
    {
        // One Cancel for each attempt. The second stops Add Table before it asks for a name, so no
        // name script is needed.
        QuestionScript questions({wxID_CANCEL, wxID_CANCEL});
        Choose(page, 1);
        Press(page, 10001);  // Add Table asks the same
        EXPECT_EQ(questions.asked.size(), 2u);
    }
    // The control had already moved to item 1 when the question came, so the page has to set it
    // back to match the table it still edits.
    EXPECT_EQ(page->tableChoice->GetSelection(), 0);
    EXPECT_TRUE(page->currentTableName.empty());
    EXPECT_EQ(page->labelCountSpin->GetValue(), 12);
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ(profile->ScalarBarLabelCount, 10);

    // Yes stores the edits of (Default) before Heat is shown.
    {
        QuestionScript questions({wxID_YES});
        Choose(page, 1);
    }
    EXPECT_EQ(profile->ScalarBarLabelCount, 12);
    // 30 is the size of Heat, where (Default) has 64: after Yes the change of table went ahead.
    EXPECT_EQ(page->colorCountSpin->GetValue(), 30);
}

TEST_F(EditScalarColorTablesTest, NamesOfTheBuiltInKindAreRefused) {
    EditScalarColorTables* page = MakePage();
    MessageRecorder boxes;
    {
        NameScript names({"_mine"});
        Press(page, 10001);
    }
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text,
              "The name '_mine' cannot be used: names that begin with \"_\" belong to the built-in tables.");
    EXPECT_EQ(boxes.Messages()[0].caption, "Error");
    // The refused name leaves list and selection alone. Tables with such names are not listed, so
    // an accepted one could not be chosen here.
    EXPECT_EQ(Items(page->tableChoice), (std::vector<wxString>{"(Default)"}));
    EXPECT_TRUE(page->currentTableName.empty());
}
