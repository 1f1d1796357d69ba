/*
 * Undo and RevertAll are run against a scene whose undoList is filled either by hand with
 * EditAction records or by real plane and volume cuts. A record keeps the object's content from
 * the moment it is constructed, so a test builds the record first, then changes the object with
 * Edit, then undoes and looks at pointCount. Records are taken from the back of the list, and one
 * Undo may take several that belong to the same operation. Objects are held by shared pointers, so
 * a part missing from scene->objects can still come back through its record.
 */
#include <gtest/gtest.h>

#include "scene/CutSceneFixture.h"
#include "scene/EditAction.h"

using zeblin::test::CutSceneTest;
using zeblin::test::MakeLine;
using zeblin::test::PlaneCount;

namespace {

// Gives the object content with a different number of points, so pointCount afterwards tells
// whether a snapshot was put back.
void Edit(SceneData& object, int n) {
    object.SetDataSet(MakeLine(n));
    object.UpdateBounds();
}

std::vector<wxString> Names(const std::vector<EditAction>& list) {
    std::vector<wxString> names;
    for (const auto& r : list) names.push_back(r.name);
    return names;
}

}  // namespace

TEST_F(CutSceneTest, UndoOnAnEmptyListChangesNothing) {
    AddObject(MakeLine(3));
    // Each value differs from what a real undo resets it to (zoom 1, direction 0 0 1, PickOff), so
    // a reset on the empty list would show.
    scene->zoomFactor = 2.5;
    scene->viewDirection[0] = 1;
    scene->viewDirection[2] = 0;
    scene->pickingKind = PickingKind::PickFace;
    scene->Undo(true);
    EXPECT_EQ(scene->zoomFactor, 2.5);
    EXPECT_EQ(scene->viewDirection[0], 1);
    EXPECT_EQ(scene->pickingKind, PickingKind::PickFace);
}

TEST_F(CutSceneTest, UndoRestoresTheLastRecordAndResetsTheView) {
    auto step = AddObject(MakeLine(6));
    // Must come before Edit: the record captures the 6 points, and made afterwards it would only
    // bring back the 2.
    scene->undoList.push_back(EditAction("Subdivide Triangles", step, nullptr));
    Edit(*step, 2);
    scene->zoomFactor = 3;
    scene->viewDirection[0] = 1;
    scene->viewDirection[2] = 0;
    scene->pickingKind = PickingKind::PickPoint;
    scene->Undo(false);
    EXPECT_TRUE(scene->undoList.empty());
    EXPECT_EQ(step->pointCount, 6);
    // The record says nothing about zoom, direction or picking; Undo resets them whichever edit it
    // takes back.
    EXPECT_EQ(scene->zoomFactor, 1.0);
    EXPECT_EQ(scene->viewDirection[0], 0);
    EXPECT_EQ(scene->viewDirection[1], 0);
    EXPECT_EQ(scene->viewDirection[2], 1);
    EXPECT_EQ(scene->pickingKind, PickingKind::PickOff);
}

TEST_F(CutSceneTest, UndoingADeletionPutsThePartBackAtTheEnd) {
    scene->sceneKind = SceneKind::Assembly;
    auto a = AddObject(MakeLine(3));
    auto b = AddObject(MakeLine(4));
    auto c = AddObject(MakeLine(5));
    // What removing a part with undo recording leaves: the record, the part out of the list.
    scene->undoList.push_back(EditAction("Delete", a, nullptr));
    scene->objects.erase(scene->objects.begin());
    // Changing the removed part as well shows that its content comes from the snapshot (3 points)
    // and not from the object as it is now (1 point).
    Edit(*a, 1);
    scene->Undo(false);
    ASSERT_EQ(scene->objects.size(), 3u);
    // The list was a, b, c and is now b, c, a: the former position 0 is not restored, so indices
    // held from before the deletion no longer fit.
    EXPECT_EQ(scene->objects[2], a);
    EXPECT_EQ(a->pointCount, 3);
    EXPECT_TRUE(scene->undoList.empty());
}

TEST_F(CutSceneTest, UndoingADifferenceTakesItsGroupAndItsCutter) {
    scene->sceneKind = SceneKind::Assembly;
    auto earlier = AddObject(MakeLine(2));
    auto t1 = AddObject(MakeLine(3));
    auto t2 = AddObject(MakeLine(4));
    auto cutter = AddObject(MakeLine(5));
    for (bool cutterRemoved : {true, false}) {
        SCOPED_TRACE(cutterRemoved ? "cutter removed" : "cutter kept");
        scene->undoList.clear();
        // A separate deletion before the operation, then the operation's own records.
        scene->undoList.push_back(EditAction("Delete", earlier, nullptr));
        if (cutterRemoved) {
            scene->undoList.push_back(EditAction("Delete", cutter, nullptr));
            // Ties this record to the one pushed after it, so undoing the Difference goes on to
            // bring the cutter back. The earlier deletion has no such mark and must stay.
            scene->undoList.back().undoWithNext = true;
        }
        scene->undoList.push_back(EditAction("Difference", t1, nullptr));
        scene->undoList.push_back(EditAction("Difference", t2, nullptr));
        Edit(*t1, 1);
        Edit(*t2, 1);
        // Counted anew in each round, because the cutter is never taken out of the list here: the
        // first round goes from 4 entries to 5, the second starts at 5 and stays there.
        const size_t count = scene->objects.size();
        scene->Undo(false);
        EXPECT_EQ(t1->pointCount, 3);
        EXPECT_EQ(t2->pointCount, 4);
        // One Undo took both Difference records, and the linked Delete when there was one, and
        // stopped at the unrelated deletion.
        EXPECT_EQ(Names(scene->undoList), std::vector<wxString>{"Delete"});
        EXPECT_EQ(scene->undoList[0].snapshots[0].object, earlier);
        EXPECT_EQ(scene->objects.size(), count + (cutterRemoved ? 1 : 0));
        if (cutterRemoved) {
            EXPECT_EQ(scene->objects.back(), cutter);
        }
    }
}

TEST_F(CutSceneTest, UndoingAnIntersectionBringsTheConsumedPartsBack) {
    scene->sceneKind = SceneKind::Assembly;
    auto first = std::make_shared<SceneData>(scene.get());
    // Filled without AddObject, so the part has content but is not in scene->objects, like one
    // used up by the operation.
    first->InitFromPointSet(MakeLine(2));
    auto second = std::make_shared<SceneData>(scene.get());
    second->InitFromPointSet(MakeLine(3));
    auto third = AddObject(MakeLine(4));
    scene->undoList.push_back(EditAction("MultiDel", first, nullptr));
    scene->undoList.push_back(EditAction("MultiDel", second, nullptr));
    scene->undoList.push_back(EditAction("Intersect", third, nullptr));
    Edit(*third, 1);
    // A single call takes all three records, newest first, so second is appended before first.
    scene->Undo(false);
    EXPECT_TRUE(scene->undoList.empty());
    EXPECT_EQ(third->pointCount, 4);
    ASSERT_EQ(scene->objects.size(), 3u);
    EXPECT_EQ(scene->objects[1], second);  // most recently selected first
    EXPECT_EQ(scene->objects[2], first);
}

TEST_F(CutSceneTest, UndoingAVolumeCutDropsItsBoxOnly) {
    auto step = AddObject(MakeLine(11));
    // With points at x = 0 .. 10, the first box keeps 0 .. 7 (8 points) and the second 0 .. 3 (4
    // points).
    const double boxes[2][2] = {{-1, 7.5}, {-1, 3.5}};
    for (const auto& x : boxes) {
        scene->StartVolumeCut();
        PlaceBox(x[0], x[1], -1, 1, -1, 1);
        scene->ApplyVolumeCut();
    }
    scene->StartPlaneCut(1, 0, 0);
    scene->ApplyPlaneCut();
    ASSERT_EQ(Names(scene->undoList), (std::vector<wxString>{"Cut Volume", "Cut Volume", "Cut Plane"}));
    ASSERT_EQ(scene->cutParamsList.size(), 2u);
    // The plane cut leaves the point count at 4, the result of the second box.
    EXPECT_EQ(step->pointCount, 4);

    scene->Undo(false);  // the plane
    EXPECT_EQ(scene->cutParamsList.size(), 2u);
    EXPECT_EQ(step->pointCount, 4);
    scene->Undo(false);  // the second box
    ASSERT_EQ(scene->cutParamsList.size(), 1u);
    // box[1] is the upper x limit, so the entry left is the first box; its 8 points are back.
    EXPECT_DOUBLE_EQ(scene->cutParamsList[0].box[1], 7.5);
    EXPECT_EQ(step->pointCount, 8);
}

TEST_F(CutSceneTest, RevertAllUndoesEveryRecord) {
    auto step = AddObject(MakeLine(11));
    // Planes and a box are mixed so that both kinds of record are reverted: the box leaves x = 0
    // .. 5, 6 of the 11 points, while the planes show only in the mapper's plane count.
    scene->StartPlaneCut(0, 0, 1);
    scene->ApplyPlaneCut();
    scene->StartVolumeCut();
    PlaceBox(-1, 5.5, -1, 1, -1, 1);
    scene->ApplyVolumeCut();
    scene->StartPlaneCut(0, 1, 0);
    scene->ApplyPlaneCut();
    scene->StartVolumeCut();  // left running: reverting ends it
    scene->viewDirection[0] = 1;
    scene->viewDirection[2] = 0;
    scene->zoomFactor = 4;

    scene->RevertAll();
    EXPECT_TRUE(scene->undoList.empty());
    EXPECT_TRUE(scene->cutParamsList.empty());
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    EXPECT_EQ(PlaneCount(scene->mainMapper), 0);
    EXPECT_EQ(step->pointCount, 11);
    EXPECT_EQ(scene->currentObject, step);
    EXPECT_EQ(scene->zoomFactor, 1.0);
    EXPECT_EQ(scene->viewDirection[2], 1);
}
