/*
 * Sends the Duplicate and Split Compounds commands to a shown frame and checks what they leave in
 * the scene: part names and order, bounds, name counters and the undo list. The fixture opens an
 * assembly, AddPart fills it with shapes as if loaded from files, SetPartSelected marks parts by
 * index, and Command then acts on that selection. Names() reads the part list in order, so one
 * comparison covers naming and position. The last test takes the user's way instead, through a
 * dialog, mouse picks and a key, and ends in a join.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>
#include <vtkCoordinate.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "FrameTestSupport.h"
#include "base/TextEntryPrompt.h"
#include "modelling/PrimitiveDialogs.h"
#include "modelling/PromptForProfileDialog.h"
#include "scene/CadObject.h"
#include "scene/CadShape.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"

using namespace zeblin::test;

namespace {

class DuplicateCommandsTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        // The base set-up can return without a frame; NewAssembly needs one, so scene stays null
        // then.
        if (!frame) return;
        scene = NewAssembly();
        ASSERT_TRUE(scene);
    }
    // A part of the kind showing the shape, added as a loaded part named name.
    std::shared_ptr<SceneData> AddPart(const TopoDS_Shape& shape, const char* kind, const char* name) {
        // Shape, kind and file are set before the part enters the scene. partName is not set here:
        // the tests read name back from it, so it comes from sourceFile.
        auto part = std::make_shared<SceneData>(scene);
        MakeCadObject(*part, shape);
        part->shapeKind = kind;
        part->sourceFile = wxFileName(wxFileName::GetTempDir(), name);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and so do not
        // compile in a function that returns one.
        EXPECT_TRUE(scene->AddSceneData(part, false));
        return part;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& part : scene->objects) names.push_back(part->partName.utf8_string());
        return names;
    }

    Scene3D* scene = nullptr;
};

// Spans x0 to x0 + dx in x and 0 to 4 in y and z, so Box(10, 2) ends at x = 12, where its copy is
// expected.
TopoDS_Shape Box(double x0, double dx) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x0, 0, 0), dx, 4, 4).Shape();
}

}  // namespace

TEST_F(DuplicateCommandsTest, CopiesLieBesideTheirPartsNamedAfterTheirKind) {
    auto torus = AddPart(Box(0, 6), "Torus", "Torus1");
    auto disk = AddPart(Box(10, 2), "Disk", "Disk1");
    // A face in the plane x = 20 has no extent in x. Moving the copy by the part's width therefore
    // moves it by 0.
    auto flat = AddPart(BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(20, 0, 0), gp_Dir(1, 0, 0)), 0, 4, 0, 4).Face(),
                        "Plate", "Plate1");
    // The parts were added under ready names, so the counters are set by hand to match them; the
    // next torus is then number 2.
    scene->torusCounter = 1;
    scene->diskCounter = 1;
    scene->plateCounter = 1;
    // xmin is the upper x bound of the part: 0 + 6, 10 + 2 and 20 + 0. The disk's copy takes the
    // general name Object1, which raises objectCounter to 1 and leaves diskCounter at 1.
    struct Case {
        std::shared_ptr<SceneData> part;
        const char* name;
        double xmin;
    } cases[] = {{torus, "Torus2", 6}, {disk, "Object1", 12}, {flat, "Plate2", 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = scene->objects.size();
        // Duplicate leaves neither the part nor its copy selected, so the next round starts with
        // an empty selection and adds exactly one part.
        scene->SetPartSelected(c.part->index, 1, false);
        Command(ID_DUPLICATE);
        ASSERT_EQ(scene->objects.size(), before + 1);
        const auto copy = scene->objects.back();
        EXPECT_EQ(copy->partName, c.name);
        // Both sides go through wxFileName::GetPath, so a trailing separator in the temporary
        // folder's spelling makes no difference.
        EXPECT_EQ(copy->sourceFile.GetPath(), wxFileName::DirName(wxFileName::GetTempDir()).GetPath());
        EXPECT_NEAR(copy->bounds[0], c.xmin, 1e-6);
        EXPECT_NEAR(copy->bounds[1] - copy->bounds[0], c.part->bounds[1] - c.part->bounds[0], 1e-6);
        EXPECT_NE(copy->cadShape->GetId(), c.part->cadShape->GetId());
        EXPECT_FALSE(c.part->isSelected);
        EXPECT_FALSE(copy->isSelected);
    }
    EXPECT_EQ(scene->diskCounter, 1);
    EXPECT_EQ(scene->objectCounter, 1);
    EXPECT_TRUE(scene->undoList.empty());
}

TEST_F(DuplicateCommandsTest, PartsAreCopiedLatestSelectionFirst) {
    AddPart(Box(0, 1), "Box", "Gear");
    AddPart(Box(10, 1), "Cone", "Shaft");
    AddPart(Box(20, 1), "Wedge", "Hub");
    // Selected in the order 0, 1, 2 and copied in the order 2, 1, 0. The copies are named after
    // shapeKind, not after the part, so Hub gives Wedge1.
    for (int index : {0, 1, 2}) scene->SetPartSelected(index, 1, false);
    Command(ID_DUPLICATE);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Gear", "Shaft", "Hub", "Wedge1", "Cone1", "Box1"}));
    // Index 3 holds the copy of Hub, at 20 + 1 = 21; index 5 holds the copy of Gear, at 0 + 1 = 1.
    EXPECT_NEAR(scene->objects[3]->bounds[0], 21, 1e-6);
    EXPECT_NEAR(scene->objects[5]->bounds[0], 1, 1e-6);
}

TEST_F(DuplicateCommandsTest, NothingSelectedWarnsAndChangesNothing) {
    AddPart(Box(0, 1), "Box", "Box1");
    AddPart(Box(10, 1), "Box", "Box2");
    for (int id : {ID_DUPLICATE, ID_SPLIT_COMPOUNDS}) {
        SCOPED_TRACE(id);
        // A new recorder in each round, so that the count of one message belongs to this command
        // alone.
        MessageRecorder boxes;
        Command(id);
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text, "No objects selected.");
        EXPECT_EQ(boxes.Messages()[0].caption, "Warning");
        EXPECT_EQ(scene->objects.size(), 2u);
    }
}

TEST_F(DuplicateCommandsTest, SplitCompoundsReplacesTheCompoundByItsSolids) {
    // These take the names Object1 to Object3; with the counter at 3 the split solids must
    // continue at Object4.
    for (const char* name : {"Object1", "Object2", "Object3"}) AddPart(Box(0, 1), "Object", name);
    scene->objectCounter = 3;
    TopoDS_Compound three;
    BRep_Builder builder;
    builder.MakeCompound(three);
    for (double x : {10.0, 20.0, 30.0}) builder.Add(three, Box(x, 2));
    auto compound = AddPart(three, "Object", "Assembly");
    auto solid = AddPart(Box(50, 1), "Box", "Box1");

    // A selection that also holds a plain solid changes nothing.
    scene->SetPartSelected(compound->index, 1, false);
    // Selecting adds to the selection, so the compound and the solid are now both selected.
    scene->SetPartSelected(solid->index, 1, false);
    {
        MessageRecorder boxes;
        Command(ID_SPLIT_COMPOUNDS);
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text,
                  "SplitCompound failed: All shapes must be compounds or compound solids.");
        EXPECT_EQ(scene->objects.size(), 5u);
        EXPECT_EQ(scene->objectCounter, 3);
    }

    // The refused command has dropped the selection: with only the compound selected again, the
    // solid no longer stands in the way.
    scene->SetPartSelected(compound->index, 1, false);
    Command(ID_SPLIT_COMPOUNDS);
    // The compound leaves index 3, Box1 moves up into its place, and the three solids are appended
    // at 4 to 6.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Object1", "Object2", "Object3", "Box1", "Object4",
                                                 "Object5", "Object6"}));
    ASSERT_EQ(scene->undoList.size(), 1u);
    EXPECT_EQ(scene->undoList[0].name, "Delete");
    // The snapshot holds the same object that was in the scene, not a copy of it.
    EXPECT_EQ(scene->undoList[0].snapshots[0].object, compound);
    for (int i = 4; i < 7; ++i) {
        EXPECT_EQ(scene->objects[i]->shapeKind, "Object");
        EXPECT_NEAR(scene->objects[i]->bounds[0], 10.0 * (i - 3), 1e-6);  // in place
        // The solids take consecutive ids in list order: for i = 4, 5, 6 the counter less 2, 1 and
        // 0, so the last solid has the newest id.
        EXPECT_EQ(scene->objects[i]->cadShape->GetId(), scene->shapeIdCounter - (6 - i));
    }
}

// As a user: a plate through its dialog, Duplicate from the menu, then two face picks with the mouse
// and "j" with spacing 0 put the first plate onto the second.
TEST_F(DuplicateCommandsTest, DuplicatedPlateJoinsOntoItsCopyThroughPicksAndTheKey) {
    wxCommandEvent insert(wxEVT_MENU, ID_INSERT_SOLID_PLATE);
    // The dialog is modal and would hold up the event call; the expectation closes it with OK,
    // leaving its fields as they were filled.
    wxTEST_DIALOG(frame->ProcessWindowEvent(insert), wxExpectDismissableModal<CreateSolidBoxDialog>(wxID_OK));
    RunPending();
    ASSERT_EQ(scene->objects.size(), 1u);
    Command(ID_DUPLICATE);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Plate1", "Plate2"}));
    std::vector<std::string> labels;
    wxTreeCtrl* tree = frame->sceneTree;
    wxTreeItemIdValue cookie;
    const wxTreeItemId page = scene->panel->treeItem;
    for (wxTreeItemId item = tree->GetFirstChild(page, cookie); item.IsOk();
         item = tree->GetNextChild(page, cookie))
        labels.push_back(tree->GetItemText(item).utf8_string());
    EXPECT_EQ(labels, (std::vector<std::string>{"Plate1", "Plate2"}));

    auto plate1 = scene->objects[0], plate2 = scene->objects[1];
    EXPECT_NEAR(plate2->bounds[0], plate1->bounds[1], 1e-6);  // side by side
    // Seen from +z, the top faces look at the camera, and the two plates lie side by side without
    // hiding each other.
    scene->SetViewDirection(0, 0, 1, true);
    scene->SetPickingMode(PickingKind::PickFace, true, true);
    auto click = [&](const SceneData& plate) {
        vtkNew<vtkCoordinate> at;
        at->SetCoordinateSystemToWorld();
        // The centre of the top face, since bounds[5] is the upper z bound; the renderer turns
        // this world point into the pixel to click.
        at->SetValue(plate.center[0], plate.center[1], plate.bounds[5]);
        const double* pixel = at->GetComputedDoubleDisplayValue(scene->renderer);
        // The position is set before the press and kept for the release, so the pair is a click
        // and not a drag.
        scene->interactor->SetEventInformation(static_cast<int>(pixel[0]), static_cast<int>(pixel[1]), 0, 0);
        scene->interactor->InvokeEvent(vtkCommand::LeftButtonPressEvent, nullptr);
        scene->interactor->InvokeEvent(vtkCommand::LeftButtonReleaseEvent, nullptr);
        RunPending();
    };
    click(*plate1);
    click(*plate2);
    ASSERT_TRUE(scene->previousPick.valid);
    ASSERT_TRUE(scene->currentPick.valid);
    EXPECT_EQ(scene->previousPick.object, plate1);
    EXPECT_EQ(scene->currentPick.object, plate2);

    std::vector<wxString> asked;
    // The replacement holds a reference to the local list asked, so the former prompt is put back
    // as soon as the key has been handled.
    TextEntryPrompt previous = SetTextEntryPrompt(
        [&](wxWindow*, const wxString&, const wxString& caption, const wxString&, bool, wxString& answer) {
            asked.push_back(caption);
            answer = "0";
            return true;
        });
    scene->OnChar('j');
    SetTextEntryPrompt(previous);
    RunPending();
    EXPECT_EQ(asked, std::vector<wxString>{"Object Spacing"});
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(plate1->bounds[i], plate2->bounds[i], 1e-6) << i;
    // The join is the one entry: neither inserting the plate nor duplicating it has left anything
    // to undo.
    ASSERT_EQ(scene->undoList.size(), 1u);
    EXPECT_EQ(scene->undoList[0].name, "Join");
}
