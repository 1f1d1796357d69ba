/*
 * Checks how an EditAction records the state of scene objects and puts it back. The tests build
 * objects and record them; all but the one on the snapshot layout then change the data and call
 * Restore. Recording has to come before the change, because Restore reads back the copies held in
 * the snapshots. Snapshots without copies mark objects that Restore must leave as they are.
 */
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <vtkPolyData.h>

#include "scene/CadDisplayModeFilter.h"
#include "scene/CadShape.h"
#include "scene/CadShapeSource.h"
#include "scene/CutSceneFixture.h"
#include "scene/EditAction.h"

using zeblin::test::CutSceneTest;
using zeblin::test::MakeLine;

namespace {

// The n points lie at x = 0 to n - 1, so a cloud of 5 has pointCount 5 and bounds[1] 4. Different
// sizes therefore tell the states apart.
std::shared_ptr<SceneData> MakeCloud(int n, Scene3D* owner = nullptr) {
    auto object = std::make_shared<SceneData>(owner);
    object->InitFromPointSet(MakeLine(n));
    return object;
}

// Replaces the object's data by a cloud of n points, as an edit would.
void Edit(SceneData& object, int n) {
    object.SetDataSet(MakeLine(n));
    object.UpdateBounds();
}

}  // namespace

TEST(EditAction, RecordsDeepCopiesThatRestoreTheOldState) {
    auto object = MakeCloud(5);
    EditAction record("Join", object, nullptr);
    ASSERT_EQ(record.snapshots.size(), 1u);
    EXPECT_TRUE(record.snapshots[0].isCurrent);
    EXPECT_EQ(record.snapshots[0].object, object);
    ASSERT_TRUE(record.snapshots[0].polyDataCopy);
    EXPECT_NE(record.snapshots[0].polyDataCopy.Get(), object->dataSet.Get());
    EXPECT_FALSE(record.snapshots[0].shapeCopy);

    // Changing the data in place after recording does not reach the copy.
    object->dataSet->GetPoints()->SetPoint(0, 100, 0, 0);
    // With 2 points in place, a count of 5 and an upper x of 4 can only come from the recorded
    // copy.
    Edit(*object, 2);
    EditAction copy(record);
    EXPECT_EQ(copy.snapshots[0].polyDataCopy, record.snapshots[0].polyDataCopy);  // shared
    copy.Restore();
    EXPECT_EQ(object->pointCount, 5);
    EXPECT_DOUBLE_EQ(object->dataSet->GetPoint(0)[0], 0);
    EXPECT_DOUBLE_EQ(object->bounds[1], 4);
}

TEST(EditAction, SnapshotsFollowTheGivenObjects) {
    auto a = MakeCloud(3), b = MakeCloud(4), c = MakeCloud(5);
    const std::vector<std::shared_ptr<SceneData>> list = {a, b, c};
    struct Case {
        std::shared_ptr<SceneData> current;
        const std::vector<std::shared_ptr<SceneData>>* objects;
        std::vector<bool> current_flags;
        std::vector<bool> copied;
    };
    // Null and empty lists differ: null gives one snapshot for the current object, even if that is
    // null too, while an empty list gives none although b is current.
    const std::vector<std::shared_ptr<SceneData>> empty;
    const Case cases[] = {
        {b, &list, {false, true, false}, {false, true, false}},  // the others are copied when reached
        {nullptr, &list, {false, false, false}, {false, false, false}},
        {b, &empty, {}, {}},
        {nullptr, nullptr, {false}, {false}},
        {c, nullptr, {true}, {true}},
    };
    for (const Case& k : cases) {
        EditAction record("Cut Volume", k.current, k.objects);
        ASSERT_EQ(record.snapshots.size(), k.copied.size());
        for (size_t i = 0; i < k.copied.size(); ++i) {
            EXPECT_EQ(record.snapshots[i].isCurrent, k.current_flags[i]) << i;
            EXPECT_EQ(record.snapshots[i].HasCopies(), k.copied[i]) << i;
            if (k.objects && !k.objects->empty()) {
                EXPECT_EQ(record.snapshots[i].object, (*k.objects)[i]);
            }
        }
    }
}

TEST(EditAction, RestoreLeavesObjectsWithoutCopiesAlone) {
    auto reached = MakeCloud(3), unreached = MakeCloud(4);
    // Without a list the record covers only the current object; the two snapshots pushed below
    // have nothing to restore.
    EditAction record("Cut Volume", reached, nullptr);
    EditActionSceneData pending;  // a step added after the record: no copies
    pending.object = unreached;
    record.snapshots.push_back(pending);
    record.snapshots.push_back(EditActionSceneData());  // no object at all
    Edit(*reached, 1);
    Edit(*unreached, 2);
    vtkPointSet* kept = unreached->dataSet;
    record.Restore();
    EXPECT_EQ(reached->pointCount, 3);
    EXPECT_EQ(unreached->dataSet.Get(), kept);
    EXPECT_EQ(unreached->pointCount, 2);

    // Copies are taken once: a later state does not replace them.
    record.snapshots[1].TakeCopies();
    // The copy taken at 2 points must survive the second TakeCopies, made at 7 points. The second
    // Restore also shows that a record can be used again.
    Edit(*unreached, 7);
    record.snapshots[1].TakeCopies();
    record.Restore();
    EXPECT_EQ(unreached->pointCount, 2);
}

// Needs the fixture's scene, because a restored shape draws its new id from the scene's
// shapeIdCounter.
TEST_F(CutSceneTest, RestoredShapesGetANewIdAndTheirDisplayData) {
    auto part = std::make_shared<SceneData>(scene.get());
    TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape();
    part->shape = box;
    part->cadShape = std::make_shared<CadShape>(box, 1);
    auto source = vtkSmartPointer<CadShapeSource>::New();
    source->SetShape(part->cadShape);
    auto filter = vtkSmartPointer<CadDisplayModeFilter>::New();
    filter->SetDisplayMode(CadWireframe);
    filter->SetInputConnection(source->GetOutputPort());
    filter->Update();
    part->shapeSource = source;
    part->displayModeFilter = filter;
    auto data = vtkSmartPointer<vtkPolyData>::New();
    data->ShallowCopy(filter->GetOutput());
    part->InitFromPointSet(data);
    // Matches the id 1 given to the CadShape above, so the counter starts at an id already in use.
    scene->shapeIdCounter = 1;

    EditAction record("Repair", part, nullptr);
    ASSERT_TRUE(record.snapshots[0].shapeCopy);
    EXPECT_FALSE(record.snapshots[0].shapeCopy->GetShape().IsSame(box));  // a copy, not the same shape
    const double half[6] = {0, 5, 0, 10, 0, 10};
    ASSERT_TRUE(part->IntersectWithBoundingBox(half, false));
    EXPECT_NEAR(part->bounds[1], 5, 1e-6);
    // Read after the cut, so the check on the new id holds however many ids the cut itself used.
    const int64_t before = scene->shapeIdCounter;

    record.Restore();
    // The part takes over the recorded CadShape object itself, not another copy, so the new id is
    // set on the object the snapshot also holds.
    EXPECT_EQ(part->cadShape, record.snapshots[0].shapeCopy);
    EXPECT_TRUE(part->shape.IsSame(part->cadShape->GetShape()));
    EXPECT_EQ(part->cadShape->GetId(), before + 1);
    EXPECT_EQ(scene->shapeIdCounter, before + 1);
    EXPECT_NEAR(part->bounds[1], 10, 1e-6);
    auto* shown = vtkPolyData::SafeDownCast(part->dataSet);
    ASSERT_TRUE(shown);
    EXPECT_GT(shown->GetNumberOfLines(), 0);
    EXPECT_EQ(shown->GetNumberOfPolys(), 0);  // still wireframe
}
