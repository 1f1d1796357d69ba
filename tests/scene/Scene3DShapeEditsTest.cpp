/*
 * Exercises the operations that change CAD parts of an assembly: repairing, splitting faces and
 * surfaces, and joining two picked faces. Scenes are filled with 10-unit boxes, so areas, face
 * counts and positions can be worked out by hand. Repair and the splits act on the selected parts,
 * so those tests call SetPartSelected first, while a join reads previousPick and currentPick,
 * which Pick fills. Most tests then look at the undo list, which must grow only when a part really
 * changed. Prompts and message boxes are replaced by recorders that work for as long as they are
 * in scope.
 */
#include <clocale>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>

#include "base/TextEntryPrompt.h"
#include "modelling/AlgoPrecision.h"
#include "scene/CadObject.h"
#include "scene/CadShape.h"
#include "scene/SceneObjectsTestSupport.h"

using namespace zeblin::test;
using namespace zeblin::test::objects;

namespace {

int FaceCount(const TopoDS_Shape& shape) {
    int count = 0;
    // The explorer visits occurrences, so a face shared by two solids would count twice. For a
    // single box this equals the number of distinct faces.
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) ++count;
    return count;
}

// Answers the text entry prompt and records what it was asked.
class PromptAnswer {
  public:
    PromptAnswer(bool ok, const wxString& text) {
        // The lambda captures this, so the object must stay alive and in place while the prompt is
        // installed. The destructor puts the previous prompt back, which lets tests use one
        // PromptAnswer after another in separate blocks.
        previous_ =
            SetTextEntryPrompt([this, ok, text](wxWindow*, const wxString& message, const wxString& caption,
                                                const wxString& initial, bool numeric, wxString& answer) {
                // One string holds the whole question, such as "Object
                // Spacing|Spacing:|0.0|numeric", so a single comparison checks all of its parts.
                asked.push_back(caption + "|" + message + "|" + initial + (numeric ? "|numeric" : ""));
                answer = text;
                return ok;
            });
    }
    ~PromptAnswer() { SetTextEntryPrompt(previous_); }
    std::vector<wxString> asked;

  private:
    TextEntryPrompt previous_;
};

class ShapeEditsTest : public SceneObjectsFixture {
  protected:
    // An assembly holding a 10-unit box at x0 for every entry (a mesh line for a negative one).
    Scene3D* MakeAssembly(const std::vector<double>& boxes) {
        Scene3D* scene = MakeScene(SceneKind::Assembly);
        for (double x0 : boxes) {
            std::shared_ptr<SceneData> part;
            // The sign only selects the kind of part, so a box cannot be placed at a negative x
            // with this helper.
            if (x0 < 0) {
                part = MakeObject(scene, "line.stl", MakeLine(3));
            } else {
                part = std::make_shared<SceneData>(scene);
                // The box spans x0 to x0 + 10 in x and 0 to 10 in y and z, so entries 0 and 20
                // leave a gap of 10 between the boxes.
                MakeCadObject(*part, BRepPrimAPI_MakeBox(gp_Pnt(x0, 0, 0), 10, 10, 10).Shape());
                part->sourceFile = wxFileName("/data/box.step");
            }
            EXPECT_TRUE(scene->AddSceneData(part, false));
        }
        return scene;
    }
    // The pick of the box part's face centred at (x, y, z) with the given normal.
    static PickedFace Pick(const std::shared_ptr<SceneData>& part, double x, double y, double z, double nx,
                           double ny, double nz) {
        PickedFace pick;
        // Finds the face by its centroid, since ids are not known beforehand. If no face has its
        // centre within 1e-6 of the point, subShapeId keeps its default and the pick is still
        // marked valid, so the coordinates must be exact.
        for (int64_t id : part->cadShape->GetIdsOfType(TopAbs_FACE)) {
            GProp_GProps props;
            BRepGProp::SurfaceProperties(part->cadShape->GetSubShape(id), props);
            if (props.CentreOfMass().Distance(gp_Pnt(x, y, z)) < 1e-6) pick.subShapeId = id;
        }
        pick.object = part;
        // This is the id at the time of the call. Repair gives a part a new one, so a pick made
        // before it carries the old id.
        pick.shapeId = part->cadShape->GetId();
        pick.centre[0] = x, pick.centre[1] = y, pick.centre[2] = z;
        pick.normal[0] = nx, pick.normal[1] = ny, pick.normal[2] = nz;
        pick.valid = true;
        return pick;
    }
};

}  // namespace

TEST_F(ShapeEditsTest, WithoutASelectedPartEachOperationWarns) {
    Scene3D* scene = MakeAssembly({0});
    const AlgoPrecision precision;
    const std::function<bool()> operations[] = {
        [&] { return scene->Repair(&precision); },
        [&] { return scene->SplitFaces(25); },
        [&] { return scene->SplitSurfaces(90); },
    };
    for (size_t i = 0; i < std::size(operations); ++i) {
        SCOPED_TRACE(i);
        // A new recorder in each round means that the single message belongs to this operation.
        MessageRecorder boxes;
        EXPECT_FALSE(operations[i]());
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text, "No objects selected.");
        EXPECT_EQ(boxes.Messages()[0].caption, "Warning");
        EXPECT_TRUE(scene->undoList.empty());
    }
    // Other kinds of scene: nothing at all.
    Scene3D* steps = MakeScene(SceneKind::TimeSeries);
    MessageRecorder boxes;
    EXPECT_FALSE(steps->Repair(&precision));
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(ShapeEditsTest, RepairRecordsEachRepairedPartAndGivesItANewId) {
    Scene3D* scene = MakeAssembly({0, 20});
    scene->SetPartSelected(0, 1, false);
    scene->SetPartSelected(1, 1, false);
    // Read before the repair, because the new ids are counted from here: the part selected last
    // gets counter + 1 and the other counter + 2.
    const int64_t counter = scene->shapeIdCounter;
    const auto shape0 = scene->objects[0]->cadShape;
    const AlgoPrecision precision;
    EXPECT_TRUE(scene->Repair(&precision));
    ASSERT_EQ(scene->undoList.size(), 2u);
    EXPECT_EQ(scene->undoList[0].name, "Repair");
    // Latest selection first.
    EXPECT_EQ(scene->undoList[0].snapshots[0].object, scene->objects[1]);
    EXPECT_EQ(scene->undoList[1].snapshots[0].object, scene->objects[0]);
    EXPECT_EQ(scene->objects[1]->cadShape->GetId(), counter + 1);
    EXPECT_EQ(scene->objects[0]->cadShape->GetId(), counter + 2);
    EXPECT_EQ(scene->objects[0]->cadShape, shape0);  // sound: the same shape
    for (const auto& part : scene->objects) EXPECT_FALSE(part->isSelected);
}

TEST_F(ShapeEditsTest, RepairAndSplitStartByResettingThePartPropertiesAndPicking) {
    // The shapes change under the picks and the part property dialogs, so both start again.
    const AlgoPrecision precision;
    const std::function<bool(Scene3D*)> operations[] = {
        [&](Scene3D* scene) { return scene->Repair(&precision); },
        [](Scene3D* scene) { return scene->SplitFaces(1e9); },
    };
    for (const auto& operation : operations) {
        Scene3D* scene = MakeAssembly({0});
        scene->SetPickingMode(PickingKind::PickFace, false, true);
        ASSERT_EQ(scene->pickingKind, PickingKind::PickFace);
        scene->SetPartSelected(0, 1, false);
        // The result is ignored because only the reset matters. An area of 1e9 is far above the
        // 100 of a box face, yet picking still has to be switched off.
        operation(scene);
        EXPECT_EQ(scene->pickingKind, PickingKind::PickOff);
    }
}

TEST_F(ShapeEditsTest, AFailingPartStopsTheLoopAndPushesNoRecord) {
    Scene3D* scene = MakeAssembly({0, -1});
    scene->SetPartSelected(0, 1, false);
    scene->SetPartSelected(1, 1, false);  // the mesh, selected last, comes first and fails
    const int64_t id = scene->objects[0]->cadShape->GetId();
    const AlgoPrecision precision;
    EXPECT_FALSE(scene->Repair(&precision));
    EXPECT_TRUE(scene->undoList.empty());
    // The unchanged id shows that the loop ended before it reached the box. The selection is
    // cleared all the same, so the box has to be selected again for the next step.
    EXPECT_EQ(scene->objects[0]->cadShape->GetId(), id);
    EXPECT_FALSE(scene->objects[0]->isSelected);

    // A failed subdivision shows its box and records nothing either.
    scene->SetPartSelected(0, 1, false);
    MessageRecorder boxes;
    // Only the box is selected now, so the failure comes from the value 400 and not from the mesh
    // part.
    EXPECT_FALSE(scene->SplitSurfaces(400));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "SplitSurface failed: Subdivision failed");
    EXPECT_TRUE(scene->undoList.empty());
}

TEST_F(ShapeEditsTest, SplitFacesRecordsThePartAndUndoBringsItsFacesBack) {
    Scene3D* scene = MakeAssembly({0});
    scene->SetPartSelected(0, 1, false);
    EXPECT_TRUE(scene->SplitFaces(25));
    ASSERT_EQ(scene->undoList.size(), 1u);
    EXPECT_EQ(scene->undoList[0].name, "Split Faces");
    const auto part = scene->objects[0];
    // Each of the six faces has an area of 100 and is divided into four pieces of 25, which makes
    // 24.
    EXPECT_EQ(FaceCount(part->shape), 24);
    // The part's actor shows the divided shape.
    EXPECT_EQ(part->actor->GetMapper()->GetInput()->GetNumberOfCells(), part->dataSet->GetNumberOfCells());
    scene->Undo(false);
    EXPECT_EQ(FaceCount(scene->objects[0]->shape), 6);
}

TEST_F(ShapeEditsTest, JoinAsksForTheSpacingAndRecordsOnlyAMove) {
    Scene3D* scene = MakeAssembly({0, 20});
    const auto a = scene->objects[0], b = scene->objects[1];
    // Box b spans x from 20 to 30, so its top centre is (25, 5, 10). The bottom of a faces down at
    // (5, 5, 0), opposite in direction to b's top.
    const PickedFace bTop = Pick(b, 25, 5, 10, 0, 0, 1);
    const PickedFace aBottom = Pick(a, 5, 5, 0, 0, 0, -1), aSide = Pick(a, 10, 5, 5, 1, 0, 0);

    {  // One pick: nothing is asked.
        PromptAnswer answer(true, "0");
        // previousPick has not been set yet, so there is no second face to join.
        scene->currentPick = bTop;
        scene->JoinFaces(false);
        EXPECT_TRUE(answer.asked.empty());
    }
    {  // Cancel keeps both picks.
        PromptAnswer answer(false, "");
        scene->previousPick = aBottom;
        scene->currentPick = bTop;
        scene->JoinFaces(false);
        EXPECT_EQ(answer.asked, std::vector<wxString>{"Object Spacing|Spacing:|0.0|numeric"});
        EXPECT_TRUE(scene->previousPick.valid);
        EXPECT_TRUE(scene->currentPick.valid);
        EXPECT_TRUE(scene->undoList.empty());
        EXPECT_NEAR(a->bounds[0], 0, 1e-9);
    }
    {  // A join that cannot be made (two faces of one part) records nothing, the picks go.
        PromptAnswer answer(true, "0");
        scene->previousPick = aBottom;
        // Both picks lie on a. The prompt is answered with OK, so unlike after Cancel the picks
        // are used up even though nothing moved.
        scene->currentPick = aSide;
        scene->JoinFaces(false);
        EXPECT_TRUE(scene->undoList.empty());
        EXPECT_FALSE(scene->previousPick.valid);
        EXPECT_FALSE(scene->currentPick.valid);
        EXPECT_FALSE(scene->previousPick.object);
    }
    {  // OK: a's bottom 2.5 above b's top, one "Join" record, both picks gone.
        // The blanks around the number must not make it invalid.
        PromptAnswer answer(true, " 2.5 ");
        scene->previousPick = aBottom;
        scene->currentPick = bTop;
        scene->JoinFaces(false);
        ASSERT_EQ(scene->undoList.size(), 1u);
        EXPECT_EQ(scene->undoList[0].name, "Join");
        // The part of the previous pick moves and its face centre lands over the other one: x goes
        // from 5 to 25, so the lower x bound goes from 0 to 20. bounds[4] is the lowest z, here
        // b's top at 10 plus the spacing of 2.5.
        EXPECT_NEAR(a->bounds[0], 20, 1e-6);
        EXPECT_NEAR(a->bounds[4], 12.5, 1e-6);
        EXPECT_FALSE(scene->previousPick.valid);
        EXPECT_FALSE(scene->currentPick.valid);
        // The bounds are those of the mapper's input, so the displayed points themselves moved and
        // not just the actor's transform.
        EXPECT_EQ(a->actor->GetMapper()->GetInput()->GetBounds()[4], a->bounds[4]);
    }
}

TEST_F(ShapeEditsTest, SpacingIsReadWithTheUsersSeparatorOrAPoint) {
    // Copied into a string because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"2.5", true, 2.5}, {"2,5", german, 2.5}, {"-1e1", true, -10},
                 {"", false, 0},     {"2.5x", false, 0},   {"1-2", false, 0},
                 {"inf", false, 0},  {"nan", false, 0},    {"1e999", false, 0}};
    for (const Case& c : cases) {
        double value = 0;
        EXPECT_EQ(ReadTypedNumber(c.text, &value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
    // Restored before the skip below, which returns from the test. By then all cases have run, and
    // the skip only reports that the comma was not tested as a separator.
    std::setlocale(LC_NUMERIC, previous.c_str());
    if (!german) GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
}

TEST_F(ShapeEditsTest, SpacingThatIsNoNumberWarnsAndKeepsThePicks) {
    Scene3D* scene = MakeAssembly({0, 20});
    scene->previousPick = Pick(scene->objects[0], 5, 5, 0, 0, 0, -1);
    scene->currentPick = Pick(scene->objects[1], 25, 5, 10, 0, 0, 1);
    PromptAnswer answer(true, "1-2");
    MessageRecorder boxes;
    scene->JoinFaces(false);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].caption, "Warning");
    EXPECT_EQ(boxes.Messages()[0].text, "'1-2' is not a number.");
    // Unreadable input acts like Cancel here: the pick stays, nothing is recorded and the first
    // box keeps its place at z = 0.
    EXPECT_TRUE(scene->previousPick.valid);
    EXPECT_TRUE(scene->undoList.empty());
    EXPECT_NEAR(scene->objects[0]->bounds[4], 0, 1e-9);
}
