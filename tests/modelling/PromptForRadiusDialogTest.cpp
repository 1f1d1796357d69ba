// The search-radius prompt of the point density and the number rule it shares with other prompts.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "modelling/PromptForRadiusDialog.h"
#include "modelling/PromptNumbers.h"
#include "support/TestSupport.h"

namespace {

TEST(ParsePointNumber, TakesOneFiniteNumberWithAPointWhateverTheLocale) {
    // The last entry shows that a leading blank is accepted; the refused list below has "4 " with
    // a trailing one.
    const std::pair<const char*, double> good[] = {{"1.0", 1.0},   {"2", 2.0},       {"-3.5", -3.5},
                                                   {"1e-5", 1e-5}, {"1.0e-7", 1e-7}, {"1e3", 1000.0},
                                                   {" 4", 4.0}};
    for (const auto& [text, value] : good) {
        double parsed = 0;
        EXPECT_TRUE(ParsePointNumber(text, &parsed)) << text;
        EXPECT_DOUBLE_EQ(parsed, value) << text;
    }
    // Under a process locale with a decimal comma the point still rules.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // The outcome is kept instead of skipping here, so the checks below run in either case and the
    // locale is restored first.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    double parsed = 0;
    EXPECT_TRUE(ParsePointNumber("1.5", &parsed));
    EXPECT_DOUBLE_EQ(parsed, 1.5);
    // "1e999" is too large for a double and is refused, not turned into infinity.
    for (const char* text : {"", "1,5", "abc", "2x", "1.5x", "4 ", "1e999", "inf", "nan", "-"}) {
        // 42 is a marker: a refused text must leave the caller's value untouched.
        parsed = 42;
        EXPECT_FALSE(ParsePointNumber(text, &parsed)) << text;
        EXPECT_EQ(parsed, 42) << text;
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
    // GTEST_SKIP returns from the test, so it has to come after the locale is put back.
    if (!german) GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
}

class PromptForRadiusDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        parent = new wxFrame(nullptr, wxID_ANY, "parent");
        dialog = new PromptForRadiusDialog(parent, 10000, "Search Radius");
        ok = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_OK));
    }
    // Runs even if SetUp stopped early, when the pointers are still null. The dialog goes before
    // its parent, because a parent window deletes its children.
    void TearDown() override {
        if (dialog) dialog->Destroy();
        if (parent) parent->Destroy();
    }

    // The OK button's state after the idle-time check of this text.
    bool OkEnabledFor(const wxString& text) {
        dialog->radiusText->SetValue(text);
        // The recursive flag carries the update from the dialog down to its OK button.
        dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return ok->IsEnabled();
    }

    // The click is handled before this returns, so a caller can look at its effect on the next
    // line.
    void Click(int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        auto* button = dialog->FindWindow(id);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    wxFrame* parent = nullptr;
    PromptForRadiusDialog* dialog = nullptr;
    wxButton* ok = nullptr;
};

TEST_F(PromptForRadiusDialogTest, OpensWithOneAndEnablesOkOnlyForAPositivePointNumber) {
    EXPECT_EQ(dialog->GetTitle(), "Search Radius");
    EXPECT_EQ(dialog->GetName(), "dialog");
    EXPECT_EQ(dialog->GetId(), 10000);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(dialog->radiusText);
    EXPECT_EQ(dialog->radiusText->GetValue(), "1.0");
    EXPECT_EQ(dialog->radiusText->GetId(), 10001);
    EXPECT_TRUE(dialog->FindWindow(wxID_CANCEL));
    // "0", "-2" and "0.0" are readable numbers; they are refused because a radius must be above 0.
    for (const char* text : {"", "0", "-2", "1,5", "abc", "0.0"}) EXPECT_FALSE(OkEnabledFor(text)) << text;
    for (const char* text : {"1.0", "0.25", "3e-2"}) EXPECT_TRUE(OkEnabledFor(text)) << text;
}

TEST_F(PromptForRadiusDialogTest, OkTakesTheFieldAsItIsWhenPressed) {
    int endedWith = 0;
    bool stayedOpen = false;
    // Queued before ShowModal so that it runs while the dialog is modal.
    dialog->CallAfter([&] {
        ASSERT_TRUE(OkEnabledFor("2"));  // the last idle check saw 2
        // No idle time passes inside this function, so the button keeps the state it got from "2"
        // and only the press itself can notice the bad text.
        dialog->radiusText->ChangeValue("abc");
        Click(wxID_OK);  // not a number now: the dialog stays
        stayedOpen = dialog->IsModal();
        dialog->radiusText->ChangeValue("3.5");
        Click(wxID_OK);
    });
    endedWith = dialog->ShowModal();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(endedWith, wxID_OK);
    EXPECT_DOUBLE_EQ(dialog->radius, 3.5);
    double read = 0;
    // The field can still be read after the dialog has closed and holds the accepted text.
    EXPECT_TRUE(dialog->ReadRadius(&read));
    EXPECT_DOUBLE_EQ(read, 3.5);

    dialog->CallAfter([&] { Click(wxID_CANCEL); });
    EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
}

}  // namespace
