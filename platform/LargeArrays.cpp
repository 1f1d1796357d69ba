#include "platform/LargeArrays.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include <vtkAOSDataArrayTemplate.h>
#include <vtkDataArray.h>

namespace platform {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

template <class T>
bool SetLargeValues(vtkDataArray* array, vtkIdType tuples, bool keep) {
    auto* aos = vtkAOSDataArrayTemplate<T>::FastDownCast(array);
    if (!aos) return false;
    const vtkIdType values = tuples * array->GetNumberOfComponents();
    void* memory = AllocateLarge(static_cast<size_t>(values) * sizeof(T));
    if (!memory) return false;
    if (keep && aos->GetNumberOfValues() > 0)
        std::memcpy(memory, aos->GetPointer(0),
                    static_cast<size_t>(std::min(values, aos->GetNumberOfValues())) * sizeof(T));
    aos->SetArray(static_cast<T*>(memory), values, 0, vtkAbstractArray::VTK_DATA_ARRAY_FREE);
    return true;
}

bool SetLarge(vtkDataArray* array, vtkIdType tuples, bool keep) {
    if (!array) return false;
    if (tuples < 0) tuples = 0;
    const size_t bytes = static_cast<size_t>(tuples) * static_cast<size_t>(array->GetNumberOfComponents()) *
                         static_cast<size_t>(array->GetDataTypeSize());
    if (bytes >= kLargeBlockBytes && array->HasStandardMemoryLayout()) {
        bool done = false;
        switch (array->GetDataType()) {
            vtkTemplateMacro(done = SetLargeValues<VTK_TT>(array, tuples, keep));
        }
        if (done) return true;
    }
    // Resize keeps the values and reallocates to the size asked for.
    if (keep) array->Resize(tuples);
    array->SetNumberOfTuples(tuples);
    return array->GetNumberOfTuples() == tuples;
}

// A shared block begins with the count of the arrays still using it; in front of each array's values
// lies the address of the block, so that the free function of an array finds its block.
constexpr size_t kShareAlignment = 64;

using ShareCount = std::atomic<size_t>;
static_assert(sizeof(ShareCount) <= kShareAlignment, "the count fits its slot");

void ReleaseShare(void* values) {
    char* block = nullptr;
    std::memcpy(&block, static_cast<char*>(values) - sizeof block, sizeof block);
    auto* users = reinterpret_cast<ShareCount*>(block);
    if (users->fetch_sub(1, std::memory_order_acq_rel) == 1) {
        users->~ShareCount();
        std::free(block);
    }
}

size_t ValueBytes(vtkDataArray* array, vtkIdType tuples) {
    const size_t bytes = static_cast<size_t>(tuples) * static_cast<size_t>(array->GetNumberOfComponents()) *
                         static_cast<size_t>(array->GetDataTypeSize());
    return (bytes + kShareAlignment - 1) / kShareAlignment * kShareAlignment;
}

}  // namespace

bool SetSharedLargeTupleCount(const std::vector<vtkDataArray*>& arrays, vtkIdType tuples) {
    if (tuples < 0) tuples = 0;
    size_t bytes = kShareAlignment;
    for (vtkDataArray* array : arrays) {
        if (!array || !array->HasStandardMemoryLayout()) return false;
        bytes += kShareAlignment + ValueBytes(array, tuples);
    }
    char* block = static_cast<char*>(AllocateLarge(bytes));
    if (!block) return false;
    new (block) ShareCount(arrays.size());
    char* at = block + kShareAlignment;
    for (vtkDataArray* array : arrays) {
        char* values = at + kShareAlignment;
        std::memcpy(values - sizeof block, &block, sizeof block);
        array->SetVoidArray(values, tuples * array->GetNumberOfComponents(), 0,
                            vtkAbstractArray::VTK_DATA_ARRAY_USER_DEFINED);
        array->SetArrayFreeFunction(&ReleaseShare);
        at = values + ValueBytes(array, tuples);
    }
    if (arrays.empty()) {
        reinterpret_cast<ShareCount*>(block)->~ShareCount();
        std::free(block);
    }
    return true;
}

void* AllocateLarge(size_t bytes) {
    if (bytes < kLargeBlockBytes) return std::malloc(bytes ? bytes : 1);
    if (bytes > size_t(-1) - kHugePage) return nullptr;
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, rounded);
    if (!memory) return nullptr;
#ifdef MADV_HUGEPAGE
    // Only advice: when the kernel refuses, the block is ordinary memory.
    madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    return memory;
}

bool SetLargeTupleCount(vtkDataArray* array, vtkIdType tuples) {
    return SetLarge(array, tuples, false);
}

bool ResizeLarge(vtkDataArray* array, vtkIdType tuples) {
    return SetLarge(array, tuples, true);
}

}  // namespace platform
