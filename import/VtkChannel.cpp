#include "import/VtkChannel.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <atomic>
#include <map>
#include <new>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <vtkBitArray.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkDataSetAttributes.h>
#include <vtkFieldData.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkStringArray.h>
#include <vtkTypeInt32Array.h>
#include <vtkTypeInt64Array.h>

#include "import/ReaderChannel.h"

namespace {

constexpr char kRequestMark[8] = {'Z', 'V', 'T', 'K', 'R', 'E', 'Q', '1'};
constexpr char kProgressMark[8] = {'Z', 'V', 'T', 'K', 'P', 'R', 'G', '1'};
constexpr char kReplyMark[8] = {'Z', 'V', 'T', 'K', 'R', 'P', 'L', '1'};
constexpr char kLayoutMark[8] = {'Z', 'V', 'T', 'K', 'L', 'A', 'Y', '1'};
constexpr char kEndMark[4] = {'Z', 'E', 'N', 'D'};

// The texts of a reply are cut to fit a message.
constexpr size_t kMessageTextBytes = 96 * 1024;
// Arrays smaller than this are copied out of the memory file rather than mapped: a mapping of its
// own costs more than the copy.
constexpr uint64_t kSmallestMappedArray = 64 * 1024;
// The layout of the arrays is read into this process before it is checked: it may not be larger.
constexpr uint64_t kLargestLayout = uint64_t(256) << 20;

enum class ArrayKind : uint64_t { Numeric = 0, Bits = 1, Strings = 2 };

// ---- The program's side: arrays in memory files of their own ----

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// Gives a memory file's mapping its pages ahead of the reader that fills it, on a thread of its own.
// A memory file's pages take the system about twice as long to make as those of ordinary memory; made
// while VTK decompresses the values, which takes longer still, they cost the read no time. Each step's
// pages are made for the file in one call, which takes the system less than making them one by one
// as the mapping is first written, then mapped. `data` maps the file from `offset` on.
class PagesAhead {
  public:
    PagesAhead(int fd, uint64_t offset, char* data, uint64_t bytes)
        : thread_([this, fd, offset, data, bytes] {
              constexpr uint64_t kStep = uint64_t(4) << 20;
              for (uint64_t at = 0; at < bytes && !stop_; at += kStep) {
                  const uint64_t step = std::min(kStep, bytes - at);
                  if (fallocate(fd, 0, off_t(offset + at), off_t(step)) != 0 ||
                      madvise(data + at, size_t(step), MADV_POPULATE_WRITE) != 0)
                      break;
              }
          }) {}
    ~PagesAhead() {
        stop_ = true;
        thread_.join();
    }
    PagesAhead(const PagesAhead&) = delete;
    PagesAhead& operator=(const PagesAhead&) = delete;

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct PlacedArray {
    int fd = -1;
    uint64_t bytes = 0;
    bool handedOver = false;  // unmapped and sent: its memory is the reader's now
    std::shared_ptr<PagesAhead> pages;
};

std::mutex& PlacedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<const void*, PlacedArray>& Placed() {
    static auto* placed = new std::map<const void*, PlacedArray>;
    return *placed;
}

void ReleasePlaced(void* data) {
    std::lock_guard<std::mutex> lock(PlacedMutex());
    const auto found = Placed().find(data);
    if (found == Placed().end()) return;
    found->second.pages.reset();
    if (!found->second.handedOver && found->second.bytes > 0) munmap(data, size_t(found->second.bytes));
    if (found->second.fd >= 0) close(found->second.fd);
    Placed().erase(found);
}

bool NumericType(uint64_t type) {
    switch (type) {
        case VTK_CHAR:
        case VTK_SIGNED_CHAR:
        case VTK_UNSIGNED_CHAR:
        case VTK_SHORT:
        case VTK_UNSIGNED_SHORT:
        case VTK_INT:
        case VTK_UNSIGNED_INT:
        case VTK_LONG:
        case VTK_UNSIGNED_LONG:
        case VTK_LONG_LONG:
        case VTK_UNSIGNED_LONG_LONG:
        case VTK_ID_TYPE:
        case VTK_FLOAT:
        case VTK_DOUBLE:
            return true;
        default:
            return false;
    }
}

// One array of the reply: what the layout says of it and where its bytes are.
struct OutgoingArray {
    ArrayKind kind = ArrayKind::Numeric;
    uint64_t type = 0, components = 1, tuples = 0;
    bool named = false;
    std::string name;
    uint64_t roles = 0;  // the attributes it is the active array of (bit per attribute type)
    const void* data = nullptr;
    uint64_t bytes = 0;
    std::string strings;  // the values of a string array, each a text field
    int placedFd = -1;    // the memory file of its own, when it has one to hand over
    uint64_t file = 0, offset = 0;

    const void* Bytes() const { return kind == ArrayKind::Strings ? strings.data() : data; }
};

// The array as it goes out; false for an array of a kind that does not cross (variants and the like).
bool Describe(vtkAbstractArray* array, uint64_t roles, OutgoingArray& out) {
    if (!array) return false;
    out.type = uint64_t(array->GetDataType());
    out.components = uint64_t(std::max(1, array->GetNumberOfComponents()));
    out.tuples = uint64_t(std::max<vtkIdType>(0, array->GetNumberOfTuples()));
    out.named = array->GetName() != nullptr;
    out.name = out.named ? array->GetName() : "";
    out.roles = roles;
    const uint64_t values = out.tuples * out.components;
    if (auto* bits = vtkBitArray::SafeDownCast(array)) {
        out.kind = ArrayKind::Bits;
        out.data = bits->GetVoidPointer(0);
        out.bytes = (values + 7) / 8;
        return true;
    }
    if (auto* strings = vtkStringArray::SafeDownCast(array)) {
        out.kind = ArrayKind::Strings;
        ChannelWriter text;
        for (vtkIdType i = 0; i < vtkIdType(values); ++i) text.Text(strings->GetValue(i));
        out.strings = text.Get();
        out.bytes = out.strings.size();
        return true;
    }
    auto* numeric = vtkDataArray::SafeDownCast(array);
    if (!numeric || !NumericType(out.type) || !numeric->HasStandardMemoryLayout()) return false;
    out.kind = ArrayKind::Numeric;
    out.data = numeric->GetVoidPointer(0);
    out.bytes = values * uint64_t(numeric->GetDataTypeSize());
    return true;
}

void WriteArray(ChannelWriter& out, const OutgoingArray& array) {
    out.Number(uint64_t(array.kind));
    out.Number(array.type);
    out.Number(array.components);
    out.Number(array.tuples);
    out.Number(array.named ? 1 : 0);
    out.Text(array.name);
    out.Number(array.roles);
    out.Number(array.file);
    out.Number(array.offset);
    out.Number(array.bytes);
}

uint64_t PageUp(uint64_t bytes) {
    return (bytes + kMemoryFileHeader - 1) / kMemoryFileHeader * kMemoryFileHeader;
}

// The arrays of the poly data in the order of the layout: points, then offsets and ids of verts,
// lines, polygons and strips, then the point, cell and field data with their counts.
struct Outgoing {
    bool hasPoints = false;
    OutgoingArray points;
    OutgoingArray cells[4][2];
    bool cells64[4] = {};
    std::vector<OutgoingArray> attributes[3];

    template <class F>
    void ForEach(F f) {
        if (hasPoints) f(points);
        for (auto& pair : cells)
            for (auto& array : pair) f(array);
        for (auto& list : attributes)
            for (auto& array : list) f(array);
    }
};

bool Collect(vtkPolyData* polyData, Outgoing& out) {
    if (vtkPoints* points = polyData->GetPoints()) {
        out.hasPoints = Describe(points->GetData(), 0, out.points);
        if (!out.hasPoints) return false;
    }
    vtkCellArray* cells[4] = {polyData->GetVerts(), polyData->GetLines(), polyData->GetPolys(),
                              polyData->GetStrips()};
    for (int kind = 0; kind < 4; ++kind) {
        vtkNew<vtkCellArray> none;
        vtkCellArray* list = cells[kind] ? cells[kind] : none.GetPointer();
        out.cells64[kind] = list->IsStorage64Bit();
        vtkDataArray* offsets = out.cells64[kind] ? static_cast<vtkDataArray*>(list->GetOffsetsArray64())
                                                  : list->GetOffsetsArray32();
        vtkDataArray* ids = out.cells64[kind] ? static_cast<vtkDataArray*>(list->GetConnectivityArray64())
                                              : list->GetConnectivityArray32();
        if (!Describe(offsets, 0, out.cells[kind][0]) || !Describe(ids, 0, out.cells[kind][1])) return false;
        // An empty list's arrays go with the list made here: nothing of them is read after it.
        if (!cells[kind]) {
            for (auto& array : out.cells[kind]) array.data = nullptr;
            out.cells[kind][0].tuples = out.cells[kind][0].bytes = 0;
            out.cells[kind][1].tuples = out.cells[kind][1].bytes = 0;
        }
    }
    vtkFieldData* fields[3] = {polyData->GetPointData(), polyData->GetCellData(), polyData->GetFieldData()};
    for (int f = 0; f < 3; ++f) {
        if (!fields[f]) continue;
        auto* attributes = vtkDataSetAttributes::SafeDownCast(fields[f]);
        for (int i = 0; i < fields[f]->GetNumberOfArrays(); ++i) {
            vtkAbstractArray* array = fields[f]->GetAbstractArray(i);
            uint64_t roles = 0;
            for (int a = 0; attributes && a < vtkDataSetAttributes::NUM_ATTRIBUTES; ++a)
                if (attributes->GetAbstractAttribute(a) == array) roles |= uint64_t(1) << a;
            OutgoingArray described;
            // What does not cross (variant arrays) stays behind; everything the readers make crosses.
            if (Describe(array, roles, described)) out.attributes[f].push_back(std::move(described));
        }
    }
    return true;
}

std::string Layout(Outgoing& out) {
    ChannelWriter layout;
    layout.Mark(kLayoutMark, sizeof kLayoutMark);
    layout.Number(out.hasPoints ? 1 : 0);
    if (out.hasPoints) WriteArray(layout, out.points);
    for (int kind = 0; kind < 4; ++kind) {
        layout.Number(out.cells64[kind] ? 64 : 32);
        WriteArray(layout, out.cells[kind][0]);
        WriteArray(layout, out.cells[kind][1]);
    }
    for (const auto& list : out.attributes) {
        layout.Number(list.size());
        for (const OutgoingArray& array : list) WriteArray(layout, array);
    }
    layout.Mark(kEndMark, sizeof kEndMark);
    return layout.Get();
}

// ---- The reader's side ----

// The memory files of one reply and the layout of its arrays.
class IncomingFiles {
  public:
    explicit IncomingFiles(std::vector<int> fds) : fds_(std::move(fds)) {}
    ~IncomingFiles() {
        for (int fd : fds_) close(fd);
    }
    IncomingFiles(const IncomingFiles&) = delete;
    IncomingFiles& operator=(const IncomingFiles&) = delete;

    bool Empty() const { return fds_.empty(); }
    int At(uint64_t index) const { return index < fds_.size() ? fds_[size_t(index)] : -1; }

    bool Read(uint64_t file, uint64_t offset, uint64_t bytes, void* into) const {
        uint64_t end = 0;
        const int fd = At(file);
        if (fd < 0 || __builtin_add_overflow(offset, bytes, &end) || !SealedMemoryFileHolds(fd, end))
            return false;
        char* to = static_cast<char*>(into);
        uint64_t done = 0;
        while (done < bytes) {
            const ssize_t n = pread(fd, to + done, size_t(std::min<uint64_t>(bytes - done, 1u << 30)),
                                    off_t(offset + done));
            if (n <= 0) return false;
            done += uint64_t(n);
        }
        return true;
    }

  private:
    std::vector<int> fds_;
};

struct IncomingArray {
    uint64_t kind = 0, type = 0, components = 0, tuples = 0, named = 0, roles = 0, file = 0, offset = 0,
             bytes = 0;
    std::string name;
};

bool ReadArray(ChannelReader& in, IncomingArray& array) {
    return in.Number(array.kind) && in.Number(array.type) && in.Number(array.components) &&
           in.Number(array.tuples) && in.Number(array.named) && array.named <= 1 && in.Text(array.name) &&
           in.Number(array.roles) && in.Number(array.file) && in.Number(array.offset) &&
           in.Number(array.bytes);
}

// The array the layout describes, its values from the memory files; null when the counts, the type or
// the memory file do not agree.
vtkSmartPointer<vtkAbstractArray> MakeArray(const IncomingArray& in, const IncomingFiles& files,
                                            vtkSmartPointer<vtkDataArray> numeric = nullptr) {
    constexpr uint64_t kMostComponents = uint64_t(1) << 20;
    uint64_t values = 0;
    if (in.components < 1 || in.components > kMostComponents ||
        __builtin_mul_overflow(in.tuples, in.components, &values) ||
        values > uint64_t(std::numeric_limits<vtkIdType>::max() / 16))
        return nullptr;
    const char* name = in.named ? in.name.c_str() : nullptr;
    if (in.kind == uint64_t(ArrayKind::Bits)) {
        if (in.type != VTK_BIT || in.bytes != (values + 7) / 8) return nullptr;
        auto bits = vtkSmartPointer<vtkBitArray>::New();
        bits->SetNumberOfComponents(int(in.components));
        bits->SetNumberOfTuples(vtkIdType(in.tuples));
        if (in.bytes > 0 && !files.Read(in.file, in.offset, in.bytes, bits->GetVoidPointer(0)))
            return nullptr;
        bits->SetName(name);
        return bits;
    }
    if (in.kind == uint64_t(ArrayKind::Strings)) {
        if (in.type != VTK_STRING || in.bytes > (uint64_t(1) << 40)) return nullptr;
        std::string blob;
        try {
            blob.resize(size_t(in.bytes));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        if (in.bytes > 0 && !files.Read(in.file, in.offset, in.bytes, blob.data())) return nullptr;
        // Every value takes at least its length's eight bytes.
        if (values > in.bytes / 8) return nullptr;
        auto strings = vtkSmartPointer<vtkStringArray>::New();
        strings->SetNumberOfComponents(int(in.components));
        strings->SetNumberOfTuples(vtkIdType(in.tuples));
        ChannelReader text(blob.data(), blob.size());
        std::string value;
        for (uint64_t i = 0; i < values; ++i) {
            if (!text.Text(value)) return nullptr;
            strings->SetValue(vtkIdType(i), value);
        }
        if (!text.AtEnd()) return nullptr;
        strings->SetName(name);
        return strings;
    }
    if (in.kind != uint64_t(ArrayKind::Numeric) || !NumericType(in.type)) return nullptr;
    if (!numeric) numeric = vtkSmartPointer<vtkDataArray>::Take(vtkDataArray::CreateDataArray(int(in.type)));
    if (!numeric || uint64_t(numeric->GetDataType()) != in.type) return nullptr;
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(values, uint64_t(numeric->GetDataTypeSize()), &bytes) || bytes != in.bytes)
        return nullptr;
    numeric->SetNumberOfComponents(int(in.components));
    if (bytes >= kSmallestMappedArray) {
        const int fd = files.At(in.file);
        void* mapped = fd >= 0 ? MapSealedMemoryFile(fd, in.offset, bytes) : nullptr;
        if (!mapped) return nullptr;
        numeric->SetVoidArray(mapped, vtkIdType(values), 0, vtkAbstractArray::VTK_DATA_ARRAY_USER_DEFINED);
        numeric->SetArrayFreeFunction(ReleaseMemoryFileMapping);
    } else {
        numeric->SetNumberOfTuples(vtkIdType(in.tuples));
        if (bytes > 0 && !files.Read(in.file, in.offset, bytes, numeric->GetVoidPointer(0))) return nullptr;
    }
    numeric->SetName(name);
    return numeric;
}

// The poly data the layout describes; null when any of it does not agree.
vtkSmartPointer<vtkPolyData> MakePolyData(const std::string& layout, const IncomingFiles& files) {
    ChannelReader in(layout.data(), layout.size());
    auto polyData = vtkSmartPointer<vtkPolyData>::New();
    uint64_t hasPoints = 0;
    if (!in.Mark(kLayoutMark, sizeof kLayoutMark) || !in.Number(hasPoints) || hasPoints > 1) return nullptr;
    if (hasPoints == 1) {
        IncomingArray points;
        if (!ReadArray(in, points) || points.roles != 0 || points.components != 3) return nullptr;
        const vtkSmartPointer<vtkAbstractArray> array = MakeArray(points, files);
        auto* data = vtkDataArray::SafeDownCast(array);
        if (!data) return nullptr;
        vtkNew<vtkPoints> made;
        made->SetData(data);
        polyData->SetPoints(made);
    }
    vtkSmartPointer<vtkCellArray> lists[4];
    for (auto& list : lists) {
        uint64_t width = 0;
        IncomingArray offsets, ids;
        if (!in.Number(width) || (width != 32 && width != 64) || !ReadArray(in, offsets) ||
            !ReadArray(in, ids) || offsets.components != 1 || ids.components != 1 || offsets.roles != 0 ||
            ids.roles != 0)
            return nullptr;
        list = vtkSmartPointer<vtkCellArray>::New();
        if (width == 64) {
            auto o = vtkSmartPointer<vtkTypeInt64Array>::New(), c = vtkSmartPointer<vtkTypeInt64Array>::New();
            if (!MakeArray(offsets, files, o) || !MakeArray(ids, files, c)) return nullptr;
            if (o->GetNumberOfValues() > 0) list->SetData(o, c);
        } else {
            auto o = vtkSmartPointer<vtkTypeInt32Array>::New(), c = vtkSmartPointer<vtkTypeInt32Array>::New();
            if (!MakeArray(offsets, files, o) || !MakeArray(ids, files, c)) return nullptr;
            if (o->GetNumberOfValues() > 0) list->SetData(o, c);
        }
    }
    polyData->SetVerts(lists[0]);
    polyData->SetLines(lists[1]);
    polyData->SetPolys(lists[2]);
    polyData->SetStrips(lists[3]);
    vtkFieldData* fields[3] = {polyData->GetPointData(), polyData->GetCellData(), polyData->GetFieldData()};
    for (int f = 0; f < 3; ++f) {
        uint64_t count = 0;
        // Every array's description takes more than a hundred bytes of the layout.
        if (!in.Number(count) || count > layout.size() / 64) return nullptr;
        auto* attributes = vtkDataSetAttributes::SafeDownCast(fields[f]);
        for (uint64_t i = 0; i < count; ++i) {
            IncomingArray described;
            if (!ReadArray(in, described) || described.roles >> vtkDataSetAttributes::NUM_ATTRIBUTES != 0 ||
                (!attributes && described.roles != 0))
                return nullptr;
            vtkSmartPointer<vtkAbstractArray> array = MakeArray(described, files);
            if (!array) return nullptr;
            const int index = fields[f]->AddArray(array);
            for (int a = 0; a < vtkDataSetAttributes::NUM_ATTRIBUTES; ++a)
                if (described.roles & (uint64_t(1) << a)) attributes->SetActiveAttribute(index, a);
        }
    }
    if (!in.Mark(kEndMark, sizeof kEndMark) || !in.AtEnd()) return nullptr;
    return polyData;
}

}  // namespace

VtkReadResult FailedVtkRead(VtkReadResult::Outcome outcome, std::string reason, unsigned long code) {
    VtkReadResult result;
    result.outcome = outcome;
    result.reason = std::move(reason);
    result.errorCode = code;
    return result;
}

VtkReadResult FailedVtkReadOfException() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return FailedVtkRead(VtkReadResult::Outcome::OutOfMemory, std::string());
    } catch (const std::exception& e) {
        return FailedVtkRead(VtkReadResult::Outcome::Exception, e.what());
    } catch (...) {
        return FailedVtkRead(VtkReadResult::Outcome::Exception, "Exception");
    }
}

bool PlaceArrayInMemoryFile(vtkDataArray* array) {
    if (!array || !NumericType(uint64_t(array->GetDataType())) || !array->HasStandardMemoryLayout())
        return false;
    const vtkIdType values = array->GetNumberOfValues();
    const uint64_t bytes = uint64_t(values) * uint64_t(array->GetDataTypeSize());
    if (values <= 0) return false;
    // The pages are made on the thread of PagesAhead, while VTK decodes: made here, before the
    // decoding starts, they would add their whole time to the read's. Should the system have no memory
    // for them, the program ends on the first page it cannot have, and only this read fails.
    const int fd = NewMemoryFile(kMemoryFileHeader + bytes, false);
    if (fd < 0) return false;
    void* data =
        mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_SHARED, fd, off_t(kMemoryFileHeader));
    if (data == MAP_FAILED) {
        close(fd);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(PlacedMutex());
        Placed()[data] =
            PlacedArray{fd, bytes, false,
                        std::make_shared<PagesAhead>(fd, kMemoryFileHeader, static_cast<char*>(data), bytes)};
    }
    array->SetVoidArray(data, values, 0, vtkAbstractArray::VTK_DATA_ARRAY_USER_DEFINED);
    array->SetArrayFreeFunction(ReleasePlaced);
    return true;
}

bool SendVtkReadRequest(int channel, const VtkReadRequest& request) {
    ChannelWriter out;
    out.Mark(kRequestMark, sizeof kRequestMark);
    out.Number(uint64_t(request.format));
    out.Number(request.progress ? 1 : 0);
    out.Number(request.firstStateOnly ? 1 : 0);
    out.Real(request.cpuSeconds);
    out.Text(request.path);
    out.Text(request.dataKind);
    out.Mark(kEndMark, sizeof kEndMark);
    return out.Get().size() <= kChannelMessageBytes && SendChannelMessage(channel, out.Get());
}

bool ReceiveVtkReadRequest(int channel, VtkReadRequest& request) {
    std::string bytes;
    std::vector<int> fds;
    const ChannelReceived received = ReceiveChannelMessage(channel, bytes, fds, 0);
    if (received != ChannelReceived::Message) return false;
    ChannelReader in(bytes.data(), bytes.size());
    uint64_t format = 0, progress = 0, firstStateOnly = 0;
    const bool whole = in.Mark(kRequestMark, sizeof kRequestMark) && in.Number(format) &&
                       format <= uint64_t(VtkReadFormat::D3plot) && in.Number(progress) && progress <= 1 &&
                       in.Number(firstStateOnly) && firstStateOnly <= 1 && in.Real(request.cpuSeconds) &&
                       std::isfinite(request.cpuSeconds) && in.Text(request.path) &&
                       in.Text(request.dataKind) && in.Mark(kEndMark, sizeof kEndMark) && in.AtEnd();
    request.format = VtkReadFormat(format);
    request.progress = progress == 1;
    request.firstStateOnly = firstStateOnly == 1;
    return whole;
}

bool SendVtkReadProgress(int channel, double fraction) {
    ChannelWriter out;
    out.Mark(kProgressMark, sizeof kProgressMark);
    out.Real(fraction);
    out.Mark(kEndMark, sizeof kEndMark);
    return SendChannelMessage(channel, out.Get());
}

bool SendVtkReadReply(int channel, const VtkReadResult& result) {
    const bool withData = result.outcome == VtkReadResult::Outcome::Read && result.polyData;
    Outgoing arrays;
    if (withData && !Collect(result.polyData, arrays)) return false;
    std::vector<int> fds;
    uint64_t layoutBytes = 0;
    int rest = -1;
    if (withData) {
        // Arrays in memory files of their own go over as they are, as far as one message carries them.
        {
            std::lock_guard<std::mutex> lock(PlacedMutex());
            uint64_t file = 1;
            // Arrays that share their memory (a shallow copy) go over as copies but for the first.
            std::set<const void*> handed;
            arrays.ForEach([&](OutgoingArray& array) {
                const auto found = array.data ? Placed().find(array.data) : Placed().end();
                if (found == Placed().end() || found->second.handedOver ||
                    found->second.bytes != array.bytes || file >= kChannelMessageDescriptors ||
                    !handed.insert(array.data).second)
                    return;
                array.placedFd = found->second.fd;
                array.file = file++;
                array.offset = kMemoryFileHeader;
            });
        }
        // The layout, then every other array at a page of its own, in one memory file. The layout's
        // size does not depend on the offsets it holds.
        layoutBytes = Layout(arrays).size();
        uint64_t end = PageUp(kMemoryFileHeader + layoutBytes);
        arrays.ForEach([&](OutgoingArray& array) {
            if (array.placedFd >= 0) return;
            array.file = 0;
            array.offset = end;
            end = PageUp(end + array.bytes);
        });
        const std::string layout = Layout(arrays);
        rest = NewMemoryFile(end);
        bool ok = rest >= 0 && WriteToMemoryFile(rest, kMemoryFileHeader, layout.data(), layout.size());
        arrays.ForEach([&](OutgoingArray& array) {
            if (ok && array.placedFd < 0 && array.bytes > 0)
                ok = WriteToMemoryFile(rest, array.offset, array.Bytes(), array.bytes);
        });
        ok = ok && SealMemoryFile(rest);
        if (!ok) {
            if (rest >= 0) close(rest);
            return false;
        }
        fds.push_back(rest);
        // The placed arrays' own mappings go, so that their files can be sealed: from here on the
        // program only releases them.
        std::lock_guard<std::mutex> lock(PlacedMutex());
        arrays.ForEach([&](OutgoingArray& array) {
            if (array.placedFd < 0) return;
            PlacedArray& placed = Placed()[array.data];
            placed.pages.reset();
            if (!placed.handedOver) munmap(const_cast<void*>(array.data), size_t(placed.bytes));
            placed.handedOver = true;
            if (ok) ok = SealMemoryFile(placed.fd);
            fds.push_back(placed.fd);
        });
        if (!ok) {
            close(rest);
            return false;
        }
    }
    ChannelWriter out;
    out.Mark(kReplyMark, sizeof kReplyMark);
    out.Number(uint64_t(result.outcome));
    out.Number(result.errorCode);
    out.Text(result.reason.substr(0, 4096));
    size_t textBytes = 0, kept = 0;
    for (const ChildVtkMessage& message : result.vtkMessages) {
        if (textBytes + message.text.size() > kMessageTextBytes) break;
        textBytes += message.text.size();
        ++kept;
    }
    out.Number(kept);
    for (size_t i = 0; i < kept; ++i) {
        out.Number(uint64_t(result.vtkMessages[i].kind));
        out.Text(result.vtkMessages[i].text);
    }
    out.Number(withData ? 1 : 0);
    out.Number(layoutBytes);
    out.Number(result.more ? 1 : 0);
    out.Mark(kEndMark, sizeof kEndMark);
    const bool sent = SendChannelMessage(channel, out.Get(), fds);
    if (rest >= 0) close(rest);
    return sent;
}

VtkMessageStatus ReceiveVtkMessage(int channel, double& fraction, VtkReadResult& result) {
    result = VtkReadResult();
    std::string bytes;
    std::vector<int> received;
    const ChannelReceived status =
        ReceiveChannelMessage(channel, bytes, received, kChannelMessageDescriptors);
    if (status == ChannelReceived::Closed) return VtkMessageStatus::Closed;
    if (status == ChannelReceived::Malformed) return VtkMessageStatus::Malformed;
    const IncomingFiles files(std::move(received));
    ChannelReader in(bytes.data(), bytes.size());
    if (in.Mark(kProgressMark, sizeof kProgressMark)) {
        double value = 0;
        if (!in.Real(value) || !std::isfinite(value) || !in.Mark(kEndMark, sizeof kEndMark) || !in.AtEnd() ||
            !files.Empty())
            return VtkMessageStatus::Malformed;
        fraction = std::min(1.0, std::max(0.0, value));
        return VtkMessageStatus::Progress;
    }
    VtkReadResult read;
    uint64_t outcome = 0, errorCode = 0, messages = 0, withData = 0, layoutBytes = 0, more = 0;
    bool whole = in.Mark(kReplyMark, sizeof kReplyMark) && in.Number(outcome) &&
                 outcome <= uint64_t(VtkReadResult::Outcome::OutOfMemory) && in.Number(errorCode) &&
                 in.Text(read.reason) && in.Number(messages) && messages <= bytes.size();
    for (uint64_t i = 0; whole && i < messages; ++i) {
        uint64_t kind = 0;
        ChildVtkMessage message;
        whole = in.Number(kind) && kind <= uint64_t(ChildVtkMessage::Kind::Debug) && in.Text(message.text);
        message.kind = ChildVtkMessage::Kind(kind);
        read.vtkMessages.push_back(std::move(message));
    }
    whole = whole && in.Number(withData) && withData <= 1 && in.Number(layoutBytes) && in.Number(more) &&
            more <= 1 && in.Mark(kEndMark, sizeof kEndMark) && in.AtEnd();
    read.outcome = VtkReadResult::Outcome(outcome);
    // Only a read is followed by more: a failure ends the request.
    read.more = more == 1;
    whole = whole && (!read.more || read.outcome == VtkReadResult::Outcome::Read);
    // Data comes with a read and only with one, in its memory files.
    whole = whole && (withData == 1) == (read.outcome == VtkReadResult::Outcome::Read) &&
            (withData == 1) != files.Empty();
    if (whole && withData == 1) {
        std::string layout;
        whole = layoutBytes <= kLargestLayout;
        if (whole) {
            layout.resize(size_t(layoutBytes));
            whole = files.Read(0, kMemoryFileHeader, layoutBytes, layout.data());
        }
        if (whole) read.polyData = MakePolyData(layout, files);
        whole = whole && read.polyData;
    }
    if (!whole) return VtkMessageStatus::Malformed;
    read.errorCode = static_cast<unsigned long>(errorCode);
    result = std::move(read);
    return VtkMessageStatus::Received;
}
