#include "platform/LargeArrays.h"

#include <sys/mman.h>

#include <algorithm>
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

}  // namespace platform
