#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkNew.h>
#include <vtkSOADataArrayTemplate.h>
#include <vtkSmartPointer.h>
#include <vtkStringArray.h>
#include <vtkTypeInt32Array.h>
#include <vtkTypeInt64Array.h>
#include <vtkUnsignedCharArray.h>
#include <vtkUnsignedIntArray.h>

#include "platform/LargeArrays.h"

namespace {

constexpr uintptr_t kTwoMiB = uintptr_t(2) << 20;

bool OnHugePageBoundary(const void* p) {
    return reinterpret_cast<uintptr_t>(p) % kTwoMiB == 0;
}

// Large arrays of every layout the filters and readers write: the count is right, every value can be
// written and read back, and the array still grows and shrinks through VTK afterwards (VTK reallocates
// memory it did not allocate itself there).
TEST(LargeArrays, LargeNumericArraysGetAlignedMemoryThatVtkCanGrowAndFree) {
    const vtkIdType tuples = 3 * 1000 * 1000;  // 24 MB of doubles, 72 MB of 3-component ids
    vtkNew<vtkDoubleArray> values;
    ASSERT_TRUE(platform::SetLargeTupleCount(values, tuples));
    EXPECT_EQ(values->GetNumberOfTuples(), tuples);
    EXPECT_TRUE(OnHugePageBoundary(values->GetPointer(0)));
    for (vtkIdType i = 0; i < tuples; ++i) values->SetValue(i, static_cast<double>(i));
    values->InsertNextValue(-1.0);
    EXPECT_EQ(values->GetNumberOfTuples(), tuples + 1);
    EXPECT_EQ(values->GetValue(tuples - 1), static_cast<double>(tuples - 1));
    EXPECT_EQ(values->GetValue(tuples), -1.0);
    values->Resize(10);
    EXPECT_EQ(values->GetValue(9), 9.0);

    vtkNew<vtkIdTypeArray> ids;
    ids->SetNumberOfComponents(3);
    ASSERT_TRUE(platform::SetLargeTupleCount(ids, tuples));
    EXPECT_EQ(ids->GetNumberOfTuples(), tuples);
    EXPECT_EQ(ids->GetNumberOfValues(), 3 * tuples);
    EXPECT_TRUE(OnHugePageBoundary(ids->GetPointer(0)));
    ids->SetTypedComponent(tuples - 1, 2, 42);
    EXPECT_EQ(ids->GetTypedComponent(tuples - 1, 2), 42);

    // A second call replaces the memory; the first block is released by the array.
    ASSERT_TRUE(platform::SetLargeTupleCount(ids, tuples / 2));
    EXPECT_EQ(ids->GetNumberOfTuples(), tuples / 2);
}

// The readers grow their columns while they parse: every value written before a resize is still there.
TEST(LargeArrays, ResizeKeepsTheValuesAcrossTheLargeBoundaryBothWays) {
    vtkNew<vtkFloatArray> column;
    column->SetNumberOfComponents(3);
    ASSERT_TRUE(platform::ResizeLarge(column, 1000));  // 12 kB: ordinary memory
    for (vtkIdType i = 0; i < 1000; ++i) column->SetTuple3(i, i, -i, 0.5f * i);
    ASSERT_TRUE(platform::ResizeLarge(column, 2 * 1000 * 1000));  // 24 MB
    EXPECT_TRUE(OnHugePageBoundary(column->GetPointer(0)));
    column->SetTuple3(1999999, 1, 2, 3);
    ASSERT_TRUE(platform::ResizeLarge(column, 3 * 1000 * 1000));
    EXPECT_EQ(column->GetComponent(1999999, 2), 3.0f);
    ASSERT_TRUE(platform::ResizeLarge(column, 500));
    EXPECT_EQ(column->GetNumberOfTuples(), 500);
    for (vtkIdType i : {vtkIdType(0), vtkIdType(1), vtkIdType(499)}) {
        EXPECT_EQ(column->GetComponent(i, 0), static_cast<float>(i));
        EXPECT_EQ(column->GetComponent(i, 1), -static_cast<float>(i));
        EXPECT_EQ(column->GetComponent(i, 2), 0.5f * i);
    }
}

TEST(LargeArrays, SmallOrNonStandardArraysAndEmptyCountsTakeTheOrdinaryPath) {
    vtkNew<vtkUnsignedCharArray> small;
    ASSERT_TRUE(platform::SetLargeTupleCount(small, 1000));
    EXPECT_EQ(small->GetNumberOfTuples(), 1000);

    vtkNew<vtkSOADataArrayTemplate<double>> split;
    split->SetNumberOfComponents(2);
    ASSERT_TRUE(platform::SetLargeTupleCount(split, 2 * 1000 * 1000));
    EXPECT_EQ(split->GetNumberOfTuples(), 2 * 1000 * 1000);
    split->SetTypedComponent(1999999, 1, 7.5);
    EXPECT_EQ(split->GetTypedComponent(1999999, 1), 7.5);

    vtkNew<vtkDoubleArray> empty;
    EXPECT_TRUE(platform::SetLargeTupleCount(empty, 0));
    EXPECT_EQ(empty->GetNumberOfTuples(), 0);
    EXPECT_FALSE(platform::SetLargeTupleCount(nullptr, 5));
}

// Arrays of several types and component counts in one block: none overlaps another (each keeps what
// was written to it), each goes on its own, in any order, and one resized by VTK leaves the others
// intact. The memory checkers of the sanitizer run see a double release or a leak of the block.
TEST(LargeArrays, SharedBlockArraysStayApartAndTheBlockGoesWithTheLast) {
    const vtkIdType tuples = 1000 * 1000 + 3;
    auto points = vtkSmartPointer<vtkFloatArray>::New();
    points->SetNumberOfComponents(3);
    auto ids = vtkSmartPointer<vtkUnsignedIntArray>::New();
    auto bytes = vtkSmartPointer<vtkUnsignedCharArray>::New();
    auto values = vtkSmartPointer<vtkDoubleArray>::New();
    ASSERT_TRUE(platform::SetSharedLargeTupleCount({points, ids, bytes, values}, tuples));
    for (vtkIdType i = 0; i < tuples; ++i) {
        points->SetTuple3(i, i, -i, 0.5f * i);
        ids->SetValue(i, static_cast<unsigned int>(i + 1));
        bytes->SetValue(i, static_cast<unsigned char>(i % 251));
        values->SetValue(i, -2.0 * i);
    }
    for (vtkDataArray* array : {static_cast<vtkDataArray*>(points), static_cast<vtkDataArray*>(ids),
                                static_cast<vtkDataArray*>(bytes), static_cast<vtkDataArray*>(values)})
        EXPECT_EQ(array->GetNumberOfTuples(), tuples);
    for (vtkIdType i : {vtkIdType(0), vtkIdType(1), tuples / 2, tuples - 1}) {
        EXPECT_EQ(points->GetComponent(i, 0), static_cast<float>(i));
        EXPECT_EQ(points->GetComponent(i, 2), 0.5f * i);
        EXPECT_EQ(ids->GetValue(i), static_cast<unsigned int>(i + 1));
        EXPECT_EQ(bytes->GetValue(i), static_cast<unsigned char>(i % 251));
        EXPECT_EQ(values->GetValue(i), -2.0 * i);
    }

    values->InsertNextValue(7.0);  // moves to memory of its own
    EXPECT_EQ(values->GetValue(tuples - 1), -2.0 * (tuples - 1));
    EXPECT_EQ(values->GetValue(tuples), 7.0);
    ids = nullptr;
    points->Resize(10);
    EXPECT_EQ(points->GetComponent(9, 1), -9.0f);
    points = nullptr;
    EXPECT_EQ(bytes->GetValue(tuples - 1), static_cast<unsigned char>((tuples - 1) % 251));
    bytes = nullptr;
    EXPECT_EQ(values->GetValue(tuples), 7.0);

    // Arrays VTK does not lay out as one buffer are refused and left as they were.
    vtkNew<vtkSOADataArrayTemplate<double>> split;
    vtkNew<vtkFloatArray> plain;
    EXPECT_FALSE(platform::SetSharedLargeTupleCount({plain, split}, tuples));
    EXPECT_EQ(plain->GetNumberOfTuples(), 0);
    EXPECT_TRUE(platform::SetSharedLargeTupleCount({}, tuples));
}

// The offsets and point ids of one-point cells over one block: both arrays read the same values,
// either one may go first, and one that grows leaves the other as it was.
TEST(LargeArrays, SharedValuesOutliveEitherArrayAndPartWhenOneGrows) {
    const vtkIdType n = 3 * 1000 * 1000;
    for (bool wholeGoesFirst : {true, false}) {
        auto whole = vtkSmartPointer<vtkTypeInt32Array>::New();
        auto part = vtkSmartPointer<vtkTypeInt32Array>::New();
        ASSERT_TRUE(platform::ShareLargeValues(whole, n + 1, part, n));
        EXPECT_EQ(whole->GetNumberOfValues(), n + 1);
        EXPECT_EQ(part->GetNumberOfValues(), n);
        EXPECT_EQ(part->GetPointer(0), whole->GetPointer(0));
        for (vtkIdType i = 0; i <= n; ++i) whole->SetValue(i, static_cast<int32_t>(i));
        EXPECT_EQ(part->GetValue(n - 1), n - 1);
        (wholeGoesFirst ? whole : part) = nullptr;
        vtkTypeInt32Array* kept = wholeGoesFirst ? part : whole;
        EXPECT_EQ(kept->GetValue(n - 1), n - 1);
        kept->SetValue(12, -12);
        EXPECT_EQ(kept->GetValue(12), -12);
    }

    auto whole = vtkSmartPointer<vtkTypeInt32Array>::New();
    auto part = vtkSmartPointer<vtkTypeInt32Array>::New();
    ASSERT_TRUE(platform::ShareLargeValues(whole, n + 1, part, n));
    for (vtkIdType i = 0; i <= n; ++i) whole->SetValue(i, static_cast<int32_t>(i));
    part->InsertNextValue(-5);
    EXPECT_NE(part->GetPointer(0), whole->GetPointer(0));
    EXPECT_EQ(part->GetValue(n), -5);
    EXPECT_EQ(part->GetValue(n - 1), n - 1);
    EXPECT_EQ(whole->GetValue(n), n);
    whole->SetValue(3, 33);
    EXPECT_EQ(part->GetValue(3), 3);
}

TEST(LargeArrays, SharingRefusesArraysThatCannotHoldTheSameValues) {
    auto int32 = [] { return vtkSmartPointer<vtkTypeInt32Array>::New(); };
    auto pair = vtkSmartPointer<vtkTypeInt32Array>::New();
    pair->SetNumberOfComponents(2);
    auto same = int32();
    struct Case {
        const char* what;
        vtkSmartPointer<vtkDataArray> whole, part;
        vtkIdType values, partValues;
    };
    const Case cases[] = {
        {"types differ", int32(), vtkSmartPointer<vtkTypeInt64Array>::New(), 10, 9},
        {"part longer than whole", int32(), int32(), 9, 10},
        {"one array twice", same, same, 10, 9},
        {"two components", int32(), pair, 10, 9},
        {"not the standard layout", vtkSmartPointer<vtkSOADataArrayTemplate<double>>::New(),
         vtkSmartPointer<vtkSOADataArrayTemplate<double>>::New(), 10, 9},
        {"a negative count", int32(), int32(), -1, 0},
        {"no part", int32(), nullptr, 10, 9},
    };
    for (const Case& c : cases) {
        const vtkIdType before = c.whole->GetNumberOfValues();
        EXPECT_FALSE(platform::ShareLargeValues(c.whole, c.values, c.part, c.partValues)) << c.what;
        EXPECT_EQ(c.whole->GetNumberOfValues(), before) << c.what;
    }
}

TEST(LargeArrays, AllocatorServesVectorsOfAnySize) {
    std::vector<unsigned char, platform::LargeAllocator<unsigned char>> big(platform::kLargeBlockBytes, 1);
    EXPECT_TRUE(OnHugePageBoundary(big.data()));
    big.resize(2 * platform::kLargeBlockBytes, 2);
    EXPECT_EQ(big.front(), 1);
    EXPECT_EQ(big.back(), 2);
    std::vector<int, platform::LargeAllocator<int>> none;
    none.reserve(0);
    none.push_back(3);
    EXPECT_EQ(none[0], 3);
    void* block = platform::AllocateLarge(0);
    EXPECT_NE(block, nullptr);
    std::free(block);
}

}  // namespace
