/*
 * UpdateSelectionColors prepares an object for showing which cells are selected: a two-entry
 * lookup table, a cell array with one index per cell, and a mapper set to colour by that array.
 * The first test calls it on a mesh and on bare points and checks all three; the second checks how
 * much is done when the data set or the actor is absent. The mapper is reached through the
 * object's actor, so the actor needs its mapper before the call.
 */
#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkFloatArray.h>
#include <vtkLookupTable.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkUnsignedCharArray.h>

#include "scene/SceneData.h"

namespace {

// Three triangles over four points, with active point scalars as some mesh files bring them.
vtkSmartPointer<vtkPolyData> MakeMesh(bool withCells) {
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> pts;
    // Integer division puts the points on the corners of a unit square: (0,0), (1,0), (0,1),
    // (1,1).
    for (int i = 0; i < 4; ++i) pts->InsertNextPoint(i % 2, i / 2, 0);
    poly->SetPoints(pts);
    vtkNew<vtkFloatArray> heat;
    heat->SetName("Heat");
    for (int i = 0; i < 4; ++i) heat->InsertNextValue(10.f * i);
    // Made active on purpose: a VTK mapper in its default scalar mode prefers point scalars to
    // cell scalars, and these run from 0 to 30, far outside the table's 0 to 1.
    poly->GetPointData()->SetScalars(heat);
    if (withCells) {
        vtkNew<vtkCellArray> polys;
        const vtkIdType cells[3][3] = {{0, 1, 2}, {1, 3, 2}, {0, 1, 3}};
        for (const auto& cell : cells) polys->InsertNextCell(3, cell);
        poly->SetPolys(polys);
    }
    return poly;
}

}  // namespace

TEST(SceneDataSelection, TwoColourTableAndOneZeroPerCell) {
    for (bool withCells : {true, false}) {
        SCOPED_TRACE(withCells ? "mesh" : "points without cells");
        SceneData object(nullptr);
        object.InitFromPointSet(MakeMesh(withCells));
        object.actor = vtkSmartPointer<vtkActor>::New();
        auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
        object.actor->SetMapper(mapper);

        // Twice: the second call replaces the first array.
        for (int round = 0; round < 2; ++round) object.UpdateSelectionColors();

        vtkLookupTable* table = object.selectionLookupTable;
        ASSERT_TRUE(table);
        EXPECT_EQ(table->GetNumberOfTableValues(), 2);
        // With indexed lookup a value is matched to its annotation, so 0 and 1 pick exact entries
        // instead of being scaled over the range.
        EXPECT_TRUE(table->GetIndexedLookup());
        EXPECT_EQ(table->GetTableRange()[0], 0);
        EXPECT_EQ(table->GetTableRange()[1], 1);
        ASSERT_EQ(table->GetNumberOfAnnotatedValues(), 2);
        EXPECT_EQ(table->GetAnnotatedValue(0).ToString(), "0");
        EXPECT_EQ(table->GetAnnotation(0), "Not Selected");
        EXPECT_EQ(table->GetAnnotatedValue(1).ToString(), "1");
        EXPECT_EQ(table->GetAnnotation(1), "Selected");

        vtkCellData* cells = object.dataSet->GetCellData();
        // Still one after two calls; a second array would mean old indices stay in the data.
        EXPECT_EQ(cells->GetNumberOfArrays(), 1);
        auto* index = vtkUnsignedCharArray::SafeDownCast(cells->GetArray("_ColorIndex"));
        ASSERT_TRUE(index);
        // Has to be the active cell array, since the mapper is told to use cell data without
        // naming one.
        EXPECT_EQ(cells->GetScalars(), index);
        // Without cells the array still exists but has no tuples.
        EXPECT_EQ(index->GetNumberOfTuples(), withCells ? 3 : 0);
        for (vtkIdType i = 0; i < index->GetNumberOfTuples(); ++i) EXPECT_EQ(index->GetValue(i), 0);

        EXPECT_TRUE(mapper->GetScalarVisibility());
        EXPECT_EQ(mapper->GetColorMode(), VTK_COLOR_MODE_MAP_SCALARS);
        // The part's point scalars must not be mapped through the two-entry table.
        EXPECT_EQ(mapper->GetScalarMode(), VTK_SCALAR_MODE_USE_CELL_DATA);
        EXPECT_EQ(mapper->GetScalarRange()[0], 0);
        EXPECT_EQ(mapper->GetScalarRange()[1], 1);
        EXPECT_EQ(mapper->GetLookupTable(), table);
    }
}

TEST(SceneDataSelection, NothingWithoutADataSetAndNoMapperWithoutAnActor) {
    SceneData empty(nullptr);
    // Returns before the table is made when there is nothing to colour.
    empty.UpdateSelectionColors();
    EXPECT_FALSE(empty.selectionLookupTable);

    SceneData loose(nullptr);
    loose.InitFromPointSet(MakeMesh(true));
    // With data but no actor, the table and the cell array are still built and only the mapper
    // setup is skipped.
    loose.UpdateSelectionColors();
    EXPECT_TRUE(loose.selectionLookupTable);
    EXPECT_TRUE(loose.dataSet->GetCellData()->GetArray("_ColorIndex"));
}
