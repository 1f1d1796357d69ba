#include <gtest/gtest.h>

#include <string>

#include <vtkCellData.h>
#include <vtkFloatArray.h>
#include <vtkIntArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkStringArray.h>

#include "scene/FieldArrays.h"
#include "scene/SceneData.h"

namespace {

template <class Array>
vtkSmartPointer<Array> Named(const char* name, int values) {
    auto array = vtkSmartPointer<Array>::New();
    array->SetName(name);
    array->SetNumberOfValues(values);
    return array;
}

// Three points and one vertex cell: the point arrays "temperature" and "Temperature" (one field to the
// field table, two arrays to VTK), "pressure" and the text "label"; the cell array "STRESS".
vtkSmartPointer<vtkPolyData> Set() {
    auto set = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    for (int i = 0; i < 3; ++i) points->InsertNextPoint(i, 0, 0);
    set->SetPoints(points);
    set->GetPointData()->AddArray(Named<vtkFloatArray>("temperature", 3));
    set->GetPointData()->AddArray(Named<vtkFloatArray>("pressure", 3));
    set->GetPointData()->AddArray(Named<vtkFloatArray>("Temperature", 3));
    set->GetPointData()->AddArray(Named<vtkStringArray>("label", 3));
    set->GetCellData()->AddArray(Named<vtkIntArray>("STRESS", 1));
    return set;
}

}  // namespace

// A field's array is found whatever the letter case of either name, the exact spelling first, in the
// point data before the cell data; VTK is told the array's own spelling.
TEST(FindFieldArray, AnyLetterCaseTheExactSpellingFirstPointsBeforeCells) {
    const vtkSmartPointer<vtkPolyData> set = Set();
    const struct {
        const char* name;
        const char* found;  // null: none
        bool onCells;
    } cases[] = {
        {"temperature", "temperature", false},
        {"Temperature", "Temperature", false},
        {"TEMPERATURE", "temperature", false},  // the first of the two in any case
        {"Pressure", "pressure", false},
        {"Label", "label", false},
        {"stress", "STRESS", true},
        {"Stress ", nullptr, false},
        {"", nullptr, false},
        {"Density", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FieldArray found = FindFieldArray(set, c.name);
        if (!c.found) {
            EXPECT_EQ(found.array, nullptr);
            EXPECT_EQ(found.where, nullptr);
            continue;
        }
        ASSERT_NE(found.array, nullptr);
        EXPECT_STREQ(found.array->GetName(), c.found);
        EXPECT_EQ(found.onCells, c.onCells);
        EXPECT_EQ(found.where, c.onCells ? static_cast<vtkDataSetAttributes*>(set->GetCellData())
                                         : static_cast<vtkDataSetAttributes*>(set->GetPointData()));
    }
    EXPECT_EQ(FindFieldArray(static_cast<vtkDataSet*>(nullptr), "temperature").array, nullptr);

    ASSERT_TRUE(ActivateFieldScalars(set->GetPointData(), "PRESSURE"));
    ASSERT_NE(set->GetPointData()->GetScalars(), nullptr);
    EXPECT_STREQ(set->GetPointData()->GetScalars()->GetName(), "pressure");
    EXPECT_FALSE(ActivateFieldScalars(set->GetPointData(), "Density"));
    EXPECT_STREQ(set->GetPointData()->GetScalars()->GetName(), "pressure");
}

// The object's own lookups follow the same rule: its range, its arrays for charts and writers, and the
// field copied into a step that lacks it.
TEST(FindFieldArray, SceneDataLooksUpItsArraysInAnyLetterCase) {
    auto object = std::make_shared<SceneData>(nullptr);
    vtkSmartPointer<vtkPolyData> set = Set();
    auto* values = vtkFloatArray::SafeDownCast(set->GetPointData()->GetArray("pressure"));
    for (int i = 0; i < 3; ++i) values->SetValue(i, 1.5f * i);
    object->InitFromPointSet(set);
    FieldInfo profileSpelling("Pressure", "float", false, "", "Pressure");

    double range[2] = {-1, -1};
    ASSERT_TRUE(object->GetFieldRange(&profileSpelling, range, true, true));
    EXPECT_EQ(range[0], 0);
    EXPECT_EQ(range[1], 3);
    ASSERT_NE(set->GetPointData()->GetScalars(), nullptr);
    EXPECT_STREQ(set->GetPointData()->GetScalars()->GetName(), "pressure");
    EXPECT_EQ(object->GetUnfilteredArray(&profileSpelling).Get(), values);
    EXPECT_EQ(object->GetFilteredArray(&profileSpelling).Get(), values);

    auto first = std::make_shared<SceneData>(nullptr);
    vtkNew<vtkPolyData> fewer;
    vtkNew<vtkPoints> two;
    two->InsertNextPoint(0, 0, 0);
    two->InsertNextPoint(1, 0, 0);
    fewer->SetPoints(two);
    first->InitFromPointSet(fewer);
    ASSERT_TRUE(first->AddMatchingField(object, "PRESSURE", &profileSpelling));
    vtkAbstractArray* added = fewer->GetPointData()->GetAbstractArray(0);
    ASSERT_NE(added, nullptr);
    EXPECT_STREQ(added->GetName(), "pressure");
    EXPECT_EQ(added->GetNumberOfTuples(), 2);
}
