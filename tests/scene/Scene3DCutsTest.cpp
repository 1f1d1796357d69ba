/*
 * Drives plane cuts, box cuts and the bounding box outline of a scene from start to teardown. A
 * cut begins with a Start call, is moved through the widgets or their event handlers, and ends by
 * being applied, cancelled or interrupted when the scene goes away. The tests then compare three
 * places that have to agree: the clipping planes on the main and step mappers, the undo and cut
 * parameter lists, and what the host's plane and volume tools were told. Plane cuts only clip what
 * the mappers draw, while volume cuts replace a step's data set, so the latter are checked by
 * point counts and data set identity.
 */
#include <cmath>

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkPlane.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRendererCollection.h>

#include "scene/CutSceneFixture.h"
#include "scene/Profile.h"

using zeblin::test::CutSceneTest;
using zeblin::test::LogRecorder;
using zeblin::test::MakeLine;
using zeblin::test::PlaneCount;

namespace {

// Picks the plane added most recently. The mapper must already hold at least one plane: with none,
// the index would be -1 or the collection itself could be null. Tests therefore count the planes
// or start a cut before calling this.
vtkPlane* LastPlane(vtkMapper* mapper) {
    vtkPlaneCollection* planes = mapper->GetClippingPlanes();
    return planes->GetItem(planes->GetNumberOfItems() - 1);
}

}  // namespace

// The expected ratio is 0.6 times the extent along the chosen axis divided by the box diagonal,
// but never below 0.35. The fourth case gives 0.6 * 17.32 / 20, about 0.52. The zero normal falls
// back to axis 0, where 0.6 * 10 / 17.32 is about 0.346 and so the floor applies.
TEST(PlaneCutRatio, FollowsTheExtentAlongTheLastNonZeroComponent) {
    const double tall = std::sqrt(300.0);  // with x 10 wide the diagonal is 20
    struct Case {
        double normal[3];
        double bounds[6];
        double ratio;
        int axis;
    } cases[] = {
        {{1, 0, 0}, {0, 10, 0, tall, 0, 0}, 0.35, 0},             // 0.6 * 10 / 20 is below the floor
        {{0, 0, 1}, {0, 10, 0, 10, 5, 5}, 0.35, 2},               // flat object: no extent
        {{0, 1, 0}, {0, 10, 0, tall, 0, 0}, 0.6 * tall / 20, 1},  // above the floor
        {{1, 1, 0}, {0, 10, 0, tall, 0, 0}, 0.6 * tall / 20, 1},  // y wins over x
        {{0, 0, -1}, {0, 1, 0, 1, 0, 100}, 0.6 * 100 / std::sqrt(10002.0), 2},
        {{0, 0, 0}, {0, 10, 0, 10, 0, 10}, 0.35, 0},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a call that leaves the axis unwritten fails the check below.
        int axis = -1;
        EXPECT_NEAR(Scene3D::PlaneCutDiagonalRatio(c.normal, c.bounds, &axis), c.ratio, 1e-12);
        EXPECT_EQ(axis, c.axis);
    }
}

TEST_F(CutSceneTest, PlaneCutSizesTheWidgetAndSetsUpTheTool) {
    auto step = AddObject(MakeLine(11, 0));  // x 0..10, flat in y and z
    // Picking starts switched on so that the check for PickOff proves the cut turned it off.
    scene->pickingKind = PickingKind::PickFace;
    scene->StartPlaneCut(1, 0, 0);

    EXPECT_EQ(scene->interactionState, InteractionState::CutWidgetActive);
    EXPECT_FALSE(scene->cutIsVolume);
    EXPECT_TRUE(scene->viewChanged);
    EXPECT_TRUE(scene->planeCutLive);
    EXPECT_EQ(scene->pickingKind, PickingKind::PickOff);
    EXPECT_NEAR(scene->planeWidget->GetDiagonalRatio(), 0.6, 1e-12);  // extent = diagonal
    EXPECT_TRUE(scene->mainActor->GetVisibility());
    // A fatal check, because LastPlane cannot be used on a mapper without planes.
    ASSERT_EQ(PlaneCount(scene->mainMapper), 1);
    ASSERT_EQ(PlaneCount(StepMapper()), 1);
    // The plane starts at the middle of the line, (0 + 10) / 2 = 5, and the tool is given the same
    // position.
    EXPECT_NEAR(LastPlane(scene->mainMapper)->GetOrigin()[0], 5, 1e-9);
    EXPECT_NEAR(LastPlane(scene->mainMapper)->GetNormal()[0], 1, 1e-9);

    EXPECT_EQ(host.plane.setups, 1);
    EXPECT_EQ(host.plane.object, step);
    EXPECT_EQ(host.plane.axis, 0);
    EXPECT_DOUBLE_EQ(host.plane.setupPosition, 5);
    EXPECT_DOUBLE_EQ(step->center[0], 5);  // the widget works on its own copy of the centre
    EXPECT_TRUE(host.plane.shown);
}

// One plane cut is moved by position, flipped, moved by the widget and then cancelled. Both
// mappers have to follow, since the main object and the step are clipped separately.
TEST_F(CutSceneTest, TheLivePlaneFollowsTheWidgetAndCancelTakesItOff) {
    AddObject(MakeLine(11));
    scene->StartPlaneCut(1, 0, 0);

    scene->SetCutPlanePosition(2.5, 0);
    EXPECT_NEAR(LastPlane(scene->mainMapper)->GetOrigin()[0], 2.5, 1e-9);
    EXPECT_NEAR(LastPlane(StepMapper())->GetOrigin()[0], 2.5, 1e-9);
    EXPECT_TRUE(host.plane.shownPositions.empty());  // only the widget's own moves write back

    // Flipping reverses the normal and leaves the origin at 2.5. It also reports the position back
    // to the tool, unlike the position change before it.
    scene->ToggleCutSide();
    EXPECT_NEAR(LastPlane(scene->mainMapper)->GetNormal()[0], -1, 1e-9);
    ASSERT_FALSE(host.plane.shownPositions.empty());
    EXPECT_NEAR(host.plane.shownPositions.back(), 2.5, 1e-9);

    scene->planeWidget->SetOrigin(7, 0, 0);
    // Setting the origin in code does not stand for a user's drag, so the handler is called
    // directly to pass the new origin on to the mappers and the tool.
    scene->OnPlaneWidgetEvent(vtkCommand::InteractionEvent);
    EXPECT_NEAR(LastPlane(scene->mainMapper)->GetOrigin()[0], 7, 1e-9);
    EXPECT_NEAR(host.plane.shownPositions.back(), 7, 1e-9);

    // Ending the cut this way removes the live plane from both mappers and leaves no undo record.
    scene->EnableCutWidget(false, false);
    EXPECT_EQ(PlaneCount(scene->mainMapper), 0);
    EXPECT_EQ(PlaneCount(StepMapper()), 0);
    EXPECT_FALSE(scene->planeCutLive);
    EXPECT_FALSE(host.plane.shown);
    EXPECT_TRUE(scene->undoList.empty());
}

TEST_F(CutSceneTest, SixPlanesAtMostAndUndoMakesRoomForOneMore) {
    AddObject(MakeLine(11));
    LogRecorder log;
    // The same cut is made six times over. Identical planes are not merged: each one takes a place
    // on both mappers and adds its own undo record.
    for (int i = 0; i < 6; ++i) {
        scene->StartPlaneCut(0, 1, 0);
        scene->ApplyPlaneCut();
        EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
        EXPECT_FALSE(host.plane.shown);
    }
    ASSERT_EQ(PlaneCount(scene->mainMapper), 6);
    ASSERT_EQ(PlaneCount(StepMapper()), 6);
    ASSERT_EQ(scene->undoList.size(), 6u);
    EXPECT_EQ(scene->undoList.back().name, "Cut Plane");
    // The sixth cut still passes without a message; only the seventh attempt is refused.
    EXPECT_TRUE(log.Lines().empty());

    scene->StartPlaneCut(0, 1, 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Maximum of 6 clipping planes allowed.");
    EXPECT_EQ(log.Lines()[0].colour, "CORAL");
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    EXPECT_EQ(PlaneCount(scene->mainMapper), 6);
    // Accepting the refused cut keeps all six planes and records nothing.
    scene->ApplyPlaneCut();
    EXPECT_EQ(PlaneCount(scene->mainMapper), 6);
    EXPECT_EQ(scene->undoList.size(), 6u);

    // One undo takes one plane off both mappers together with its record, which brings the count
    // below the limit again.
    scene->Undo(false);
    EXPECT_EQ(PlaneCount(scene->mainMapper), 5);
    EXPECT_EQ(PlaneCount(StepMapper()), 5);
    EXPECT_EQ(scene->undoList.size(), 5u);

    scene->StartPlaneCut(0, 1, 0);
    EXPECT_EQ(scene->interactionState, InteractionState::CutWidgetActive);
    // The live plane counts towards the limit before it is applied: five applied planes plus this
    // one make six.
    EXPECT_EQ(PlaneCount(scene->mainMapper), 6);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(CutSceneTest, PlaneCutsNeedAStepAndAPlaneWidget) {
    scene->StartPlaneCut(1, 0, 0);  // no current object
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    EXPECT_EQ(PlaneCount(scene->mainMapper), 0);

    AddObject(MakeLine(3));
    scene->planeWidget = nullptr;  // scenes other than time series have none
    scene->StartPlaneCut(1, 0, 0);
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    EXPECT_EQ(PlaneCount(scene->mainMapper), 0);
    // Covers both attempts above, so neither a missing object nor a missing widget lets the tool
    // be set up.
    EXPECT_EQ(host.plane.setups, 0);
}

TEST_F(CutSceneTest, UntouchedBoxRecordsNothingAndInvertLogsTheSide) {
    auto step = AddObject(MakeLine(11));
    LogRecorder log;
    scene->StartVolumeCut();
    EXPECT_EQ(scene->interactionState, InteractionState::CutWidgetActive);
    EXPECT_TRUE(scene->cutIsVolume);
    EXPECT_FALSE(scene->keepOutside);
    EXPECT_EQ(host.volume.object, step);
    EXPECT_TRUE(host.volume.shown);

    // Two flips return to the inside, so the cut is applied with the side it started with and a
    // box that was never moved.
    scene->ToggleCutSide();
    scene->ToggleCutSide();
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].text, "Cut Volume: Outside");
    EXPECT_EQ(log.Lines()[1].text, "Cut Volume: Inside");
    EXPECT_EQ(log.Lines()[0].colour, "");

    // Kept to compare identity afterwards: applying an untouched box must leave the very same data
    // set in place, not an equal copy.
    vtkPointSet* before = step->dataSet;
    scene->ApplyVolumeCut();
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    EXPECT_FALSE(host.volume.shown);
    EXPECT_TRUE(scene->undoList.empty());
    EXPECT_TRUE(scene->cutParamsList.empty());
    EXPECT_EQ(step->dataSet.Get(), before);
}

TEST_F(CutSceneTest, BoxCutKeepsExactlyThePointsOnItsSide) {
    for (bool outside : {false, true}) {
        SCOPED_TRACE(outside ? "outside" : "inside");
        // Both passes share one scene. Without this reset the second pass would still hold the
        // first step, its undo record and its cut parameters, and the checks for a single entry
        // would fail.
        scene->objects.clear();
        scene->currentObject.reset();
        scene->undoList.clear();
        scene->cutParamsList.clear();
        auto step = AddObject(MakeLine(11));
        scene->StartVolumeCut();
        if (outside) scene->ToggleCutSide();
        // The x limits fall between whole numbers, so no point lies on a face of the box and the
        // result does not depend on how the boundary is treated.
        PlaceBox(2.5, 6.5, -1, 1, -1, 1);  // holds x = 3, 4, 5, 6
        // The event carries the box limits to the host's tool, which is what the bounds checks
        // below read.
        scene->OnBoxWidgetEvent(vtkCommand::InteractionEvent);
        ASSERT_EQ(host.volume.bounds.size(), 6u);
        EXPECT_DOUBLE_EQ(host.volume.bounds[0], 2.5);
        EXPECT_DOUBLE_EQ(host.volume.bounds[1], 6.5);
        scene->ApplyVolumeCut();
        ASSERT_EQ(scene->undoList.size(), 1u);
        EXPECT_EQ(scene->undoList[0].name, "Cut Volume");
        ASSERT_EQ(scene->cutParamsList.size(), 1u);
        EXPECT_EQ(scene->cutParamsList[0].keepOutside, outside);
        EXPECT_DOUBLE_EQ(scene->cutParamsList[0].box[1], 6.5);

        vtkPolyData* poly = vtkPolyData::SafeDownCast(step->dataSet);
        ASSERT_TRUE(poly);
        std::vector<double> xs;
        for (vtkIdType i = 0; i < poly->GetNumberOfPoints(); ++i) xs.push_back(poly->GetPoint(i)[0]);
        // Every point that is kept needs its own vertex cell, or it would remain in the data
        // without being drawn.
        EXPECT_EQ(poly->GetNumberOfVerts(), static_cast<vtkIdType>(xs.size()));
        const std::vector<double> expected =
            outside ? std::vector<double>{0, 1, 2, 7, 8, 9, 10} : std::vector<double>{3, 4, 5, 6};
        EXPECT_EQ(xs, expected);
        EXPECT_EQ(step->pointCount, static_cast<int64_t>(expected.size()));
    }
}

// A volume cut on a time series is applied lazily. The shown step is cut at once, and every other
// step gets a snapshot without copies that is filled when the step is shown. With step 3 shown, it
// drops from 11 points to 5 while the other seven keep 11.
TEST_F(CutSceneTest, VolumeCutReachesEachOtherStepOnceWhenShown) {
    std::vector<std::shared_ptr<SceneData>> steps;
    for (int i = 0; i < 8; ++i) steps.push_back(AddObject(MakeLine(11, i)));
    // The step shown when the cut starts is the one cut immediately, so it is chosen here and not
    // left to the order of adding.
    Show(3);
    scene->StartVolumeCut();
    PlaceBox(-1, 4.5, -1, 10, -1, 1);  // keeps x = 0..4 of every step
    scene->ApplyVolumeCut();
    ASSERT_EQ(scene->undoList.size(), 1u);
    const EditAction& record = scene->undoList[0];
    ASSERT_EQ(record.snapshots.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        // Only the step that was cut has been copied; the others are copied when the cut reaches them.
        EXPECT_EQ(record.snapshots[i].isCurrent, i == 3) << i;
        EXPECT_EQ(record.snapshots[i].HasCopies(), i == 3) << i;
        EXPECT_EQ(steps[i]->pointCount, i == 3 ? 5 : 11) << i;
    }

    Show(7);
    EXPECT_EQ(steps[7]->pointCount, 5);
    EXPECT_TRUE(scene->undoList[0].snapshots[7].isCurrent);
    EXPECT_TRUE(scene->undoList[0].snapshots[7].HasCopies());
    // Showing step 7 cuts that step alone; its neighbour waits until it is shown itself.
    EXPECT_EQ(steps[6]->pointCount, 11);
    // Cutting again with the same box would still leave 5 points, so the count could not reveal a
    // repeat. The data set's identity can.
    vtkPointSet* cut = steps[7]->dataSet;
    Show(3);
    Show(7);
    EXPECT_EQ(steps[7]->dataSet.Get(), cut);  // not cut a second time

    // A step added after the cut carries a snapshot without copies; showing it applies the cut.
    auto late = AddObject(MakeLine(11, 8));
    scene->AddStepToVolumeCuts(late);
    ASSERT_EQ(scene->undoList[0].snapshots.size(), 9u);
    EXPECT_EQ(scene->undoList[0].snapshots[8].object, late);
    EXPECT_FALSE(scene->undoList[0].snapshots[8].isCurrent);
    EXPECT_FALSE(scene->undoList[0].snapshots[8].HasCopies());
    Show(8);
    EXPECT_EQ(late->pointCount, 5);

    // Undo puts back every step the cut reached and leaves the others whole.
    scene->Undo(false);
    EXPECT_TRUE(scene->undoList.empty());
    // The parameters go together with the record, so nothing remains to cut steps that are shown
    // later.
    EXPECT_TRUE(scene->cutParamsList.empty());
    for (const auto& step : steps) {
        // Most of these steps have snapshots without copies. Restoring from such a snapshot must
        // not replace the step's data with nothing.
        ASSERT_TRUE(step->dataSet);
        EXPECT_EQ(step->dataSet->GetNumberOfPoints(), 11) << step->index;
        EXPECT_EQ(step->pointCount, 11);
    }
    EXPECT_EQ(late->pointCount, 11);
}

TEST_F(CutSceneTest, AStepTheCutNeverReachedKeepsItsDataOnUndo) {
    auto first = AddObject(MakeLine(11));
    scene->StartVolumeCut();
    PlaceBox(-1, 4.5, -1, 1, -1, 1);
    scene->ApplyVolumeCut();
    auto late = AddObject(MakeLine(11, 1));
    scene->AddStepToVolumeCuts(late);
    // The late step is registered with the cut but not shown, so its snapshot holds no copies.
    // Undo must leave this same data set in place.
    vtkPointSet* lateData = late->dataSet;

    scene->Undo(false);
    EXPECT_EQ(late->dataSet.Get(), lateData);
    EXPECT_EQ(late->pointCount, 11);
    EXPECT_EQ(first->pointCount, 11);
}

TEST_F(CutSceneTest, AssemblyVolumeCutTakesTheSelectedPartOnly) {
    scene->sceneKind = SceneKind::Assembly;
    auto a = AddObject(MakeLine(11, 0));
    auto b = AddObject(MakeLine(11, 1));
    // The selection is an index into the objects and has to be set before the cut starts, because
    // that is when the tool receives the part.
    scene->selectedPart = 1;
    scene->StartVolumeCut();
    EXPECT_EQ(host.volume.object, b);
    PlaceBox(-1, 4.5, -1, 2, -1, 1);
    scene->ApplyVolumeCut();
    ASSERT_EQ(scene->undoList.size(), 1u);
    // An assembly records the selected part alone, whereas a time series records a snapshot for
    // each step.
    ASSERT_EQ(scene->undoList[0].snapshots.size(), 1u);
    EXPECT_EQ(scene->undoList[0].snapshots[0].object, b);
    EXPECT_EQ(a->pointCount, 11);
    EXPECT_EQ(b->pointCount, 5);
}

// The outline is white on dark backgrounds and black on light ones. Brightness is weighted by
// channel: a plain average would rate blue at 0.33 and the green at 0.2, yet blue gets the white
// outline and green the black one.
TEST_F(CutSceneTest, BoundingBoxShadeFollowsTheBackgroundLuminance) {
    struct Case {
        double background[3];
        double shade;
    } cases[] = {
        {{0, 0, 0}, 1}, {{1, 1, 1}, 0},   {{0.5, 0.5, 0.5}, 0},
        {{0, 0, 1}, 1}, {{0, 0.6, 0}, 0}, {{0.3, 0.3, 0.3}, 1},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) scene->profile->BackgroundColor[i] = c.background[i];
        scene->ShowBoundingBox(true);
        ASSERT_TRUE(scene->boundingBoxActor);
        const double* colour = scene->boundingBoxActor->GetProperty()->GetColor();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(colour[i], c.shade) << c.background[0] << " " << c.background[1];
        // Hiding drops the actor, so the next background is tested on a newly made outline. One
        // that was still showing would be kept.
        scene->ShowBoundingBox(false);
        EXPECT_FALSE(scene->boundingBoxActor);
    }
}

TEST_F(CutSceneTest, BoundingBoxCornersAndFacesInOrder) {
    // All six limits differ, so a swapped axis or a mixed up minimum and maximum shows in the
    // corners.
    const double b[6] = {-1, 2, -3, 4, -5, 6};
    std::copy(b, b + 6, scene->sceneBounds);
    scene->ShowBoundingBox(true);
    // This reference keeps the actor alive after the scene lets go of it, so its state can still
    // be checked once it is hidden. It also keeps the mapper and its data valid for the later
    // point check.
    vtkSmartPointer<vtkActor> outline = scene->boundingBoxActor;
    ASSERT_TRUE(outline);
    EXPECT_FALSE(outline->GetPickable());
    EXPECT_TRUE(outline->GetVisibility());
    EXPECT_EQ(outline->GetProperty()->GetRepresentation(), VTK_WIREFRAME);
    EXPECT_TRUE(scene->renderer->HasViewProp(outline));
    auto* poly = vtkPolyData::SafeDownCast(outline->GetMapper()->GetInputDataObject(0, 0));
    ASSERT_TRUE(poly);
    // Corners 0 to 3 go round the box at the lowest z, and 4 to 7 repeat the same x and y at the
    // highest z.
    const double corners[8][3] = {{-1, -3, -5}, {2, -3, -5}, {2, 4, -5}, {-1, 4, -5},
                                  {-1, -3, 6},  {2, -3, 6},  {2, 4, 6},  {-1, 4, 6}};
    ASSERT_EQ(poly->GetNumberOfPoints(), 8);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(poly->GetPoint(i)[j], corners[i][j]) << i;
    // In order, the faces lie at z = -5, z = 6, y = 4, y = -3, x = -1 and x = 2. The order of ids
    // within a face is checked too.
    const vtkIdType faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {7, 6, 2, 3},
                                   {4, 5, 1, 0}, {0, 4, 7, 3}, {5, 1, 2, 6}};
    ASSERT_EQ(poly->GetNumberOfPolys(), 6);
    vtkNew<vtkIdList> ids;
    for (int f = 0; f < 6; ++f) {
        poly->GetPolys()->GetCellAtId(f, ids);
        ASSERT_EQ(ids->GetNumberOfIds(), 4);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(ids->GetId(k), faces[f][k]) << f;
    }

    // Showing again keeps the outline made first, even when the bounds have changed since.
    scene->sceneBounds[1] = 100;
    scene->ShowBoundingBox(true);
    EXPECT_EQ(scene->boundingBoxActor, outline);
    EXPECT_EQ(poly->GetPoint(1)[0], 2);

    scene->ShowBoundingBox(false);
    EXPECT_FALSE(scene->boundingBoxActor);
    EXPECT_FALSE(scene->renderer->HasViewProp(outline));
    EXPECT_FALSE(outline->GetVisibility());

    scene->sceneKind = SceneKind::Assembly;
    // An assembly gets no outline, even when one is asked for.
    scene->ShowBoundingBox(true);
    EXPECT_FALSE(scene->boundingBoxActor);
}

TEST_F(CutSceneTest, ClosingThePageEndsARunningCut) {
    AddObject(MakeLine(11));
    scene->StartPlaneCut(1, 0, 0);
    // The mapper and widget are held here so that they outlive the scene and can be examined after
    // it is gone.
    vtkSmartPointer<vtkPolyDataMapper> mapper = scene->mainMapper;
    vtkSmartPointer<vtkImplicitPlaneWidget> widget = scene->planeWidget;
    // The cut has not been applied, so the plane on the mapper is still the live one and has to be
    // taken off during teardown.
    scene.reset();
    EXPECT_EQ(PlaneCount(mapper), 0);
    EXPECT_FALSE(widget->GetEnabled());
    EXPECT_FALSE(host.plane.shown);
}

TEST_F(CutSceneTest, AGoingSceneMakesBothToolsLetGoOfIt) {
    AddObject(MakeLine(5));
    scene->StartPlaneCut(1, 0, 0);
    scene->ApplyPlaneCut();
    // The plane cut is already finished and the volume cut is still running when the scene goes,
    // so release is tested in both states.
    scene->StartVolumeCut();
    // Kept only as an identity to compare with; it must not be dereferenced once the scene is
    // reset.
    Scene3D* const going = scene.get();
    scene.reset();
    // Comparing whole lists proves that each tool was released exactly once, and for this scene.
    EXPECT_EQ(host.plane.released, (std::vector<Scene3D*>{going}));
    EXPECT_EQ(host.volume.released, (std::vector<Scene3D*>{going}));
}
