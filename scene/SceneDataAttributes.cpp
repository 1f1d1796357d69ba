#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#ifdef __SSE__
#include <xmmintrin.h>
#endif

#include <vtkAOSDataArrayTemplate.h>
#include <vtkDataArray.h>
#include <vtkDoubleArray.h>
#include <vtkFieldData.h>
#include <vtkSMPTools.h>
#include <wx/app.h>
#include <wx/intl.h>
#include <wx/thread.h>

#include "base/LogMessages.h"
#include "platform/LargeArrays.h"
#include "scene/Profile.h"
#include "scene/SceneData.h"

namespace {

// A source of at least this many bytes is split in its own memory: new memory for its components
// would cost a page fault for every page of them, which on large arrays takes longer than the reader
// that made the array, and would hold the source and its components at once.
constexpr size_t kInPlaceBytes = size_t(32) << 20;

// Values of one component that move together when a source is split in its own memory.
constexpr vtkIdType kBlockValues = 8192;

// Float vectors of three components, the most common kind, four tuples at a time: the copy is
// arithmetic on every value, and a scalar loop takes longer than the memory it passes over.
void CopyFloatTriples(const float* in, vtkIdType tuples, float* x, float* y, float* z) {
    vtkIdType i = 0;
#ifdef __SSE__
    for (; i + 4 <= tuples; i += 4) {
        // a = x0 y0 z0 x1, b = y1 z1 x2 y2, c = z2 x3 y3 z3
        const __m128 a = _mm_loadu_ps(in + 3 * i), b = _mm_loadu_ps(in + 3 * i + 4),
                     c = _mm_loadu_ps(in + 3 * i + 8);
        const __m128 b2b3c0c1 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 0, 3, 2));
        const __m128 a1a2b0b1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 2, 1));
        const __m128 b3b3c2c3 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(3, 2, 3, 3));
        _mm_storeu_ps(x + i, _mm_shuffle_ps(a, b2b3c0c1, _MM_SHUFFLE(3, 0, 3, 0)));
        _mm_storeu_ps(y + i, _mm_shuffle_ps(a1a2b0b1, b3b3c2c3, _MM_SHUFFLE(2, 1, 2, 0)));
        _mm_storeu_ps(z + i, _mm_shuffle_ps(a1a2b0b1, c, _MM_SHUFFLE(3, 0, 3, 1)));
    }
#endif
    for (; i < tuples; ++i) {
        x[i] = in[3 * i];
        y[i] = in[3 * i + 1];
        z[i] = in[3 * i + 2];
    }
}

// Components 0 to count - 1 of every tuple of in (stride values a tuple) into out[k].
template <class In, class Out>
void CopyComponents(const In* in, int stride, vtkIdType tuples, Out* const* out, int count) {
    if constexpr (std::is_same_v<In, float> && std::is_same_v<Out, float>) {
        if (count == 3 && stride == 3) {
            CopyFloatTriples(in, tuples, out[0], out[1], out[2]);
            return;
        }
    }
    if (count == 3 && stride == 3) {
        Out *x = out[0], *y = out[1], *z = out[2];
        for (vtkIdType i = 0; i < tuples; ++i) {
            x[i] = static_cast<Out>(in[3 * i]);
            y[i] = static_cast<Out>(in[3 * i + 1]);
            z[i] = static_cast<Out>(in[3 * i + 2]);
        }
        return;
    }
    for (vtkIdType i = 0; i < tuples; ++i)
        for (int k = 0; k < count; ++k) out[k][i] = static_cast<Out>(in[i * stride + k]);
}

// Tuples of a copy that one thread takes at a time: a large copy runs on every core, for most of its
// time goes to the system making the components' new pages, one fault after another.
constexpr vtkIdType kCopyGrainTuples = vtkIdType(1) << 18;

// The copy of a source of element type In into components of type Out, which have their memory.
template <class In, class Out>
void CopyInto(vtkAOSDataArrayTemplate<In>* source, const std::vector<vtkDataArray*>& components,
              vtkIdType tuples) {
    std::vector<Out*> out;
    for (vtkDataArray* component : components) out.push_back(static_cast<Out*>(component->GetVoidPointer(0)));
    const In* in = source->GetPointer(0);
    const int stride = source->GetNumberOfComponents();
    const int count = static_cast<int>(out.size());
    if (tuples < 2 * kCopyGrainTuples) {
        CopyComponents(in, stride, tuples, out.data(), count);
        return;
    }
    vtkSMPTools::For(0, tuples, kCopyGrainTuples, [&](vtkIdType first, vtkIdType last) {
        std::vector<Out*> part(out);
        for (Out*& values : part) values += first;
        CopyComponents(in + first * stride, stride, last - first, part.data(), count);
    });
}

template <class In>
bool CopyFrom(vtkDataArray* source, const std::vector<vtkDataArray*>& components, vtkIdType tuples) {
    auto* aos = vtkAOSDataArrayTemplate<In>::FastDownCast(source);
    if (!aos) return false;
    const int type = components[0]->GetDataType();
    if (vtkDataTypesCompare(type, source->GetDataType())) {
        CopyInto<In, In>(aos, components, tuples);
        return true;
    }
    if (type == VTK_DOUBLE) {
        CopyInto<In, double>(aos, components, tuples);
        return true;
    }
    return false;
}

// Splits the source in its own memory and hands that memory to the components. The memory is seen
// as blocks of kBlockValues values. First each block of tuples is turned, in place, into one block
// per component; then the blocks move to where each component's values lie one after the other, a
// spare block in front of each component (for the hand-over's bookkeeping), along the chains and
// cycles of that rearrangement; last the tuples after the last whole block are put at the ends. The
// source grows by a few blocks first when it has no room for the spare ones (in place where its
// memory allows, which it does for what VTK's readers make). False, changing nothing, when the
// memory cannot grow.
template <class T>
bool SplitInPlace(vtkAOSDataArrayTemplate<T>* source, const std::vector<vtkDataArray*>& components,
                  vtkIdType tuples) {
    const vtkIdType n = source->GetNumberOfComponents();
    const vtkIdType count = static_cast<vtkIdType>(components.size());
    const vtkIdType b = kBlockValues;
    const vtkIdType whole = tuples / b, rest = tuples - whole * b, perPart = whole + (rest > 0 ? 1 : 0);
    const vtkIdType sourceBlocks = whole * n;
    const vtkIdType places = count * (perPart + 1);
    const vtkIdType needed = std::max(places * b, n * tuples);
    if (source->GetSize() < needed && !source->Resize((needed + n - 1) / n)) return false;
    T* data = source->GetPointer(0);
    auto block = [data, b](vtkIdType place) { return data + place * b; };

    std::vector<T> tail(static_cast<size_t>(n * rest));
    std::copy(data + sourceBlocks * b, data + sourceBlocks * b + n * rest, tail.begin());
    // The tuple blocks are turned on all cores: turning is arithmetic on every value, and costs more
    // than the memory it passes over.
    vtkSMPTools::For(0, whole, [&](vtkIdType first, vtkIdType last) {
        std::vector<T> turned(static_cast<size_t>(n * b));
        std::vector<T*> out(static_cast<size_t>(count));
        for (vtkIdType t = first; t < last; ++t) {
            T* tuplesAt = block(t * n);
            std::copy(tuplesAt, tuplesAt + n * b, turned.begin());
            for (vtkIdType c = 0; c < count; ++c) out[static_cast<size_t>(c)] = tuplesAt + c * b;
            CopyComponents(turned.data(), static_cast<int>(n), b, out.data(), static_cast<int>(count));
        }
    });

    // Block of tuple block t and component c sits at t * n + c; it goes to c * (perPart + 1) + 1 + t.
    // Blocks of components past count are dropped, and their places are free from the start.
    auto target = [&](vtkIdType place) -> vtkIdType {
        const vtkIdType c = place % n;
        return c < count ? c * (perPart + 1) + 1 + place / n : -1;
    };
    auto origin = [&](vtkIdType place) -> vtkIdType {
        const vtkIdType c = place / (perPart + 1), t = place % (perPart + 1) - 1;
        return c < count && t >= 0 && t < whole ? t * n + c : -1;
    };
    // The chains and cycles are found from the places alone, then moved on all cores: no two of them
    // share a place.
    struct Path {
        vtkIdType start, moves;
        bool cycle;
    };
    std::vector<Path> paths;
    std::vector<char> seen(static_cast<size_t>(sourceBlocks), 0);
    for (vtkIdType free = 0; free < places; ++free) {
        if (free < sourceBlocks && free % n < count) continue;
        // A chain ends at a free place: each block moves into the place the one before left.
        vtkIdType moves = 0;
        for (vtkIdType from = origin(free); from >= 0 && !seen[static_cast<size_t>(from)];
             from = origin(from)) {
            seen[static_cast<size_t>(from)] = 1;
            ++moves;
        }
        if (moves > 0) paths.push_back({free, moves, false});
    }
    for (vtkIdType start = 0; start < sourceBlocks; ++start) {
        if (seen[static_cast<size_t>(start)] || target(start) < 0) continue;
        seen[static_cast<size_t>(start)] = 1;
        if (target(start) == start) continue;
        vtkIdType moves = 1;
        for (vtkIdType from = origin(start); from != start; from = origin(from)) {
            seen[static_cast<size_t>(from)] = 1;
            ++moves;
        }
        paths.push_back({start, moves, true});
    }
    const size_t blockBytes = static_cast<size_t>(b) * sizeof(T);
    vtkSMPTools::For(0, static_cast<vtkIdType>(paths.size()), 1, [&](vtkIdType first, vtkIdType last) {
        std::vector<T> held;
        for (vtkIdType p = first; p < last; ++p) {
            const Path& path = paths[static_cast<size_t>(p)];
            // A cycle's first block waits aside until the last place of the cycle is free.
            if (path.cycle) {
                held.resize(static_cast<size_t>(b));
                std::memcpy(held.data(), block(path.start), blockBytes);
            }
            vtkIdType to = path.start;
            for (vtkIdType k = path.cycle ? 1 : 0; k < path.moves; ++k) {
                const vtkIdType from = origin(to);
                std::memcpy(block(to), block(from), blockBytes);
                to = from;
            }
            if (path.cycle) std::memcpy(block(to), held.data(), blockBytes);
        }
    });
    std::vector<size_t> offsets;
    for (vtkIdType c = 0; c < count; ++c) {
        T* out = block(c * (perPart + 1) + 1 + whole);
        for (vtkIdType i = 0; i < rest; ++i) out[i] = tail[static_cast<size_t>(i * n + c)];
        offsets.push_back(static_cast<size_t>(c * (perPart + 1) + 1) * blockBytes);
    }
    return platform::ShareOwnedValues(source, components, offsets, tuples);
}

template <class T>
bool SplitInPlaceFrom(vtkDataArray* source, const std::vector<vtkDataArray*>& components, vtkIdType tuples) {
    auto* aos = vtkAOSDataArrayTemplate<T>::FastDownCast(source);
    if (!aos) return false;
    for (vtkDataArray* component : components)
        if (!vtkDataTypesCompare(component->GetDataType(), source->GetDataType()) ||
            !component->HasStandardMemoryLayout())
            return false;
    return SplitInPlace(aos, components, tuples);
}

}  // namespace

bool SceneData::SplitAttributes(SceneData* object, const std::shared_ptr<Profile>& profile,
                                vtkFieldData* attributes, const std::string& arrayName,
                                const std::string& prefix, int componentCount, bool inPlace) {
    if (componentCount <= 1) return true;
    vtkDataArray* source =
        attributes ? vtkDataArray::SafeDownCast(attributes->GetAbstractArray(arrayName.c_str())) : nullptr;
    if (!source) return false;
    // Keeps the source alive while arrays are added and until it is removed by name.
    vtkSmartPointer<vtkDataArray> keep = source;

    static const char* const suffixes[] = {"X", "Y", "Z", "XY", "YZ", "XZ"};
    const int sourceComponents = std::max(1, source->GetNumberOfComponents());
    const vtkIdType tuples = source->GetNumberOfValues() / sourceComponents;
    const int count = std::min({componentCount, 6, sourceComponents});
    // The components keep the source's element type: a float vector gives float components, as large
    // as the vector and not twice that.
    std::vector<vtkSmartPointer<vtkDataArray>> components;
    std::vector<vtkDataArray*> numbers;
    for (int j = 0; j < count; ++j) {
        vtkSmartPointer<vtkDataArray> component = CreateArrayFromArray(source);
        if (!component) {
            PostLogMessage(
                wxString::Format(_("In SceneData::SplitAttributes: Unhandled data type %d for array '%s'."),
                                 source->GetDataType(), wxString::FromUTF8(arrayName)));
            if (wxTheApp && wxThread::IsMain()) wxYieldIfNeeded();
            component = vtkSmartPointer<vtkDoubleArray>::New();
        }
        std::string name = prefix + suffixes[j];
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));

        if (object && profile) {
            if (!object->fieldTable) object->fieldTable = std::make_unique<FieldInfoMap>();
            object->fieldTable->try_emplace(name, profile->CreateFieldInfo(name, "float"));
        }
        component->SetName(name.c_str());
        component->SetNumberOfComponents(1);
        components.push_back(component);
        numbers.push_back(component);
    }

    // A large source that only the attributes hold (and this call) is split in its own memory.
    const size_t bytes =
        static_cast<size_t>(source->GetNumberOfValues()) * static_cast<size_t>(source->GetDataTypeSize());
    bool split = false;
    if (inPlace && bytes >= kInPlaceBytes && source->HasStandardMemoryLayout() &&
        source->GetReferenceCount() == 2) {
        switch (source->GetDataType()) {
            vtkTemplateMacro(split = SplitInPlaceFrom<VTK_TT>(source, numbers, tuples));
        }
    }
    if (!split) {
        // The components share one block: a few arrays of some megabytes each would each end in a
        // huge page only partly used.
        if (!platform::SetSharedLargeTupleCount(numbers, tuples))
            for (vtkDataArray* component : numbers)
                if (!platform::SetLargeTupleCount(component, tuples)) return false;
        bool copied = false;
        switch (source->GetDataType()) {
            vtkTemplateMacro(copied = CopyFrom<VTK_TT>(source, numbers, tuples));
        }
        if (!copied)
            for (vtkIdType i = 0; i < tuples; ++i)
                for (int j = 0; j < count; ++j) numbers[j]->SetComponent(i, 0, source->GetComponent(i, j));
    }
    for (vtkDataArray* component : numbers) attributes->AddArray(component);
    attributes->RemoveArray(arrayName.c_str());
    return true;
}
