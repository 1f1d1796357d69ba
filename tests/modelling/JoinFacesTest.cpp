#include <gtest/gtest.h>

#include "CadPartFixture.h"

using namespace zeblin::test;

namespace {

const double PlusX[3] = {1, 0, 0};
const double MinusX[3] = {-1, 0, 0};
const double PlusZ[3] = {0, 0, 1};
const double MinusZ[3] = {0, 0, -1};

// Two 10 x 10 x 10 boxes: a at x 0..10, b at x 20..30, both z 0..10.
class JoinFacesTest : public CadPartTest {
  protected:
    void SetUp() override {
        CadPartTest::SetUp();
        if (!IsSkipped()) MakeBoxes();
    }
    void MakeBoxes() {
        a = Part(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape());
        b = Part(BRepPrimAPI_MakeBox(gp_Pnt(20, 0, 0), 10, 10, 10).Shape());
    }
    std::shared_ptr<SceneData> a, b;
};

}  // namespace

TEST_F(JoinFacesTest, TheMovedFaceMeetsTheTargetAtTheGap) {
    struct Case {
        const char* name;
        double movingCentre[3];
        const double* movingNormal;
        double targetCentre[3];
        const double* targetNormal;
        bool larger;
        double gap;
        double bounds[6];  // of a afterwards
    } cases[] = {
        // Facing faces: only shifted, a's +x face onto b's -x face.
        {"facing", {10, 5, 5}, PlusX, {20, 5, 5}, MinusX, false, 0, {10, 20, 0, 10, 0, 10}},
        // a's bottom 2.5 above b's top.
        {"gap", {5, 5, 0}, MinusZ, {25, 5, 10}, PlusZ, false, 2.5, {20, 30, 0, 10, 12.5, 22.5}},
        // Equal normals: without the flag a only shifts and overlaps b; with it a turns a half turn
        // and stands on b's top.
        {"same way", {5, 5, 10}, PlusZ, {25, 5, 10}, PlusZ, false, 0, {20, 30, 0, 10, 0, 10}},
        {"same way, larger", {5, 5, 10}, PlusZ, {25, 5, 10}, PlusZ, true, 0, {20, 30, 0, 10, 10, 20}},
        // Facing faces with the flag: a half turn, then the shift.
        {"facing, larger", {10, 5, 5}, PlusX, {20, 5, 5}, MinusX, true, 0, {20, 30, 0, 10, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeBoxes();
        PickedFace moving =
            FacePick(a, c.movingCentre[0], c.movingCentre[1], c.movingCentre[2], c.movingNormal);
        const PickedFace target =
            FacePick(b, c.targetCentre[0], c.targetCentre[1], c.targetCentre[2], c.targetNormal);
        const auto bBefore = b->cadShape;
        MessageRecorder boxes;
        ASSERT_TRUE(SceneData::JoinFaces(c.larger, moving, target, c.gap));
        EXPECT_TRUE(boxes.Messages().empty());
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(a->bounds[i], c.bounds[i], 1e-6) << i;
        EXPECT_TRUE(a->isModified);
        EXPECT_EQ(a->cadShape->GetId(), scene->shapeIdCounter);
        EXPECT_EQ(b->cadShape, bBefore);
        EXPECT_NEAR(b->bounds[0], 20, 1e-9);
    }
}

TEST_F(JoinFacesTest, FaceCentresMeetAndBothRotationsAreLoggedFirst) {
    PickedFace moving = FacePick(a, 10, 5, 5, PlusX);
    const PickedFace target = FacePick(b, 20, 5, 5, MinusX);
    LogRecorder log;
    ASSERT_TRUE(SceneData::JoinFaces(false, moving, target, 0));
    const auto lines = log.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[0].text.StartsWith("Rotation Angle1=180, axis=")) << lines[0].text;
    EXPECT_TRUE(lines[1].text.StartsWith("Rotation Angle2=0, axis=")) << lines[1].text;
    EXPECT_TRUE(lines[0].text.EndsWith(".")) << lines[0].text;
    EXPECT_TRUE(lines[0].colour.empty());
    // The moving pick holds the face's centre as measured on the turned shape; the face now lies on
    // the target, so measuring it on the moved part gives the target's centre.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(moving.centre[i], i == 0 ? 10 : 5, 1e-6);
    PickedFace again = FacePick(a, 20, 5, 5, PlusX);
    EXPECT_EQ(again.subShapeId, moving.subShapeId);
}

TEST_F(JoinFacesTest, PicksThatCannotJoinChangeNothingSilently) {
    struct Case {
        const char* name;
        bool sameShape, invalid, mesh;
    } cases[] = {
        {"same shape", true, false, false}, {"invalid", false, true, false}, {"mesh", false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PickedFace moving = FacePick(a, 10, 5, 5, PlusX);
        PickedFace target = c.sameShape ? FacePick(a, 0, 5, 5, MinusX) : FacePick(b, 20, 5, 5, MinusX);
        if (c.invalid) target.valid = false;
        if (c.mesh) target.object = Mesh();
        const auto before = a->cadShape;
        LogRecorder log;
        MessageRecorder boxes;
        EXPECT_FALSE(SceneData::JoinFaces(false, moving, target, 1));
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_TRUE(boxes.Messages().empty());
        EXPECT_EQ(a->cadShape, before);
        EXPECT_FALSE(a->isModified);
    }
}
