/*
 * Checks IntersectWithBoundingBox on surface meshes, unstructured grids and CAD shapes. Meshes
 * keep or lose whole cells, while CAD solids are really cut, so the mesh tests count cells and the
 * CAD tests measure volume. The CAD objects are assembled by hand as a chain from shape through
 * source and display filter to dataSet, and a successful cut must renew both ends of that chain
 * and take a new id from the scene. A cut that fails must leave shape, data, id counter and
 * modified mark as they were.
 */
#include <memory>

#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>
#include <vtkCellArray.h>
#include <vtkHexahedron.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkUnstructuredGrid.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "CadPartFixture.h"
#include "scene/CadDisplayModeFilter.h"
#include "scene/CadShape.h"
#include "scene/CadShapeSource.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/TestSupport.h"

using zeblin::test::MessageRecorder;

namespace {

// A strip of ten unit squares along x (0..10), each as two triangles: 20 triangles.
std::shared_ptr<SceneData> MakeStrip() {
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> pts;
    // Points are stored in pairs: 2 * i is (i, 0, 0) and 2 * i + 1 is (i, 1, 0). Ten squares need
    // eleven pairs, hence i <= 10.
    for (int i = 0; i <= 10; ++i) {
        pts->InsertNextPoint(i, 0, 0);
        pts->InsertNextPoint(i, 1, 0);
    }
    vtkNew<vtkCellArray> tris;
    for (vtkIdType i = 0; i < 10; ++i) {
        // Square i joins pair i to pair i + 1. Square 2 becomes the triangles 4, 6, 5 and 5, 6, 7,
        // both wound the same way round.
        const vtkIdType a[3] = {2 * i, 2 * i + 2, 2 * i + 1};
        const vtkIdType b[3] = {2 * i + 1, 2 * i + 2, 2 * i + 3};
        tris->InsertNextCell(3, a);
        tris->InsertNextCell(3, b);
    }
    poly->SetPoints(pts);
    poly->SetPolys(tris);
    auto object = std::make_shared<SceneData>(nullptr);
    object->InitFromPointSet(poly);
    return object;
}

std::shared_ptr<SceneData> MakeCadBox(Scene3D* owner, double size) {
    auto object = std::make_shared<SceneData>(owner);
    TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), size, size, size).Shape();
    object->shape = box;
    object->cadShape = std::make_shared<CadShape>(box);
    auto source = vtkSmartPointer<CadShapeSource>::New();
    source->SetShape(object->cadShape);
    auto filter = vtkSmartPointer<CadDisplayModeFilter>::New();
    // The mode is set before Update, so the output copied below is already made in wireframe.
    filter->SetDisplayMode(CadWireframe);
    filter->SetInputConnection(source->GetOutputPort());
    filter->Update();
    object->shapeSource = source;
    object->displayModeFilter = filter;
    // The shallow copy gives the object a vtkPolyData of its own that shares the arrays. A later
    // run of the filter refills the filter's output and does not replace the contents of this one.
    auto data = vtkSmartPointer<vtkPolyData>::New();
    data->ShallowCopy(filter->GetOutput());
    object->InitFromPointSet(data);
    object->isShape = true;
    return object;
}

// The mass at density one is the volume, and the solids of a compound add up in it.
double Volume(const TopoDS_Shape& shape) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

}  // namespace

TEST(SceneDataIntersect, MeshKeepsWholeCellsOnTheChosenSide) {
    // Inside keeps the squares 2 to 6, five squares or 10 triangles; outside keeps 0 to 2 and 6 to
    // 9, seven squares or 14 triangles. The sum is 24 and not 20 because the four triangles of the
    // two crossed squares belong to both answers.
    struct Case {
        double box[6];
        bool outside;
        vtkIdType cells;
        // Expected extent in x of what is left. Since square 2 is kept whole, xmin is 2 and not
        // the box's 2.5.
        double xmin, xmax;
    } cases[] = {
        // x 2.5..6.5 crosses the squares 2 and 6: they stay whole on both sides.
        {{2.5, 6.5, -1, 2, -1, 1}, false, 10, 2, 7}, {{2.5, 6.5, -1, 2, -1, 1}, true, 14, 0, 10},
        {{-1, 11, -1, 2, -1, 1}, false, 20, 0, 10},  // holds everything
        {{-1, 11, -1, 2, -1, 1}, true, 0, 0, 0},     // nothing left, still a success
        {{20, 30, -1, 2, -1, 1}, false, 0, 0, 0},    // misses the mesh
        {{20, 30, -1, 2, -1, 1}, true, 20, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.box[0] << ".." << c.box[1] << (c.outside ? " outside" : " inside"));
        auto strip = MakeStrip();
        // Trimming must neither add nor lose entries of the field table, so its size is noted
        // first.
        const auto fieldsBefore = strip->fieldTable->size();
        ASSERT_TRUE(strip->IntersectWithBoundingBox(c.box, c.outside));
        auto* poly = vtkPolyData::SafeDownCast(strip->dataSet);
        ASSERT_TRUE(poly);
        EXPECT_EQ(poly->GetNumberOfPolys(), c.cells);
        EXPECT_TRUE(strip->isModified);
        EXPECT_EQ(strip->fieldTable->size(), fieldsBefore);
        // An empty mesh has no extent to compare, so the rows with 0 cells stop at the cell count.
        if (c.cells > 0) {
            EXPECT_DOUBLE_EQ(strip->bounds[0], c.xmin);
            EXPECT_DOUBLE_EQ(strip->bounds[1], c.xmax);
            EXPECT_EQ(strip->pointCount, poly->GetNumberOfPoints());
        }
    }
}

TEST(SceneDataIntersect, UnstructuredGridsKeepTheirCells) {
    auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
    vtkNew<vtkPoints> pts;
    for (int i = 0; i < 3; ++i) {  // two unit hexahedra side by side along x
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 2; ++z) pts->InsertNextPoint(i, y, z);
    }
    grid->SetPoints(pts);
    for (vtkIdType i = 0; i < 2; ++i) {
        // Point (i, y, z) has the index 4 * i + 2 * y + z, so b starts the layer at x = i and n
        // the next one. The list goes round the face at z = 0 first and then round the one at z =
        // 1 in the same order, as VTK expects of a hexahedron.
        const vtkIdType b = 4 * i, n = b + 4;
        const vtkIdType hex[8] = {b, n, n + 2, b + 2, b + 1, n + 1, n + 3, b + 3};
        grid->InsertNextCell(VTK_HEXAHEDRON, 8, hex);
    }
    auto object = std::make_shared<SceneData>(nullptr);
    object->InitFromPointSet(grid);
    // The box ends at 0.8, inside the first hexahedron. That cell stays whole and reaches x = 1,
    // while the second one begins at 1 and is dropped.
    const double box[6] = {-0.5, 0.8, -1, 2, -1, 2};
    ASSERT_TRUE(object->IntersectWithBoundingBox(box, false));
    ASSERT_TRUE(object->dataSet);
    EXPECT_EQ(object->dataSet->GetNumberOfCells(), 1);
    EXPECT_DOUBLE_EQ(object->bounds[1], 1);
}

class SceneDataIntersectCad : public zeblin::test::CadPartTest {};

TEST_F(SceneDataIntersectCad, CommonOrCutWithABoxSolidAndANewShapeIdEachTime) {
    // The part fills 0..10 on each axis and the box -5..5, so they share a corner of 5 x 5 x 5 =
    // 125. The cut leaves 1000 - 125 = 875 and still reaches x = 10, whereas the common part ends
    // at 5.
    struct Case {
        bool outside;
        double volume;
        double xmax;
    } cases[] = {{false, 125, 5}, {true, 875, 10}};
    for (const Case& c : cases) {
        auto part = MakeCadBox(scene.get(), 10);
        const double box[6] = {-5, 5, -5, 5, -5, 5};
        // Read once the part is complete, so that the trim alone accounts for the step of one
        // below.
        const int64_t before = scene->shapeIdCounter;
        auto oldShape = part->cadShape;
        ASSERT_TRUE(part->IntersectWithBoundingBox(box, c.outside));
        EXPECT_NEAR(Volume(part->shape), c.volume, 1e-6);
        ASSERT_NE(part->cadShape, oldShape);
        // IsSame compares the underlying geometry object and its location, so an equal but
        // separate copy would not pass.
        EXPECT_TRUE(part->cadShape->GetShape().IsSame(part->shape));
        EXPECT_EQ(part->cadShape->GetId(), before + 1);
        EXPECT_EQ(scene->shapeIdCounter, before + 1);
        EXPECT_NEAR(part->bounds[1], c.xmax, 1e-6);
        EXPECT_TRUE(part->isModified);
        // The display keeps the scene's way of showing shapes, here wireframe: edges only.
        auto* filter = CadDisplayModeFilter::SafeDownCast(part->displayModeFilter);
        ASSERT_TRUE(filter);
        EXPECT_EQ(filter->GetDisplayMode(), CadWireframe);
        auto* poly = vtkPolyData::SafeDownCast(part->dataSet);
        ASSERT_TRUE(poly);
        EXPECT_GT(poly->GetNumberOfLines(), 0);
        EXPECT_EQ(poly->GetNumberOfPolys(), 0);

        // A second trim gives the shape another id.
        const double again[6] = {-5, 2, -5, 5, -5, 5};
        ASSERT_TRUE(part->IntersectWithBoundingBox(again, c.outside));
        EXPECT_EQ(part->cadShape->GetId(), before + 2);
    }
}

TEST_F(SceneDataIntersectCad, SeveralSolidsGiveOneResultShape) {
    auto part = MakeCadBox(scene.get(), 10);
    // Two separate solids in one compound.
    TopoDS_Compound pair;
    BRep_Builder builder;
    builder.MakeCompound(pair);
    builder.Add(pair, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 2, 2, 2).Shape());
    builder.Add(pair, BRepPrimAPI_MakeBox(gp_Pnt(4, 0, 0), 2, 2, 2).Shape());
    // Both members are replaced together, so that shape and cadShape go on naming the same
    // geometry.
    part->shape = pair;
    part->cadShape = std::make_shared<CadShape>(pair);
    const double box[6] = {-1, 10, -1, 10, -1, 1};  // halves both in z
    ASSERT_TRUE(part->IntersectWithBoundingBox(box, false));
    // Each cube keeps 2 x 2 x 1 = 4 of its volume of 8, and the two halves make 8.
    EXPECT_NEAR(Volume(part->shape), 8, 1e-6);
    int solids = 0;
    // The explorer searches compounds at whatever depth, so the count does not depend on how the
    // result is nested.
    for (TopExp_Explorer e(part->shape, TopAbs_SOLID); e.More(); e.Next()) ++solids;
    EXPECT_EQ(solids, 2);
}

TEST_F(SceneDataIntersectCad, KernelFailureShowsItsBoxAndChangesNothing) {
    auto part = MakeCadBox(scene.get(), 10);
    auto oldShape = part->cadShape;
    // A bare pointer is enough, as it is compared further down and not followed.
    vtkPointSet* oldData = part->dataSet;
    const int64_t before = scene->shapeIdCounter;
    MessageRecorder boxes;
    const double flat[6] = {0, 5, 0, 5, 3, 3};  // no height: the box solid cannot be made
    EXPECT_FALSE(part->IntersectWithBoundingBox(flat, false));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].caption, "Error");
    // The reason between this prefix and the final full stop is left open, so other wording there
    // does not break the test.
    EXPECT_TRUE(boxes.Messages()[0].text.StartsWith("IntersectWithBoundingBox failed: "));
    EXPECT_TRUE(boxes.Messages()[0].text.EndsWith("."));
    EXPECT_EQ(part->cadShape, oldShape);
    EXPECT_EQ(part->dataSet.Get(), oldData);
    EXPECT_EQ(scene->shapeIdCounter, before);
    EXPECT_FALSE(part->isModified);
    EXPECT_NEAR(part->bounds[1], 10, 1e-9);
}
