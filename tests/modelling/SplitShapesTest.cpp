/*
 * Tests the three operations that break shapes up: SplitCompound turns the solids of compounds
 * into separate objects, while SplitFaces and SplitSurface divide the faces of one part by area or
 * by angle. Results are judged by geometry, that is by counts, areas, volumes and bounds. A
 * division that succeeds must keep the volume and give the part a new cadShape with a new id. A
 * refusal must show a single message box and hand back no objects, or leave the part unmodified.
 */
#include <cmath>

#include <gtest/gtest.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "CadPartFixture.h"

using namespace zeblin::test;

namespace {

class SplitShapesTest : public CadPartTest {};

// Unit cubes at x = 0, 2, 4, ... in one compound.
TopoDS_Compound Cubes(int count, double x0 = 0) {
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    // Cubes are one wide and start two apart, so they do not touch and stay separate solids:
    // Cubes(2, 10) fills x 10..11 and 12..13.
    for (int i = 0; i < count; ++i)
        builder.Add(compound, BRepPrimAPI_MakeBox(gp_Pnt(x0 + 2 * i, 0, 0), 1, 1, 1).Shape());
    return compound;
}

// The mass of the surface properties at density one is the area; for a single face it is the area
// of that face.
double Area(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    return props.Mass();
}

}  // namespace

TEST_F(SplitShapesTest, EverySolidOfEveryCompoundBecomesAnObjectInPlace) {
    TopoDS_Compound nested;
    BRep_Builder builder;
    builder.MakeCompound(nested);
    builder.Add(nested, Cubes(2, 20));  // solids one level down
    const std::vector<std::shared_ptr<SceneData>> inputs = {Part(Cubes(3)), Part(Cubes(2, 10)), Part(nested)};
    std::vector<std::shared_ptr<SceneData>> outputs = {Mesh()};  // emptied first
    MessageRecorder boxes;
    ASSERT_TRUE(SceneData::SplitCompound(scene.get(), inputs, outputs));
    EXPECT_TRUE(boxes.Messages().empty());
    // Left sides in the order of the inputs: 0, 2, 4 from the first, 10, 12 from the second and
    // 20, 22 from the nested one. A solid that is out of order shows up as a wrong bound.
    const double xmin[] = {0, 2, 4, 10, 12, 20, 22};
    // This has to be fatal, because the loop uses the position in outputs as an index into xmin.
    ASSERT_EQ(outputs.size(), std::size(xmin));
    for (size_t i = 0; i < outputs.size(); ++i) {
        SCOPED_TRACE(i);
        const SceneData& solid = *outputs[i];
        EXPECT_EQ(solid.shapeKind, "Object");
        EXPECT_TRUE(solid.isShape);
        EXPECT_EQ(solid.owner, scene.get());
        EXPECT_EQ(solid.shape.ShapeType(), TopAbs_SOLID);
        EXPECT_NEAR(solid.bounds[0], xmin[i], 1e-9);
        EXPECT_NEAR(solid.bounds[1], xmin[i] + 1, 1e-9);
        EXPECT_NEAR(Volume(solid.shape), 1, 1e-9);
        ASSERT_TRUE(solid.fieldTable);
        EXPECT_TRUE(solid.FindField("X"));
    }
}

TEST_F(SplitShapesTest, RefusedInputsShowOneBoxBeforeAnythingIsMade) {
    // The six faces of a cube without their solid: the container is of the right type, but it
    // holds nothing that could be split off.
    TopoDS_Compound faces;
    BRep_Builder builder;
    builder.MakeCompound(faces);
    for (TopExp_Explorer it(CentredBox(1, 1, 1), TopAbs_FACE); it.More(); it.Next())
        builder.Add(faces, it.Current());
    // The two mixed lists begin with a valid compound. The empty output list then shows that its
    // cubes are not handed back when a later input is refused.
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<SceneData>> inputs;
        const char* message;
    } cases[] = {
        {"compound and solid",
         {Part(Cubes(2)), Part(CentredBox(1, 1, 1))},
         "SplitCompound failed: All shapes must be compounds or compound solids."},
        {"compound and mesh",
         {Part(Cubes(2)), Mesh()},
         "SplitCompound failed: Requested operation is not available on this data format."},
        {"faces only", {Part(faces)}, "SplitCompound failed: Compound contains no solids."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<SceneData>> outputs;
        MessageRecorder boxes;
        EXPECT_FALSE(SceneData::SplitCompound(scene.get(), c.inputs, outputs));
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].caption, "Error");
        EXPECT_EQ(boxes.Messages()[0].text, c.message);
        EXPECT_TRUE(outputs.empty());
    }
}

TEST_F(SplitShapesTest, FacesLargerThanTheAreaAreDividedAndTheShapeGetsANewId) {
    // A face of 10 x 10 = 100 with a limit of 25 becomes four pieces of 25, which makes 6 x 4 = 24
    // faces. With a limit of 1000 the six faces stay as they are, at 100 each.
    struct Case {
        double maxArea;
        int faces;
        double faceArea;
    } cases[] = {{25, 24, 25}, {1000, 6, 100}};  // an area above every face divides nothing
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxArea);
        auto part = Part(CentredBox(10, 10, 10));
        const auto before = part->cadShape;
        MessageRecorder boxes;
        // Having nothing to divide counts as success here. The part is still marked as modified
        // and gets a new cadShape and id, since the checks below hold for both limits.
        ASSERT_TRUE(part->SplitFaces(c.maxArea));
        EXPECT_TRUE(boxes.Messages().empty());
        EXPECT_EQ(CountOf(part->shape, TopAbs_FACE), c.faces);
        for (TopExp_Explorer it(part->shape, TopAbs_FACE); it.More(); it.Next())
            EXPECT_NEAR(Area(it.Current()), c.faceArea, 1e-6);
        EXPECT_NEAR(Volume(part->shape), 1000, 1e-6);
        EXPECT_TRUE(part->isModified);
        ASSERT_NE(part->cadShape, before);
        // Picking finds parts by their shape id: the divided shape has one of its own.
        EXPECT_EQ(part->cadShape->GetId(), scene->shapeIdCounter);
        EXPECT_GT(part->cadShape->GetId(), before->GetId());
        // bounds[5] is the largest z, half of 10 because the box is centred.
        EXPECT_NEAR(part->bounds[5], 5, 1e-9);
    }
}

TEST_F(SplitShapesTest, SurfacesWiderThanTheAngleAreDivided) {
    auto part = Part(BRepPrimAPI_MakeCylinder(2, 5).Shape());
    const auto before = part->cadShape;
    // The lateral face goes round the full 360 degrees, so pieces of at most 90 need at least 360
    // / 90 = 4 faces.
    ASSERT_TRUE(part->SplitSurface(90));
    int lateral = 0;
    // The comparison adds one for a cylindrical face and nothing for the two flat ends.
    for (TopExp_Explorer it(part->shape, TopAbs_FACE); it.More(); it.Next())
        lateral += BRepAdaptor_Surface(TopoDS::Face(it.Current())).GetType() == GeomAbs_Cylinder;
    EXPECT_GE(lateral, 4);
    EXPECT_NEAR(Volume(part->shape), M_PI * 4 * 5, 1e-6);
    EXPECT_TRUE(part->isModified);
    ASSERT_NE(part->cadShape, before);
    EXPECT_EQ(part->cadShape->GetId(), scene->shapeIdCounter);
}

TEST_F(SplitShapesTest, NothingToDivideOrNoShapeFailsWithItsBox) {
    // The faces of a box are flat and have no angle to divide, so SplitSurface reports a failure
    // where SplitFaces would succeed without dividing.
    struct Case {
        const char* name;
        bool faces;  // else surfaces
        bool mesh;
        double limit;
        const char* message;
    } cases[] = {
        {"box surfaces", false, false, 400, "SplitSurface failed: Subdivision failed"},
        {"mesh surfaces", false, true, 90,
         "SplitSurface failed: Requested operation is not available on this data format."},
        {"mesh faces", true, true, 25,
         "SplitFaces failed: Requested operation is not available on this data format."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = c.mesh ? Mesh() : Part(CentredBox(10, 10, 10));
        // For a mesh this is null, and the comparison at the end then shows that no shape has been
        // made.
        const auto before = object->cadShape;
        MessageRecorder boxes;
        EXPECT_FALSE(c.faces ? object->SplitFaces(c.limit) : object->SplitSurface(c.limit));
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].caption, "Error");
        EXPECT_EQ(boxes.Messages()[0].text, c.message);
        EXPECT_EQ(object->cadShape, before);
        EXPECT_FALSE(object->isModified);
    }
}
