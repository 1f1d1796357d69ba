/*
 * Runs the solid boolean operations on an assembly and triangle subdivision on a time series, then
 * checks the geometry, the tree, the actors, the messages and the undo list. The fixture lines up
 * boxes with sides of 10 along x, so a volume is the length along x times 100. Selection order
 * decides the roles: the part selected last is the cutter of Difference and the target of
 * Intersect and Union. One operation leaves several undo records, and a single Undo call must take
 * all of them back.
 */
#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <vtkProperty.h>

#include "modelling/AlgoPrecision.h"
#include "scene/CadObject.h"
#include "scene/CadShape.h"
#include "scene/EditAction.h"
#include "scene/SceneObjectsTestSupport.h"

using namespace zeblin::test::objects;
using zeblin::test::MessageRecorder;

namespace {

// GProp_GProps sums mass at a density of 1, so the mass is the volume: an uncut box gives 1000.
double Volume(const SceneData& part) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(part.shape, props);
    return props.Mass();
}

std::vector<wxString> Names(const std::vector<EditAction>& list) {
    std::vector<wxString> names;
    for (const auto& record : list) names.push_back(record.name);
    return names;
}

class BooleanSceneTest : public SceneObjectsFixture {
  protected:
    // An assembly of boxes of 10 at the x positions, named p0, p1, ..., selected in the given order.
    Scene3D* MakeBoxes(const std::vector<double>& xs, const std::vector<int>& selectionOrder) {
        Scene3D* scene = MakeScene(SceneKind::Assembly);
        for (size_t i = 0; i < xs.size(); ++i) {
            auto part = std::make_shared<SceneData>(scene);
            MakeCadObject(*part, BRepPrimAPI_MakeBox(gp_Pnt(xs[i], 0, 0), 10, 10, 10).Shape());
            // The names p0, p1, ... that the tests find in the tree come from this path; nothing
            // else here gives a part its number.
            part->sourceFile = wxFileName("/data/p" + std::to_string(i));
            EXPECT_TRUE(scene->AddSceneData(part, false));
        }
        // Parts are selected one by one after all have been added, because the operations depend
        // on the order of these calls and not on the index of a part.
        for (int index : selectionOrder) scene->SetPartSelected(index, 1, false);
        return scene;
    }
    // The record's first snapshot is of the object.
    static bool Of(const EditAction& record, const std::shared_ptr<SceneData>& object) {
        return !record.snapshots.empty() && record.snapshots[0].object == object;
    }

    const AlgoPrecision precision;
};

}  // namespace

// The boxes span x 5..15, 0..10 and 2..12, and index 0 is selected last, so 5..15 is the cutter.
// The second box keeps 0..5, a volume of 500, and the third keeps 2..5, a volume of 300. The
// cutter is used up and leaves the scene.
TEST_F(BooleanSceneTest, DifferenceCutsWithThePartSelectedLastAndUndoesAsOneStep) {
    Scene3D* scene = MakeBoxes({5, 0, 2}, {1, 2, 0});
    auto cutter = scene->objects[0], second = scene->objects[1], third = scene->objects[2];
    const auto secondShape = second->cadShape;
    ASSERT_TRUE(scene->Difference(&precision, false));

    EXPECT_NEAR(Volume(*second), 500, 1e-6);
    EXPECT_NEAR(Volume(*third), 300, 1e-6);
    EXPECT_EQ(scene->objects, (std::vector<std::shared_ptr<SceneData>>{second, third}));
    EXPECT_EQ(ChildTexts(page->treeItem), (std::vector<wxString>{"p1", "p2"}));
    for (const auto& part : scene->objects) EXPECT_FALSE(part->isSelected);
    // The records stand in the order cutter, third, second, so the targets appear in the reverse
    // of their selection. undoWithNext ties the cutter's deletion to the record after it, which
    // lets one Undo restore the cutter along with both targets.
    ASSERT_EQ(Names(scene->undoList), (std::vector<wxString>{"Delete", "Difference", "Difference"}));
    EXPECT_TRUE(Of(scene->undoList[0], cutter));
    EXPECT_TRUE(scene->undoList[0].undoWithNext);
    EXPECT_TRUE(Of(scene->undoList[1], third));
    EXPECT_TRUE(Of(scene->undoList[2], second));
    // The records share the targets' shapes: the cut left them as they were.
    EXPECT_EQ(scene->undoList[2].snapshots[0].shapeCopy, secondShape);
    // The two results must not share a shape id, although they came from the same cut.
    EXPECT_NE(second->cadShape->GetId(), third->cadShape->GetId());
    // Each target's mapper shows its new data.
    auto* mapper = vtkPolyDataMapper::SafeDownCast(scene->partActors[0]->GetMapper());
    EXPECT_EQ(mapper->GetInput(), second->dataSet.GetPointer());

    scene->Undo(false);
    EXPECT_TRUE(scene->undoList.empty());
    ASSERT_EQ(scene->objects.size(), 3u);
    // The restored cutter is appended at the end, at index 2; it does not return to its old index
    // 0.
    EXPECT_EQ(scene->objects[2], cutter);
    for (const auto& part : scene->objects) EXPECT_NEAR(Volume(*part), 1000, 1e-6);
}

// With the second argument true the cutter stays in the scene, uncut and at index 0. There is then
// no Delete record, just one Difference for each of the two targets.
TEST_F(BooleanSceneTest, DifferenceCutOnlyKeepsTheCutter) {
    Scene3D* scene = MakeBoxes({5, 0, 2}, {1, 2, 0});
    auto cutter = scene->objects[0];
    ASSERT_TRUE(scene->Difference(&precision, true));
    EXPECT_EQ(scene->objects.size(), 3u);
    EXPECT_NEAR(Volume(*cutter), 1000, 1e-6);
    EXPECT_NEAR(Volume(*scene->objects[1]), 500, 1e-6);
    EXPECT_EQ(Names(scene->undoList), (std::vector<wxString>{"Difference", "Difference"}));
    scene->Undo(false);
    EXPECT_TRUE(scene->undoList.empty());
    EXPECT_EQ(scene->objects.size(), 3u);
    EXPECT_NEAR(Volume(*scene->objects[1]), 1000, 1e-6);
}

// Box volumes follow from the x ranges: the shared 8..10 gives 2 times 100, or 200, and the joint
// 0..18 gives 1800. Both operations write into the part selected last and remove the others, so
// the survivor moves from index 2 to 0. The removals are recorded as MultiDel ahead of the
// operation's own record.
TEST_F(BooleanSceneTest, IntersectAndUnionGoIntoThePartSelectedLast) {
    struct Case {
        const char* name;
        bool (Scene3D::*run)(const AlgoPrecision*);
        double volume;
    };
    // Boxes at x 0, 4 and 8: all three share x 8..10; together they span x 0..18.
    for (const Case& c :
         {Case{"Intersect", &Scene3D::Intersect, 200}, Case{"Union", &Scene3D::Union, 1800}}) {
        SCOPED_TRACE(c.name);
        Scene3D* scene = MakeBoxes({0, 4, 8}, {0, 1, 2});
        auto first = scene->objects[0], second = scene->objects[1], last = scene->objects[2];
        ASSERT_TRUE((scene->*c.run)(&precision));
        ASSERT_EQ(scene->objects, std::vector<std::shared_ptr<SceneData>>{last});
        EXPECT_EQ(last->index, 0);
        EXPECT_NEAR(Volume(*last), c.volume, 1e-6);
        EXPECT_EQ(ChildTexts(page->treeItem), std::vector<wxString>{"p2"});
        EXPECT_EQ(scene->partActors.size(), 1u);
        EXPECT_FALSE(scene->renderer->HasViewProp(first->actor));
        ASSERT_EQ(Names(scene->undoList), (std::vector<wxString>{"MultiDel", "MultiDel", c.name}));
        EXPECT_TRUE(Of(scene->undoList[0], first));
        EXPECT_TRUE(Of(scene->undoList[1], second));
        EXPECT_TRUE(Of(scene->undoList[2], last));

        scene->Undo(false);
        EXPECT_TRUE(scene->undoList.empty());
        ASSERT_EQ(scene->objects.size(), 3u);
        for (const auto& part : scene->objects) EXPECT_NEAR(Volume(*part), 1000, 1e-6);
    }
}

TEST_F(BooleanSceneTest, TooFewPartsWarnAndFailedOperationsChangeNothing) {
    MessageRecorder messages;
    // One selected part is too few for each of the operations. Difference runs in both modes, so
    // four calls must give four warnings.
    Scene3D* scene = MakeBoxes({0, 5}, {1});
    for (bool keep : {false, true}) EXPECT_FALSE(scene->Difference(&precision, keep));
    EXPECT_FALSE(scene->Intersect(&precision));
    EXPECT_FALSE(scene->Union(&precision));
    ASSERT_EQ(messages.Messages().size(), 4u);
    for (const auto& message : messages.Messages()) {
        EXPECT_EQ(message.kind, MessageKind::Warning);
        EXPECT_EQ(message.text, "Not enough objects selected.");
        EXPECT_EQ(message.caption, "Warning");
    }
    EXPECT_TRUE(scene->objects[1]->isSelected);
    EXPECT_TRUE(scene->undoList.empty());

    // A mesh among the parts: the CAD operations refuse, every part stays.
    messages.Clear();
    auto mesh = MakeObject(scene, "mesh.stl", MakeLine(3, 50));
    ASSERT_TRUE(scene->AddSceneData(mesh, false));
    for (int round = 0; round < 2; ++round) {
        // Part 1 is still selected from above, so the first round works on three parts: the mesh
        // at index 2 is among those to be cut, and box 0, selected last, is the cutter.
        scene->SetPartSelected(2, 1, false);
        scene->SetPartSelected(0, 1, false);
        EXPECT_FALSE(round == 0 ? scene->Difference(&precision, false) : scene->Intersect(&precision));
    }
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[1].text,
              "Intersect failed: Requested operation is not available on this data format..");
    EXPECT_EQ(scene->objects.size(), 3u);
    EXPECT_NEAR(Volume(*scene->objects[0]), 1000, 1e-6);
    EXPECT_TRUE(scene->undoList.empty());

    // Other scene kinds do nothing, silently.
    messages.Clear();
    Scene3D* steps = MakeScene(SceneKind::TimeSeries);
    EXPECT_FALSE(steps->Union(&precision));
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(BooleanSceneTest, SubdividedStepShowsAsWireframeWithTheCoordinateFieldsOnly) {
    Scene3D* scene = MakeScene(SceneKind::TimeSeries);
    // A triangle with 10-long edges and the field "T".
    vtkNew<vtkPoints> points;
    points->InsertNextPoint(0, 0, 0);
    points->InsertNextPoint(10, 0, 0);
    points->InsertNextPoint(0, 10, 0);
    vtkNew<vtkCellArray> cells;
    const vtkIdType triangle[3] = {0, 1, 2};
    cells->InsertNextCell(3, triangle);
    auto data = vtkSmartPointer<vtkPolyData>::New();
    data->SetPoints(points);
    data->SetPolys(cells);
    auto step = MakeObject(scene, "s.vtk", data);
    ASSERT_TRUE(scene->AddSceneData(step, false));
    scene->SelectStep(0, false, 0);
    ASSERT_TRUE(step->FindField("T"));

    // Both indexes lie outside the one-step scene, 3 above and -1 below, and must leave neither an
    // undo record nor a changed step.
    scene->SubdivideTriangles(3, 10, 1000, 1.0, 1.0);  // no such step
    scene->SubdivideTriangles(-1, 10, 1000, 1.0, 1.0);
    EXPECT_TRUE(scene->undoList.empty());
    EXPECT_EQ(step->pointCount, 3);

    scene->SubdivideTriangles(0, 10, 100000, 2.0, 100.0);
    // A lower bound is enough here; the exact number of triangles is left to the subdivision.
    EXPECT_GT(step->dataSet->GetNumberOfCells(), 16);
    EXPECT_EQ(step->pointCount, step->dataSet->GetNumberOfPoints());
    std::vector<std::string> fields;
    for (const auto& entry : *step->fieldTable) fields.push_back(entry.first);
    // Subdividing creates points that have no value of "T", so that field goes, while X, Y and Z
    // follow from the positions.
    EXPECT_EQ(fields, (std::vector<std::string>{"X", "Y", "Z"}));
    EXPECT_EQ(scene->partActors[0]->GetProperty()->GetRepresentation(), VTK_WIREFRAME);
    auto* mapper = vtkPolyDataMapper::SafeDownCast(scene->partActors[0]->GetMapper());
    EXPECT_EQ(mapper->GetInput(), step->dataSet.GetPointer());
    ASSERT_EQ(scene->undoList.size(), 1u);
    EXPECT_EQ(scene->undoList[0].name, "Subdivide Triangles");

    // Undo brings the triangle and its field back.
    scene->Undo(false);
    EXPECT_EQ(step->pointCount, 3);
    EXPECT_EQ(step->dataSet->GetNumberOfCells(), 1);
    EXPECT_TRUE(step->FindField("T"));
}
