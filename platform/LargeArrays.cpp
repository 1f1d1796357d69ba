#include "platform/LargeArrays.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include <vtkAOSDataArrayTemplate.h>
#include <vtkDataArray.h>

#include "platform/MachineMemory.h"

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

// A shared block begins with the count of the arrays still using it and, for memory that belongs to
// an array (ShareOwnedValues), that array; in front of each array's values lies the address of the
// block, so that the free function of an array finds its block. Arrays over one region
// (ShareLargeValues) find the same address.
constexpr size_t kShareAlignment = 64;

struct ShareHead {
    std::atomic<size_t> users;
    vtkDataArray* owner;  // holds the block's memory, or null for a block of its own
};
static_assert(sizeof(ShareHead) <= kShareAlignment, "the head fits its slot");

void ReleaseShare(void* values) {
    if (!values) return;
    char* block = nullptr;
    std::memcpy(&block, static_cast<char*>(values) - sizeof block, sizeof block);
    auto* head = reinterpret_cast<ShareHead*>(block);
    if (head->users.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        vtkDataArray* owner = head->owner;
        head->~ShareHead();
        if (owner)
            owner->UnRegister(nullptr);
        else
            std::free(block);
    }
}

// Bytes of a region of `values` values of `valueBytes` bytes, rounded to the alignment; 0 when that
// does not fit in memory at all.
size_t RegionBytes(size_t values, size_t valueBytes) {
    if (valueBytes == 0 || values > (size_t(-1) / 2) / valueBytes) return 0;
    return (values * valueBytes + kShareAlignment - 1) / kShareAlignment * kShareAlignment;
}

size_t ValueBytes(vtkDataArray* array, vtkIdType tuples) {
    return RegionBytes(static_cast<size_t>(tuples) * static_cast<size_t>(array->GetNumberOfComponents()),
                       static_cast<size_t>(array->GetDataTypeSize()));
}

// A block of `bytes` bytes after its count, held by `users` arrays; null without memory.
char* NewShareBlock(size_t bytes, size_t users) {
    if (bytes > size_t(-1) - kShareAlignment) return nullptr;
    char* block = static_cast<char*>(AllocateLarge(kShareAlignment + bytes));
    if (block) new (block) ShareHead{{users}, nullptr};
    return block;
}

// Puts `count` values of the array at `values` (a region of the block after its address slot); the
// block's release replaces the free() that SetVoidArray installs before anything can call it.
void HandOver(vtkDataArray* array, char* block, char* values, vtkIdType count) {
    std::memcpy(values - sizeof block, &block, sizeof block);
    array->SetVoidArray(values, count, 0, vtkAbstractArray::VTK_DATA_ARRAY_USER_DEFINED);
    array->SetArrayFreeFunction(&ReleaseShare);
}

}  // namespace

bool SetSharedLargeTupleCount(const std::vector<vtkDataArray*>& arrays, vtkIdType tuples) {
    if (tuples < 0) tuples = 0;
    size_t bytes = 0;
    for (vtkDataArray* array : arrays) {
        if (!array || !array->HasStandardMemoryLayout()) return false;
        const size_t region = ValueBytes(array, tuples);
        if (region == 0 && tuples > 0) return false;
        bytes += kShareAlignment + region;
    }
    if (arrays.empty()) return true;
    char* block = NewShareBlock(bytes, arrays.size());
    if (!block) return false;
    char* at = block + kShareAlignment;
    for (vtkDataArray* array : arrays) {
        char* values = at + kShareAlignment;
        HandOver(array, block, values, tuples * array->GetNumberOfComponents());
        at = values + ValueBytes(array, tuples);
    }
    return true;
}

bool ShareOwnedValues(vtkDataArray* owner, const std::vector<vtkDataArray*>& parts,
                      const std::vector<size_t>& offsets, vtkIdType values) {
    if (!owner || parts.empty() || parts.size() != offsets.size() || values < 0 ||
        !owner->HasStandardMemoryLayout())
        return false;
    const size_t capacity =
        static_cast<size_t>(owner->GetSize()) * static_cast<size_t>(owner->GetDataTypeSize());
    size_t used = kShareAlignment;  // the head
    for (size_t i = 0; i < parts.size(); ++i) {
        vtkDataArray* part = parts[i];
        if (!part || part == owner || !part->HasStandardMemoryLayout() || part->GetNumberOfComponents() != 1)
            return false;
        const size_t bytes = static_cast<size_t>(values) * static_cast<size_t>(part->GetDataTypeSize());
        if (offsets[i] % kShareAlignment != 0 || offsets[i] < used + kShareAlignment ||
            offsets[i] > capacity || bytes > capacity - offsets[i])
            return false;
        used = offsets[i] + bytes;
    }
    char* block = static_cast<char*>(owner->GetVoidPointer(0));
    owner->Register(nullptr);
    new (block) ShareHead{{parts.size()}, owner};
    for (size_t i = 0; i < parts.size(); ++i) HandOver(parts[i], block, block + offsets[i], values);
    return true;
}

bool ShareLargeValues(vtkDataArray* whole, vtkIdType values, vtkDataArray* part, vtkIdType partValues) {
    if (!whole || !part || whole == part || values < 0 || partValues < 0 || partValues > values) return false;
    if (whole->GetDataType() != part->GetDataType() || whole->GetNumberOfComponents() != 1 ||
        part->GetNumberOfComponents() != 1 || !whole->HasStandardMemoryLayout() ||
        !part->HasStandardMemoryLayout())
        return false;
    const size_t region =
        RegionBytes(static_cast<size_t>(values), static_cast<size_t>(whole->GetDataTypeSize()));
    if (region == 0 && values > 0) return false;
    char* block = NewShareBlock(kShareAlignment + region, 2);
    if (!block) return false;
    char* data = block + 2 * kShareAlignment;
    HandOver(whole, block, data, values);
    HandOver(part, block, data, partValues);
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

void SetLargeTupleCountOrThrow(vtkDataArray* array, vtkIdType tuples) {
    if (SetLargeTupleCount(array, tuples)) return;
    const uint64_t each =
        array ? uint64_t(array->GetNumberOfComponents()) * uint64_t(array->GetDataTypeSize()) : 0;
    uint64_t bytes = 0;
    if (tuples < 0 || __builtin_mul_overflow(uint64_t(tuples), each, &bytes)) bytes = 0;
    throw OutOfMemory(bytes);
}

bool ResizeLarge(vtkDataArray* array, vtkIdType tuples) {
    return SetLarge(array, tuples, true);
}

}  // namespace platform
