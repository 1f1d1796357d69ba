#include <string>

#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>

#include "modelling/AlgoPrecision.h"
#include "scene/CadObject.h"
#include "scene/CadShape.h"
#include "scene/SceneObjectsTestSupport.h"

using namespace zeblin::test;
using namespace zeblin::test::objects;

namespace {

int FaceCount(const TopoDS_Shape& shape) {
    int count = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) ++count;
    return count;
}

class ShapeEditsTest : public SceneObjectsFixture {
  protected:
    // An assembly holding a 10-unit box at x0 for every entry (a mesh line for a negative one).
    Scene3D* MakeAssembly(const std::vector<double>& boxes) {
        Scene3D* scene = MakeScene(Scene3D::Assembly);
        for (double x0 : boxes) {
            std::shared_ptr<SceneData> part;
            if (x0 < 0) {
                part = MakeObject(scene, "line.stl", MakeLine(3));
            } else {
                part = std::make_shared<SceneData>(scene);
                MakeCadObject(*part, BRepPrimAPI_MakeBox(gp_Pnt(x0, 0, 0), 10, 10, 10).Shape());
                part->sourceFile = wxFileName("/data/box.step");
            }
            EXPECT_TRUE(scene->AddSceneData(part, false));
        }
        return scene;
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
        MessageRecorder boxes;
        EXPECT_FALSE(operations[i]());
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text, "No objects selected.");
        EXPECT_EQ(boxes.Messages()[0].caption, "Warning");
        EXPECT_TRUE(scene->undoList.empty());
    }
    // Other kinds of scene: nothing at all.
    Scene3D* steps = MakeScene(Scene3D::TimeSeries);
    MessageRecorder boxes;
    EXPECT_FALSE(steps->Repair(&precision));
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(ShapeEditsTest, RepairRecordsEachRepairedPartAndGivesItANewId) {
    Scene3D* scene = MakeAssembly({0, 20});
    scene->SetPartSelected(0, 1, false);
    scene->SetPartSelected(1, 1, false);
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

TEST_F(ShapeEditsTest, AFailingPartStopsTheLoopAndPushesNoRecord) {
    Scene3D* scene = MakeAssembly({0, -1});
    scene->SetPartSelected(0, 1, false);
    scene->SetPartSelected(1, 1, false);  // the mesh, selected last, comes first and fails
    const int64_t id = scene->objects[0]->cadShape->GetId();
    const AlgoPrecision precision;
    EXPECT_FALSE(scene->Repair(&precision));
    EXPECT_TRUE(scene->undoList.empty());
    EXPECT_EQ(scene->objects[0]->cadShape->GetId(), id);
    EXPECT_FALSE(scene->objects[0]->isSelected);

    // A failed subdivision shows its box and records nothing either.
    scene->SetPartSelected(0, 1, false);
    MessageRecorder boxes;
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
    EXPECT_EQ(FaceCount(part->shape), 24);
    // The part's actor shows the divided shape.
    EXPECT_EQ(part->actor->GetMapper()->GetInput()->GetNumberOfCells(), part->dataSet->GetNumberOfCells());
    scene->Undo(false);
    EXPECT_EQ(FaceCount(scene->objects[0]->shape), 6);
}
