/*
 * Adds objects to time series, assembly and image stack scenes and checks what the scene, the tree
 * and the log make of them. A test normally gets a scene from MakeScene, builds objects with
 * MakeObject over MakeLine data and passes them to AddSceneData, which fills the object list, the
 * actors and the tree items. SelectStep, NextStep and PreviousStep then choose what is shown, and
 * Render switches between the live scene and recorded frames. The scene kind decides much of the
 * outcome: steps of a series share one actor, assembly parts have their own, and image stacks have
 * none. The page, frame and profile come from the fixture and are shared state, so profile
 * settings are made before the objects that depend on them are added.
 */
#include <algorithm>
#include <cstdlib>
#include <string>

#include <vtkCallbackCommand.h>
#include <vtkImageViewer2.h>
#include <vtkJPEGWriter.h>
#include <vtkRenderWindow.h>

#include "SceneObjectsTestSupport.h"
#include "scene/CadObject.h"
#include "support/CadFixtures.h"

using namespace zeblin::test;
using namespace zeblin::test::objects;

namespace {

class SceneObjectsTest : public SceneObjectsFixture {};

}  // namespace

TEST_F(SceneObjectsTest, ObjectWithoutPointsIsRefusedOutsideImageStacks) {
    LogRecorder log;
    Scene3D* scene = MakeScene(SceneKind::TimeSeries);
    // This object has a file name but no data set. A refusal must leave nothing behind: no list
    // entry, no actor and no tree item, just one yellow log line.
    auto empty = std::make_shared<SceneData>(scene);
    empty->sourceFile = wxFileName("/data/empty.csv");
    EXPECT_FALSE(scene->AddSceneData(empty, false));
    EXPECT_TRUE(scene->objects.empty());
    EXPECT_TRUE(scene->partActors.empty());
    EXPECT_FALSE(page->treeItem.IsOk());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Ignoring file 'empty.csv': no points.");
    EXPECT_EQ(log.Lines()[0].colour, "YELLOW");

    // An image stack accepts an object that has no point data, and here not even an image.
    Scene3D* images = MakeScene(SceneKind::ImageStack);
    auto stack = std::make_shared<SceneData>(images);
    stack->sourceFile = wxFileName("/data/stack.dcm");
    EXPECT_TRUE(images->AddSceneData(stack, false));
    EXPECT_EQ(images->objects.size(), 1u);
}

TEST_F(SceneObjectsTest, AddedCloudLogsCountSizeAndBounds) {
    // The thousands separator in "1,000 points" depends on the locale, so it is fixed for the
    // test.
    ScopedLcAll lc("en_US.UTF-8");
    LogRecorder log;
    Scene3D* scene = MakeScene(SceneKind::TimeSeries);
    auto poly = MakeLine(1000);
    // All points are first moved to (0, 0, 1), and then three of them are pulled out to set the
    // extremes. X runs from -1 to 0.5 (size 1.5), Y from 0 to 4 and Z from 1 to 7 (size 6).
    for (vtkIdType i = 0; i < 1000; ++i) poly->GetPoints()->SetPoint(i, 0, 0, 1);
    poly->GetPoints()->SetPoint(0, -1, 0, 1);
    poly->GetPoints()->SetPoint(1, 0.5, 4, 1);
    poly->GetPoints()->SetPoint(2, 0, 0, 7);
    // SetPoint does not mark the points as changed, so without this call bounds computed earlier
    // could be reused.
    poly->GetPoints()->Modified();
    auto cloud = MakeObject(scene, "cloud.csv", poly);
    ASSERT_TRUE(scene->AddSceneData(cloud, false));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text,
              "#1 Point Cloud created with 1,000 points.  Size: 1.5 x 4 x 6.  "
              "Bounds: X -1 to 0.5, Y 0 to 4, Z 1 to 7.");
    EXPECT_EQ(log.Lines()[0].colour, "");
    // The index counts from 0, while the log line shows the same object as #1.
    EXPECT_EQ(cloud->index, 0);
}

// Each kind of object says what it is: a CAD part of a box (its display mesh), a mesh of two
// triangles, a series step of line cells, a cloud.
TEST_F(SceneObjectsTest, TheAddedLineNamesTheKindOfObject) {
    ScopedLcAll lc("en_US.UTF-8");
    Scene3D* scene = MakeScene(SceneKind::Assembly);
    auto part = std::make_shared<SceneData>(scene);
    MakeCadObject(*part, Box(0, 0, 0, 1, 1, 1));
    part->sourceFile = wxFileName("/data/box.step");
    auto triangles = vtkSmartPointer<vtkPolyData>::New();
    triangles->DeepCopy(MakeLine(4));
    vtkNew<vtkCellArray> polys;
    const vtkIdType a[3] = {0, 1, 2}, b[3] = {1, 2, 3};
    polys->InsertNextCell(3, a);
    polys->InsertNextCell(3, b);
    // The vertex cells are taken out so that only the two triangles remain. The line object below
    // keeps its other cells and gains a single segment, which is enough for it to be called a
    // mesh.
    triangles->SetVerts(nullptr);
    triangles->SetPolys(polys);
    auto lines = vtkSmartPointer<vtkPolyData>::New();
    lines->DeepCopy(MakeLine(3));
    vtkNew<vtkCellArray> segments;
    const vtkIdType ab[2] = {0, 1};
    segments->InsertNextCell(2, ab);
    lines->SetLines(segments);
    const struct {
        std::shared_ptr<SceneData> object;
        const char* start;
    } cases[] = {
        {part, "#1 CAD Part created with "},
        {MakeObject(scene, "mesh.stl", triangles), "#2 Mesh created with 4 points.  Size:"},
        {MakeObject(scene, "wire.vtk", lines), "#3 Mesh created with 3 points.  Size:"},
        {MakeObject(scene, "cloud.csv", MakeLine(5)), "#4 Point Cloud created with 5 points.  Size:"}};
    // The objects go into one scene in this order, so the numbers #1 to #4 depend on the order of
    // the table. Only the start of each line is compared, which leaves the point count of the CAD
    // part's display mesh open.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // A new recorder for each object lets the test require exactly one line per add.
        LogRecorder log;
        ASSERT_TRUE(scene->AddSceneData(c.object, false));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Lines()[0].text.StartsWith(c.start)) << log.Lines()[0].text;
    }
}

TEST_F(SceneObjectsTest, TimeSeriesTreeHasThePageAndOneItemPerStep) {
    Scene3D* scene = MakeScene(SceneKind::TimeSeries);
    auto first = MakeObject(scene, "run.0001.csv", MakeLine(3));
    auto second = MakeObject(scene, "run.0002.csv", MakeLine(3));
    ASSERT_TRUE(scene->AddSceneData(first, false));
    ASSERT_TRUE(scene->AddSceneData(second, false));

    ASSERT_TRUE(page->treeItem.IsOk());
    EXPECT_EQ(frame->tree->GetItemParent(page->treeItem), frame->root);
    // The page is named after the first file, and only the last extension is dropped: run.0001.csv
    // becomes run.0001.
    EXPECT_EQ(frame->tree->GetItemText(page->treeItem), "run.0001");
    EXPECT_EQ(frame->tree->GetItemImage(page->treeItem), 0);
    auto* pageData = dynamic_cast<ZeblinTreeItemData*>(frame->tree->GetItemData(page->treeItem));
    ASSERT_TRUE(pageData);
    EXPECT_EQ(pageData->page, page);
    // The page's item carries no object, while a step's item carries both page and object. That is
    // how the two kinds of item can be told apart.
    EXPECT_FALSE(pageData->object);

    EXPECT_EQ(ChildTexts(page->treeItem), (std::vector<wxString>{"#1 run.0001", "#2 run.0002"}));
    auto* stepData = dynamic_cast<ZeblinTreeItemData*>(frame->tree->GetItemData(second->treeItem));
    ASSERT_TRUE(stepData);
    EXPECT_EQ(stepData->page, page);
    EXPECT_EQ(stepData->object, second);
}

TEST_F(SceneObjectsTest, AssemblyPartsAreNamedByTheProfilesNameFilter) {
    struct Case {
        const char* filter;
        const char* file;
        const char* partName;  // preset part name
        const char* expected;
    };
    // A name is taken from the filter only if the pattern matches the whole file name, extension
    // included, and has exactly one group that captures some text. Otherwise the file name without
    // its extension is used. A part name that is already set wins over both.
    const Case cases[] = {
        {"part_(\\w+)\\.stp", "part_wing.stp", "", "wing"},
        {"PART_(\\w+)\\.stp", "part_wing.stp", "", "part_wing"},    // case matters
        {"part_(\\w+)", "part_wing.stp", "", "part_wing"},          // matches only a piece
        {"(part)_(\\w+)\\.stp", "part_wing.stp", "", "part_wing"},  // two groups
        {"part_\\w+\\.stp", "part_wing.stp", "", "part_wing"},      // no group
        {"part_([", "part_wing.stp", "", "part_wing"},              // not an expression
        {"", "part_wing.stp", "", "part_wing"},
        {"part_(\\w+)\\.stp", "part_wing.stp", "Spar", "Spar"},
        {"part_(\\w*)\\.stp", "part_.stp", "", "part_"},  // empty capture
    };
    for (const Case& c : cases) {
        // The filter is set before the part is added, because the name is settled during
        // AddSceneData.
        profile->NameFilter = c.filter;
        Scene3D* scene = MakeScene(SceneKind::Assembly);
        auto part = MakeObject(scene, c.file, MakeLine(2));
        part->partName = c.partName;
        ASSERT_TRUE(scene->AddSceneData(part, false));
        EXPECT_EQ(part->partName, c.expected) << c.filter;
        EXPECT_EQ(frame->tree->GetItemText(part->treeItem), c.expected) << c.filter;
        EXPECT_EQ(frame->tree->GetItemImage(page->treeItem), 1);
    }
}

TEST_F(SceneObjectsTest, StepsShareOneActorAndPartsHaveOneEach) {
    profile->ViewType = "Points";
    Scene3D* series = MakeScene(SceneKind::TimeSeries);
    // The second argument of MakeLine shifts the points along X. The three steps cover 0 to 1, 1
    // to 2 and 2 to 3, so the series spans 0 to 3.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(series->AddSceneData(MakeObject(series, "s.csv", MakeLine(2, i)), false));
    ASSERT_EQ(series->partActors.size(), 1u);
    // The shared mapper gets its input when a step is selected; a frame drawn before that is empty,
    // not an error of VTK's.
    auto* shared = series->partActors[0]->GetMapper();
    int vtkErrors = 0;
    // VTK reports errors as events, so an observer counts them. The lambda captures nothing, as it
    // must convert to a plain function pointer, and reaches the counter through the client data.
    vtkNew<vtkCallbackCommand> onError;
    onError->SetClientData(&vtkErrors);
    onError->SetCallback([](vtkObject*, unsigned long, void* count, void*) { ++*static_cast<int*>(count); });
    shared->AddObserver(vtkCommand::ErrorEvent, onError);
    ASSERT_TRUE(series->interactor && series->interactor->GetRenderWindow());
    frame->Show();
    series->renderer->ResetCamera();
    PumpFor(100);
    series->interactor->GetRenderWindow()->Render();
    EXPECT_EQ(vtkErrors, 0);
    for (const auto& step : series->objects)
        EXPECT_EQ(step->actor.GetPointer(), series->partActors[0].GetPointer());
    EXPECT_EQ(series->partActors[0]->GetProperty()->GetPointSize(), profile->PointSize);
    EXPECT_EQ(series->displayMode, "Points");
    // The shared actor keeps the bounds of the whole series.
    auto* mapper = ScenePolyDataMapper::SafeDownCast(series->partActors[0]->GetMapper());
    ASSERT_TRUE(mapper);
    double b[6];
    mapper->GetBounds(b);
    EXPECT_DOUBLE_EQ(b[0], 0);
    // No step has been selected yet, and the upper bound is already that of the last step (2 to
    // 3). The bounds therefore come from the series and not from the mapper's input.
    EXPECT_DOUBLE_EQ(b[1], 3);
    EXPECT_TRUE(series->boundsChanged);

    Scene3D* assembly = MakeScene(SceneKind::Assembly);
    auto mesh = MakeObject(assembly, "a.stl", MakeLine(2));
    auto shape = MakeObject(assembly, "b.stp", MakeLine(2, 5));
    shape->isShape = true;
    ASSERT_TRUE(assembly->AddSceneData(mesh, false));
    ASSERT_EQ(assembly->partActors.size(), 1u);
    EXPECT_EQ(assembly->partActors[0]->GetProperty()->GetRepresentation(), VTK_POINTS);  // ViewType
    auto* first = vtkPolyDataMapper::SafeDownCast(assembly->partActors[0]->GetMapper());
    EXPECT_EQ(first->GetInput(), mesh->dataSet.GetPointer());
    // A part is drawn through its two-entry selection table, so selected cells can show.
    EXPECT_TRUE(first->GetScalarVisibility());
    EXPECT_EQ(first->GetLookupTable(), mesh->selectionLookupTable.GetPointer());
    // Despite its name, sceneFolder holds the first part's full path, file name included.
    EXPECT_EQ(assembly->sceneFolder.GetFullPath(), mesh->sourceFile.GetFullPath());
    // Passing true selects the new part, which also takes the place of any selection made before.
    ASSERT_TRUE(assembly->AddSceneData(shape, true));
    ASSERT_EQ(assembly->partActors.size(), 2u);
    EXPECT_EQ(shape->actor.GetPointer(), assembly->partActors[1].GetPointer());
    EXPECT_EQ(shape->index, 1);
    EXPECT_EQ(assembly->selectedPart, 1);
    EXPECT_TRUE(shape->isSelected);
    EXPECT_FALSE(mesh->isSelected);
    // The mesh covers X from 0 to 1 and the shape 5 to 6, so the scene reaches 6 and its centre
    // lies at 3. Both parts count, although only the shape is selected.
    EXPECT_DOUBLE_EQ(assembly->sceneBounds[1], 6);
    EXPECT_DOUBLE_EQ(assembly->sceneCenter[0], 3);
    EXPECT_EQ(assembly->balloonWidgets.size(), 2u);
    EXPECT_EQ(assembly->balloonRepresentations.size(), 2u);
}

TEST_F(SceneObjectsTest, AssemblyPartsPostRedrawOrSyncAsThePageStands) {
    Scene3D* scene = MakeScene(SceneKind::Assembly);
    ASSERT_TRUE(scene->AddSceneData(MakeObject(scene, "a.stl", MakeLine(2)), false));
    // Redraws are posted as events, so the loop has to run for a while before a count of zero
    // means anything.
    PumpFor(20);
    EXPECT_EQ(frame->redraws, 0);
    EXPECT_EQ(frame->syncs, 0);  // the page was never shown
    ASSERT_TRUE(scene->AddSceneData(MakeObject(scene, "b.stl", MakeLine(2)), false));
    // The second part on a page that was not shown posts a redraw. The counters belong to the
    // frame and keep adding up over the three scenes of this test.
    EXPECT_TRUE(PumpUntil([&] { return frame->redraws == 1; }));

    Scene3D* shown = MakeScene(SceneKind::Assembly);
    page->activated = true;
    ASSERT_TRUE(shown->AddSceneData(MakeObject(shown, "a.stl", MakeLine(2)), false));
    // On an activated page the first part synchronizes within AddSceneData itself, so the count is
    // checked without pumping events.
    EXPECT_EQ(frame->syncs, 1);

    Scene3D* synced = MakeScene(SceneKind::Assembly);
    // Once the first sync is no longer pending, even the first part of an assembly only posts a
    // redraw, which takes the total from 1 to 2.
    page->firstSyncPending = false;
    ASSERT_TRUE(synced->AddSceneData(MakeObject(synced, "a.stl", MakeLine(2)), false));
    EXPECT_TRUE(PumpUntil([&] { return frame->redraws == 2; }));
}

TEST_F(SceneObjectsTest, SelectStepShowsTheStepOrItsFilteredCopy) {
    Scene3D* scene = MakeScene(SceneKind::TimeSeries);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(scene->AddSceneData(MakeObject(scene, "s.csv", MakeLine(4, i)), false));
    // The second argument says whether existing filtered copies are kept: false drops them. With
    // no filter in force, both the shared actor's mapper and mainMapper get the step's full data.
    scene->SelectStep(1, false, 0);
    EXPECT_EQ(scene->currentIndex, 1);
    EXPECT_EQ(scene->currentObject, scene->objects[1]);
    auto* mapper = vtkPolyDataMapper::SafeDownCast(scene->partActors[0]->GetMapper());
    EXPECT_EQ(mapper->GetInput(), scene->objects[1]->dataSet.GetPointer());
    EXPECT_EQ(scene->mainMapper->GetInput(), scene->objects[1]->dataSet.GetPointer());
    EXPECT_EQ(frame->titled, (std::vector<ScenePanel*>{page}));

    frame->filterText = "T > 1";
    // Step 0 is filtered while step 1 is still the current one. Selecting step 0 with true must
    // then show this very copy, which is why its pointer is remembered.
    ASSERT_TRUE(scene->ApplyFilterExpression(scene->objects[0], scene->FilterText()));
    vtkPolyData* filtered = scene->objects[0]->filteredDataSet;
    ASSERT_TRUE(filtered);
    scene->SelectStep(0, true, 0);
    EXPECT_EQ(mapper->GetInput(), filtered);
    EXPECT_EQ(scene->mainMapper->GetInput(), filtered);
    // Dropping the filtered copies filters the step again from the filter box's text.
    scene->SelectStep(0, false, 0);
    ASSERT_TRUE(scene->objects[0]->filteredDataSet);
    EXPECT_EQ(mapper->GetInput(), scene->objects[0]->filteredDataSet.GetPointer());
    // With the filter box empty there is nothing to filter by, so dropping the copy brings the
    // full data set back into the mapper.
    frame->filterText.clear();
    scene->SelectStep(0, false, 0);
    EXPECT_FALSE(scene->objects[0]->filteredDataSet);
    EXPECT_EQ(mapper->GetInput(), scene->objects[0]->dataSet.GetPointer());

    scene->SelectStep(7, true, 0);  // out of range: nothing changes
    EXPECT_EQ(scene->currentIndex, 0);
}

TEST_F(SceneObjectsTest, NextAndPreviousWrapAndWaitForInteractions) {
    Scene3D* scene = MakeScene(SceneKind::TimeSeries);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(scene->AddSceneData(MakeObject(scene, "s.csv", MakeLine(2, i)), false));
    // From the last of three steps, next wraps to 0, previous wraps back to 2 and another previous
    // gives 1.
    scene->SelectStep(2, true, 0);
    scene->NextStep();
    EXPECT_EQ(scene->currentIndex, 0);
    scene->PreviousStep();
    EXPECT_EQ(scene->currentIndex, 2);
    scene->PreviousStep();
    EXPECT_EQ(scene->currentIndex, 1);
    // Each of the three moves synchronized once. The direct SelectStep call above is not among
    // them.
    EXPECT_EQ(frame->synchronized.size(), 3u);
    for (Scene3D* source : frame->synchronized) EXPECT_EQ(source, scene);

    // Every one of these states is tried with a move in both directions, starting from index 1,
    // and the index must be 1 afterwards.
    for (InteractionState state : {InteractionState::Animating, InteractionState::CutWidgetActive,
                                   InteractionState::EditingGeometry, InteractionState::Measuring}) {
        scene->interactionState = state;
        scene->NextStep();
        scene->PreviousStep();
        EXPECT_EQ(scene->currentIndex, 1) << static_cast<int>(state);
    }
}

TEST_F(SceneObjectsTest, NextOnAnAssemblySelectsTheCurrentPartFirst) {
    Scene3D* scene = MakeScene(SceneKind::Assembly);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(scene->AddSceneData(MakeObject(scene, "p.stl", MakeLine(2, i)), false));
    // Setting the index directly leaves the part's isSelected flag false, so index and flag
    // disagree. The first NextStep brings them into line without moving on; later calls move and
    // wrap, 1 to 2 to 0.
    scene->selectedPart = 1;
    scene->NextStep();  // part 1 is not selected: it becomes the selected part
    EXPECT_EQ(scene->selectedPart, 1);
    EXPECT_TRUE(scene->objects[1]->isSelected);
    scene->NextStep();
    EXPECT_EQ(scene->selectedPart, 2);
    EXPECT_TRUE(scene->objects[2]->isSelected);
    EXPECT_FALSE(scene->objects[1]->isSelected);
    scene->NextStep();
    EXPECT_EQ(scene->selectedPart, 0);
    scene->PreviousStep();
    EXPECT_EQ(scene->selectedPart, 2);
    int selected = 0;
    // Adding up the flags shows that stepping leaves exactly one part selected, with no earlier
    // selection still set.
    for (const auto& part : scene->objects) selected += part->isSelected;
    EXPECT_EQ(selected, 1);
}

TEST_F(SceneObjectsTest, ImageStacksStepThroughSlicesThenObjects) {
    Scene3D* scene = MakeScene(SceneKind::ImageStack);
    for (int i = 0; i < 2; ++i) {
        auto image = vtkSmartPointer<vtkImageData>::New();
        image->SetDimensions(4, 4, 3);
        image->AllocateScalars(VTK_UNSIGNED_CHAR, 1);
        auto object = std::make_shared<SceneData>(scene);
        object->imageData = image;
        // The slice count is set by hand and has to agree with the third image dimension above.
        object->sliceCount = 3;
        object->sourceFile = wxFileName("/data/stack.dcm");
        ASSERT_TRUE(scene->AddSceneData(object, false));
    }
    scene->SelectStep(0, true, 0);
    struct Move {
        bool next;
        int index, slice;
    };
    // Six moves forward pass through all slices of both objects and return to the start. Going
    // back from object 0, slice 0 lands on object 1 at slice 0, while going back from there lands
    // on the last slice of object 0.
    const Move moves[] = {{true, 0, 1}, {true, 0, 2},  {true, 1, 0},  {true, 1, 1}, {true, 1, 2},
                          {true, 0, 0}, {false, 1, 0}, {false, 0, 2}, {false, 0, 1}};
    for (const Move& m : moves) {
        if (m.next)
            scene->NextStep();
        else
            scene->PreviousStep();
        EXPECT_EQ(scene->currentIndex, m.index);
        EXPECT_EQ(scene->imageViewer->GetSlice(), m.slice);
    }
}

TEST_F(SceneObjectsTest, ComputeSceneBoundsOverAllOrTheSelectedObjects) {
    Scene3D* scene = MakeScene(SceneKind::Assembly);
    auto a = MakeObject(scene, "a.stl", MakeLine(2, 0));   // x 0..1
    auto b = MakeObject(scene, "b.stl", MakeLine(3, 10));  // x 10..12
    b->isSelected = true;
    struct Case {
        std::vector<std::shared_ptr<SceneData>> list;
        bool onlySelected;
        double xmin, xmax, cx;
    };
    const Case cases[] = {
        {{}, false, 0, 0, 0},
        {{a, b}, false, 0, 12, 6},
        {{a, b}, true, 10, 12, 11},
        {{a}, true, -4, 4, 0},  // none selected: the entry bounds stay
    };
    for (const Case& c : cases) {
        // The starting values show what the function wrote. An empty list sets everything to 0. If
        // nothing is selected, the bounds stay at -4 to 4, but the centre is still computed from
        // them and changes from 9 to 0.
        double bounds[6] = {-4, 4, -4, 4, -4, 4};
        double center[3] = {9, 9, 9};
        ComputeSceneBounds(c.list, c.onlySelected, bounds, center);
        EXPECT_DOUBLE_EQ(bounds[0], c.xmin);
        EXPECT_DOUBLE_EQ(bounds[1], c.xmax);
        EXPECT_DOUBLE_EQ(center[0], c.cx);
    }
    // A null centre is allowed, and the bounds are still written: the old upper X of 2 becomes 12.
    double bounds[6] = {1, 2, 3, 4, 5, 6};
    ComputeSceneBounds({a, b}, false, bounds, nullptr);  // no centre wanted
    EXPECT_DOUBLE_EQ(bounds[1], 12);
}

TEST_F(SceneObjectsTest, RenderingAnImageStackLeavesThe3DActorsAlone) {
    Scene3D* scene = MakeScene(SceneKind::ImageStack);
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(4, 4, 1);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 1);
    auto object = std::make_shared<SceneData>(scene);
    object->imageData = image;
    object->sliceCount = 1;
    ASSERT_TRUE(scene->AddSceneData(object, false));
    scene->SelectStep(0, true, 0);
    scene->interactionState = InteractionState::Animating;
    // The file does not exist. Rendering a stack must not start playback or create a frame reader
    // for it.
    object->recordedFrames.push_back("/nowhere/frame.jpg");
    scene->currentObject = object;
    scene->Render();
    EXPECT_FALSE(scene->playbackActive);
    EXPECT_FALSE(scene->frameReader);
    EXPECT_TRUE(scene->partActors.empty());
    // A page that goes while playing neither steps nor retitles itself through the host.
    const size_t titles = frame->titled.size();
    delete page;
    // The page is gone, so the fixture's pointer is cleared to keep later code from using it.
    page = nullptr;
    EXPECT_EQ(frame->titled.size(), titles);
}

TEST_F(SceneObjectsTest, PlaybackShowsTheRecordedFrameInPlaceOfTheOverlays) {
    TempDir dir;
    Scene3D* scene = MakeScene(SceneKind::TimeSeries);
    ASSERT_TRUE(scene->AddSceneData(MakeObject(scene, "s.csv", MakeLine(3)), false));
    scene->SelectStep(0, true, 0);
    // Two overlays are on and one is off, so the checks after playback can tell restoring the
    // earlier state from simply turning everything on.
    scene->axesActor->VisibilityOn();
    scene->scalarBarActor->VisibilityOn();
    scene->captionActor->VisibilityOff();
    vtkNew<vtkImageData> pixels;
    // A tiny RGB image is enough, since only the reader's file name and the visibility flags are
    // checked and not the pixels.
    pixels->SetDimensions(2, 2, 1);
    pixels->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
    vtkNew<vtkJPEGWriter> writer;
    writer->SetInputData(pixels);
    writer->SetFileName(dir.File("f0.jpg").c_str());
    writer->Write();
    scene->currentObject->recordedFrames = {wxString::FromUTF8(dir.File("f0.jpg"))};
    scene->interactionState = InteractionState::Animating;
    // A name alone is no frame: frames that were discarded keep their names.
    scene->Render();
    EXPECT_FALSE(scene->playbackActive);
    EXPECT_FALSE(scene->framesShown);
    // The count is what makes the recorded name usable: the same Render call that did nothing
    // above now starts playback.
    scene->currentObject->recordedFrameCount = 1;
    scene->Render();
    EXPECT_TRUE(scene->playbackActive);
    EXPECT_TRUE(scene->framesShown);
    EXPECT_TRUE(scene->frameImageActor->GetVisibility());
    EXPECT_FALSE(scene->axesActor->GetVisibility());
    EXPECT_FALSE(scene->scalarBarActor->GetVisibility());
    EXPECT_FALSE(scene->partActors[0]->GetVisibility());
    ASSERT_TRUE(scene->frameReader);
    EXPECT_EQ(std::string(scene->frameReader->GetFileName()), dir.File("f0.jpg"));

    // Playback ends at the next Render after the state changes. The reader is released, the frame
    // image is hidden, and the caption stays off as it was before.
    scene->interactionState = InteractionState::NoInteraction;
    scene->Render();
    EXPECT_FALSE(scene->playbackActive);
    EXPECT_FALSE(scene->framesShown);
    EXPECT_FALSE(scene->frameReader);
    EXPECT_FALSE(scene->frameImageActor->GetVisibility());
    EXPECT_TRUE(scene->axesActor->GetVisibility());
    EXPECT_TRUE(scene->scalarBarActor->GetVisibility());
    EXPECT_FALSE(scene->captionActor->GetVisibility());
    EXPECT_TRUE(scene->partActors[0]->GetVisibility());
}

TEST_F(SceneObjectsTest, ResetRendererStartsTheNextSeriesWithItsOwnActor) {
    Scene3D* scene = MakeScene(SceneKind::TimeSeries);
    ASSERT_TRUE(scene->AddSceneData(MakeObject(scene, "s.csv", MakeLine(3)), false));
    vtkLODActor* old = scene->partActors[0];
    scene->ResetRenderer();
    EXPECT_TRUE(scene->objects.empty());
    EXPECT_TRUE(scene->partActors.empty());
    EXPECT_TRUE(scene->balloonWidgets.empty());
    // ResetRenderer has emptied the objects, actors and balloon widgets, so the widgets are
    // created again before the next series is added.
    scene->CreateWidgets();
    ASSERT_TRUE(scene->AddSceneData(MakeObject(scene, "t.csv", MakeLine(3)), false));
    ASSERT_EQ(scene->partActors.size(), 1u);
    EXPECT_NE(scene->partActors[0].GetPointer(), old);
    // Being listed in partActors is not enough to be drawn; the new actor must also have been
    // added to the renderer.
    EXPECT_TRUE(scene->renderer->HasViewProp(scene->partActors[0]));
}

TEST_F(SceneObjectsTest, LaterStepsJoinTheVolumeCutRecordsUncut) {
    Scene3D* scene = MakeScene(SceneKind::TimeSeries);
    ASSERT_TRUE(scene->AddSceneData(MakeObject(scene, "s.csv", MakeLine(3)), false));
    // The record given the object list takes in later steps, while the one given null stays with
    // its single object. After the add they hold 2 snapshots and 1.
    scene->undoList.emplace_back("Cut Volume", scene->objects[0], &scene->objects);
    scene->undoList.emplace_back("Cut Plane", scene->objects[0], nullptr);
    auto later = MakeObject(scene, "t.csv", MakeLine(3));
    ASSERT_TRUE(scene->AddSceneData(later, false));
    ASSERT_EQ(scene->undoList[0].snapshots.size(), 2u);
    const EditActionSceneData& snapshot = scene->undoList[0].snapshots[1];
    EXPECT_EQ(snapshot.object, later);
    EXPECT_FALSE(snapshot.isCurrent);
    // The later step was not part of the cut, so its snapshot holds no copies of data and is not
    // marked as current.
    EXPECT_FALSE(snapshot.HasCopies());
    EXPECT_EQ(scene->undoList[1].snapshots.size(), 1u);
}

namespace {

// A 4 x 4 image of unsigned 16-bit samples of one slice, ramping from low to high.
vtkSmartPointer<vtkImageData> MakeRamp(int low, int high) {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(4, 4, 1);
    image->AllocateScalars(VTK_UNSIGNED_SHORT, 1);
    auto* samples = static_cast<unsigned short*>(image->GetScalarPointer());
    // Multiplying before dividing keeps both ends exact: i = 0 gives low and i = 15 gives high.
    // For 200 to 3000, i = 1 gives 200 + 2800 / 15 = 386 in whole numbers.
    for (int i = 0; i < 16; ++i) samples[i] = static_cast<unsigned short>(low + (high - low) * i / 15);
    return image;
}

}  // namespace

// 12-bit samples (0..4095, as MR scanners write them) are shown from the page's lowest to its highest
// value, not over 0..255, which would show them almost white; a later image of the series widens the
// range, and the samples stay as they are.
TEST_F(SceneObjectsTest, WideSamplesAreShownOverThePagesOwnRange) {
    ScopedLcAll lc("en_US.UTF-8");
    LogRecorder log;
    Scene3D* scene = MakeScene(SceneKind::ImageStack);
    const vtkSmartPointer<vtkImageData> ramps[] = {MakeRamp(200, 3000), MakeRamp(0, 4095)};
    for (const auto& ramp : ramps) {
        auto object = std::make_shared<SceneData>(scene);
        object->imageData = ramp;
        object->sliceCount = 1;
        object->sourceFile = wxFileName("/data/mr.dcm");
        ASSERT_TRUE(scene->AddSceneData(object, false));
        // This has to be checked before the second image widens the range. Window is the width,
        // 3000 - 200 = 2800, and level is the middle, 1600.
        if (object->index == 0) {
            scene->SelectStep(0, true, 0);
            EXPECT_DOUBLE_EQ(scene->imageViewer->GetColorWindow(), 2800);
            EXPECT_DOUBLE_EQ(scene->imageViewer->GetColorLevel(), 1600);
        }
    }
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines()[0].text,
              "Loaded Image: slices=1, pixel range=200 3000, orientation=XY, data type=5.");
    // The first image is now shown over 0 to 4095 as well, although its own samples still end at
    // 3000, so images of one page stay comparable.
    for (int index : {0, 1}) {
        scene->SelectStep(index, true, 0);
        EXPECT_DOUBLE_EQ(scene->imageViewer->GetColorWindow(), 4095);
        EXPECT_DOUBLE_EQ(scene->imageViewer->GetColorLevel(), 2047.5);
    }
    double range[2];
    ramps[0]->GetScalarRange(range);
    EXPECT_EQ(range[0], 200);
    EXPECT_EQ(range[1], 3000);

    // 8-bit pictures keep 0 black and 255 white whatever their range.
    Scene3D* pictures = MakeScene(SceneKind::ImageStack);
    auto picture = vtkSmartPointer<vtkImageData>::New();
    picture->SetDimensions(4, 4, 1);
    picture->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
    // 4 x 4 pixels with 3 components make 48 bytes. They all hold 100, so a window taken from the
    // data would have no width, while the expected one is the full 255 with its middle at 127.5.
    std::fill_n(static_cast<unsigned char*>(picture->GetScalarPointer()), 48, 100);
    auto object = std::make_shared<SceneData>(pictures);
    object->imageData = picture;
    object->sliceCount = 1;
    ASSERT_TRUE(pictures->AddSceneData(object, false));
    pictures->SelectStep(0, true, 0);
    EXPECT_DOUBLE_EQ(pictures->imageViewer->GetColorWindow(), 255);
    EXPECT_DOUBLE_EQ(pictures->imageViewer->GetColorLevel(), 127.5);
}
