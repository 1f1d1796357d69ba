/*
 * Checks the primitive dialogs from outside: what their fields show on opening, which texts enable
 * OK, and what a modal run hands back. The two templates create a dialog without a parent, reach
 * its fields by numeric identifier and refresh the OK button by hand, since no event loop runs
 * there to do it. The last test does run the modal loop and steers it with calls queued
 * beforehand.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include "modelling/PrimitiveDialogs.h"
#include "support/TestSupport.h"

namespace {

// Field texts by the field's identifier, and whether OK is enabled with them.
struct RuleCase {
    // Fields left out keep their defaults, so a case lists just what it changes.
    std::map<int, std::string> texts;
    bool enabled;
};

// Whether OK is enabled after the texts were typed into a fresh dialog, as the idle update finds it.
template <class Dialog>
void ExpectOkRule(const std::vector<RuleCase>& cases) {
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Dialog dialog;
        ASSERT_TRUE(dialog.Create(nullptr, "dialog"));
        for (const auto& [id, text] : cases[i].texts) {
            // The cast gives null for a missing window as well as for one that is not a text
            // field.
            auto* field = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
            ASSERT_NE(field, nullptr) << id;
            // ChangeValue sends no text event, so the rule has to read the fields when the update
            // runs.
            field->ChangeValue(text);
        }
        wxWindow* ok = dialog.FindWindow(wxID_OK);
        // Sends the update event at once; without it the button would keep the state it had before
        // the texts changed.
        ok->UpdateWindowUI();
        EXPECT_EQ(ok->IsEnabled(), cases[i].enabled);
    }
}

// The texts the fields show on opening, by identifier.
template <class Dialog>
void ExpectShown(const std::map<int, std::string>& shown) {
    Dialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr, "dialog"));
    EXPECT_EQ(dialog.GetId(), 10000);
    EXPECT_EQ(dialog.GetName(), "dialog");
    for (const auto& [id, text] : shown) {
        auto* field = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
        ASSERT_NE(field, nullptr) << id;
        // Compared as text, not as a number, so "100.0" would fail where "100" is expected.
        EXPECT_EQ(field->GetValue().utf8_string(), text) << id;
    }
    wxWindow* ok = dialog.FindWindow(wxID_OK);
    ok->UpdateWindowUI();
    EXPECT_TRUE(ok->IsEnabled());  // the defaults pass their own rule
}

class PrimitiveDialogsTest : public ::testing::Test {
  protected:
    void SetUp() override { ZEBLIN_REQUIRE_DISPLAY(); }
};

TEST_F(PrimitiveDialogsTest, DialogsOpenShowingTheirDefaultsWithoutTrailingZeros) {
    ExpectShown<CreateBoxDialog>({{10001, "100"}, {10002, "100"}, {10003, "100"}, {10004, "2"}});
    ExpectShown<CreateSolidBoxDialog>({{10001, "96"}, {10002, "96"}, {10003, "2"}});
    ExpectShown<CreateWedgeDialog>({{10001, "100"}, {10004, "20"}, {10006, "80"}, {10007, "80"}});
    ExpectShown<CreateConeDialog>({{10001, "50"}, {10002, "20"}, {10003, "100"}, {10004, "2"}});
    ExpectShown<CreateSolidDiskDialog>({{10001, "48"}, {10002, "2"}});
    ExpectShown<CreatePipeDialog>({{10001, "48"}, {10002, "50"}, {10003, "100"}, {10004, "0"}, {10005, "0"}});
    ExpectShown<CreateTorusDialog>({{10001, "45"}, {10002, "3"}, {10003, "5"}, {10004, "0"}});
    ExpectShown<CreateSphereDialog>({{10001, "48"}, {10002, "50"}, {10003, "180"}});
    CreateBoxDialog box;
    box.Create(nullptr, "box");
    // The open faces are a radio box, which the text field helper cannot check.
    EXPECT_EQ(box.openFacesBox->GetSelection(), 1);
}

TEST_F(PrimitiveDialogsTest, BoxOkRule) {
    // With a wall of 2, a 10002 of 4 fails because it must be more than 2 * 2, while a 10003 of
    // 1.5 passes with a wall of 0.75.
    ExpectOkRule<CreateBoxDialog>({
        {{{10001, "120"}, {10002, "120"}, {10003, "100"}, {10004, "50"}}, true},  // depth may be two walls
        {{{10001, "100"}, {10004, "50"}}, false},  // width must exceed two walls
        {{{10002, "4"}}, false},
        {{{10004, "0"}, {10001, "1"}}, true},
        {{{10004, "-1"}}, false},
        {{{10003, "0"}}, false},
        {{{10001, ""}}, false},
        {{{10001, "abc"}}, false},
        {{{10003, "1.5"}, {10004, "0.75"}}, true},
    });
}

TEST_F(PrimitiveDialogsTest, PlateOkRule) {
    // A single size may be 0, which leaves a flat plate; a second 0 next to 10003 is refused.
    ExpectOkRule<CreateSolidBoxDialog>({
        {{{10003, "0"}}, true},
        {{{10001, "0"}}, true},
        {{{10001, "0"}, {10003, "0"}}, false},
        {{{10002, "0"}, {10003, "0"}}, false},
        {{{10002, "-1"}}, false},
        {{{10003, ""}}, false},
    });
}

TEST_F(PrimitiveDialogsTest, WedgeOkRule) {
    // Equal limits pass, as 50 and 50 do; 81 fails because it lies above the default upper limit
    // of 80.
    ExpectOkRule<CreateWedgeDialog>({
        {{{10004, "50"}, {10006, "50"}, {10005, "50"}, {10007, "50"}}, true},
        {{{10004, "-20"}, {10006, "300"}}, true},  // a top wider than the base
        {{{10004, "81"}}, false},
        {{{10005, "81"}}, false},
        {{{10003, "0"}}, false},
        {{{10007, "x"}}, false},
    });
}

TEST_F(PrimitiveDialogsTest, ConeOkRule) {
    // Radii are reduced by the wall and stop at 0: 5 and 3 with a wall of 6 both become 0 and
    // count as equal, but 50 and 1 with a wall of 2 become 48 and 0 and pass.
    ExpectOkRule<CreateConeDialog>({
        {{{10001, "5"}, {10002, "3"}, {10004, "6"}}, false},  // both reduced radii 0
        {{{10002, "50"}}, false},
        {{{10003, "0"}}, false},
        {{{10003, "2"}}, false},  // height equal to the wall
        {{{10002, "1"}}, true},
        {{{10004, "-1"}}, true},
        {{{10001, "0"}, {10004, "0"}}, true},
        {{{10001, "-1"}}, false},
        {{{10004, ""}}, false},
    });
}

TEST_F(PrimitiveDialogsTest, DiskOkRule) {
    ExpectOkRule<CreateSolidDiskDialog>({
        {{{10002, "0"}}, true},
        {{{10001, "0"}}, false},
        {{{10002, "-1"}}, false},
        {{{10001, ""}}, false},
    });
}

TEST_F(PrimitiveDialogsTest, PipeOkRule) {
    // The inner radius may equal the outer one, here 50, but not exceed it.
    ExpectOkRule<CreatePipeDialog>({
        {{{10001, "50"}}, true},
        {{{10001, "51"}}, false},
        {{{10003, "0"}}, true},
        {{{10003, "-1"}}, false},
        {{{10004, "-1"}}, false},
        {{{10005, "-1"}}, false},
        {{{10001, "0"}, {10002, "0"}}, true},
        {{{10002, "y"}}, false},
    });
}

TEST_F(PrimitiveDialogsTest, TorusOkRule) {
    // The tube radius 5 must stay below 10001 and above 10002, so equality fails on both sides.
    ExpectOkRule<CreateTorusDialog>({
        {{{10004, "400"}}, false},
        {{{10004, "360"}}, true},
        {{{10004, "-1"}}, false},
        {{{10001, "5"}}, false},
        {{{10002, "5"}}, false},
        {{{10002, "-1"}}, false},
        {{{10002, "0"}}, true},
        {{{10004, ""}}, false},
    });
}

TEST_F(PrimitiveDialogsTest, SphereOkRule) {
    // Negative angles down to -360 pass, unlike in the torus dialog, and equal radii fail, unlike
    // in the pipe dialog.
    ExpectOkRule<CreateSphereDialog>({
        {{{10003, "-360"}}, true},
        {{{10003, "360"}}, true},
        {{{10003, "-90"}}, true},
        {{{10003, "400"}}, false},
        {{{10003, "-400"}}, false},
        {{{10001, "50"}}, false},
        {{{10001, "-1"}}, false},
        {{{10001, "0"}, {10002, "0"}}, false},
        {{{10002, ""}}, false},
    });
}

TEST_F(PrimitiveDialogsTest, EscapeCancelsAndOkHandsBackTheLastValues) {
    {
        CreateTorusDialog dialog;
        dialog.Create(nullptr, "torus");
        // Queued before ShowModal because that call blocks; the lambda then runs inside the modal
        // loop, while the captured dialog is still alive.
        dialog.CallAfter([&dialog] {
            wxKeyEvent key(wxEVT_CHAR_HOOK);
            key.m_keyCode = WXK_ESCAPE;
            key.SetEventObject(&dialog);
            dialog.GetEventHandler()->ProcessEvent(key);
        });
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    }
    CreateBoxDialog dialog;
    dialog.Create(nullptr, "box");
    dialog.CallAfter([&dialog] {
        dialog.wallThicknessText->ChangeValue("0");
        dialog.openFacesBox->SetSelection(3);
        wxWindow* ok = dialog.FindWindow(wxID_OK);
        ok->UpdateWindowUI();
        // The click is sent through the button's own handler and, being a command event, travels
        // up to the dialog, which ends the modal loop with wxID_OK.
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(ok);
        ok->GetEventHandler()->ProcessEvent(click);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.openFaces, 3);
    EXPECT_EQ(dialog.wallThickness, 0);
    // The width was not touched, so its default comes back along with the two changed values.
    EXPECT_EQ(dialog.width, 100);
}

}  // namespace
