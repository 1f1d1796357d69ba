// The Animation page: what Apply stores for the numbers typed, in the user's locale, and what it keeps.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "support/SettingsTestSupport.h"
#include "scene/Profile.h"
#include "settings/EditAnimationSettings.h"

using namespace zeblin::test;

namespace {

// Takes MakePage, Apply and the profile from the shared fixture. Googletest builds a new fixture
// object for each TEST_F.
class EditAnimationSettingsTest : public SettingsPageTest<EditAnimationSettings> {};

}  // namespace

// A mode that the choice does not list is shown as its first entry. The profile keeps the unknown
// text until an edit makes Apply write the page, and then "None" replaces it, even though the edit
// was in another field.
TEST_F(EditAnimationSettingsTest, ShowsTheProfileAndAnUnknownShowcaseModeIsStoredAsNone) {
    profile->AnimationTime = 350;
    profile->ShowcaseMode = "Z-axis Wobble";
    profile->AnimationElapsedTimeScale = 0.001;
    EditAnimationSettings* page = MakePage();
    // Filling the controls must not count as an edit, or a page that was merely opened would
    // overwrite the unknown mode.
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(page->timeText->GetValue(), "350");
    EXPECT_EQ(page->titleText->GetValue(), "Step %S");
    EXPECT_EQ(page->scaleText->GetValue(), "0.001");
    EXPECT_EQ(page->formatText->GetValue(), "-11.9f");
    EXPECT_EQ(page->incrementText->GetValue(), "10");
    EXPECT_EQ(page->maximumText->GetValue(), "360");
    ASSERT_EQ(page->showcaseChoice->GetCount(), 3u);
    EXPECT_EQ(page->showcaseChoice->GetString(2), "Y-axis Rotation");
    EXPECT_EQ(page->showcaseChoice->GetSelection(), 0);

    Apply(page);
    EXPECT_EQ(profile->ShowcaseMode, "Z-axis Wobble") << "nothing is written before an edit";
    // SetValue on a text control sends a text event, just as typing does, and so marks the page as
    // modified.
    page->titleText->SetValue("Frame %S of %F");
    Apply(page);
    EXPECT_TRUE(profile->changed);
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(profile->ShowcaseMode, "None");
    EXPECT_EQ(profile->AnimationTitle, "Frame %S of %F");
    EXPECT_EQ(profile->AnimationTime, 350);

    page->showcaseChoice->SetSelection(1);
    // SetSelection sends no event in wxWidgets, so the test sends the one a user's choice would
    // cause. Without it the page would not learn of the change.
    wxCommandEvent chosen(wxEVT_CHOICE, 10006);
    page->showcaseChoice->ProcessWindowEvent(chosen);
    Apply(page);
    EXPECT_EQ(profile->ShowcaseMode, "X-axis Rotation");
}

// The rows share one profile, so a row starts with what the row before stored. With "10" and "x"
// the profile still holds a limit of -90, yet 360 comes out: the fallback is a fixed value, not
// the previous one.
TEST_F(EditAnimationSettingsTest, NumbersThatCannotBeUsedFallBackAndTheLimitFollowsTheStepsSign) {
    struct Case {
        const char* locale;
        const char* scale;
        const char* increment;
        const char* maximum;
        const char* format;
        double storedScale, storedIncrement, storedMaximum;
        const char* storedFormat;
    };
    // A scale of 0, below 0 or not a number gives 1, and a step of 0, empty or not a number gives
    // 10. A limit that is no number gives 360, with the step's sign: step -10 and "x" store -360.
    // A typed 360 is turned round in the same way by step -15, while a negative limit stays as
    // typed even with a positive step. In the German locale both "7,5" and "7.5" are read as 7.5.
    const Case cases[] = {
        {"C", "0", "0", "360", "", 1, 10, 360, "-11.9f"},
        {"C", "-2", "x", "360", "8.3f", 1, 10, 360, "8.3f"},
        {"C", "x", "-15", "360", "%%", 1, -15, -360, "%%"},
        {"C", "2.5", "-15", "-90", "-11.9f", 2.5, -15, -90, "-11.9f"},
        {"C", "1e-3", "15", "-90", "g", 0.001, 15, -90, "g"},
        {"C", "1", "10", "x", "g", 1, 10, 360, "g"},
        {"C", "1", "-10", "x", "g", 1, -10, -360, "g"},
        {"C", "1", "", "", "g", 1, 10, 360, "g"},
        {"de_DE.UTF-8", "0,5", "7,5", "180", "g", 0.5, 7.5, 180, "g"},
        {"de_DE.UTF-8", "1", "7.5", "-22,5", "g", 1, 7.5, -22.5, "g"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.scale + " " + c.increment + " " + c.maximum);
        // Set before the page is built and in force until the end of the pass, so showing and
        // reading the numbers use the same locale.
        ScopedNumericLocale locale(c.locale);
        if (!locale.ok()) {
            // A missing locale is a failure and not a silent skip, but the other rows still run.
            ADD_FAILURE() << c.locale << " is not installed (test.sh generates it)";
            continue;
        }
        EditAnimationSettings* page = MakePage();
        page->scaleText->SetValue(c.scale);
        page->incrementText->SetValue(c.increment);
        page->maximumText->SetValue(c.maximum);
        page->formatText->SetValue(c.format);
        Apply(page);
        EXPECT_DOUBLE_EQ(profile->AnimationElapsedTimeScale, c.storedScale);
        EXPECT_DOUBLE_EQ(profile->ShowcaseAngleIncr, c.storedIncrement);
        EXPECT_DOUBLE_EQ(profile->ShowcaseAngleMax, c.storedMaximum);
        EXPECT_EQ(profile->AnimationElapsedTimeFormat, c.storedFormat);
        EXPECT_EQ(page->incrementText->GetValue(), c.increment) << "the fields keep what was typed";
        // Each pass builds its own page, so the old one is removed before the next.
        page->Destroy();
    }
}

// Checks the round trip through the text: 2.5 is shown as "2,5" and must be read back as 2.5, not
// cut off at the comma to 2.
TEST_F(EditAnimationSettingsTest, AnglesAreShownInTheUsersLocale) {
    ScopedNumericLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok()) << "de_DE.UTF-8 is not installed (test.sh generates it)";
    profile->ShowcaseAngleIncr = 2.5;
    profile->ShowcaseAngleMax = -67.5;
    EditAnimationSettings* page = MakePage();
    EXPECT_EQ(page->incrementText->GetValue(), "2,5");
    EXPECT_EQ(page->maximumText->GetValue(), "-67,5");
    // Applied as shown, nothing changes.
    page->titleText->SetValue("t");
    // The edited title makes this Apply write the page, so the angles really are read back from
    // their fields.
    Apply(page);
    EXPECT_DOUBLE_EQ(profile->ShowcaseAngleIncr, 2.5);
    EXPECT_DOUBLE_EQ(profile->ShowcaseAngleMax, -67.5);
}

// Unlike the scale and the angles, a time that cannot be used leaves the stored value alone. The
// validator limits what can be typed, and Apply still has to cope with text that arrives another
// way.
TEST_F(EditAnimationSettingsTest, TheTimeTakesDigitsOnlyAndKeepsThePreviousValueForWhatDoesNotFit) {
    EditAnimationSettings* page = MakePage();
    auto* validator = dynamic_cast<wxTextValidator*>(page->timeText->GetValidator());
    // The validator is used through this pointer below, so the test cannot go on without it.
    ASSERT_TRUE(validator);
    EXPECT_TRUE(validator->HasFlag(wxFILTER_DIGITS));
    // IsValid returns an empty string for accepted text and an error message otherwise.
    EXPECT_EQ(validator->IsValid("0123456789"), "");
    for (const char* refused : {"-1", "1.5", "a", " 1", "+1"})
        EXPECT_NE(validator->IsValid(refused), "") << refused;

    struct Case {
        const char* typed;
        int before, stored;
    };
    // 2147483647 is the largest 32-bit int and is stored; one more does not fit, so 300 stays. An
    // empty field and "12a" keep the old value too, "0" is a valid time, and "0042" is read as
    // decimal 42.
    const Case cases[] = {
        {"0", 200, 0},
        {"2147483647", 200, 2147483647},
        {"2147483648", 300, 300},
        {"99999999999", 300, 300},
        {"", 400, 400},
        {"12a", 500, 500},
        {"0042", 1, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Set after the page was built, so the value kept must be the profile's current one and
        // not the one the page first showed.
        profile->AnimationTime = c.before;
        // Setting the text from code bypasses the validator's filter on typed characters, which is
        // how "12a" gets into the field.
        page->timeText->SetValue(c.typed);
        Apply(page);
        EXPECT_EQ(profile->AnimationTime, c.stored);
    }
}
