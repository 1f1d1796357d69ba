#include "platform/LargeArrays.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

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

// A shared block starts with the count of the arrays holding it; the values follow a cache line later.
using HolderCount = std::atomic<int>;
constexpr size_t kSharedHeader = 64;
static_assert(sizeof(HolderCount) <= kSharedHeader, "the holder count fits in front of the values");

// The free function of both arrays over a shared block: VTK calls it with the values' address.
void ReleaseShared(void* values) {
    if (!values) return;
    char* block = static_cast<char*>(values) - kSharedHeader;
    auto* holders = reinterpret_cast<HolderCount*>(block);
    if (holders->fetch_sub(1, std::memory_order_acq_rel) == 1) {
        holders->~HolderCount();
        std::free(block);
    }
}

template <class T>
bool ShareValues(vtkDataArray* whole, vtkIdType values, vtkDataArray* part, vtkIdType partValues) {
    auto* first = vtkAOSDataArrayTemplate<T>::FastDownCast(whole);
    auto* second = vtkAOSDataArrayTemplate<T>::FastDownCast(part);
    if (!first || !second) return false;
    if (static_cast<size_t>(values) > (size_t(-1) - kSharedHeader) / sizeof(T)) return false;
    char* block = static_cast<char*>(AllocateLarge(kSharedHeader + static_cast<size_t>(values) * sizeof(T)));
    if (!block) return false;
    new (block) HolderCount(2);
    T* data = reinterpret_cast<T*>(block + kSharedHeader);
    // SetArray installs free(); the block's own release replaces it before anything can call it.
    first->SetArray(data, values, 0, vtkAbstractArray::VTK_DATA_ARRAY_USER_DEFINED);
    first->SetArrayFreeFunction(ReleaseShared);
    second->SetArray(data, partValues, 0, vtkAbstractArray::VTK_DATA_ARRAY_USER_DEFINED);
    second->SetArrayFreeFunction(ReleaseShared);
    return true;
}

}  // namespace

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

bool ShareLargeValues(vtkDataArray* whole, vtkIdType values, vtkDataArray* part, vtkIdType partValues) {
    if (!whole || !part || whole == part || values < 0 || partValues < 0 || partValues > values) return false;
    if (whole->GetDataType() != part->GetDataType() || whole->GetNumberOfComponents() != 1 ||
        part->GetNumberOfComponents() != 1 || !whole->HasStandardMemoryLayout() ||
        !part->HasStandardMemoryLayout())
        return false;
    switch (whole->GetDataType()) {
        vtkTemplateMacro(return ShareValues<VTK_TT>(whole, values, part, partValues));
    }
    return false;
}

}  // namespace platform
