/*
 * AddMatchingField gives one object a point array shaped like a named array of another object,
 * together with a field descriptor of its own. Two clouds of different size are built, three
 * arrays of different type are attached to the larger, and each is then requested on the smaller.
 * Type and component count must follow the source array, while the length follows the receiving
 * object. A name the source lacks must leave the receiver as it was.
 */
#include <gtest/gtest.h>

#include <vtkFloatArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkStringArray.h>
#include <vtkUnsignedLongArray.h>

#include "scene/SceneData.h"

namespace {

// Sets the data set directly and adds an empty field table, so the fields found later are those
// AddMatchingField put there.
std::shared_ptr<SceneData> Cloud(int points) {
    auto object = std::make_shared<SceneData>(nullptr);
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    auto pts = vtkSmartPointer<vtkPoints>::New();
    for (int i = 0; i < points; ++i) pts->InsertNextPoint(i, 0, 0);
    poly->SetPoints(pts);
    object->SetDataSet(poly);
    object->fieldTable = std::make_unique<FieldInfoMap>();
    return object;
}

}  // namespace

TEST(AddMatchingField, ZeroFilledCopiesOfTheOthersArrayShape) {
    auto first = Cloud(2);
    auto other = Cloud(5);
    auto vec = vtkSmartPointer<vtkFloatArray>::New();
    vec->SetName("V");
    vec->SetNumberOfComponents(3);
    vec->SetNumberOfTuples(5);
    // Filled with 7, and the next array with 9, so values copied from the source could not pass
    // for the expected zeros.
    vec->Fill(7.0);
    auto big = vtkSmartPointer<vtkUnsignedLongArray>::New();
    big->SetName("N");
    big->SetNumberOfTuples(5);
    big->Fill(9.0);
    auto text = vtkSmartPointer<vtkStringArray>::New();
    text->SetName("Label");
    text->SetNumberOfValues(5);
    for (int i = 0; i < 5; ++i) text->SetValue(i, "x");
    other->dataSet->GetPointData()->AddArray(vec);
    other->dataSet->GetPointData()->AddArray(big);
    other->dataSet->GetPointData()->AddArray(text);
    FieldInfo info("V", "float", true, "_defaultScalarColors", "Other");

    struct Case {
        const char* name;
        const char* className;
        int components;
    };
    const Case cases[] = {
        {"V", "vtkFloatArray", 3}, {"N", "vtkUnsignedLongArray", 1}, {"Label", "vtkStringArray", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same descriptor is passed for all three names, so the lookup below depends on the
        // name given in the call.
        ASSERT_TRUE(first->AddMatchingField(other, c.name, &info));
        vtkAbstractArray* made = first->dataSet->GetPointData()->GetAbstractArray(c.name);
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->GetClassName(), c.className);
        EXPECT_EQ(made->GetNumberOfComponents(), c.components);
        EXPECT_EQ(made->GetNumberOfTuples(), 2);  // this object's point count, not the other's
        // Runs over values, not tuples: V has 2 * 3 = 6 to check, N and Label 2 each.
        for (vtkIdType i = 0; i < made->GetNumberOfValues(); ++i)
            EXPECT_EQ(made->GetVariantValue(i).ToString(), vtkStringArray::SafeDownCast(made) ? "" : "0");
        ASSERT_NE(first->FindField(c.name), nullptr);
        EXPECT_TRUE(first->FindField(c.name)->isDiscrete);  // a copy of the given descriptor
    }
    // The object holds its own descriptor, so the caller's may go out of scope.
    EXPECT_NE(first->FindField("V"), &info);
    EXPECT_FALSE(first->AddMatchingField(other, "Missing", &info));
    EXPECT_EQ(first->FindField("Missing"), nullptr);
    // Still the three arrays made above: the failed request added neither a table entry nor an
    // array.
    EXPECT_EQ(first->dataSet->GetPointData()->GetNumberOfArrays(), 3);
}
