/*
 * Exercises RepairShape on a sound solid, on a mesh without a CAD shape and on a face with one
 * edge shorter than the tolerance. The tests build their object first and create the LogRecorder
 * afterwards, so the compared lines come from the repair alone. Whether something was repaired is
 * read from the cadShape pointer and its id: both stay when nothing was fixed, and both change
 * together when something was.
 */
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <TopoDS_Wire.hxx>
#include <vtkFieldData.h>
#include <vtkTypeInt64Array.h>

#include "CadPartFixture.h"
#include "modelling/AlgoPrecision.h"

using namespace zeblin::test;

namespace {

class RepairShapeTest : public CadPartTest {
  protected:
    // Copies the recorded lines into plain strings, so that one comparison with a vector checks
    // their number, order and wording together.
    static std::vector<std::string> Texts(const LogRecorder& log) {
        std::vector<std::string> texts;
        for (const auto& line : log.Lines()) texts.push_back(line.text.utf8_string());
        return texts;
    }
};

// A 10 x 10 square face whose corner (10, 10) is cut by an edge 1e-6 long.
TopoDS_Shape SquareWithTinyEdge() {
    const gp_Pnt corners[] = {gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10 - 1e-6, 0), gp_Pnt(10, 10, 0),
                              gp_Pnt(0, 10, 0)};
    BRepBuilderAPI_MakeWire wire;
    // The modulo closes the loop: for i = 4 the edge runs from corner 4 back to corner 0. The edge
    // for i = 2 is the tiny one.
    for (int i = 0; i < 5; ++i) wire.Add(BRepBuilderAPI_MakeEdge(corners[i], corners[(i + 1) % 5]).Edge());
    return BRepBuilderAPI_MakeFace(wire.Wire(), true).Face();
}

}  // namespace

TEST_F(RepairShapeTest, SoundSolidKeepsItsShapeAndIdAndLogsNothing) {
    auto part = Part(CentredBox(10, 10, 10));
    const auto shapeBefore = part->cadShape;
    const int64_t id = part->cadShape->GetId();
    LogRecorder log;
    MessageRecorder boxes;
    EXPECT_TRUE(part->RepairShape(AlgoPrecision()));
    EXPECT_TRUE(Texts(log).empty());
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_EQ(part->cadShape, shapeBefore);
    EXPECT_EQ(part->cadShape->GetId(), id);
    // The counter still equals the part's id, so the check did not use up an id on the way.
    EXPECT_EQ(scene->shapeIdCounter, id);
}

TEST_F(RepairShapeTest, MeshIsRefusedInTheLogWithoutABox) {
    auto mesh = Mesh();
    LogRecorder log;
    MessageRecorder boxes;
    EXPECT_FALSE(mesh->RepairShape(AlgoPrecision()));
    EXPECT_EQ(Texts(log),
              std::vector<std::string>{"Requested operation is not available on this data format."});
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_FALSE(mesh->cadShape);
}

TEST_F(RepairShapeTest, TinyEdgeIsDroppedAndTheShapeShownAnewWithANewId) {
    auto part = Part(SquareWithTinyEdge());
    ASSERT_EQ(CountOf(part->shape, TopAbs_EDGE), 5);
    const auto shapeBefore = part->cadShape;
    const int64_t id = part->cadShape->GetId();
    AlgoPrecision precision;
    // The tolerance has to exceed the tiny edge and stay far below the others: 1e-5 is ten times
    // 1e-6, while the remaining edges are about 10 long.
    precision.precision = 1e-5;
    LogRecorder log;
    EXPECT_TRUE(part->RepairShape(precision));
    EXPECT_EQ(Texts(log), std::vector<std::string>{"Repair:  Small edges fixed."});
    ASSERT_NE(part->cadShape, shapeBefore);
    EXPECT_TRUE(part->cadShape->GetShape().IsSame(part->shape));
    EXPECT_EQ(CountOf(part->shape, TopAbs_EDGE), 4);
    EXPECT_EQ(part->cadShape->GetId(), id + 1);
    // The display data carries the new id.
    vtkDataArray* shown = part->shapeSource->GetOutput()->GetFieldData()->GetArray(CadShape::IdArrayName);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetTuple1(0), id + 1);
}
