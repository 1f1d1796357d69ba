#include <gtest/gtest.h>

#include <vtkFloatArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkStringArray.h>

#include "scene/Profile.h"
#include "scene/SceneData.h"

namespace {

vtkSmartPointer<vtkFloatArray> Vector(const char* name, int components) {
    auto array = vtkSmartPointer<vtkFloatArray>::New();
    array->SetName(name);
    array->SetNumberOfComponents(components);
    array->SetNumberOfTuples(2);
    for (vtkIdType i = 0; i < 2; ++i)
        for (int c = 0; c < components; ++c) array->SetComponent(i, c, 100.0 * i + c);
    return array;
}

}  // namespace

TEST(SplitAttributes, OneDoubleFieldPerComponentUpToSix) {
    auto profile = std::make_shared<Profile>();
    struct Case {
        int arrayComponents, count;
        std::vector<std::string> arrays;
    } cases[] = {
        {3, 3, {"VelocityX", "VelocityY", "VelocityZ"}},
        {8, 8, {"VelocityX", "VelocityY", "VelocityZ", "VelocityXY", "VelocityYZ", "VelocityXZ"}},
        // A count above the array's own components makes no arrays of components it does not have.
        {2, 3, {"VelocityX", "VelocityY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        SceneData object(nullptr);
        vtkNew<vtkPointData> data;
        data->AddArray(Vector("velocity", c.arrayComponents));
        ASSERT_TRUE(SceneData::SplitAttributes(&object, profile, data, "velocity", "velocity", c.count));
        EXPECT_FALSE(data->GetAbstractArray("velocity"));
        ASSERT_EQ(data->GetNumberOfArrays(), static_cast<int>(c.arrays.size()));
        for (size_t j = 0; j < c.arrays.size(); ++j) {
            vtkDataArray* array = data->GetArray(static_cast<int>(j));
            EXPECT_EQ(array->GetName(), c.arrays[j]);
            EXPECT_EQ(array->GetDataType(), VTK_DOUBLE);
            EXPECT_DOUBLE_EQ(array->GetComponent(1, 0), 100.0 + static_cast<double>(j));
            ASSERT_TRUE(object.FindField(c.arrays[j]));
            EXPECT_EQ(object.FindField(c.arrays[j])->dataType, "float");
        }
    }
}

TEST(SplitAttributes, NothingToSplitOrNothingNumeric) {
    auto profile = std::make_shared<Profile>();
    SceneData object(nullptr);
    vtkNew<vtkPointData> data;
    data->AddArray(Vector("v", 3));
    vtkNew<vtkStringArray> text;
    text->SetName("label");
    data->AddArray(text);
    EXPECT_TRUE(SceneData::SplitAttributes(&object, profile, data, "v", "v", 1));
    EXPECT_FALSE(SceneData::SplitAttributes(&object, profile, data, "label", "label", 3));
    EXPECT_FALSE(SceneData::SplitAttributes(&object, profile, data, "none", "none", 3));
    EXPECT_EQ(data->GetNumberOfArrays(), 2);
    EXPECT_FALSE(object.fieldTable && object.fieldTable->size());
}
