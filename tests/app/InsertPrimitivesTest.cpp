/*
 * Drives the Insert commands of an assembly page as a user would, from the menu event through the
 * modal dialog to the scene, the tree and the view. Insert sends the command, answers the dialog
 * it opens and runs the pending calls; the tests then read the scene's parts, counters and
 * selection. Volumes computed by Open CASCADE show that the typed values reached the geometry.
 * Each test starts with NewAssembly, so part numbers begin at 1, and the last one goes on to cut
 * one part from another and undo it.
 */
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <vtkImageData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "CreationDialogAnswer.h"
#include "FrameTestSupport.h"
#include "modelling/PromptForProfileDialog.h"
#include "modelling/PrimitiveDialogs.h"
#include "modelling/ProfileDialogs.h"
#include "scene/CadShape.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/ScenePanel.h"

using namespace zeblin::test;

namespace {

class InsertPrimitivesTest : public ShownFrameTest {
  protected:
    // Sends a menu command and answers the dialog it opens. The answer's template argument names
    // the dialog class expected, and its pairs give a control's id and the text to enter; controls
    // not listed keep what they show.
    template <class Dialog>
    void Insert(int command, ExpectTyped<Dialog> answer) {
        wxCommandEvent event(wxEVT_MENU, command);
        // The dialog is modal and opens inside ProcessWindowEvent, so the answer must be in place
        // before the event is sent. wxTEST_DIALOG does that, and fails the test if the expected
        // dialog does not appear.
        wxTEST_DIALOG(frame->ProcessWindowEvent(event), answer);
        RunPending();
    }
    // Walks the tree from its root with a stack of pending items. The last child pushed is visited
    // first, so a root with children A and B gives root, B, A; callers search the labels and do
    // not rely on their order.
    std::vector<std::string> TreeLabels() {
        std::vector<std::string> labels;
        wxTreeCtrl* tree = frame->sceneTree;
        std::vector<wxTreeItemId> pending{tree->GetRootItem()};
        while (!pending.empty()) {
            wxTreeItemId item = pending.back();
            pending.pop_back();
            labels.push_back(tree->GetItemText(item).utf8_string());
            // The cookie holds the position among one item's children, so each item gets its own.
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
                 child = tree->GetNextChild(item, cookie))
                pending.push_back(child);
        }
        return labels;
    }
};

TEST_F(InsertPrimitivesTest, BoxTorusAndSphereThroughTheirDialogsReachTreeAndView) {
    NewAssembly();
    Scene3D* scene = frame->GetCurrentScene();
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->sceneKind, SceneKind::Assembly);

    Insert(ID_INSERT_BOX, ExpectTyped<CreateBoxDialog>({{10004, "0"}}));
    Insert(ID_INSERT_TORUS, ExpectTyped<CreateTorusDialog>({{10004, "90"}}));
    Insert(ID_INSERT_SPHERE, ExpectTyped<CreateSphereDialog>({}));
    // Cancelled, and refused by the rule: neither changes anything.
    Insert(ID_INSERT_BOX, ExpectTyped<CreateBoxDialog>({}, wxID_CANCEL));
    // The same field took 90 above; 400 is turned down and no part is made.
    Insert(ID_INSERT_TORUS, ExpectTyped<CreateTorusDialog>({{10004, "400"}}));

    ASSERT_EQ(scene->objects.size(), 3u);
    // Still 1 after the cancelled box and the refused torus: an insert that fails uses up no
    // number.
    EXPECT_EQ(scene->boxCounter, 1);
    EXPECT_EQ(scene->torusCounter, 1);
    EXPECT_EQ(scene->sphereCounter, 1);
    const char* names[] = {"Box1", "Torus1", "Sphere1"};
    const char* kinds[] = {"Box", "Torus", "Sphere"};
    std::set<int64_t> ids;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(scene->objects[i]->partName, names[i]);
        EXPECT_EQ(scene->objects[i]->shapeKind, kinds[i]);
        ids.insert(scene->objects[i]->cadShape->GetId());
    }
    // A set drops duplicates, so a size of three means that no two parts share an id.
    EXPECT_EQ(ids.size(), 3u);
    const std::vector<std::string> labels = TreeLabels();
    for (const char* name : names)
        EXPECT_NE(std::find(labels.begin(), labels.end(), name), labels.end()) << name;

    // The view shows something besides its background.
    vtkRenderWindow* window = scene->renderer->GetRenderWindow();
    ASSERT_TRUE(window);
    vtkSmartPointer<vtkImageData> image = CaptureWindow(window);
    int dims[3];
    image->GetDimensions(dims);
    // The corner pixel stands for the background, which holds as long as no part is drawn over
    // that corner.
    const Rgb background = PixelAt(image, 0, 0);
    int lit = 0;
    // Looks at every fourth pixel in both directions, one in sixteen, which is enough to tell
    // drawn parts from an empty view.
    for (int y = 0; y < dims[1]; y += 4)
        for (int x = 0; x < dims[0]; x += 4) {
            const Rgb p = PixelAt(image, x, y);
            lit += std::tie(p.r, p.g, p.b) != std::tie(background.r, background.g, background.b);
        }
    EXPECT_GT(lit, 20);
}

// Every insert names its part from its own counter, and its source file too: the page's tree item, its
// title and the name Save Assembly As proposes are the first part's. Each part comes in unselected and
// the parts selected before stay so; picking that is on goes off, with its log line.
TEST_F(InsertPrimitivesTest, EveryInsertNamesItsPartAndSourceFileAndAddsItUnselected) {
    NewAssembly();
    Scene3D* scene = frame->GetCurrentScene();
    ASSERT_TRUE(scene);
    LogRecorder log;
    Insert(ID_INSERT_SOLID_PLATE, ExpectTyped<CreateSolidBoxDialog>({{10003, "0"}}));
    Insert(ID_INSERT_WEDGE, ExpectTyped<CreateWedgeDialog>({}));
    // Index 1 is the wedge. Selecting it between the inserts lets the check below catch both
    // faults: a later part that comes in selected, and a selection that is lost over the six
    // inserts that follow.
    scene->SetPartSelected(1, 1, false);
    Insert(ID_INSERT_CONE, ExpectTyped<CreateConeDialog>({}));
    Insert(ID_INSERT_SOLID_DISK, ExpectTyped<CreateSolidDiskDialog>({}));
    Insert(ID_INSERT_PIPE, ExpectTyped<CreatePipeDialog>({{10004, "5"}}));
    Insert(ID_INSERT_BOX, ExpectTyped<CreateBoxDialog>({}));
    // The second box in a row becomes Box2, while the torus after it is still Torus1.
    Insert(ID_INSERT_BOX, ExpectTyped<CreateBoxDialog>({}));
    Insert(ID_INSERT_TORUS, ExpectTyped<CreateTorusDialog>({{10004, "90"}}));
    std::vector<std::string> names, files, selected;
    for (const auto& object : scene->objects) {
        names.push_back(object->partName.utf8_string());
        files.push_back(object->sourceFile.GetFullName().utf8_string());
        if (object->isSelected) selected.push_back(names.back());
    }
    const std::vector<std::string> expected{"Plate1", "Wedge1", "Cone1", "Disk1",
                                            "Pipe1",  "Box1",   "Box2",  "Torus1"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(files, expected);
    EXPECT_EQ(selected, std::vector<std::string>{"Wedge1"});
    EXPECT_TRUE(scene->objects[0]->isFlat);
    ScenePanel* page = frame->GetCurrentPage();
    EXPECT_EQ(frame->sceneTree->GetItemText(page->treeItem), "Plate1");
    EXPECT_EQ(frame->GetPageTitle(page), "Plate1");
    EXPECT_EQ(scene->sceneFolder.GetFullName(), "Plate1");
    // Picking was off all along, so the inserts so far had nothing to switch off and must not log
    // it.
    for (const RecordedLogLine& line : log.Lines()) EXPECT_NE(line.text, "Picking is off.");

    // With face picking on, the insert turns it off (which also clears the selection) and says so.
    scene->SetPickingMode(PickingKind::PickFace, false, true);
    ASSERT_EQ(scene->pickingKind, PickingKind::PickFace);
    // Drops the earlier lines, so a match below can only come from the next insert or its picking
    // change.
    log.Clear();
    Insert(ID_INSERT_SPHERE, ExpectTyped<CreateSphereDialog>({}));
    EXPECT_EQ(scene->pickingKind, PickingKind::PickOff);
    EXPECT_EQ(scene->objects.back()->sourceFile.GetFullName(), "Sphere1");
    EXPECT_FALSE(scene->objects.back()->isSelected);
    std::vector<wxString> lines;
    for (const RecordedLogLine& line : log.Lines()) lines.push_back(line.text);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Picking is off."), lines.end())
        << ::testing::PrintToString(lines);
}

TEST_F(InsertPrimitivesTest, ExtrusionsAndRevolutionsShareTheObjectCounterAndKeepTheirDialogs) {
    NewAssembly();
    Scene3D* scene = frame->GetCurrentScene();
    ASSERT_TRUE(scene);
    // With the default density of 1, the mass Open CASCADE computes is the volume.
    auto volume = [](const SceneData& part) {
        GProp_GProps props;
        BRepGProp::VolumeProperties(part.shape, props);
        return props.Mass();
    };
    Insert(ID_INSERT_EXTRUSION, ExpectTyped<CreateExtrusionDialog>({{10003, "0 0\n10 0\n10 10\n0 10\n0 0"}}));
    // The kept dialog shows the outline typed before; only the length changes.
    Insert(ID_INSERT_EXTRUSION, ExpectTyped<CreateExtrusionDialog>({{10001, "5"}}));
    // A cancelled extrusion takes no number either: the revolution after it is Object3.
    Insert(ID_INSERT_EXTRUSION, ExpectTyped<CreateExtrusionDialog>({}, wxID_CANCEL));
    Insert(ID_INSERT_REVOLUTION, ExpectTyped<CreateRevolutionDialog>({{10003, "1 0\n2 0\n2 1\n1 1\n1 0"}}));
    ASSERT_EQ(scene->objects.size(), 3u);
    EXPECT_EQ(scene->objectCounter, 3);
    const char* names[] = {"Object1", "Object2", "Object3"};
    // The outline is a square of 10 by 10, area 100. The untouched length gives 10000, so it is
    // 100, and a length of 5 gives 500. The revolved unit square reaches from radius 1 to 2 with
    // height 1: pi * (4 - 1) * 1 = 3 pi.
    const double volumes[] = {10000, 500, 3 * 3.141592653589793};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(scene->objects[i]->partName, names[i]);
        EXPECT_EQ(scene->objects[i]->sourceFile.GetName(), names[i]);
        EXPECT_EQ(scene->objects[i]->shapeKind, "Object");
        EXPECT_NEAR(volume(*scene->objects[i]), volumes[i], 1e-6);
    }
    const std::vector<std::string> labels = TreeLabels();
    for (const char* name : names)
        EXPECT_NE(std::find(labels.begin(), labels.end(), name), labels.end()) << name;
}

TEST_F(InsertPrimitivesTest, ADiskCutFromAPlateThroughTheTreeAndToolsMenuUndoesInOneStep) {
    NewAssembly();
    Scene3D* scene = frame->GetCurrentScene();
    ASSERT_TRUE(scene);
    Insert(ID_INSERT_SOLID_PLATE, ExpectTyped<CreateSolidBoxDialog>({}));
    Insert(ID_INSERT_SOLID_DISK, ExpectTyped<CreateSolidDiskDialog>({{10001, "20"}}));
    ASSERT_EQ(scene->objects.size(), 2u);
    // These copies of the shared pointers keep the disk alive after the cut takes it out of the
    // scene, so the undo can be checked against the same object.
    auto plate = scene->objects[0], disk = scene->objects[1];
    // The page's item clears the selection; the plate's item selects the plate; the disk, the cutter,
    // joins it as a Shift click on its item would add it.
    frame->sceneTree->SelectItem(scene->panel->treeItem);
    RunPending();
    frame->sceneTree->SelectItem(plate->treeItem);
    RunPending();
    // The plate has to be selected first and alone, since it is the part that is cut and the disk
    // joins as the cutter.
    ASSERT_TRUE(plate->isSelected);
    ASSERT_FALSE(disk->isSelected);
    scene->SetPartSelected(disk->index, 1, true);

    wxCommandEvent difference(wxEVT_MENU, ID_DIFFERENCE);
    frame->ProcessWindowEvent(difference);
    RunPending();
    // The cut leaves the plate's own object in the scene with a new shape; no third part appears.
    ASSERT_EQ(scene->objects, std::vector<std::shared_ptr<SceneData>>{plate});
    GProp_GProps props;
    BRepGProp::VolumeProperties(plate->shape, props);
    // 18432 is the whole plate, as the check after the undo confirms. Less 800 pi, about 2513.27,
    // that leaves about 15918.73.
    EXPECT_NEAR(props.Mass(), 18432 - 800 * 3.141592653589793, 1e-6);

    wxCommandEvent undo(wxEVT_MENU, ID_UNDO);
    frame->ProcessWindowEvent(undo);
    RunPending();
    ASSERT_EQ(scene->objects.size(), 2u);
    EXPECT_EQ(scene->objects[1], disk);
    // A fresh object is needed because VolumeProperties adds to what its argument already holds;
    // reusing props would give the sum of both volumes.
    GProp_GProps restored;
    BRepGProp::VolumeProperties(plate->shape, restored);
    EXPECT_NEAR(restored.Mass(), 18432, 1e-6);
    // Nothing is left after one undo: the cut was a single entry, and the two inserts had added
    // none.
    EXPECT_TRUE(scene->undoList.empty());
}

}  // namespace
