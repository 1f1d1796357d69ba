/*
 * Drives the frame's part commands (delete, colour, select by group, boolean operations, undo)
 * through real menu and key events and checks what they leave in the scene. A test builds an
 * assembly of identical squares, sets the selection, sends a command id and then compares part
 * pointers, selection and undo entries. Dialogs and message boxes are answered or recorded by
 * scoped objects, so one of these has to exist before the command that opens the dialog or box
 * runs. Parts are compared by pointer because their geometry is the same.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <wx/colordlg.h>
#include <wx/testing.h>
#include <wx/textdlg.h>

#include "FrameTestSupport.h"
#include "base/FrameEvents.h"
#include "modelling/PromptForProfileDialog.h"
#include "scene/EditAction.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

using namespace zeblin::test;

namespace {

// A unit square of two triangles at x0 in the plane z = 0 (four points).
vtkSmartPointer<vtkPolyData> Square(double x0) {
    vtkNew<vtkPoints> points;
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners) points->InsertNextPoint(x0 + c[0], c[1], 0);
    vtkNew<vtkCellArray> triangles;
    // Both triangles use the diagonal from corner 0 to corner 2 and run the same way round, so
    // their normals agree and only four points are needed.
    const vtkIdType a[3] = {0, 1, 2}, b[3] = {0, 2, 3};
    triangles->InsertNextCell(3, a);
    triangles->InsertNextCell(3, b);
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    poly->SetPoints(points);
    poly->SetPolys(triangles);
    return poly;
}

// Answers the frame's colour and group-name dialogs and records what they showed.
class PartDialogScript {
  public:
    // Installs itself as the frame's dialog prompt and keeps the prompt that was there before.
    // Scripts therefore have to end in the reverse order of their creation, which is why the tests
    // put a cancelling script in a block of its own.
    explicit PartDialogScript(int answer, wxColour colour = wxColour(), wxString text = wxString())
        : answer_(answer), colour_(colour), text_(std::move(text)) {
        // The handler captures this, so the script must stay at its address until its destructor
        // takes the handler out again.
        previous_ = ZeblinFrame::SetPartDialogPrompt([this](wxDialog* dialog) {
            shown.push_back(dialog);
            if (auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog)) {
                // The offered value is read before SetValue overwrites it.
                offered.push_back(entry->GetValue());
                captions.push_back(entry->GetTitle());
                entry->SetValue(text_);
            }
            // The colour is put into the dialog whatever the answer is, so a cancelled run shows
            // that the frame goes by the answer and not by the data in the dialog.
            if (auto* colours = dynamic_cast<wxColourDialog*>(dialog))
                colours->GetColourData().SetColour(colour_);
            return answer_;
        });
    }
    ~PartDialogScript() { ZeblinFrame::SetPartDialogPrompt(std::move(previous_)); }
    // Grows with each dialog, while offered and captions grow only with text entry dialogs. The
    // tests just count these pointers, and nothing here keeps the dialogs alive.
    std::vector<wxDialog*> shown;
    std::vector<wxString> offered, captions;

  private:
    int answer_;
    wxColour colour_;
    wxString text_;
    ZeblinFrame::PartDialogPrompt previous_;
};

class SolidCommandsTest : public ShownFrameTest {
  protected:
    // A new assembly page with mesh parts p0, p1, ... in the given groups.
    Scene3D* Assembly(const std::vector<wxString>& groups) {
        // The geometry comes from memory and the .stl names only tell the parts apart. Pending
        // events are run before the scene is handed back, so a test starts from a settled frame.
        Scene3D* scene = NewAssembly();
        for (size_t i = 0; i < groups.size(); ++i) {
            auto part = std::make_shared<SceneData>(scene);
            part->InitFromPointSet(Square(0));
            part->sourceFile = wxFileName("/data/p" + std::to_string(i) + ".stl");
            part->groupName = groups[i];
            // A function that returns a value cannot use the ASSERT macros, so a part that is
            // refused is reported and the loop goes on.
            EXPECT_TRUE(scene->AddSceneData(part, false));
        }
        RunPending();
        return scene;
    }
    // Sends the command as a menu event and then runs what it queued, so the caller can check the
    // result at once.
    void Run(int command) {
        wxCommandEvent event(wxEVT_MENU, command);
        frame->ProcessWindowEvent(event);
        RunPending();
    }
    static std::vector<int> Selected(Scene3D* scene) {
        std::vector<int> indices;
        scene->GetSelectedIndices(indices);
        return indices;
    }
};

}  // namespace

TEST_F(SolidCommandsTest, DeleteGoesFromTheLastSelectedIndexAndEachDeletionUndoes) {
    Scene3D* scene = Assembly({"", "", "", "", "", ""});
    // A copy of the list: it holds the removed parts alive and remembers their first order for the
    // checks below.
    const auto parts = scene->objects;
    {
        MessageRecorder boxes;
        Run(ID_DELETE);
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text, "No objects selected.");
        EXPECT_EQ(boxes.Messages()[0].kind, MessageKind::Warning);
    }
    // Parts 2 and 5 of six are selected. Taking 5 first leaves index 2 valid; taking 2 first would
    // leave five parts, and index 5 would point past the end. The undo list shows the order: part
    // 5, then part 2.
    scene->SetPartSelected(2, 1, false);
    scene->SetPartSelected(5, 1, false);
    Run(ID_DELETE);
    ASSERT_EQ(scene->objects.size(), 4u);
    ASSERT_EQ(scene->undoList.size(), 2u);
    EXPECT_EQ(scene->undoList[0].snapshots[0].object, parts[5]);
    EXPECT_EQ(scene->undoList[1].snapshots[0].object, parts[2]);
    EXPECT_TRUE(Selected(scene).empty());

    // The newest entry is undone first and a part comes back at the end of the list: 0, 1, 3, 4
    // gains part 2 at index 4 and then part 5 at index 5.
    Run(ID_UNDO);
    Run(ID_UNDO);
    ASSERT_EQ(scene->objects.size(), 6u);
    EXPECT_EQ(scene->objects[4], parts[2]);
    EXPECT_EQ(scene->objects[5], parts[5]);
    EXPECT_TRUE(scene->undoList.empty());
}

// The key Delete in the view: the part at the view's selected index goes, once, and the key is used up
// before the Object menu's shortcut of the same key; without a selected part the view leaves the key
// to the menu, as it does every key it has no use for.
TEST_F(SolidCommandsTest, DeleteInTheViewTakesTheKeyOnlyForASelectedPart) {
    Scene3D* scene = Assembly({"", "", ""});
    wxVTKRenderWindowInteractor* host = ReadyView(scene);
    ASSERT_TRUE(host);
    const auto parts = scene->objects;
    // Hands a character event straight to the view's handler. The result is true when the view
    // used the key up and false when it let it pass on.
    auto type = [&](int code) {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = code;
        key.SetEventObject(host);
        return host->GetEventHandler()->ProcessEvent(key);
    };
    EXPECT_FALSE(type(WXK_DELETE)) << "nothing selected";
    EXPECT_EQ(scene->objects.size(), 3u);
    EXPECT_FALSE(type('q')) << "no key of the view";

    scene->SelectPart(1, true, false, false);
    EXPECT_TRUE(type(WXK_DELETE));
    ASSERT_EQ(scene->objects.size(), 2u);
    EXPECT_EQ(scene->objects[0], parts[0]);
    EXPECT_EQ(scene->objects[1], parts[2]);
    ASSERT_EQ(scene->undoList.size(), 1u);
    EXPECT_TRUE(type('n')) << "keys the view acts on are used up";
    EXPECT_TRUE(type('c')) << "so is the first of two";
    // The same key as above, sent this time right after one the view used, still has to pass
    // through.
    EXPECT_FALSE(type('q')) << "a second key the view has no use for is not";
}

TEST_F(SolidCommandsTest, SetObjectColorColoursAndDeselectsTheSelectedParts) {
    Scene3D* scene = Assembly({"", "", ""});
    scene->SetPartSelected(0, 1, false);
    scene->SetPartSelected(2, 1, false);
    {
        // Cancelling has to leave both colour and selection alone; the second run below relies on
        // parts 0 and 2 still being selected.
        PartDialogScript cancel(wxID_CANCEL, *wxRED);
        Run(ID_SET_OBJECT_COLOR);
        ASSERT_EQ(cancel.shown.size(), 1u);
        EXPECT_EQ(Selected(scene), (std::vector<int>{0, 2}));
        // The fourth component is 0 while a part has no colour set by the command and becomes 1
        // with it, as the checks below show.
        EXPECT_EQ(scene->objects[0]->color[3], 0);
    }
    PartDialogScript red(wxID_OK, wxColour(255, 0, 0));
    Run(ID_SET_OBJECT_COLOR);
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        // Components of 0 to 255 are stored as 0 to 1, so 255, 0, 0 becomes 1, 0, 0.
        const double* c = scene->objects[i]->color;
        EXPECT_EQ((std::vector<double>{c[0], c[1], c[2], c[3]}), (std::vector<double>{1, 0, 0, 1}));
    }
    EXPECT_EQ(scene->objects[1]->color[3], 0);
    EXPECT_TRUE(Selected(scene).empty());
}

TEST_F(SolidCommandsTest, SelectByGroupNameMatchesTheWholeNameWithItsCase) {
    Scene3D* scene = Assembly({"wall", "Wall", "", "wall"});
    // Part 1 is selected beforehand so that a cancelled dialog has a selection to keep. Its group
    // is "Wall", yet the dialog is expected to open with an empty text.
    scene->SetPartSelected(1, 1, false);
    {
        PartDialogScript cancel(wxID_CANCEL, wxColour(), "wall");
        Run(ID_SELECT_BY_GROUP_NAME);
        EXPECT_EQ(Selected(scene), std::vector<int>{1});
        ASSERT_EQ(cancel.offered.size(), 1u);
        EXPECT_EQ(cancel.offered[0], "");
        EXPECT_EQ(cancel.captions[0], "Select Objects by Group Name");
    }
    struct Case {
        const char* text;
        std::vector<int> selected;
    };
    // An accepted name replaces the selection. "wall" takes parts 0 and 3 but not "Wall", the
    // empty text takes the part without a group, and the prefix "wal" matches nothing and clears
    // what the case before had selected.
    for (const Case& c : {Case{"wall", {0, 3}}, Case{"", {2}}, Case{"wal", {}}}) {
        SCOPED_TRACE(c.text);
        PartDialogScript answer(wxID_OK, wxColour(), c.text);
        Run(ID_SELECT_BY_GROUP_NAME);
        EXPECT_EQ(Selected(scene), c.selected);
    }
}

TEST_F(SolidCommandsTest, BooleanCommandsNeedTwoPartsAndUniteMeshes) {
    Scene3D* scene = Assembly({"", ""});
    scene->SetPartSelected(0, 1, false);
    {
        MessageRecorder boxes;
        for (int command : {ID_DIFFERENCE, ID_DIFFERENCE_CUT_ONLY, ID_INTERSECT, ID_UNION}) {
            // Selected anew for each command, so that it starts from exactly one part whatever the
            // command before did to the selection.
            scene->SetPartSelected(0, 1, false);
            Run(command);
        }
        ASSERT_EQ(boxes.Messages().size(), 4u);
        for (const auto& box : boxes.Messages()) EXPECT_EQ(box.text, "Not enough objects selected.");
    }
    EXPECT_EQ(scene->objects.size(), 2u);
    // The two squares share their four points.
    auto kept = scene->objects[1];
    scene->SetPartSelected(0, 1, false);
    scene->SetPartSelected(1, 1, false);
    Run(ID_UNION);
    ASSERT_EQ(scene->objects, std::vector<std::shared_ptr<SceneData>>{kept});
    // Coincident points are merged, 4 + 4 becoming 4, while the triangles of both squares stay, 2
    // + 2 making 4. The result lives in the part that was last in the list.
    EXPECT_EQ(kept->pointCount, 4);
    EXPECT_EQ(kept->dataSet->GetNumberOfCells(), 4);
    ASSERT_EQ(scene->undoList.size(), 2u);
    EXPECT_EQ(scene->undoList[0].name, "MultiDel");
    EXPECT_EQ(scene->undoList[1].name, "Union");
    // A single undo takes back both entries, the removal of the first part and the change to the
    // second, unlike the separate deletions in the first test.
    Run(ID_UNDO);
    EXPECT_EQ(scene->objects.size(), 2u);
    EXPECT_EQ(kept->dataSet->GetNumberOfCells(), 2);
}
