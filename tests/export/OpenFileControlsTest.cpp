// The three boxes of the Save Assembly As dialog, as the dialog's extra-control creator makes them.
#include <gtest/gtest.h>

#include <vector>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "export/OpenFileControls.h"
#include "support/TestSupport.h"

namespace {

// The note's text as one line: it is wrapped at the width of the boxes.
wxString NoteLabel(wxStaticText* note) {
    wxString text = note->GetLabel();
    text.Replace("\n", " ");
    return text;
}

}  // namespace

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
    // The row of boxes, and the note under it.
    auto* column = dynamic_cast<wxBoxSizer*>(controls->GetSizer());
    ASSERT_TRUE(column);
    EXPECT_EQ(column->GetOrientation(), wxVERTICAL);
    ASSERT_EQ(column->GetItemCount(), 2u);
    auto* sizer = dynamic_cast<wxBoxSizer*>(column->GetItem(size_t(0))->GetSizer());
    ASSERT_TRUE(sizer);
    EXPECT_EQ(sizer->GetOrientation(), wxHORIZONTAL);
    ASSERT_EQ(sizer->GetItemCount(), 3u);
    EXPECT_EQ(column->GetItem(1)->GetWindow(), controls->note);
    ASSERT_EQ(controls->GetChildren().GetCount(), 4u);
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

// The note says, from the writers' table, which types write each part to a file of its own and which
// "Save as Text" applies to; in the Save Assembly As dialog it counts the parts that would be written,
// all of them or the selected ones.
TEST(OpenFileControlsTest, TheNoteCountsThePartsThatGoToFilesOfTheirOwn) {
    ZEBLIN_REQUIRE_DISPLAY();
    EXPECT_EQ(OpenFileControls::NoteText(3),
              "OBJ, PLY, STL: each of the 3 parts goes to a file of its own, named after the part. "
              "\"Save as Text\" applies to STL, VTK, VTP; PLY is always written binary.");
    EXPECT_TRUE(
        OpenFileControls::NoteText(1).StartsWith("OBJ, PLY, STL: one part, written to the chosen file."));

    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner");
    {
        SaveAssemblyParts parts;
        parts.all = 3;
        parts.selected = 1;
        SaveAssemblyFileDialog dialog(frame, "Save Assembly As", "/tmp", "parts.step", "*.*", parts);
        auto* controls = dynamic_cast<OpenFileControls*>(CreateOpenFileControls(&dialog));
        ASSERT_TRUE(controls && controls->note);
        EXPECT_EQ(NoteLabel(controls->note), OpenFileControls::NoteText(3));
        controls->selectedOnlyCheckBox->SetValue(true);
        wxCommandEvent ticked(wxEVT_CHECKBOX, controls->selectedOnlyCheckBox->GetId());
        ticked.SetEventObject(controls->selectedOnlyCheckBox);
        ticked.SetInt(1);
        controls->selectedOnlyCheckBox->GetEventHandler()->ProcessEvent(ticked);
        EXPECT_EQ(NoteLabel(controls->note), OpenFileControls::NoteText(1));
        controls->Destroy();
    }
    // Made for another window, the panel knows no count.
    wxWindow* plain = CreateOpenFileControls(frame);
    EXPECT_EQ(NoteLabel(dynamic_cast<OpenFileControls*>(plain)->note), OpenFileControls::NoteText(0));
    frame->Destroy();
}
