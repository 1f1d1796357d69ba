/*
 * Runs the Boolean operations of SceneData on solids and meshes, mostly ones whose volumes, cell
 * counts and bounds can be worked out by hand. An operation writes its result into the first part,
 * or for Subtract into each target, and leaves the other parts alone, so the checks read the same
 * parts that were passed in. The early tests use parts without a scene and catch message boxes
 * with a recorder that has to exist before the operation starts. The last test gives its parts a
 * scene with a fake reporter, to follow the progress dialog and to cancel midway.
 */
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <TopTools_ListOfShape.hxx>
#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>

#include "CadPartFixture.h"
#include "modelling/AlgoPrecision.h"
#include "scene/CadObject.h"
#include "scene/CadShape.h"
#include "scene/SceneData.h"
#include "support/FakeReaderReporter.h"
#include "support/PolyhedralTorus.h"
#include "support/TestSupport.h"

using zeblin::test::FakeReaderReporter;
using zeblin::test::MessageRecorder;

namespace {

using Parts = std::vector<std::shared_ptr<SceneData>>;

// The kernel integrates with a density of 1, so the mass is the volume. An empty result gives 0,
// which the Intersect test uses for boxes that do not touch.
double Volume(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

// The point is the low corner of the cube, not its centre: BoxPart(5, 0, 0) reaches from x = 5 to
// 15.
std::shared_ptr<SceneData> BoxPart(double x, double y, double z, double size = 10) {
    auto part = std::make_shared<SceneData>(nullptr);
    MakeCadObject(*part, BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), size, size, size).Shape());
    return part;
}

// A unit square of two triangles in the plane z = 0 at x0 (four points).
std::shared_ptr<SceneData> SquareMesh(double x0) {
    vtkNew<vtkPoints> points;
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners) points->InsertNextPoint(x0 + c[0], c[1], 0);
    vtkNew<vtkCellArray> triangles;
    // Both triangles run the same way round and share the diagonal from corner 0 to corner 2, so
    // four points are enough.
    const vtkIdType a[3] = {0, 1, 2}, b[3] = {0, 2, 3};
    triangles->InsertNextCell(3, a);
    triangles->InsertNextCell(3, b);
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    poly->SetPoints(points);
    poly->SetPolys(triangles);
    auto part = std::make_shared<SceneData>(nullptr);
    part->InitFromPointSet(poly);
    return part;
}

vtkIdType Cells(const SceneData& part) {
    // A part without display data counts as having no cells.
    return part.dataSet ? part.dataSet->GetNumberOfCells() : 0;
}

}  // namespace

TEST(BooleansTest, SubtractCutsEveryTargetAndLeavesTheCutter) {
    MessageRecorder messages;
    const AlgoPrecision precision;
    // The boxes lie at y 0 to 10 and y 20 to 30, with a gap between them.
    auto a = BoxPart(0, 0, 0), b = BoxPart(0, 20, 0);
    // One cutter through the right halves of both boxes.
    auto cutter = std::make_shared<SceneData>(nullptr);
    // Spans x 5 to 15, y -1 to 39 and z -1 to 11: a volume of 10 * 40 * 12 = 4800. It stands out
    // past the boxes in y and z, so the cut meets no coplanar faces there, and it takes 5 * 10 *
    // 10 = 500 of each box's 1000.
    MakeCadObject(*cutter, BRepPrimAPI_MakeBox(gp_Pnt(5, -1, -1), 10, 40, 12).Shape());
    // Copying a TopoDS_Shape copies only a handle. IsSame below compares the underlying shape and
    // its location, so even an equal solid built anew in the cutter would be noticed.
    const TopoDS_Shape cutterShape = cutter->shape;
    // Holds on to the input after the part has moved on to its result, so that its volume can be
    // measured again at the end.
    const TopoDS_Shape aShape = a->shape;

    ASSERT_TRUE(SceneData::Subtract({a, b}, {cutter}, precision));
    EXPECT_NEAR(Volume(a->shape), 500, 1e-6);
    EXPECT_NEAR(Volume(b->shape), 500, 1e-6);
    EXPECT_TRUE(cutter->shape.IsSame(cutterShape));
    EXPECT_NEAR(Volume(cutter->shape), 4800, 1e-6);
    // The result is shown: new display data with the new bounds.
    EXPECT_NEAR(a->bounds[1], 5, 1e-6);
    // The display wrapper and the part must refer to one and the same shape; a wrapper left with
    // the old one would show the uncut box.
    EXPECT_EQ(a->cadShape->GetShape().TShape(), a->shape.TShape());
    // The input shape is left as it was.
    EXPECT_NEAR(Volume(aShape), 1000, 1e-6);

    // An empty list of targets counts as success, not as an error.
    ASSERT_TRUE(SceneData::Subtract({}, {cutter}, precision));  // nothing to cut
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(BooleansTest, NonDestructiveRunsGiveTheKernelsDefaultResult) {
    // Records share the inputs' shapes because the Booleans here leave them untouched; the result
    // must be what the default, destructive run gives.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape();
    const TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 5), 10, 10, 10).Shape();
    double volumes[2] = {0, 0};
    // Round 0 is the kernel's default run and round 1 the non-destructive one, both on the same
    // two shapes.
    for (int nonDestructive = 0; nonDestructive < 2; ++nonDestructive) {
        TopTools_ListOfShape arguments, tools;
        arguments.Append(box);
        tools.Append(tool);
        BRepAlgoAPI_Cut cut;
        cut.SetArguments(arguments);
        cut.SetTools(tools);
        cut.SetRunParallel(true);
        cut.SetNonDestructive(nonDestructive == 1);
        cut.Build();
        volumes[nonDestructive] = Volume(cut.Shape());
    }
    // The tool overlaps the box in a cube of side 5, so 1000 - 125 = 875 remains.
    EXPECT_NEAR(volumes[0], 875, 1e-6);
    EXPECT_NEAR(volumes[1], volumes[0], 1e-9);
    auto a = BoxPart(0, 0, 0);
    auto b = std::make_shared<SceneData>(nullptr);
    MakeCadObject(*b, tool);
    // The same cut through SceneData must match the plain kernel run, which ties its own settings
    // to the default result.
    ASSERT_TRUE(SceneData::Subtract({a}, {b}, AlgoPrecision()));
    EXPECT_NEAR(Volume(a->shape), volumes[0], 1e-9);
}

TEST(BooleansTest, IntersectKeepsWhatEveryPartShares) {
    MessageRecorder messages;
    // Three boxes of 10, each moved by 4 along x from the one before: all three share x 8..10.
    auto a = BoxPart(0, 0, 0), b = BoxPart(4, 0, 0), c = BoxPart(8, 0, 0);
    ASSERT_TRUE(SceneData::Intersect({a, b, c}, AlgoPrecision()));
    // The shared slab is 2 * 10 * 10 = 200. Had only the first two boxes been used, the result
    // would be 600.
    EXPECT_NEAR(Volume(a->shape), 200, 1e-6);
    EXPECT_NEAR(Volume(b->shape), 1000, 1e-6);

    // Two boxes apart share nothing: an empty result is no failure.
    auto d = BoxPart(0, 0, 0), e = BoxPart(50, 0, 0);
    ASSERT_TRUE(SceneData::Intersect({d, e}, AlgoPrecision()));
    EXPECT_NEAR(Volume(d->shape), 0, 1e-9);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(BooleansTest, CadOperationsRefuseMeshesWithOneBoxAndChangeNothing) {
    struct Case {
        const char* name;
        // Called with a CAD box as p[0] and a mesh as p[1]. The last case swaps them, so that a
        // mesh is refused as the target as well as the cutter.
        std::function<bool(const Parts&)> run;
        const char* message;
    };
    const AlgoPrecision precision;
    const std::vector<Case> cases = {
        {"intersect", [&](const Parts& p) { return SceneData::Intersect(p, precision); },
         "Intersect failed: Requested operation is not available on this data format.."},
        {"subtract", [&](const Parts& p) { return SceneData::Subtract({p[0]}, {p[1]}, precision); },
         "Subtract failed: Requested operation is not available on this data format.."},
        {"subtract from a mesh",
         [&](const Parts& p) { return SceneData::Subtract({p[1]}, {p[0]}, precision); },
         "Subtract failed: Requested operation is not available on this data format.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that the count of exactly one box belongs to this operation
        // alone.
        MessageRecorder messages;
        auto box = BoxPart(0, 0, 0);
        auto mesh = SquareMesh(0);
        const TopoDS_Shape shape = box->shape;
        // Kept as plain addresses: the checks below ask whether the part still holds the very same
        // data object, not merely equal data.
        vtkPointSet* boxData = box->dataSet;
        vtkPointSet* meshData = mesh->dataSet;
        EXPECT_FALSE(c.run({box, mesh}));
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].kind, MessageKind::Error);
        EXPECT_EQ(messages.Messages()[0].caption, "Error");
        EXPECT_EQ(messages.Messages()[0].text, c.message);
        EXPECT_TRUE(box->shape.IsSame(shape));
        EXPECT_EQ(box->dataSet.GetPointer(), boxData);
        EXPECT_EQ(mesh->dataSet.GetPointer(), meshData);
    }
}

TEST(BooleansTest, UnionFusesCadPartsAndMergesMeshes) {
    MessageRecorder messages;
    auto a = BoxPart(0, 0, 0), b = BoxPart(5, 0, 0);
    ASSERT_TRUE(SceneData::Union({a, b}, AlgoPrecision()));
    // x 0 to 10 joined with x 5 to 15 gives 15 * 10 * 10 = 1500; the overlap counts once.
    EXPECT_NEAR(Volume(a->shape), 1500, 1e-6);

    // Two squares side by side share the two points of their common edge, twice over with a third.
    auto left = SquareMesh(0), right = SquareMesh(1);
    ASSERT_TRUE(SceneData::Union({left, right}, AlgoPrecision()));
    // Four and four points less the two shared at x = 1 make 6, while all four triangles stay.
    EXPECT_EQ(left->pointCount, 6);
    EXPECT_EQ(Cells(*left), 4);
    EXPECT_EQ(right->pointCount, 4);
    EXPECT_DOUBLE_EQ(left->bounds[1], 2);
    auto m1 = SquareMesh(0), m2 = SquareMesh(0);  // the same four points
    ASSERT_TRUE(SceneData::Union({m1, m2}, AlgoPrecision()));
    // Every point of the second square coincides with one of the first, so merging adds none.
    EXPECT_EQ(m1->pointCount, 4);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(BooleansTest, AUnionOfACadPartAndAMeshIsAMeshThatTransformsWhole) {
    auto box = BoxPart(0, 0, 0);
    auto mesh = SquareMesh(20);
    // Counted beforehand, because the union overwrites the box's own data.
    const vtkIdType cells = Cells(*box) + Cells(*mesh);
    ASSERT_TRUE(SceneData::Union({box, mesh}, AlgoPrecision()));
    // A mesh cannot be part of the solid, so the merged part gives up its shape and lives on its
    // display data alone.
    EXPECT_TRUE(box->shape.IsNull());
    EXPECT_FALSE(box->cadShape);
    EXPECT_EQ(Cells(*box), cells);
    // A shape kept under the merged mesh would come back without the mesh here.
    box->Translate(1, 0, 0);
    EXPECT_EQ(Cells(*box), cells);
    // The square reached x = 21 before the move by 1. Had only the box moved, the bound would be
    // 11.
    EXPECT_DOUBLE_EQ(box->bounds[1], 22);
}

namespace {

vtkSmartPointer<vtkPolyData> Sphere(double x) {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetCenter(x, 0, 0);
    // With 400 steps each way the sphere has 400 * 398 * 2 = 318,400 triangles, enough work for a
    // mesh union to report progress many times and to be cancelled midway.
    sphere->SetThetaResolution(400);
    sphere->SetPhiResolution(400);
    sphere->Update();
    return sphere->GetOutput();
}

class BooleansProgressTest : public zeblin::test::CadPartTest {
  protected:
    void SetUp() override {
        CadPartTest::SetUp();
        // The base fixture may leave no scene, and then there is nothing to set up.
        if (!scene) return;
        scene->sceneKind = SceneKind::Assembly;
        scene->reporter = &reporter;
    }
    void TearDown() override {
        // The reporter is a member of this fixture, so the scene lets go of it before the base
        // class takes the scene down.
        if (scene) scene->reporter = nullptr;
        CadPartTest::TearDown();
    }

    zeblin::test::FakeReaderReporter reporter;
};

}  // namespace

// A Boolean of parts of an assembly runs in a dialog of its own named after the command, moving at the
// reporter's pace while the kernel works on its threads; its result is shown as the display would mesh
// it. A Cancel there leaves every part as it was, without a box.
TEST_F(BooleansProgressTest, ALongBooleanMovesItsDialogAndACancelLeavesThePartsAsTheyWere) {
    const TopoDS_Shape ring = zeblin::test::PolyhedralTorus(20),
                       crossing = zeblin::test::PolyhedralTorus(20, 0.3, 3, 1, 0.5);
    // Ordered as low and high x, y, z: the box covers the half of the ring with x up to 0.
    const double cutAway[6] = {-20, 0, -20, 20, -20, 20};
    struct Case {
        const char* title;
        bool cad;
        std::function<bool(const Parts&)> run;
    };
    const AlgoPrecision precision;
    const std::vector<Case> cases = {
        {"Difference", true, [&](const Parts& p) { return SceneData::Subtract({p[0]}, {p[1]}, precision); }},
        {"Intersect", true, [&](const Parts& p) { return SceneData::Intersect(p, precision); }},
        {"Union", true, [&](const Parts& p) { return SceneData::Union(p, precision); }},
        {"Volume Cut", true, [&](const Parts& p) { return p[0]->IntersectWithBoundingBox(cutAway, true); }},
        {"Union", false, [&](const Parts& p) { return SceneData::Union(p, precision); }},
    };
    // Called for every run, since a finished operation has overwritten the first part. The parts
    // belong to the scene here, which is how their progress reaches its reporter.
    const auto makeParts = [&](bool cad) -> Parts {
        if (cad) return {Part(ring), Part(crossing)};
        Parts meshes;
        for (double x : {0.0, 0.5}) {
            meshes.push_back(std::make_shared<SceneData>(scene.get()));
            meshes.back()->InitFromPointSet(Sphere(x));
        }
        return meshes;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        for (bool cancel : {false, true}) {
            SCOPED_TRACE(cancel ? "cancelled" : "to its end");
            zeblin::test::MessageRecorder boxes;
            zeblin::test::ScopedFakeReporter<Scene3D> fake(*scene);
            // With no interval every update is due at once, so the number of updates does not hang
            // on the speed of the machine.
            fake.progressInterval = std::chrono::milliseconds(0);
            // Cancel once the work is well under way: the kernel is broken off in the midst.
            const auto underWay = [](const FakeReaderReporter::Progress& u) { return u.percent >= 20; };
            if (cancel) fake.cancelWhen = underWay;
            const Parts parts = makeParts(c.cad);
            const TopoDS_Shape shape = parts[0]->shape;
            vtkPointSet* data = parts[0]->dataSet;

            EXPECT_EQ(c.run(parts), !cancel);
            EXPECT_TRUE(boxes.Messages().empty());
            EXPECT_EQ(fake.ProgressTitles(), std::vector<wxString>{c.title});
            // The dialog is closed exactly once, whether the work finished or was cancelled.
            EXPECT_EQ(fake.Ends(), 1);
            const std::vector<FakeReaderReporter::Progress> updates = fake.Updates();
            ASSERT_FALSE(updates.empty());
            EXPECT_EQ(updates.back().message, wxString::Format("%d%% processed.", updates.back().percent));
            if (cancel) {
                // The first update at 20 % or more triggers the cancel and must also be the last:
                // with 12, 19, 23 the run stops at 23, and a further update would make the count
                // 2.
                EXPECT_EQ(std::count_if(updates.begin(), updates.end(), underWay), 1);
                EXPECT_TRUE(underWay(updates.back()));
                EXPECT_TRUE(parts[0]->shape.IsSame(shape));
                EXPECT_EQ(parts[0]->dataSet.GetPointer(), data);
                continue;
            }
            EXPECT_GE(updates.size(), 10u);
            EXPECT_GT(updates.back().percent, updates.front().percent);
            EXPECT_NE(parts[0]->dataSet.GetPointer(), data);
            // A mesh union has no shape to mesh again, so the comparison below is for CAD parts
            // only.
            if (!c.cad) continue;
            // The same triangles as the display makes of an unmeshed copy of the result.
            auto fresh = std::make_shared<SceneData>(scene.get());
            // The arguments copy the geometry but not the triangulation. With the mesh copied
            // along, the display could reuse it and the comparison would prove nothing.
            MakeCadObject(*fresh, BRepBuilderAPI_Copy(parts[0]->shape, true, false).Shape());
            // Makes sure that the equality below is not met by two empty or trivial meshes.
            EXPECT_GT(Cells(*fresh), 100);
            EXPECT_EQ(Cells(*parts[0]), Cells(*fresh));
        }
    }
}
