// One CAD object from a shape, with and without its points merged.
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>

#include "scene/CadDisplayModeFilter.h"
#include "scene/CadObject.h"
#include "scene/CadShape.h"
#include "scene/CadShapeSource.h"
#include "scene/SceneData.h"

TEST(CadObject, ShowsTheShapeThroughItsPipelineAndMergesPointsOnlyWhenAsked) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(2, 3, 4).Shape();
    SceneData plain(nullptr), merged(nullptr);
    MakeCadObject(plain, box);
    MakeCadObject(merged, box, CadObjectCleaning::MergePoints);

    for (SceneData* object : {&plain, &merged}) {
        EXPECT_TRUE(object->shape.IsSame(box));
        ASSERT_TRUE(object->cadShape);
        EXPECT_TRUE(object->cadShape->GetShape().IsSame(box));
        EXPECT_EQ(object->cadShape->GetId(), 0);  // the scene numbers it when it adds the object
        ASSERT_TRUE(object->shapeSource && object->displayModeFilter && object->dataSet);
        // Shaded without an owner; the data set is a copy, not the filter's own output.
        EXPECT_EQ(static_cast<CadDisplayModeFilter*>(object->displayModeFilter.Get())->GetDisplayMode(),
                  CadShaded);
        EXPECT_NE(object->dataSet.Get(), object->displayModeFilter->GetOutputDataObject(0));
        EXPECT_TRUE(object->isShape);
        EXPECT_EQ(object->shapeKind, "Object");
        EXPECT_EQ(object->fieldTable->size(), 3u);
        EXPECT_DOUBLE_EQ(object->bounds[1] - object->bounds[0], 2.0);
        EXPECT_DOUBLE_EQ(object->bounds[5] - object->bounds[4], 4.0);
        EXPECT_EQ(object->pointCount, object->dataSet->GetNumberOfPoints());
        // Every cell keeps its sub-shape and mesh type.
        const vtkIdType cells = object->dataSet->GetNumberOfCells();
        for (const char* name : {CadShapeSource::SubShapeIdArrayName, CadShapeSource::MeshTypeArrayName}) {
            vtkDataArray* array = object->dataSet->GetCellData()->GetArray(name);
            ASSERT_NE(array, nullptr) << name;
            EXPECT_EQ(array->GetNumberOfTuples(), cells) << name;
        }
    }
    // Each face of the plain data has corners of its own, with normals; merged, the box has its eight.
    EXPECT_NE(plain.dataSet->GetPointData()->GetArray("Normals"), nullptr);
    EXPECT_EQ(merged.dataSet->GetPointData()->GetArray("Normals"), nullptr);
    EXPECT_GE(plain.pointCount, 24);
    EXPECT_EQ(merged.pointCount, 8);
    EXPECT_EQ(merged.dataSet->GetNumberOfCells(), plain.dataSet->GetNumberOfCells());
}
