// Cuts, the outline and undo driven as a user drives them: steps and parts entering through
// AddSceneData, the scene's own widgets, the view's keys, and steps shown through SelectStep.
#include <string>
#include <vector>

#include <vtkActorCollection.h>
#include <vtkBoxRepresentation.h>
#include <vtkBoxWidget2.h>
#include <vtkPlaneCollection.h>

#include "SceneObjectsTestSupport.h"
#include "scene/EditAction.h"

using namespace zeblin::test;
using namespace zeblin::test::objects;

namespace {

class UserPathTest : public SceneObjectsFixture {
  protected:
    // A time series of n steps of 11 points at x = 0 .. 10, the first one shown.
    Scene3D* MakeSeries(int n) {
        Scene3D* scene = MakeScene(SceneKind::TimeSeries);
        for (int i = 0; i < n; ++i) AddStep(scene, i);
        scene->SelectStep(0, false, 0);
        return scene;
    }
    std::shared_ptr<SceneData> AddStep(Scene3D* scene, int i) {
        auto step = MakeObject(scene, "run." + std::to_string(i + 1) + ".csv", MakeLine(11));
        EXPECT_TRUE(scene->AddSceneData(step, false));
        return step;
    }
    static void Keys(Scene3D* scene, const std::string& keys) {
        for (char key : keys) scene->OnChar(key);
    }
    // Moves the volume-cut box as a drag of its handles would.
    static void PlaceBox(Scene3D* scene, double xmin, double xmax) {
        auto* rep = vtkBoxRepresentation::SafeDownCast(scene->boxWidget->GetRepresentation());
        double b[6] = {xmin, xmax, -1, 1, -1, 1};
        rep->SetPlaceFactor(1.0);
        rep->PlaceWidget(b);
        rep->SetPlaceFactor(1.05);
    }
    // Points of what the steps' shared actor shows.
    static vtkIdType ShownPoints(Scene3D* scene) {
        auto* input = vtkPolyData::SafeDownCast(scene->partActors[0]->GetMapper()->GetInputDataObject(0, 0));
        return input ? input->GetNumberOfPoints() : -1;
    }
    static int Planes(vtkMapper* mapper) {
        return mapper->GetClippingPlanes() ? mapper->GetClippingPlanes()->GetNumberOfItems() : 0;
    }
};

}  // namespace

TEST_F(UserPathTest, VolumeCutByKeysReachesEachStepWhenItIsShown) {
    Scene3D* scene = MakeSeries(3);
    std::vector<std::shared_ptr<SceneData>> steps = scene->objects;
    Keys(scene, "cv");
    ASSERT_EQ(scene->interactionState, InteractionState::CutWidgetActive);
    ASSERT_TRUE(scene->cutIsVolume);
    PlaceBox(scene, -1, 4.5);  // keeps x = 0 .. 4
    Keys(scene, "\r");
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    ASSERT_EQ(scene->undoList.size(), 1u);
    EXPECT_EQ(scene->undoList[0].name, "Cut Volume");
    EXPECT_EQ(steps[0]->pointCount, 5);
    EXPECT_EQ(ShownPoints(scene), 5);
    EXPECT_EQ(steps[1]->pointCount, 11);
    EXPECT_EQ(steps[2]->pointCount, 11);

    // Showing a step cuts it, once; a step never shown stays whole.
    scene->SelectStep(2, false, 0);
    EXPECT_EQ(steps[2]->pointCount, 5);
    EXPECT_EQ(ShownPoints(scene), 5);
    vtkPointSet* cut = steps[2]->dataSet;
    scene->NextStep();  // wraps to step 0
    scene->PreviousStep();
    EXPECT_EQ(scene->currentIndex, 2);
    EXPECT_EQ(steps[2]->dataSet.Get(), cut);
    EXPECT_EQ(steps[1]->pointCount, 11);

    // A step loaded after the cut joins the record and is cut when shown.
    std::shared_ptr<SceneData> late = AddStep(scene, 3);
    ASSERT_EQ(scene->undoList[0].snapshots.size(), 4u);
    EXPECT_EQ(scene->undoList[0].snapshots[3].object, late);
    EXPECT_EQ(late->pointCount, 11);
    scene->SelectStep(3, false, 0);
    EXPECT_EQ(late->pointCount, 5);

    // Undo puts back every step the cut reached and shows the current one whole.
    scene->Undo(true);
    EXPECT_TRUE(scene->undoList.empty());
    EXPECT_TRUE(scene->cutParamsList.empty());
    for (const auto& step : scene->objects) EXPECT_EQ(step->pointCount, 11) << step->index;
    EXPECT_EQ(ShownPoints(scene), 11);
}

TEST_F(UserPathTest, PlaneCutsByKeysStackUpToSixAndEscapeDropsTheLivePlane) {
    Scene3D* scene = MakeSeries(1);
    const struct {
        const char* keys;
        double normal[3];
    } starts[] = {{"cx", {1, 0, 0}}, {"cX", {-1, 0, 0}}, {"cz", {0, 0, -1}}, {"cZ", {0, 0, 1}}};
    for (const auto& start : starts) {
        Keys(scene, start.keys);
        ASSERT_EQ(scene->interactionState, InteractionState::CutWidgetActive) << start.keys;
        EXPECT_FALSE(scene->cutIsVolume);
        EXPECT_TRUE(scene->planeWidget->GetEnabled());
        EXPECT_EQ(Planes(scene->mainMapper), 1);
        const double* n = scene->planeWidget->GetNormal();
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(n[i], start.normal[i]) << start.keys;
        Keys(scene, "\x1b");
        EXPECT_FALSE(scene->planeWidget->GetEnabled());
        EXPECT_EQ(Planes(scene->mainMapper), 0);
    }
    EXPECT_TRUE(scene->undoList.empty());

    LogRecorder log;
    for (int i = 0; i < 6; ++i) {
        Keys(scene, i % 2 ? "cY" : "cx");
        ASSERT_EQ(scene->interactionState, InteractionState::CutWidgetActive) << i;
        Keys(scene, "\r");
    }
    EXPECT_EQ(Planes(scene->mainMapper), 6);
    EXPECT_EQ(Planes(scene->partActors[0]->GetMapper()), 6);
    EXPECT_EQ(scene->undoList.size(), 6u);
    EXPECT_TRUE(log.Lines().empty());

    Keys(scene, "cz");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Maximum of 6 clipping planes allowed.");
    EXPECT_EQ(log.Lines()[0].colour, "CORAL");
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    EXPECT_EQ(Planes(scene->mainMapper), 6);

    scene->Undo(true);
    EXPECT_EQ(Planes(scene->mainMapper), 5);
    EXPECT_EQ(Planes(scene->partActors[0]->GetMapper()), 5);
    Keys(scene, "cZ");
    EXPECT_EQ(Planes(scene->mainMapper), 6);
    Keys(scene, "\x1b");  // Escape: the plane being edited goes, the accepted ones stay
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
    EXPECT_EQ(Planes(scene->mainMapper), 5);
    EXPECT_EQ(Planes(scene->partActors[0]->GetMapper()), 5);
    EXPECT_EQ(scene->undoList.size(), 5u);
}

TEST_F(UserPathTest, UndoingADeletionGivesThePartANewTreeItemAndActor) {
    Scene3D* scene = MakeScene(SceneKind::Assembly);
    auto a = MakeObject(scene, "a.stl", MakeLine(3));
    auto b = MakeObject(scene, "b.stl", MakeLine(4, 5));
    ASSERT_TRUE(scene->AddSceneData(a, false));
    ASSERT_TRUE(scene->AddSceneData(b, false));
    vtkActor* oldActor = a->actor;
    ASSERT_EQ(ChildTexts(page->treeItem), (std::vector<wxString>{"a", "b"}));

    // What removing a part with undo recording leaves: the record, the part out of list, tree and view.
    scene->undoList.emplace_back("Delete", a, nullptr);
    frame->tree->Delete(a->treeItem);
    scene->renderer->RemoveActor(a->actor);
    scene->objects.erase(scene->objects.begin());
    scene->partActors.erase(scene->partActors.begin());
    scene->objects[0]->index = 0;

    scene->Undo(true);
    EXPECT_TRUE(scene->undoList.empty());
    ASSERT_EQ(scene->objects.size(), 2u);
    EXPECT_EQ(scene->objects[1], a);
    EXPECT_EQ(a->index, 1);
    EXPECT_EQ(a->pointCount, 3);
    ASSERT_TRUE(a->treeItem.IsOk());
    // The part's item is a live one of the tree, the page's second child: the deleted item's memory
    // may well hold the new one, so its address tells nothing.
    wxTreeItemIdValue cookie;
    frame->tree->GetFirstChild(page->treeItem, cookie);
    EXPECT_EQ(frame->tree->GetNextChild(page->treeItem, cookie), a->treeItem);
    EXPECT_EQ(ChildTexts(page->treeItem), (std::vector<wxString>{"b", "a"}));
    auto* data = dynamic_cast<ZeblinTreeItemData*>(frame->tree->GetItemData(a->treeItem));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->object, a);
    ASSERT_TRUE(a->actor);
    EXPECT_NE(a->actor.Get(), oldActor);
    EXPECT_TRUE(scene->renderer->GetActors()->IsItemPresent(a->actor));
    EXPECT_EQ(scene->partActors.size(), 2u);
}

TEST_F(UserPathTest, NewContentGetsAFreshOutline) {
    Scene3D* scene = MakeSeries(1);
    Keys(scene, "vb");
    ASSERT_TRUE(scene->boundingBoxActor);
    EXPECT_TRUE(scene->renderer->GetActors()->IsItemPresent(scene->boundingBoxActor));
    EXPECT_EQ(scene->boundingBoxActor->GetBounds()[1], 10);

    // New content, as opening files into the page gives it: the old outline goes with the old renderer.
    scene->ResetRenderer();
    scene->CreateWidgets();
    EXPECT_FALSE(scene->boundingBoxActor);
    auto wider = MakeObject(scene, "wide.csv", MakeLine(21));
    ASSERT_TRUE(scene->AddSceneData(wider, false));
    scene->SelectStep(0, false, 0);
    Keys(scene, "vb");  // shows it at once, around the new bounds
    ASSERT_TRUE(scene->boundingBoxActor);
    EXPECT_TRUE(scene->renderer->GetActors()->IsItemPresent(scene->boundingBoxActor));
    EXPECT_EQ(scene->boundingBoxActor->GetBounds()[1], 20);
}

TEST_F(UserPathTest, EscapeEndsPickingFirstThenTheAnimation) {
    Scene3D* scene = MakeSeries(2);
    Keys(scene, "vw");
    EXPECT_EQ(scene->displayMode, "Wireframe");
    EXPECT_EQ(scene->partActors[0]->GetProperty()->GetRepresentation(), VTK_WIREFRAME);

    Keys(scene, "a");
    ASSERT_EQ(scene->interactionState, InteractionState::Animating);
    const double zoom = scene->zoomFactor;
    Keys(scene, "+cx");  // while animating: no zoom and no cut
    EXPECT_EQ(scene->zoomFactor, zoom);
    EXPECT_EQ(scene->interactionState, InteractionState::Animating);
    EXPECT_EQ(Planes(scene->mainMapper), 0);

    scene->SetPickingMode(PickingKind::PickPoint, false, true);
    Keys(scene, "\x1b");
    EXPECT_EQ(scene->pickingKind, PickingKind::PickOff);
    EXPECT_EQ(scene->interactionState, InteractionState::Animating);  // the first Escape only ends picking
    Keys(scene, "\x1b");
    EXPECT_EQ(scene->interactionState, InteractionState::NoInteraction);
}
