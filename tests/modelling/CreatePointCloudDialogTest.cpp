/*
 * Drives a point cloud settings dialog through its controls and checks which entries it accepts,
 * what it shows and which values it stores. Each test opens the dialog with a set of model bounds,
 * changes fields, then asks OkEnabled, which forces the update that validates the fields and sets
 * the OK button. Interior point settings start disabled and need CheckInterior first. Only the
 * last test runs the dialog modally and presses OK.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "modelling/CreatePointCloudDialog.h"
#include "support/TestSupport.h"

using namespace zeblin::test;

namespace {

class CreatePointCloudDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        parent = new wxFrame(nullptr, wxID_ANY, "parent");
    }
    void TearDown() override {
        // gtest calls TearDown even when SetUp ends early, so either pointer may still be null.
        // The dialog goes first because the frame is its parent.
        if (dialog) dialog->Destroy();
        if (parent) parent->Destroy();
    }
    void Open(std::vector<double> bounds) {
        dialog = new CreatePointCloudDialog;
        // The bounds must be in place before Create: the header and the estimate are checked right
        // after opening and already show them.
        std::copy(bounds.begin(), bounds.end(), dialog->modelBounds);
        ASSERT_TRUE(dialog->Create(parent, "Point Cloud Settings"));
    }
    // Interior points checked, as a click on the box leaves them.
    void CheckInterior() {
        // SetValue on a check box sends no event, so the handler is called directly to bring the
        // dependent controls into line.
        dialog->interiorPointsCheck->SetValue(true);
        wxCommandEvent event(wxEVT_CHECKBOX, 10002);
        dialog->OnInteriorPointsChecked(event);
    }
    bool OkEnabled() {
        wxWindow* ok = dialog->FindWindow(wxID_OK);
        // UpdateWindowUI sends the update event now instead of at idle time; without it IsEnabled
        // would give the state from before the last field change.
        ok->UpdateWindowUI();
        return ok->IsEnabled();
    }

    wxFrame* parent = nullptr;
    CreatePointCloudDialog* dialog = nullptr;
};

}  // namespace

TEST_F(CreatePointCloudDialogTest, OpensWithTheEstimateAndTheInteriorControlsOff) {
    ScopedLcAll english("en_US.UTF-8");
    Open({0, 200, -50, 50, 10, 60});
    EXPECT_EQ(dialog->headerLabel->GetLabel(),
              "Size: 200 x 100 x 50.  Bounds: X 0 to 200, Y -50 to 50, Z 10 to 60.");
    EXPECT_EQ(dialog->pointSizeText->GetValue(), "1");
    EXPECT_TRUE(dialog->estimateLabel->IsShown());
    // 200 x 100 x 50 divided by the cube of the point size 1 gives 1,000,000.
    EXPECT_EQ(dialog->estimateLabel->GetLabel(), "Maximum possible points: 1,000,000.");
    for (wxTextCtrl* field : {dialog->seedText, dialog->minWallText, dialog->maxWallText})
        EXPECT_EQ(field->GetValue(), "0");
    for (wxTextCtrl* field : dialog->spacingTexts) {
        ASSERT_TRUE(field);
        EXPECT_EQ(field->GetValue(), "0");
        EXPECT_FALSE(field->IsEnabled());
    }
    for (wxWindow* control :
         std::vector<wxWindow*>{dialog->scanXCheck, dialog->scanYCheck, dialog->scanZCheck,
                                dialog->singleParticleCheck, dialog->groupSizesText, dialog->groupVolumesText,
                                dialog->seedText, dialog->minWallText, dialog->maxWallText})
        EXPECT_FALSE(control->IsEnabled()) << control->GetLabel();
    EXPECT_FALSE(dialog->interiorPointsCheck->GetValue());
    EXPECT_TRUE(dialog->interiorPointsCheck->IsEnabled());
    EXPECT_TRUE(dialog->meshScannerCheck->IsEnabled());
    EXPECT_TRUE(dialog->meshScannerCheck->GetValue());
    EXPECT_TRUE(OkEnabled());

    // Checking interior points turns the controls round.
    CheckInterior();
    EXPECT_TRUE(dialog->seedText->IsEnabled());
    EXPECT_TRUE(dialog->spacingTexts[5]->IsEnabled());
    EXPECT_FALSE(dialog->meshScannerCheck->IsEnabled());
}

TEST_F(CreatePointCloudDialogTest, PointSizeIsReadWithThePointAndKeptWithinTheModel) {
    ScopedLcAll english("en_US.UTF-8");
    // A flat model: its Z extent counts as 1 and the estimate divides by the size squared.
    Open({0, 100, 0, 100, 5, 5});
    EXPECT_TRUE(dialog->headerLabel->GetLabel().StartsWith("Size: 100 x 100 x 0.  "));
    // With the flat Z counted as 1, 100 x 100 over 0.5 squared is 40,000, and over 1.5 squared
    // 4,444.4, shown without its fraction. An unreadable or non-positive size hides the estimate
    // as well as turning OK off.
    const struct {
        const char* text;
        bool ok;
        const char* estimate;  // null: hidden
    } cases[] = {
        // Above the flat extent as it counts (1): the estimate shows, OK stays off.
        {"2", false, "Maximum possible points: 2,500."},
        {"0.5", true, "Maximum possible points: 40,000."},
        {"1", true, "Maximum possible points: 10,000."},
        {"1.5", false, "Maximum possible points: 4,444."},
        {"0", false, nullptr},
        {"-1", false, nullptr},
        {"", false, nullptr},
        {"abc", false, nullptr},
        {"0,5", false, nullptr},  // a decimal comma is not read, whatever the locale
        {"1x", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        dialog->pointSizeText->SetValue(c.text);
        EXPECT_EQ(OkEnabled(), c.ok);
        EXPECT_EQ(dialog->estimateLabel->IsShown(), c.estimate != nullptr);
        if (c.estimate) {
            EXPECT_EQ(dialog->estimateLabel->GetLabel(), c.estimate);
        }
    }
    dialog->pointSizeText->SetValue("0.5");
    ASSERT_TRUE(OkEnabled());
    EXPECT_EQ(dialog->pointSize, 0.5);
}

TEST_F(CreatePointCloudDialogTest, GroupsFollowTheSizeAndVolumeLists) {
    Open({0, 200, 0, 100, 0, 50});
    CheckInterior();
    std::string many, manyVolumes;
    for (int i = 0; i < 255; ++i) many += "2 ", manyVolumes += "0.1 ";
    // Dropping the first entry, two characters of the sizes and four of the volumes, leaves 254 of
    // each.
    const std::string most = many.substr(2), mostVolumes = manyVolumes.substr(4);
    // Commas and blanks both separate entries, so "2,5" is two sizes against one volume and fails.
    // The lists must be of equal length, and a size below the point size of 1 or a volume of -1 or
    // 101 is refused. The sum of the volumes may pass 100, as 60 and 60 do.
    const struct {
        const char* what;
        std::string sizes, volumes;
        bool ok;
        size_t groups;
    } cases[] = {
        {"two groups", "2, 3", "30 20", true, 2},
        {"no groups", "", "", true, 0},
        {"sizes only", "2", "", false, 0},
        {"volumes only", "", "10", false, 0},
        {"one size two volumes", "2", "30 20", false, 0},
        {"a size below the point size", "0.5", "30", false, 0},
        {"a volume of 101", "2", "101", false, 0},
        {"a volume of -1", "2", "-1", false, 0},
        {"no sum check", "2,3", "60,60", true, 2},
        {"a size with a comma", "2,5", "30", false, 0},
        {"254 groups fit the material byte", most, mostVolumes, true, 254},
        {"255 do not", many, manyVolumes, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // ChangeValue sends no text event, so the lists are read when OkEnabled forces the update;
        // groupEntries is filled by then.
        dialog->groupSizesText->ChangeValue(c.sizes);
        dialog->groupVolumesText->ChangeValue(c.volumes);
        EXPECT_EQ(OkEnabled(), c.ok);
        if (c.ok) {
            EXPECT_EQ(dialog->groupEntries.size(), c.groups);
        }
    }
    dialog->groupSizesText->ChangeValue("2, 3");
    dialog->groupVolumesText->ChangeValue("30 20");
    ASSERT_TRUE(OkEnabled());
    ASSERT_EQ(dialog->groupEntries.size(), 2u);
    EXPECT_EQ(dialog->groupEntries[0].index, 0);
    EXPECT_EQ(dialog->groupEntries[0].volumePercent, 30);
    EXPECT_EQ(dialog->groupEntries[0].size, 2);
    EXPECT_EQ(dialog->groupEntries[1].index, 1);
    EXPECT_EQ(dialog->groupEntries[1].volumePercent, 20);
    EXPECT_EQ(dialog->groupEntries[1].size, 3);

    // Interior points need a scan direction.
    for (wxCheckBox* axis : {dialog->scanXCheck, dialog->scanYCheck, dialog->scanZCheck})
        axis->SetValue(false);
    EXPECT_FALSE(OkEnabled());
    dialog->scanYCheck->SetValue(true);
    EXPECT_TRUE(OkEnabled());
}

TEST_F(CreatePointCloudDialogTest, OkEndsTheDialogOnlyWhenEveryFieldTransfers) {
    Open({0, 20, 0, 20, 0, 20});
    CheckInterior();
    bool openAfterFirstPress = false;
    const auto press = [this] {
        wxCommandEvent event(wxEVT_BUTTON, wxID_OK);
        event.SetEventObject(dialog->FindWindow(wxID_OK));
        dialog->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(event);
    };
    // The lambda waits in the event queue until ShowModal runs its loop, and may refer to locals
    // because ShowModal returns only after it. The second press has to succeed, or the loop would
    // keep waiting.
    dialog->CallAfter([&] {
        dialog->pointSizeText->SetValue("2");
        dialog->seedText->ChangeValue("");  // does not transfer
        dialog->maxWallText->ChangeValue("7");
        dialog->spacingTexts[5]->ChangeValue("3");
        press();
        // An empty seed stops the first press, so the dialog must still be modal here.
        openAfterFirstPress = dialog->IsModal();
        dialog->seedText->ChangeValue("42");
        press();
    });
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    EXPECT_TRUE(openAfterFirstPress);
    EXPECT_EQ(dialog->pointSize, 2);
    EXPECT_EQ(dialog->seed, 42u);
    EXPECT_EQ(dialog->maxWallThickness, 7);
    EXPECT_EQ(dialog->outsideSpacing[5], 3);
}
