// The three boxes of the Save Assembly As dialog, as the dialog's extra-control creator makes them.
#include <gtest/gtest.h>

#include <vector>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "export/OpenFileControls.h"
#include "support/TestSupport.h"

TEST(OpenFileControlsTest, CreatorMakesThreeUncheckedTwoStateBoxesInOneRow) {
    ZEBLIN_REQUIRE_DISPLAY();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "dialog stand-in");
    wxWindow* made = CreateOpenFileControls(frame);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetParent(), frame);
    EXPECT_EQ(made->GetName(), "panel");
    auto* controls = dynamic_cast<OpenFileControls*>(made);
    ASSERT_TRUE(controls) << "the frame reads the boxes back through this cast";

    // Left to right as the sizer holds them, which is also the order of the panel's children.
    const std::vector<wxCheckBox*> boxes{controls->textCheckBox, controls->selectedOnlyCheckBox,
                                         controls->facesCheckBox};
    const char* const labels[] = {"Save as &Text", "Selected &Objects Only", "Save as &Faces"};
    auto* sizer = dynamic_cast<wxBoxSizer*>(controls->GetSizer());
    ASSERT_TRUE(sizer);
    EXPECT_EQ(sizer->GetOrientation(), wxHORIZONTAL);
    ASSERT_EQ(sizer->GetItemCount(), 3u);
    ASSERT_EQ(controls->GetChildren().GetCount(), 3u);
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(labels[i]);
        ASSERT_TRUE(boxes[i]);
        EXPECT_EQ(sizer->GetItem(i)->GetWindow(), boxes[i]);
        EXPECT_EQ(sizer->GetItem(i)->GetFlag() & wxALL, wxALL);
        EXPECT_EQ(sizer->GetItem(i)->GetBorder(), 5);
        EXPECT_EQ(controls->GetChildren()[i], boxes[i]);
        EXPECT_EQ(boxes[i]->GetLabel(), labels[i]);
        EXPECT_EQ(boxes[i]->GetName(), "check");
        EXPECT_FALSE(boxes[i]->GetValue());
        EXPECT_FALSE(boxes[i]->Is3State());
    }

    // Each box answers for its own option.
    SaveAssemblyChoice choice;
    choice.path = "kept";
    ASSERT_TRUE(ReadOpenFileControls(controls, choice));
    EXPECT_FALSE(choice.text || choice.selectedOnly || choice.faces);
    const bool states[][3] = {{true, false, false}, {false, true, false}, {false, false, true}};
    for (const auto& state : states) {
        for (size_t i = 0; i < 3; ++i) boxes[i]->SetValue(state[i]);
        ASSERT_TRUE(ReadOpenFileControls(controls, choice));
        EXPECT_EQ(choice.text, state[0]);
        EXPECT_EQ(choice.selectedOnly, state[1]);
        EXPECT_EQ(choice.faces, state[2]);
    }
    EXPECT_EQ(choice.path, "kept");

    // A control of another kind is refused and changes nothing.
    SaveAssemblyChoice other;
    EXPECT_FALSE(ReadOpenFileControls(frame, other));
    EXPECT_FALSE(ReadOpenFileControls(nullptr, other));
    frame->Destroy();
}
