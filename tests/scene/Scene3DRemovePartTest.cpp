/*
 * Checks that taking parts out of an assembly scene leaves no trace of them in the state built
 * around the object list. The tests fill a scene with small line meshes, set picks, selection or
 * folder state by hand, call RemovePart or DeletePart, and compare what remains. The expected
 * numbers follow from MakeAssembly, where a part's position fixes its name, point count and x
 * offset. Several tests copy the shared pointers of parts before the removal, because the scene's
 * list no longer leads to those parts afterwards.
 */
#include <gtest/gtest.h>

#include <vtkAppendPolyData.h>

#include "scene/EditAction.h"
#include "scene/SceneObjectsTestSupport.h"

using namespace zeblin::test::objects;

namespace {

class RemovePartTest : public SceneObjectsFixture {
  protected:
    // An assembly of parts a, b, c, ... with n + 2 points each.
    Scene3D* MakeAssembly(int count) {
        // With count 3 this gives a with 2 points at x = 0, b with 3 points at x = 10 and c with 4
        // points at x = 20, so the parts can be told apart by size and place.
        Scene3D* scene = MakeScene(SceneKind::Assembly);
        for (int i = 0; i < count; ++i) {
            const std::string name(1, static_cast<char>('a' + i));
            EXPECT_TRUE(
                scene->AddSceneData(MakeObject(scene, name + ".stl", MakeLine(i + 2, 10.0 * i)), false));
        }
        return scene;
    }
    static bool Shows(Scene3D* scene, vtkActor* actor) { return scene->renderer->HasViewProp(actor); }
    // The key a pick of the object's cell gets.
    static std::string KeyOf(const std::shared_ptr<SceneData>& object) {
        // The arguments are the same for every object, so two keys can differ only through the
        // object itself.
        return object->MakePickKey(4, "Face", 1, 2);
    }
};

}  // namespace

TEST_F(RemovePartTest, RemovedPartsLeaveListTreeViewAndBalloonsAndTheRestIsRenumbered) {
    Scene3D* scene = MakeAssembly(3);
    auto a = scene->objects[0], b = scene->objects[1], c = scene->objects[2];
    // c is selected at index 2. Once a and b are gone it sits at index 0, and the selection has to
    // follow it there.
    scene->selectedPart = 2;
    scene->RemovePart({a, b}, false, false);

    ASSERT_EQ(scene->objects, (std::vector<std::shared_ptr<SceneData>>{c}));
    EXPECT_EQ(c->index, 0);
    EXPECT_EQ(scene->selectedPart, 0);
    ASSERT_EQ(scene->partActors.size(), 1u);
    EXPECT_EQ(scene->partActors[0].GetPointer(), c->actor.GetPointer());
    EXPECT_EQ(scene->balloonWidgets.size(), 1u);
    EXPECT_EQ(scene->balloonRepresentations.size(), 1u);
    EXPECT_FALSE(Shows(scene, a->actor));
    EXPECT_FALSE(Shows(scene, b->actor));
    EXPECT_TRUE(Shows(scene, c->actor));
    EXPECT_EQ(ChildTexts(page->treeItem), std::vector<wxString>{"c"});
    EXPECT_FALSE(a->treeItem.IsOk());
    EXPECT_TRUE(scene->undoList.empty());
    // The scene's bounds are those of the remaining part alone.
    EXPECT_DOUBLE_EQ(scene->sceneBounds[0], 20);
    // c comes from MakeLine(4, 20.0), and its four points span x = 20 to 23.
    EXPECT_DOUBLE_EQ(scene->sceneBounds[1], 23);
    EXPECT_TRUE(frame->statuses.empty());
}

TEST_F(RemovePartTest, RemovingTheLastPartEmptiesThePage) {
    Scene3D* scene = MakeAssembly(1);
    // This flag and the three fields below get values unlike the ones expected after the removal,
    // so the checks fail if RemovePart leaves them alone.
    page->firstSyncPending = false;
    scene->loadedFileCount = 4;
    scene->sceneFolder = wxFileName("/data/parts/");
    scene->displayMode = "Wireframe";
    scene->RemovePart({scene->objects[0]}, false, true);

    EXPECT_TRUE(scene->objects.empty());
    EXPECT_TRUE(page->firstSyncPending);
    EXPECT_FALSE(page->treeItem.IsOk());
    EXPECT_EQ(frame->tree->GetChildrenCount(frame->root), 0u);
    // Exactly one status text, a blank one, is sent here, while the partial removal in the test
    // above sends none.
    EXPECT_EQ(frame->statuses, std::vector<wxString>{""});
    EXPECT_EQ(scene->loadedFileCount, 0);
    EXPECT_FALSE(scene->sceneFolder.IsOk());
    EXPECT_TRUE(scene->displayMode.empty());
    for (double bound : scene->sceneBounds) EXPECT_EQ(bound, 0);

    // A part added later gets a new page item again.
    ASSERT_TRUE(scene->AddSceneData(MakeObject(scene, "d.stl", MakeLine(2)), false));
    ASSERT_TRUE(page->treeItem.IsOk());
    EXPECT_EQ(ChildTexts(page->treeItem), std::vector<wxString>{"d"});
}

TEST_F(RemovePartTest, DeletePartRecordsTheDeletionAndUndoBringsThePartBack) {
    Scene3D* scene = MakeAssembly(3);
    auto b = scene->objects[1];
    scene->DeletePart(7, false);  // no such part
    EXPECT_EQ(scene->objects.size(), 3u);
    scene->DeletePart(1, false);
    ASSERT_EQ(scene->undoList.size(), 1u);
    EXPECT_EQ(scene->undoList[0].name, "Delete");
    ASSERT_EQ(scene->undoList[0].snapshots.size(), 1u);
    EXPECT_EQ(scene->undoList[0].snapshots[0].object, b);
    // The record refers to the removed object itself and holds no copies, so undo puts the very
    // same object back.
    EXPECT_FALSE(scene->undoList[0].snapshots[0].HasCopies());
    EXPECT_FALSE(scene->undoList[0].undoWithNext);
    EXPECT_EQ(scene->objects.size(), 2u);

    scene->Undo(false);
    ASSERT_EQ(scene->objects.size(), 3u);
    // Undo appends the part instead of returning it to slot 1, so b gets index 2 and the tree
    // reads a, c, b.
    EXPECT_EQ(scene->objects[2], b);
    EXPECT_EQ(b->index, 2);
    EXPECT_EQ(b->pointCount, 3);
    EXPECT_TRUE(Shows(scene, b->actor));
    EXPECT_EQ(ChildTexts(page->treeItem), (std::vector<wxString>{"a", "c", "b"}));
}

TEST_F(RemovePartTest, OtherSceneKindsAndUnknownPartsChangeNothing) {
    Scene3D* steps = MakeScene(SceneKind::TimeSeries);
    ASSERT_TRUE(steps->AddSceneData(MakeObject(steps, "s.csv", MakeLine(3)), false));
    steps->RemovePart({steps->objects[0]}, true, false);
    EXPECT_EQ(steps->objects.size(), 1u);
    EXPECT_TRUE(steps->undoList.empty());

    Scene3D* scene = MakeAssembly(2);
    // The object is made for this scene but never passed to AddSceneData, so the scene's list does
    // not contain it.
    auto stranger = MakeObject(scene, "x.stl", MakeLine(2));
    scene->RemovePart({stranger}, true, false);
    EXPECT_EQ(scene->objects.size(), 2u);
    EXPECT_TRUE(scene->undoList.empty());
}

TEST_F(RemovePartTest, PicksAndHighlightOfRemovedPartsGoAndTheirDataReachesNoMapper) {
    Scene3D* scene = MakeAssembly(3);
    auto a = scene->objects[0], b = scene->objects[1], c = scene->objects[2];
    scene->previousPick.object = b;
    scene->previousPick.valid = true;
    scene->currentPick.object = c;
    scene->currentPick.valid = true;
    scene->highlightActor = vtkSmartPointer<vtkActor>::New();
    scene->highlightActor->VisibilityOn();
    scene->highlightData = vtkSmartPointer<vtkAppendPolyData>::New();
    // The same cells go into the map and into the highlight's inputs. That makes two connections
    // before the removal, and removing b must take out its own and leave the one of c.
    for (const auto& object : {b, c}) {
        auto cells = MakeLine(2);
        scene->pickedCells[KeyOf(object)] = cells;
        scene->highlightData->AddInputData(cells);
    }
    scene->highlightedObject = b;
    scene->pickedName = KeyOf(b);

    scene->RemovePart({b}, true, false);
    EXPECT_FALSE(scene->previousPick.valid);
    EXPECT_FALSE(scene->previousPick.object);
    EXPECT_TRUE(scene->currentPick.valid);
    ASSERT_EQ(scene->pickedCells.size(), 1u);
    EXPECT_EQ(scene->pickedCells.begin()->first, KeyOf(c));
    EXPECT_EQ(scene->highlightData->GetNumberOfInputConnections(0), 1);
    EXPECT_FALSE(scene->highlightedObject);
    EXPECT_TRUE(scene->pickedName.empty());
    // The cells of c are still highlighted, so the actor stays visible until c is removed as well.
    EXPECT_TRUE(scene->highlightActor->GetVisibility());

    scene->RemovePart({c}, true, false);
    EXPECT_FALSE(scene->currentPick.valid);
    EXPECT_TRUE(scene->pickedCells.empty());
    EXPECT_FALSE(scene->highlightActor->GetVisibility());

    // The removed part's data set does not take the place of part 0's.
    auto* mapper = vtkPolyDataMapper::SafeDownCast(scene->partActors[0]->GetMapper());
    // Only a is left at this point, so partActors[0] is its actor and a's data set is the one the
    // mapper may take.
    vtkDataObject* shown = mapper->GetInput();
    scene->UpdatePartMapper(0, b->dataSet);
    EXPECT_EQ(mapper->GetInput(), shown);
    scene->UpdatePartMapper(0, a->dataSet);
    EXPECT_EQ(mapper->GetInput(), a->dataSet.GetPointer());
}
