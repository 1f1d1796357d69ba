// What the five profile pages edit, saved after the dialog's OK as the frame saves it, reads back the
// same, also under another language.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "support/SettingsTestSupport.h"
#include "scene/Profile.h"
#include "settings/EditChartSettings.h"
#include "settings/EditFields.h"
#include "settings/EditGeneralSettings.h"
#include "settings/EditIndexedColorTables.h"
#include "settings/EditScalarColorTables.h"
#include "settings/SetupDialog.h"

using namespace zeblin::test;

namespace {

// Takes any window, so it serves the pages and the dialog's own OK button. ASSERT_TRUE leaves only
// this helper when the button is missing; the calling test records the failure and goes on.
void Click(wxWindow* page, int id) {
    wxWindow* button = page->FindWindow(id);
    ASSERT_TRUE(button) << id;
    wxCommandEvent press(wxEVT_BUTTON, id);
    press.SetEventObject(button);
    button->ProcessWindowEvent(press);
}

// Chooses by text, so the tests do not depend on sort order. SetStringSelection sends no event,
// hence the one sent by hand; it carries no index, so a handler has to read the selection from the
// control.
void Choose(wxChoice* choice, const wxString& item) {
    ASSERT_TRUE(choice->SetStringSelection(item)) << item.utf8_string();
    wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
    chosen.SetEventObject(choice);
    choice->ProcessWindowEvent(chosen);
}

// Takes each table of a and compares it by kind: an indexed table entry by entry, a gradient table
// by hue range and number of colours. The hues get the wider tolerance because the file rounds
// them.
void ExpectSameTables(const Profile& a, const Profile& b) {
    for (const auto& [name, table] : a.colorTables) {
        // The built-in tables are not written: edits of them live in the shared profile only.
        if (name[0] == '_') continue;
        SCOPED_TRACE(name);
        auto other = b.GetColorTable(name);
        ASSERT_TRUE(other);
        EXPECT_EQ(other->GetIndexedLookup(), table->GetIndexedLookup());
        if (table->GetIndexedLookup()) {
            // Fatal, because the loop below reads both tables by the same index.
            ASSERT_EQ(other->GetNumberOfTableValues(), table->GetNumberOfTableValues());
            for (vtkIdType i = 0; i < table->GetNumberOfTableValues(); ++i)
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(other->GetTableValue(i)[k], table->GetTableValue(i)[k], 1e-9);
        } else {
            EXPECT_NEAR(other->GetHueRange()[0], table->GetHueRange()[0], 1e-6);
            EXPECT_NEAR(other->GetHueRange()[1], table->GetHueRange()[1], 1e-6);
            EXPECT_EQ(other->GetNumberOfColors(), table->GetNumberOfColors());
        }
    }
}

}  // namespace

TEST(SettingsRoundTripTest, EveryPageEditSavedAfterOkReadsBackEqualUnderAnyLanguage) {
    ZEBLIN_REQUIRE_DISPLAY();
    TempDir dir;
    // The dialog shares this object, so the checks at the end compare the file with the very
    // profile the pages wrote to.
    auto profile = std::make_shared<Profile>();
    profile->name = "Trip";
    auto* parent = new wxFrame(nullptr, wxID_ANY, "parent");
    auto* dialog = new SetupDialog(profile);
    dialog->Create(parent, "Setup");
    wxNotebook* book = dialog->GetNotebook();

    // Scalar Colors: a table of its own (green to yellow, 20 colours) and the bar's labels.
    auto* scalar = dynamic_cast<EditScalarColorTables*>(dialog->GetPage(1));
    ASSERT_TRUE(scalar);
    book->SetSelection(1);
    {
        // The scripts answer the dialogs that the clicks open, so they have to be alive around
        // them.
        NameScript names({"Meadow"});
        Click(scalar, 10001);
        ColourScript colours({wxColour(0, 255, 0), wxColour(255, 255, 0)});
        DoubleClick(scalar->minimumSample);
        DoubleClick(scalar->maximumSample);
    }
    scalar->colorCountSpin->SetValue(20);
    // Applied before the choice changes, so no save question comes up. It also puts Meadow into
    // the profile, where the Fields page can offer it.
    Click(scalar, 10002);
    Choose(scalar->tableChoice, "(Default)");
    // These belong to (Default), which is why it was chosen first. They stay unapplied until the
    // page is left.
    scalar->labelCountSpin->SetValue(6);
    scalar->labelFormatText->SetValue("8.2e");

    // Discrete Colors: a table of three colours, one half transparent.
    auto* indexed = dynamic_cast<EditIndexedColorTables*>(dialog->GetPage(2));
    ASSERT_TRUE(indexed);
    book->SetSelection(2);  // leaving Scalar Colors applies it
    {
        NameScript names({"Soils"});
        // The ids differ from those of the previous page: here 10002 adds a table and 10001 adds a
        // colour.
        Click(indexed, 10002);
        ColourScript colours({wxColour(200, 100, 0), wxColour(0, 50, 250), wxColour(30, 30, 30)});
        // Each click takes the next scripted colour, so the grid gets rows 0 to 2. The Fields page
        // later has one label row for each.
        for (int i = 0; i < 3; ++i) Click(indexed, 10001);
    }
    {
        ScopedNumericLocale german("de_DE.UTF-8");
        ASSERT_TRUE(german.ok()) << "de_DE.UTF-8 is not installed (test.sh generates it)";
        // The text uses the German decimal comma, so it has to be read while that locale is
        // active; that is why the click on 10003 is in the same block. Row 1 is the second colour,
        // checked below as an alpha of 0.5.
        indexed->colorGrid->SetCellValue(1, 1, "0,5");
        Click(indexed, 10003);
    }

    // Fields: a discrete field on Soils with labels, units and a description; a continuous one on
    // Meadow.
    auto* fields = dynamic_cast<EditFields*>(dialog->GetPage(3));
    ASSERT_TRUE(fields);
    book->SetSelection(3);
    {
        NameScript names({"Soil"});
        Click(fields, 10001);
    }
    fields->discreteCheck->SetValue(true);
    // SetValue on a check box sends no event, so the page's handler is called through one sent by
    // hand.
    wxCommandEvent checked(wxEVT_CHECKBOX, 10011);
    fields->discreteCheck->ProcessWindowEvent(checked);
    fields->dataTypeChoice->SetStringSelection("int");
    fields->unitsText->SetValue("class");
    fields->descriptionText->SetValue(wxString::FromUTF8("Bodenart – nach Norm"));
    Click(fields, 10002);
    Choose(fields->colorTableChoice, "Soils");
    // One row for each colour of Soils. It has to be fatal, since the loop writes to rows 0 to 2.
    ASSERT_EQ(fields->labelGrid->GetNumberRows(), 3);
    const char* labels[] = {"sand", "clay", "silt"};
    for (int i = 0; i < 3; ++i) {
        fields->labelGrid->SetCellValue(i, 0, wxString::Format("%d", i + 1));
        fields->labelGrid->SetCellValue(i, 1, labels[i]);
    }
    Click(fields, 10002);
    // The edits of Pressure that follow are not applied by hand; changing to the Charts page
    // stores them.
    Choose(fields->fieldChoice, "Pressure");
    Choose(fields->colorTableChoice, "Meadow");
    fields->displayText->SetValue("p");
    fields->minimumText->SetValue("-1.5");
    fields->maximumText->SetValue("250");
    fields->labelCountSpin->SetValue(4);
    fields->labelFormatText->SetValue("6.1f");

    // Charts: colours and pen width.
    auto* charts = dynamic_cast<EditChartSettings*>(dialog->GetPage(4));
    ASSERT_TRUE(charts);
    book->SetSelection(4);
    {
        // Used in order: text, background, then row 0 of the chart colours. The last part of (1,
        // 2, 3) returns at the end as 3 / 255.
        ColourScript colours({wxColour(10, 20, 30), wxColour(240, 230, 220), wxColour(1, 2, 3)});
        DoubleClick(charts->textSample);
        DoubleClick(charts->backgroundSample);
        charts->EditRowColor(0);
    }
    SpinTo(charts->penWidthSpin, 3);

    // General, untouched but for one value.
    auto* general = dynamic_cast<EditGeneralSettings*>(dialog->GetPage(0));
    // This page is not the selected one. OK applies the edits of every page, so the value is
    // stored all the same.
    general->vectorsText->SetValue("U,V,W");

    // OK writes the pages into the profile only. The file is a separate step, done below as the
    // frame would do it.
    Click(dialog, wxID_OK);
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    for (size_t i = 0; i < dialog->GetPageCount(); ++i) EXPECT_FALSE(dialog->GetPage(i)->IsModified()) << i;
    const wxString path = wxString::FromUTF8(dir.File("Trip.profile"));
    ASSERT_TRUE(profile->SaveToFile(path));

    // One file is read under both number formats. A reader that followed the locale would stop at
    // the decimal point under German and turn 0.333333 into 0.
    for (const char* language : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(language);
        ScopedNumericLocale locale(language);
        ASSERT_TRUE(locale.ok());
        auto back = Profile::CreateFromFile(path);
        ASSERT_TRUE(back);
        ExpectSameTables(*profile, *back);
        EXPECT_EQ(back->ScalarBarLabelCount, 6);
        EXPECT_EQ(back->ScalarBarLabelFormat, "8.2e");
        EXPECT_EQ(back->Vectors, "U,V,W");
        ASSERT_TRUE(back->GetColorTable("Soils"));
        // Table entries are kept in 8 bits: 0.5 becomes 128 / 255 = 0.50196, off by about 0.00196,
        // or half a step. The 1e-12 covers floating-point error.
        EXPECT_NEAR(back->GetColorTable("Soils")->GetTableValue(1)[3], 0.5, 0.5 / 255 + 1e-12);
        EXPECT_NEAR(back->GetColorTable("Meadow")->GetHueRange()[0], 1.0 / 3, 1e-6);
        for (const char* name : {"Soil", "Pressure"}) {
            SCOPED_TRACE(name);
            const FieldInfo* want = profile->FindField(name);
            const FieldInfo* got = back->FindField(name);
            ASSERT_TRUE(want && got);
            EXPECT_EQ(got->contentType, want->contentType);
            EXPECT_EQ(got->contentDetail, want->contentDetail);
            EXPECT_EQ(got->dataType, want->dataType);
            EXPECT_EQ(got->description, want->description);
            EXPECT_EQ(got->displayName, want->displayName);
            EXPECT_EQ(got->isDiscrete, want->isDiscrete);
            EXPECT_EQ(got->lookupTableName, want->lookupTableName);
            EXPECT_EQ(got->scalarBarLabelCount, want->scalarBarLabelCount);
            EXPECT_EQ(got->scalarBarLabelFormat, want->scalarBarLabelFormat);
            // Exact comparison works for the limits set on Pressure, since -1.5 and 250 have exact
            // binary forms.
            EXPECT_EQ(got->scalarBarMin, want->scalarBarMin);
            EXPECT_EQ(got->scalarBarMax, want->scalarBarMax);
            EXPECT_EQ(got->units, want->units);
            EXPECT_EQ(got->valueLabels, want->valueLabels);
        }
        // The comparisons above would also pass if an edit had reached neither profile. The fixed
        // values here rule that out.
        EXPECT_EQ(back->FindField("Soil")->description, "Bodenart – nach Norm");
        EXPECT_EQ(back->FindField("Soil")->valueLabels.size(), 3u);
        EXPECT_EQ(back->FindField("Pressure")->lookupTableName, "Meadow");
        EXPECT_EQ(back->FindField("Pressure")->scalarBarMin, -1.5);
        EXPECT_EQ(back->ChartPenWidth, profile->ChartPenWidth);
        EXPECT_EQ(back->ChartTextColor, profile->ChartTextColor);
        EXPECT_EQ(back->ChartBackgroundColor, profile->ChartBackgroundColor);
        EXPECT_EQ(back->chartColors, profile->chartColors);
    }
    EXPECT_FLOAT_EQ(profile->ChartPenWidth, 3.0f);
    EXPECT_NEAR(profile->chartColors[0][2], 3 / 255.0, 1e-12);
    dialog->Destroy();
    parent->Destroy();
    // Destroy only schedules the deletion of a top-level window; the pending events carry it out.
    RunPendingEvents();
}
