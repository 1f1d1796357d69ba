#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include <vtkType.h>

class vtkDataArray;

namespace platform {

// Blocks of at least this many bytes are "large": they get their own mapping, aligned to 2 MiB, and
// the kernel is asked to back them with transparent huge pages.
constexpr size_t kLargeBlockBytes = size_t(8) << 20;

// Memory for `bytes` bytes, released with free(); null when there is not enough. Writing a fresh
// block of hundreds of megabytes costs one page fault per 4 KiB page, and on virtual machines those
// faults take most of the time of building a large array; with huge pages it is one fault per 2 MiB.
// Where the kernel has huge pages switched off the memory is ordinary.
void* AllocateLarge(size_t bytes);

// Gives a numeric array of the standard layout `tuples` tuples of its component count, their values
// not set, in memory from AllocateLarge when that is large. Other arrays and small sizes go through
// SetNumberOfTuples. False when the memory could not be had (the array is then left empty).
bool SetLargeTupleCount(vtkDataArray* array, vtkIdType tuples);

// SetLargeTupleCount, or throws platform::OutOfMemory with the bytes the tuples need.
void SetLargeTupleCountOrThrow(vtkDataArray* array, vtkIdType tuples);

// Gives every array of `arrays` (numeric, of the standard layout) `tuples` tuples of its component
// count, their values not set, all in one block from AllocateLarge that the arrays share: the block
// goes with the last of them, and an array that is resized later moves to memory of its own. Many
// arrays of a few megabytes each would each end in a huge page only partly used, which the kernel
// clears all the same. False when the memory could not be had or an array is not of that kind
// (the arrays are then left as they were).
bool SetSharedLargeTupleCount(const std::vector<vtkDataArray*>& arrays, vtkIdType tuples);

// Hands the memory of `owner` (an array of the standard layout) to `parts` (one-component arrays of
// the standard layout), where the caller has put their values: part i gets `values` values of its
// element type at byte offset offsets[i] from the start of the owner's values. The offsets are
// multiples of 64, the first at least 128 and each at least 64 past the end of the part before: the
// hand-over keeps its bookkeeping in the first 64 bytes of the owner's memory and in the 64 bytes in
// front of each part. The owner array is kept from then on, its memory neither moved nor freed, until
// the last part lets go of its values; nothing else may use or change it. False, changing nothing,
// when an array is not of that kind or the parts do not fit in the memory the owner has.
bool ShareOwnedValues(vtkDataArray* owner, const std::vector<vtkDataArray*>& parts,
                      const std::vector<size_t>& offsets, vtkIdType values);

// Like SetLargeTupleCount, but the values of the tuples the array keeps stay as they were.
bool ResizeLarge(vtkDataArray* array, vtkIdType tuples);

// Gives `whole` `values` values and `part` the first `partValues` of the very same memory, from
// AllocateLarge, their values not set: one block for data where one array repeats the start of
// another, as the point ids of one-point cells repeat their offsets. Either array may be released,
// grown or given other memory on its own (VTK then copies it out of the block first); the block goes
// with the last array that holds it. A value written in place is written for both. Both must be
// one-component numeric arrays of the standard layout and of one type, and partValues at most
// values; otherwise, or without memory, false and both arrays are left as they were.
bool ShareLargeValues(vtkDataArray* whole, vtkIdType values, vtkDataArray* part, vtkIdType partValues);

// A standard allocator over AllocateLarge, for the temporary buffers of whole-data-set passes.
template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        const size_t bytes = n * sizeof(T);
        void* p = bytes >= kLargeBlockBytes ? AllocateLarge(bytes) : std::malloc(bytes ? bytes : 1);
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { std::free(p); }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const LargeAllocator<U>&) const noexcept {
        return false;
    }
};

}  // namespace platform
