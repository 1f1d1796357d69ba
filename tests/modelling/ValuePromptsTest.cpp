// The value prompts: what they open with, the one OK rule each follows while the user types, what
// they hand back, and the two number rules they read with.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/textctrl.h>

#include "modelling/PromptForAngleDialog.h"
#include "modelling/PromptForAreaDialog.h"
#include "modelling/PromptForProfileDialog.h"
#include "modelling/PromptForRadiusDialog.h"
#include "modelling/PromptForRemoveOutliersDialog.h"
#include "modelling/PromptForScalarBarSettingsDialog.h"
#include "modelling/PromptForThicknessDialog.h"
#include "modelling/PromptForTolerancesDialog.h"
#include "modelling/PromptNumbers.h"
#include "modelling/SubdivideTrianglesSettingsDialog.h"
#include "support/TestSupport.h"

namespace {

TEST(ParseWholeNumber, TakesOneWholeThirtyTwoBitNumber) {
    // Both ends of the range are included. The smallest value is written as -2147483647 - 1
    // because the literal 2147483648 does not fit an int.
    const std::pair<const char*, int> good[] = {
        {"4", 4}, {"-12", -12}, {"0", 0}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}};
    for (const auto& [text, value] : good) {
        int parsed = 0;
        EXPECT_TRUE(ParseWholeNumber(text, &parsed)) << text;
        EXPECT_EQ(parsed, value) << text;
    }
    // The texts fail for different reasons: empty, a fraction, an exponent, one step beyond either
    // end, too long even for 64 bits, letters after or before the digit, a lone sign and
    // hexadecimal.
    for (const char* text :
         {"", "4.5", "1e3", "2147483648", "-2147483649", "99999999999999999999", "4x", "x4", "-", "0x10"}) {
        // The 42 is a marker: a refused text must leave the caller's variable alone, even if it
        // begins with digits, as "4x" and "4.5" do.
        int parsed = 42;
        EXPECT_FALSE(ParseWholeNumber(text, &parsed)) << text;
        EXPECT_EQ(parsed, 42) << text;
    }
}

// Every prompt under test, made the way its command makes it, with its text fields in the order of
// its rows.
struct PromptKind {
    // The key that Kind() searches for; the case tables below use the same words.
    const char* name;
    // Returns a new dialog that the caller has to end with Destroy().
    std::function<PromptDialog*(wxWindow*)> make;
    // The position in this vector is the field number of the rule table: for "outliers", 0 is the
    // number of neighbours and 1 the radius.
    std::function<std::vector<wxTextCtrl*>(PromptDialog*)> fields;
};

// The cast is not checked at run time. It holds because a kind's fields function is given the
// dialog that the same kind's make has built.
template <class D>
D* As(PromptDialog* dialog) {
    return static_cast<D*>(dialog);
}

const std::vector<PromptKind>& Kinds() {
    // Built once, on the first call. Kind() hands out references into this vector, so it must not
    // be changed afterwards.
    static const std::vector<PromptKind> kinds = {
        {"angle",
         [](wxWindow* p) -> PromptDialog* {
             return new PromptForAngleDialog(p, 10000, "Subdivide Surfaces");
         },
         [](PromptDialog* d) { return std::vector<wxTextCtrl*>{As<PromptForAngleDialog>(d)->angleText}; }},
        {"area",
         [](wxWindow* p) -> PromptDialog* { return new PromptForAreaDialog(p, 10000, "Subdivide Faces"); },
         [](PromptDialog* d) { return std::vector<wxTextCtrl*>{As<PromptForAreaDialog>(d)->areaText}; }},
        {"thickness",
         [](wxWindow* p) -> PromptDialog* {
             return new PromptForThicknessDialog(p, 10000, "Create Hollow Solid");
         },
         [](PromptDialog* d) {
             return std::vector<wxTextCtrl*>{As<PromptForThicknessDialog>(d)->thicknessText};
         }},
        {"radius",
         [](wxWindow* p) -> PromptDialog* { return new PromptForRadiusDialog(p, 10000, "Search Radius"); },
         [](PromptDialog* d) { return std::vector<wxTextCtrl*>{As<PromptForRadiusDialog>(d)->radiusText}; }},
        {"outliers",
         [](wxWindow* p) -> PromptDialog* {
             return new PromptForRemoveOutliersDialog(p, 10000, "Remove Outliers");
         },
         [](PromptDialog* d) {
             auto* o = As<PromptForRemoveOutliersDialog>(d);
             return std::vector<wxTextCtrl*>{o->neighborsText, o->radiusText};
         }},
        {"tolerances",
         [](wxWindow* p) -> PromptDialog* { return new PromptForTolerancesDialog(p, 10000, "Tolerances"); },
         [](PromptDialog* d) {
             auto* t = As<PromptForTolerancesDialog>(d);
             return std::vector<wxTextCtrl*>{t->precisionText, t->maxToleranceText, t->minToleranceText};
         }},
        {"scalar bar",
         [](wxWindow* p) -> PromptDialog* {
             return new PromptForScalarBarSettingsDialog(p, wxID_ANY, "Scalar Bar Settings: T");
         },
         [](PromptDialog* d) {
             auto* s = As<PromptForScalarBarSettingsDialog>(d);
             return std::vector<wxTextCtrl*>{s->minimumText, s->maximumText};
         }},
        {"triangles",
         [](wxWindow* p) -> PromptDialog* {
             return new SubdivideTrianglesSettingsDialog(p, 10000, "Triangle Subdivision Settings");
         },
         [](PromptDialog* d) {
             auto* t = As<SubdivideTrianglesSettingsDialog>(d);
             return std::vector<wxTextCtrl*>{t->edgeLengthText, t->triangleAreaText, t->iterationsText,
                                             t->trianglesText};
         }},
        {"profile",
         [](wxWindow* p) -> PromptDialog* { return new PromptForProfileDialog(p, 10000, "Select Profile"); },
         [](PromptDialog*) { return std::vector<wxTextCtrl*>{}; }},
    };
    return kinds;
}

// An unknown name throws, so a misspelt entry in a case table fails its test and is not passed
// over.
const PromptKind& Kind(const std::string& name) {
    for (const PromptKind& k : Kinds())
        if (name == k.name) return k;
    throw std::runtime_error("no prompt " + name);
}

// A German interface: the process and the toolkit read and write numbers with a decimal comma.
class GermanNumbers {
  public:
    // Switches the locale for as long as the object lives; wxLocale restores the previous one when
    // locale_ is destroyed. Where German is not available, locale_ stays null and nothing changes.
    GermanNumbers() {
        if (wxLocale::IsAvailable(wxLANGUAGE_GERMAN)) {
            locale_ = std::make_unique<wxLocale>();
            // The flag leaves out the toolkit's own message catalogue, as the tests need the
            // number format and not translated texts.
            locale_->Init(wxLANGUAGE_GERMAN, wxLOCALE_DONT_LOAD_DEFAULT);
        }
    }
    // An installed locale is not enough. Formatting 1.5 and looking for the comma proves that the
    // switch has reached the number output, and the caller skips its test otherwise.
    bool Active() const { return locale_ && wxString::Format("%g", 1.5) == "1,5"; }

  private:
    std::unique_ptr<wxLocale> locale_;
};

class ValuePromptsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // This comes before the frame is made, because creating a window needs a display.
        ZEBLIN_REQUIRE_DISPLAY();
        parent = new wxFrame(nullptr, wxID_ANY, "parent");
    }
    void TearDown() override {
        // TearDown runs even if SetUp ended early, and parent is still null then.
        if (parent) parent->Destroy();
    }

    // The OK button's state after the idle-time check of the texts.
    static bool OkEnabled(PromptDialog* dialog) {
        // Outside ShowModal no event loop runs and idle time does not come by itself. The call
        // sends the update events by hand, and the recurse flag carries them down to the button
        // inside the dialog.
        dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return dialog->FindWindow(wxID_OK)->IsEnabled();
    }

    static void Click(wxDialog* dialog, int id) {
        // Builds the event of a button press and gives it to the button's handler, from where it
        // travels up to the dialog like a real one. ProcessEvent returns after the handlers have
        // run, so the caller can look at the result straight away.
        wxCommandEvent click(wxEVT_BUTTON, id);
        wxWindow* button = dialog->FindWindow(id);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    // Types the text into one field of a fresh prompt (the others keep their start texts).
    bool OkEnabledFor(const std::string& kind, size_t field, const char* text) {
        const PromptKind& k = Kind(kind);
        // Dialogs are ended with Destroy() and not with delete, so that wxWidgets can deal with
        // events still waiting for them. The deleter also does this when an exception leaves the
        // function.
        std::unique_ptr<PromptDialog, void (*)(PromptDialog*)> dialog(k.make(parent),
                                                                      [](PromptDialog* d) { d->Destroy(); });
        // A first pass over the start texts leaves OK enabled, so a refusal seen afterwards comes
        // from the new text.
        dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        // SetValue sends a text event as typing does. An index that the prompt does not have makes
        // at() throw, for example 0 for "profile", which has no text fields.
        k.fields(dialog.get()).at(field)->SetValue(text);
        return OkEnabled(dialog.get());
    }

    struct RuleCase {
        const char* kind;
        // Index into the vector returned by the kind's fields function.
        size_t field;
        const char* text;
        bool ok;
        // Read alike in every locale; a validator of the user's locale reads "1.5" as fifteen where
        // "." groups thousands.
        bool anyLocale = true;
    };

    // The context heads the failure messages and tells the two locale runs apart. With commaLocale
    // set, cases that are not anyLocale are left out.
    void ExpectRules(const char* context, bool commaLocale) {
        // Angle and area take finite numbers of either sign, while thickness, radius and the
        // tolerances must be above zero. The neighbour count and the iterations must be whole
        // positive numbers that fit an int. The edge length of "triangles" accepts 0, where the
        // area and the iterations refuse it. Fields are not compared with one another: a minimum
        // of 5 above a maximum of 1.0e-3 still leaves OK enabled.
        const RuleCase cases[] = {
            {"angle", 0, "10", true},
            {"angle", 0, "-5", true},
            {"angle", 0, "0", true},
            {"angle", 0, "", false},
            {"angle", 0, "abc", false},
            {"angle", 0, "nan", false},
            {"angle", 0, "inf", false},
            {"area", 0, "-100", true},
            {"area", 0, "", false},
            {"area", 0, "-inf", false},
            {"thickness", 0, "0", false},
            {"thickness", 0, "-1", false},
            {"thickness", 0, "1.5", true},
            {"thickness", 0, "1,5", false},
            {"thickness", 0, "", false},
            {"thickness", 0, "nan", false},
            {"thickness", 0, "inf", false},
            {"radius", 0, "0", false},
            {"radius", 0, "", false},
            {"radius", 0, "inf", false},
            {"radius", 0, "0.5", true},
            {"outliers", 0, "7", true},
            {"outliers", 0, "4.5", false},
            {"outliers", 0, "0", false},
            {"outliers", 0, "", false},
            {"outliers", 0, "2147483648", false},
            {"outliers", 1, "-1", false},
            {"outliers", 1, "0", false},
            {"outliers", 1, "", false},
            {"outliers", 1, "nan", false},
            {"outliers", 1, "0.5", true},
            {"tolerances", 0, "1e-5", true},
            {"tolerances", 1, "1,5e-3", false},
            {"tolerances", 1, "", false},
            {"tolerances", 2, "0", false},
            {"tolerances", 0, "-1e-7", false},
            {"tolerances", 2, "inf", false},
            {"tolerances", 2, "5", true},  // above the maximum
            {"scalar bar", 0, "", false},
            {"scalar bar", 1, "x", false},
            {"scalar bar", 0, "inf", false},
            {"scalar bar", 1, "nan", false},
            {"scalar bar", 0, "5", true},  // above the maximum
            {"triangles", 0, "0", true},
            {"triangles", 0, "-1", false},
            {"triangles", 0, "", false},
            {"triangles", 0, "inf", false},
            {"triangles", 1, "0", false},
            {"triangles", 1, "-2", false},
            {"triangles", 1, "0.5", true},
            {"triangles", 2, "0", false},
            {"triangles", 2, "1.5", false, false},
            {"triangles", 2, "1e2", false},
            {"triangles", 2, "2147483648", false},
            {"triangles", 2, "", false},
            {"triangles", 2, "3", true},
            {"triangles", 3, "-5", false},
            {"triangles", 3, "2147483647", true},
        };
        for (const RuleCase& c : cases) {
            // A case is skipped just when it depends on the locale and the comma locale is in
            // force. In this table that concerns one row, the iterations text "1.5".
            if (c.anyLocale || !commaLocale) {
                EXPECT_EQ(OkEnabledFor(c.kind, c.field, c.text), c.ok)
                    << context << ": " << c.kind << " field " << c.field << " \"" << c.text << "\"";
            }
        }
    }

    // A plain pointer, because wxWidgets deletes the frame itself after Destroy().
    wxFrame* parent = nullptr;
};

TEST_F(ValuePromptsTest, OpenWithTheirStartTextsAndTheSharedFrame) {
    struct Start {
        const char* kind;
        // In the order of the kind's fields function. They are compared as text, so "1" and "1.0"
        // are different: thickness opens with the one, radius with the other.
        std::vector<const char*> texts;
    };
    const Start starts[] = {{"angle", {"10"}},
                            {"area", {"100"}},
                            {"thickness", {"1"}},
                            {"radius", {"1.0"}},
                            {"outliers", {"4", "1.0"}},
                            {"tolerances", {"1.0e-7", "1.0e-3", "1.0e-3"}},
                            {"scalar bar", {"0", "0"}},
                            {"triangles", {"1", "1000000", "10", "1000000"}},
                            {"profile", {}}};
    for (const Start& s : starts) {
        const PromptKind& k = Kind(s.kind);
        PromptDialog* dialog = k.make(parent);
        const std::vector<wxTextCtrl*> fields = k.fields(dialog);
        // This has to be fatal, because the loop uses the field's position as an index into the
        // texts.
        ASSERT_EQ(fields.size(), s.texts.size()) << s.kind;
        for (size_t i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(fields[i]->GetValue(), s.texts[i]) << s.kind << " " << i;
            EXPECT_EQ(fields[i]->GetName(), "text") << s.kind;
        }
        EXPECT_EQ(dialog->GetName(), "dialog") << s.kind;
        EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER)) << s.kind;
        EXPECT_TRUE(dialog->HasExtraStyle(wxWS_EX_BLOCK_EVENTS)) << s.kind;
        auto* ok = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_OK));
        ASSERT_TRUE(ok) << s.kind;
        EXPECT_EQ(dialog->GetDefaultItem(), ok) << s.kind;
        ASSERT_TRUE(dialog->FindWindow(wxID_CANCEL)) << s.kind;
        // The start texts pass the dialog's own rule.
        EXPECT_TRUE(OkEnabled(dialog)) << s.kind;
        // The layout's size is the dialog's smallest.
        EXPECT_GE(dialog->GetSize().x, dialog->GetMinSize().x) << s.kind;
        // A dialog without a minimum size reports -1, which would pass the comparison above, so a
        // positive width is asked for as well.
        EXPECT_GT(dialog->GetMinSize().x, 0) << s.kind;
        dialog->Destroy();
    }
    // The dialog itself is given 10000, and its controls are expected at 10001 to 10003 in the
    // order check box, neighbours, radius.
    PromptForRemoveOutliersDialog outliers(parent, 10000, "Remove Outliers");
    ASSERT_TRUE(outliers.allScenesCheck);
    EXPECT_TRUE(outliers.allScenesCheck->GetValue());
    EXPECT_EQ(outliers.allScenesCheck->GetLabel(), "All Scenes");
    EXPECT_EQ(outliers.allScenesCheck->GetId(), 10001);
    EXPECT_EQ(outliers.neighborsText->GetId(), 10002);
    EXPECT_EQ(outliers.radiusText->GetId(), 10003);
    SubdivideTrianglesSettingsDialog triangles(parent, 10000, "Triangle Subdivision Settings");
    // The ids follow another order than the rows: iterations has the first id, while the edge
    // length is the first row.
    const std::pair<wxTextCtrl*, int> ids[] = {{triangles.iterationsText, 10001},
                                               {triangles.trianglesText, 10002},
                                               {triangles.edgeLengthText, 10003},
                                               {triangles.triangleAreaText, 10004}};
    for (const auto& [field, id] : ids) {
        EXPECT_EQ(field->GetId(), id);
        EXPECT_FALSE(field->GetToolTipText().empty()) << id;
    }
    PromptForProfileDialog profile(parent, 10000, "Select Profile");
    ASSERT_TRUE(profile.profileChoice);
    EXPECT_EQ(profile.profileChoice->GetId(), 10001);
    EXPECT_EQ(profile.profileChoice->GetName(), "choice");
}

TEST_F(ValuePromptsTest, OkFollowsEachPromptsRuleWhileTyping) {
    ExpectRules("process locale", false);
}

TEST_F(ValuePromptsTest, PointRulesReadTheSameUnderADecimalComma) {
    // This must live to the end of the test, since its destruction brings back the earlier locale
    // and with it the decimal point.
    GermanNumbers german;
    if (!german.Active()) GTEST_SKIP() << "no German locale on this machine";
    ExpectRules("German", true);
    // A fraction can be typed into the thickness prompt: with "." it is taken, with "," it is not.
    PromptForThicknessDialog dialog(parent, 10000, "Create Hollow Solid");
    dialog.thicknessText->SetValue("1.5");
    ASSERT_TRUE(OkEnabled(&dialog));
    // The member holds the value without a click on OK. Read with "." as the sign that groups
    // thousands, the same text would have given 15.
    EXPECT_DOUBLE_EQ(dialog.thickness, 1.5);
}

TEST_F(ValuePromptsTest, OkHandsBackWhatTheFieldsHoldAndCancelEndsWithCancel) {
    PromptForTolerancesDialog tolerances(parent, 10000, "Tolerances");
    // ShowModal blocks until the prompt ends, so the steps are queued beforehand and run inside
    // its event loop. Capturing by reference works because the dialog outlives the ShowModal call
    // below.
    tolerances.CallAfter([&] {
        tolerances.precisionText->SetValue("2e-6");
        tolerances.maxToleranceText->SetValue("0.5");
        tolerances.minToleranceText->SetValue("0.25");
        Click(&tolerances, wxID_OK);
    });
    // This has to be fatal, because the values below say nothing about OK if the prompt ended in
    // another way.
    ASSERT_EQ(tolerances.ShowModal(), wxID_OK);
    EXPECT_DOUBLE_EQ(tolerances.tolerances.precision, 2e-6);
    EXPECT_DOUBLE_EQ(tolerances.tolerances.maxTolerance, 0.5);
    EXPECT_DOUBLE_EQ(tolerances.tolerances.minTolerance, 0.25);
    // None of the three fields feeds fuzzyValue, so it has to come back as 0.
    EXPECT_EQ(tolerances.tolerances.fuzzyValue, 0.0);

    // OK pressed before the idle check saw a bad text does not end the prompt.
    PromptForRemoveOutliersDialog outliers(parent, 10000, "Remove Outliers");
    bool stayedOpen = false;
    outliers.CallAfter([&] {
        // ChangeValue sets the text without sending a text event, and the click follows at once.
        // The dialog therefore first meets "4.5" while handling OK and has to check the fields
        // again there.
        outliers.neighborsText->ChangeValue("4.5");
        Click(&outliers, wxID_OK);
        // Kept in a variable, because the second click ends the prompt and IsModal could not tell
        // this any more once ShowModal has returned.
        stayedOpen = outliers.IsModal();
        outliers.neighborsText->ChangeValue("6");
        outliers.radiusText->ChangeValue("2.5");
        outliers.allScenesCheck->SetValue(false);
        Click(&outliers, wxID_OK);
    });
    ASSERT_EQ(outliers.ShowModal(), wxID_OK);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(outliers.minNeighbors, 6);
    EXPECT_DOUBLE_EQ(outliers.radius, 2.5);
    EXPECT_FALSE(outliers.allScenesCheck->GetValue());

    // A validator-bound field is transferred once more by OK.
    PromptForAngleDialog angle(parent, 10000, "Subdivide Surfaces");
    angle.CallAfter([&] {
        angle.angleText->ChangeValue("-30");
        Click(&angle, wxID_OK);
    });
    ASSERT_EQ(angle.ShowModal(), wxID_OK);
    EXPECT_DOUBLE_EQ(angle.angle, -30);

    SubdivideTrianglesSettingsDialog triangles(parent, 10000, "Triangle Subdivision Settings");
    triangles.CallAfter([&] {
        // The four values differ, so two fields swapped on the way back would be noticed. The 0 is
        // also the lowest edge length that the rule accepts.
        triangles.edgeLengthText->ChangeValue("0");
        triangles.triangleAreaText->ChangeValue("5.5");
        triangles.iterationsText->ChangeValue("3");
        triangles.trianglesText->ChangeValue("200");
        Click(&triangles, wxID_OK);
    });
    ASSERT_EQ(triangles.ShowModal(), wxID_OK);
    EXPECT_EQ(triangles.maxEdgeLength, 0.0);
    EXPECT_DOUBLE_EQ(triangles.maxTriangleArea, 5.5);
    EXPECT_EQ(triangles.maxIterations, 3);
    EXPECT_EQ(triangles.maxTriangles, 200);

    // Cancel and the close box both answer wxID_CANCEL.
    PromptForAreaDialog area(parent, 10000, "Subdivide Faces");
    area.CallAfter([&] { Click(&area, wxID_CANCEL); });
    EXPECT_EQ(area.ShowModal(), wxID_CANCEL);
    // The same dialog is shown a second time, which works because ending a modal dialog hides it
    // and does not destroy it. Close() sends the event that the close box would send.
    area.CallAfter([&] { area.Close(); });
    EXPECT_EQ(area.ShowModal(), wxID_CANCEL);
}

}  // namespace
