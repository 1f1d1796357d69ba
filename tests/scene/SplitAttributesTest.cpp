#include <gtest/gtest.h>

#include <vtkBitArray.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkIntArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkStringArray.h>
#include <vtkUnsignedShortArray.h>

#include "base/LogMessages.h"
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

TEST(SplitAttributes, OneFieldPerComponentUpToSix) {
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
            EXPECT_EQ(array->GetDataType(), VTK_FLOAT);
            EXPECT_DOUBLE_EQ(array->GetComponent(1, 0), 100.0 + static_cast<double>(j));
            ASSERT_TRUE(object.FindField(c.arrays[j]));
            EXPECT_EQ(object.FindField(c.arrays[j])->dataType, "float");
        }
    }
}

// The components keep the element type of the array they come from (a float vector stays float, as
// large as the vector and not twice that); a type without an array class of its own gives doubles
// after the log line.
TEST(SplitAttributes, ComponentsKeepTheSourceElementType) {
    auto profile = std::make_shared<Profile>();
    auto filled = [](vtkSmartPointer<vtkDataArray> array) {
        array->SetName("v");
        array->SetNumberOfComponents(3);
        array->SetNumberOfTuples(7);
        for (vtkIdType i = 0; i < 7; ++i)
            for (int c = 0; c < 3; ++c) array->SetComponent(i, c, 10 * i + c);
        return array;
    };
    const struct Case {
        vtkSmartPointer<vtkDataArray> source;
        int type;
    } cases[] = {
        {filled(vtkSmartPointer<vtkFloatArray>::New()), VTK_FLOAT},
        {filled(vtkSmartPointer<vtkDoubleArray>::New()), VTK_DOUBLE},
        {filled(vtkSmartPointer<vtkIntArray>::New()), VTK_INT},
        {filled(vtkSmartPointer<vtkUnsignedShortArray>::New()), VTK_UNSIGNED_SHORT},
        {filled(vtkSmartPointer<vtkIdTypeArray>::New()), VTK_LONG_LONG},
        {filled(vtkSmartPointer<vtkBitArray>::New()), VTK_DOUBLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source->GetClassName());
        std::vector<wxString> lines;
        const LogSink previous =
            SetLogSink([&lines](const wxString& text, const wxString&) { lines.push_back(text); });
        SceneData object(nullptr);
        vtkNew<vtkPointData> data;
        data->AddArray(c.source);
        ASSERT_TRUE(SceneData::SplitAttributes(&object, profile, data, "v", "v", 3));
        SetLogSink(previous);
        ASSERT_EQ(data->GetNumberOfArrays(), 3);
        for (int j = 0; j < 3; ++j) {
            vtkDataArray* array = data->GetArray(j);
            EXPECT_EQ(array->GetDataType(), c.type);
            ASSERT_EQ(array->GetNumberOfTuples(), 7);
            // Bit arrays hold 0 or 1 only.
            for (vtkIdType i = 0; i < 7; ++i) {
                const double value = 10 * i + j;
                const double expected = c.source->GetDataType() == VTK_BIT ? value != 0 : value;
                EXPECT_DOUBLE_EQ(array->GetComponent(i, 0), expected) << i << " " << j;
            }
        }
        EXPECT_EQ(lines.empty(), c.source->GetDataType() != VTK_BIT);
    }
}

// A large array that nothing else holds is split in its own memory, which the components share and
// keep until the last of them goes; the values are those of the source, whatever the tuple count and
// the components taken. One that something else holds too stays as it is, and its components have
// memory of their own, as do those of one not to be split in its own memory.
TEST(SplitAttributes, LargeArraysAreSplitInTheirOwnMemory) {
    auto profile = std::make_shared<Profile>();
    auto value = [](vtkIdType i, int c) { return static_cast<float>((i * 7 + c * 1000003) % 16777213); };
    const struct Case {
        vtkIdType tuples;
        int components, count;
        bool shared;
        bool inPlace = true;
    } cases[] = {
        {3000000, 3, 3, false},         // 36 MB, a whole number of neither blocks nor pages
        {1234567, 9, 9, false},         // only six of nine components are kept
        {3000000, 3, 2, false},         // the third component's blocks are left behind
        {8192 * 600, 2, 2, false},      // a whole number of blocks, no tuples after the last
        {3000001, 3, 3, true},          // copied, the last tuple after the last four
        {3000000, 3, 3, false, false},  // not to grow where it lies: copied
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tuples << " tuples, " << c.components << " components");
        vtkNew<vtkFloatArray> source;
        source->SetName("big");
        source->SetNumberOfComponents(c.components);
        // Memory with room to grow where it lies: split in its own memory, it would stay there.
        if (!c.inPlace) source->Allocate((c.tuples + 65536) * c.components);
        source->SetNumberOfTuples(c.tuples);
        float* values = source->GetPointer(0);
        for (vtkIdType i = 0; i < c.tuples; ++i)
            for (int k = 0; k < c.components; ++k) values[i * c.components + k] = value(i, k);
        vtkSmartPointer<vtkPointData> data = vtkSmartPointer<vtkPointData>::New();
        data->AddArray(source);
        vtkSmartPointer<vtkFloatArray> other;
        if (c.shared) other = source.Get();
        source.Reset();
        SceneData object(nullptr);
        ASSERT_TRUE(SceneData::SplitAttributes(&object, profile, data, "big", "big", c.count, c.inPlace));
        const bool inItsMemory = !c.shared && c.inPlace;
        const int kept = std::min(c.count, 6);
        ASSERT_EQ(data->GetNumberOfArrays(), kept);
        std::vector<vtkSmartPointer<vtkDataArray>> parts;
        for (int k = 0; k < kept; ++k) {
            auto* part = vtkFloatArray::SafeDownCast(data->GetArray(k));
            ASSERT_TRUE(part);
            ASSERT_EQ(part->GetNumberOfTuples(), c.tuples);
            const float* got = part->GetPointer(0);
            vtkIdType wrong = 0;
            for (vtkIdType i = 0; i < c.tuples; ++i) wrong += got[i] != value(i, k);
            EXPECT_EQ(wrong, 0) << k;
            // The source was there while the components got their memory.
            if (!inItsMemory) {
                EXPECT_FALSE(got >= values && got < values + c.tuples * c.components) << k;
            }
            parts.push_back(part);
        }
        if (c.shared) {
            EXPECT_EQ(other->GetNumberOfTuples(), c.tuples);
            EXPECT_EQ(other->GetComponent(c.tuples - 1, 1), value(c.tuples - 1, 1));
        }
        // The components outlive the attributes, one of them in a shallow copy of its memory.
        vtkNew<vtkFloatArray> copy;
        copy->ShallowCopy(parts.back());
        data = nullptr;
        parts.pop_back();
        parts.erase(parts.begin());
        EXPECT_EQ(copy->GetValue(c.tuples - 1), value(c.tuples - 1, kept - 1));
        parts.clear();
        EXPECT_EQ(copy->GetValue(0), value(0, kept - 1));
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
