#include <gtest/gtest.h>

#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include "CadPartFixture.h"
#include "modelling/HollowSolid.h"

using namespace zeblin::test;

namespace {

const double Up[3] = {0, 0, 1};
const double Down[3] = {0, 0, -1};

class HollowSolidTest : public CadPartTest {};

}  // namespace

TEST(HollowWallOffset, TheLargestComponentDecidesTheSide) {
    struct Case {
        double normal[3];
        double offset;
    } cases[] = {
        {{0, 0, 1}, -2},
        {{0, 0, -1}, 2},
        {{1, 0, 0}, -2},
        {{0, -1, 0}, 2},
        {{0.7071, -0.7071, 0}, -2},  // a tie keeps the earlier axis
        {{-0.6, 0.8, 0}, -2},
        {{0.6, 0, -0.8}, 2},
        {{0, 0.6, 0.8}, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.normal[0] << " " << c.normal[1] << " " << c.normal[2]);
        EXPECT_DOUBLE_EQ(HollowWallOffset(c.normal, 2), c.offset);
    }
}

TEST_F(HollowSolidTest, TopFacePickedHollowsInwardsAndClosesTheTopWithALid) {
    auto part = Part(CentredBox(10, 10, 10));
    const PickedFace top = FacePick(part, 0, 0, 5, Up);
    const int64_t before = scene->shapeIdCounter;
    MessageRecorder boxes;
    ASSERT_TRUE(part->AddObjectOffset(top, 1));
    EXPECT_TRUE(boxes.Messages().empty());

    // 1000 less the cavity of 8 x 8 x 9, plus the lid of 10 x 10 x 1.
    EXPECT_NEAR(Volume(part->shape), 524, 1e-3);
    // z ran from -5 to 6 before the centring: it is centred on its own bounds now.
    const double expected[6] = {-5, 5, -5, 5, -5.5, 5.5};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(part->bounds[i], expected[i], 1e-6) << i;
    EXPECT_FALSE(InMaterial(part->shape, 0, 0, 0));     // the cavity
    EXPECT_TRUE(InMaterial(part->shape, 0, 0, 5));      // the lid, z 5..6 before the centring
    EXPECT_TRUE(InMaterial(part->shape, 0, 0, -5));     // the bottom wall
    EXPECT_TRUE(InMaterial(part->shape, 4.75, 0, 0));   // a side wall, inside the old surface
    EXPECT_FALSE(InMaterial(part->shape, 5.25, 0, 0));  // nothing outside it
    EXPECT_GT(part->cadShape->GetId(), before);
    EXPECT_EQ(part->cadShape->GetId(), scene->shapeIdCounter);
}

TEST_F(HollowSolidTest, BottomFacePickedGrowsTheWallsOutsideAndTheLidBelow) {
    auto part = Part(CentredBox(10, 10, 10));
    ASSERT_TRUE(part->AddObjectOffset(FacePick(part, 0, 0, -5, Down), 1));
    // Walls from -6 to 6 around the old surface, the lid from -6 to -5: centred already.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(part->bounds[i], i % 2 ? 6 : -6, 1e-3) << i;
    EXPECT_FALSE(InMaterial(part->shape, 0, 0, 0));  // the old solid is the cavity
    EXPECT_FALSE(InMaterial(part->shape, 0, 0, -4.9));
    EXPECT_TRUE(InMaterial(part->shape, 0, 0, -5.5));  // the lid below z = -5
    EXPECT_TRUE(InMaterial(part->shape, 5.5, 0, 0));   // a wall outside the old surface
    EXPECT_TRUE(InMaterial(part->shape, 0, 0, 5.5));
}

TEST_F(HollowSolidTest, RefusedObjectsAndPicksShowOneBoxAndStayAsTheyWere) {
    TopoDS_Compound pair;
    BRep_Builder builder;
    builder.MakeCompound(pair);
    builder.Add(pair, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 2, 2, 2).Shape());
    builder.Add(pair, BRepPrimAPI_MakeBox(gp_Pnt(4, 0, 0), 2, 2, 2).Shape());

    struct Case {
        const char* name;
        std::shared_ptr<SceneData> object;
        bool validPick;
        bool wholeShape;
        const char* message;
    } cases[] = {
        {"mesh", Mesh(), true, false, "AddObjectOffset failed: Incompatible object(s)."},
        {"invalid pick", Part(CentredBox(10, 10, 10)), false, false,
         "AddObjectOffset failed: A face is required."},
        {"two solids", Part(pair), true, false, "AddObjectOffset failed: Cannot convert object to a solid."},
        {"whole shape", Part(CentredBox(10, 10, 10)), true, true, "AddObjectOffset failed: TopoDS::Face."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PickedFace pick;
        pick.object = c.object;
        pick.valid = c.validPick;
        pick.normal[2] = 1;
        pick.subShapeId =
            c.wholeShape || !c.object->cadShape ? -1 : c.object->cadShape->GetIdsOfType(TopAbs_FACE)[0];
        const auto shapeBefore = c.object->cadShape;
        vtkPointSet* dataBefore = c.object->dataSet;
        MessageRecorder boxes;
        EXPECT_FALSE(c.object->AddObjectOffset(pick, 1));
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].caption, "Error");
        EXPECT_EQ(boxes.Messages()[0].text, c.message);
        EXPECT_EQ(c.object->cadShape, shapeBefore);
        EXPECT_EQ(c.object->dataSet.Get(), dataBefore);
    }
}
