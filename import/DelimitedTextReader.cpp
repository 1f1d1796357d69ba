#include "import/DelimitedTextReader.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include <fast_float/fast_float.h>
#include <vtkCellArray.h>
#include <vtkDoubleArray.h>
#include <vtkIdTypeArray.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkFloatArray.h>
#include <vtkIntArray.h>
#include <vtkLongArray.h>
#include <vtkPoints.h>
#include <vtkShortArray.h>
#include <vtkSignedCharArray.h>
#include <vtkStringArray.h>
#include <vtkUnsignedIntArray.h>
#include <vtkUnsignedLongArray.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "base/Helpers.h"
#include "import/ReaderDispatch.h"
#include "import/Readers.h"
#include "platform/LargeArrays.h"
#include "scene/FieldInfo.h"
#include "scene/Profile.h"
#include "scene/SceneData.h"

namespace {

constexpr size_t kBlockBytes = size_t(8) << 20;
constexpr int kMaxHeaderFields = 1024;
constexpr int64_t kErrorLimit = 100;
constexpr int64_t kEstimateSlack = 100000;
constexpr size_t kLinesPerThreadMin = 16384;

const char kTrimSet[] = "\t\n\v\f\r ";

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

struct Range {
    const char* b;
    const char* e;
};

// The splitting rule of SplitFields over a line [b, e) that excludes its line feed.
int SplitRanges(const char* b, const char* e, char delimiter, Range* out, int max) {
    int n = 0;
    const char* p = b;
    while (n < max) {
        while (p < e && IsBlank(*p)) ++p;
        if (p >= e || *p == '\0') break;
        const char* s = p;
        while (p < e && *p != delimiter && *p != '\0') ++p;
        out[n++] = {s, p};
        if (p >= e || *p == '\0') break;
        ++p;
    }
    return n;
}

char DetectDelimiterIn(const char* b, const char* e) {
    const char* end = static_cast<const char*>(std::memchr(b, '\0', e - b));
    if (!end) end = e;
    size_t n = end - b;
    if (std::memchr(b, '\t', n)) return '\t';
    if (std::memchr(b, ',', n)) return ',';
    if (std::memchr(b, ';', n)) return ';';
    return ' ';
}

// Numbers in files always use "." whatever the user's language, so conversions never consult the
// process locale.
locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

bool IsCSpace(char c) {
    return IsBlank(c) || c == '\n';
}

// strtof/strtod semantics (prefix parse, no check of what follows); returns whether anything was read.
template <class T>
bool ParseReal(const char* b, const char* e, T& value) {
    const char* p = b;
    bool fast = p < e && ((*p >= '0' && *p <= '9') || *p == '.' || *p == '-');
    if (fast) {
        const char* q = (*p == '-') ? p + 1 : p;
        if (q + 1 < e && q[0] == '0' && (q[1] == 'x' || q[1] == 'X')) fast = false;
    }
    if (fast) {
        auto r = fast_float::from_chars(b, e, value);
        if (r.ec == std::errc()) return true;
    }
    std::string text(b, e);
    char* end = nullptr;
    if constexpr (std::is_same_v<T, float>)
        value = strtof_l(text.c_str(), &end, CLocale());
    else
        value = strtod_l(text.c_str(), &end, CLocale());
    return end != text.c_str();
}

// strtoll semantics, base 10, saturating.
bool ParseSigned(const char* b, const char* e, int64_t& value) {
    const char* p = b;
    while (p < e && IsCSpace(*p)) ++p;
    bool negative = false;
    if (p < e && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* digits = p;
    uint64_t v = 0;
    bool overflow = false;
    const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
    while (p < e && *p >= '0' && *p <= '9') {
        unsigned d = *p++ - '0';
        if (v > (limit - d) / 10) overflow = true;
        if (!overflow) v = v * 10 + d;
    }
    if (p == digits) {
        value = 0;
        return false;
    }
    if (overflow) v = limit;
    value = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return true;
}

// strtoull semantics, base 10: overflow gives the largest value, a minus sign negates modulo 2^64.
bool ParseUnsigned(const char* b, const char* e, uint64_t& value, bool& negative) {
    const char* p = b;
    while (p < e && IsCSpace(*p)) ++p;
    negative = false;
    if (p < e && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* digits = p;
    uint64_t v = 0;
    bool overflow = false;
    while (p < e && *p >= '0' && *p <= '9') {
        unsigned d = *p++ - '0';
        if (v > (std::numeric_limits<uint64_t>::max() - d) / 10) overflow = true;
        if (!overflow) v = v * 10 + d;
    }
    if (p == digits) {
        value = 0;
        negative = false;
        return false;
    }
    if (overflow) {
        value = std::numeric_limits<uint64_t>::max();
        return true;
    }
    value = negative ? 0 - v : v;
    if (v == 0) negative = false;
    return true;
}

enum class Kind { X, Y, Z, Byte, Short, Int, Long, UInt, ULong, Float, Double, String, Id };

Kind KindOfType(const wxString& type) {
    static const std::pair<const char*, Kind> table[] = {
        {"byte", Kind::Byte}, {"short", Kind::Short}, {"int", Kind::Int},       {"long", Kind::Long},
        {"uint", Kind::UInt}, {"ulong", Kind::ULong}, {"double", Kind::Double}, {"string", Kind::String}};
    for (const auto& [name, kind] : table)
        if (type == name) return kind;
    return Kind::Float;
}

vtkSmartPointer<vtkAbstractArray> NewArray(Kind k) {
    switch (k) {
        case Kind::Byte:
            return vtkSmartPointer<vtkSignedCharArray>::New();
        case Kind::Short:
            return vtkSmartPointer<vtkShortArray>::New();
        case Kind::Int:
            return vtkSmartPointer<vtkIntArray>::New();
        case Kind::Long:
            return vtkSmartPointer<vtkLongArray>::New();
        case Kind::UInt:
        case Kind::Id:
            return vtkSmartPointer<vtkUnsignedIntArray>::New();
        case Kind::ULong:
            return vtkSmartPointer<vtkUnsignedLongArray>::New();
        case Kind::Double:
            return vtkSmartPointer<vtkDoubleArray>::New();
        case Kind::String:
            return vtkSmartPointer<vtkStringArray>::New();
        default:
            return vtkSmartPointer<vtkFloatArray>::New();
    }
}

wxString FromFileBytes(const std::string& bytes) {
    wxString s = wxString::FromUTF8(bytes.data(), bytes.size());
    if (s.empty() && !bytes.empty()) s = wxString::From8BitData(bytes.data(), bytes.size());
    return s;
}

// A column as the parser sees it.
struct ParseColumn {
    Kind kind;
    int result;  // index in DelimitedTextResult::columns
};

struct KeptLine {
    const char* b;
    const char* e;
    uint64_t number;
};

// Where the values of one block go: the final arrays, each kept line at its own index (base + its
// position in the block). Lines without a point leave a hole that the caller closes afterwards.
struct Destination {
    std::vector<void*> values;             // per parse column; null for coordinates and ids
    std::vector<vtkStringArray*> strings;  // per parse column; null unless a string column
    float* floatPoints = nullptr;
    double* doublePoints = nullptr;
};

class Parser {
  public:
    Parser(const std::vector<ParseColumn>& columns, int fileFields, char delimiter)
        : columns_(columns), fileFields_(fileFields), delimiter_(delimiter) {}

    // Parses lines [0, count) into destination slots first..first+count; status per line: 0 point,
    // 1 point with an error, 2 error line without a point.
    void Run(const KeptLine* lines, size_t count, size_t first, const Destination& to, unsigned char* status,
             const std::atomic<bool>& abort) const {
        std::vector<Range> fields(fileFields_);
        for (size_t i = 0; i < count; ++i) {
            if ((i & 4095) == 4095 && abort.load(std::memory_order_relaxed)) break;
            const KeptLine& line = lines[i];
            int n = SplitRanges(line.b, line.e, delimiter_, fields.data(), fileFields_);
            if (n < fileFields_) {
                status[i] = 2;
                continue;
            }
            const size_t index = first + i;
            bool error = false;
            float xyz[3] = {0.0f, 0.0f, 0.0f};
            for (int c = 0; c < fileFields_; ++c) error |= ParseValue(c, fields[c], index, xyz, to);
            if (to.floatPoints) {
                std::memcpy(to.floatPoints + index * 3, xyz, sizeof xyz);
            } else {
                double* d = to.doublePoints + index * 3;
                d[0] = xyz[0], d[1] = xyz[1], d[2] = xyz[2];
            }
            status[i] = error ? 1 : 0;
        }
    }

  private:
    template <class T>
    static void Put(void* base, size_t index, T v) {
        static_cast<T*>(base)[index] = v;
    }

    // Stores one value; true when it counts as an error.
    bool ParseValue(int c, const Range& f, size_t index, float* xyz, const Destination& to) const {
        const ParseColumn& col = columns_[c];
        void* out = to.values[c];
        switch (col.kind) {
            case Kind::X:
            case Kind::Y:
            case Kind::Z: {
                float v = 0;
                bool read = ParseReal(f.b, f.e, v);
                if (!read) v = 0;
                xyz[static_cast<int>(col.kind)] = v;
                return !read || v == std::numeric_limits<float>::infinity();
            }
            case Kind::Float: {
                float v = 0;
                bool read = ParseReal(f.b, f.e, v);
                if (!read) v = 0;
                Put(out, index, v);
                return !read || v == std::numeric_limits<float>::infinity();
            }
            case Kind::Double: {
                double v = 0;
                bool read = ParseReal(f.b, f.e, v);
                if (!read) v = 0;
                Put(out, index, v);
                return !read || v == std::numeric_limits<double>::infinity();
            }
            case Kind::Byte:
            case Kind::Short:
            case Kind::Int: {
                int64_t v = 0;
                ParseSigned(f.b, f.e, v);
                int32_t i = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
                if (col.kind == Kind::Byte)
                    Put(out, index, static_cast<signed char>(i));
                else if (col.kind == Kind::Short)
                    Put(out, index, static_cast<short>(i));
                else
                    Put(out, index, static_cast<int>(i));
                return false;
            }
            case Kind::Long: {
                int64_t v = 0;
                ParseSigned(f.b, f.e, v);
                Put(out, index, static_cast<long>(v));
                return false;
            }
            case Kind::UInt: {
                uint64_t v = 0;
                bool negative = false;
                bool read = ParseUnsigned(f.b, f.e, v, negative);
                // "uint" stays 32-bit: anything outside its range is an error, as is its largest value
                // (the overflow mark of a 32-bit conversion).
                bool error = !read || negative || v >= 0xFFFFFFFFull;
                unsigned int stored =
                    (!negative && v > 0xFFFFFFFFull) ? 0xFFFFFFFFu : static_cast<unsigned int>(v);
                Put(out, index, stored);
                return error;
            }
            case Kind::ULong: {
                uint64_t v = 0;
                bool negative = false;
                bool read = ParseUnsigned(f.b, f.e, v, negative);
                Put(out, index, static_cast<unsigned long>(v));
                return !read || v == std::numeric_limits<uint64_t>::max();
            }
            case Kind::String: {
                *to.strings[c]->GetPointer(index) = StripQuotes(TrimChars(std::string(f.b, f.e), kTrimSet));
                return false;
            }
            case Kind::Id:
                return false;
        }
        return false;
    }

    const std::vector<ParseColumn>& columns_;
    int fileFields_;
    char delimiter_;
};

// Reads a file in large blocks that end at a line feed (or at the end of the file).
class BlockReader {
  public:
    explicit BlockReader(int fd) : fd_(fd) { buffer_.resize(kBlockBytes); }

    // The next block after the tail left over from the previous one; false at the end of the file. A
    // block always holds whole lines: a line longer than a block grows the buffer until its end is in.
    bool Next(const char*& b, const char*& e) {
        size_t tail = have_ - usable_;
        if (tail) std::memmove(buffer_.data(), buffer_.data() + usable_, tail);
        have_ = tail;
        usable_ = 0;
        if (eof_ && have_ == 0) return false;
        const char* nl = nullptr;
        size_t searched = 0;
        for (;;) {
            if (buffer_.size() < have_ + kBlockBytes / 2) buffer_.resize(have_ + kBlockBytes);
            while (!eof_ && have_ < buffer_.size()) {
                ssize_t n = ::read(fd_, buffer_.data() + have_, buffer_.size() - have_);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    eof_ = true;
                    break;
                }
                have_ += n;
                consumed_ += n;
            }
            if (eof_) break;
            nl = static_cast<const char*>(memrchr(buffer_.data() + searched, '\n', have_ - searched));
            if (nl) break;
            searched = have_;
        }
        const char* start = buffer_.data();
        usable_ = eof_ ? have_ : static_cast<size_t>(nl + 1 - start);
        b = start;
        e = start + usable_;
        return usable_ > 0;
    }

    // Bytes of the file up to the end of the current block.
    uint64_t Position() const { return consumed_ - (have_ - usable_); }

  private:
    int fd_;
    std::vector<char> buffer_;
    size_t have_ = 0, usable_ = 0;
    uint64_t consumed_ = 0;
    bool eof_ = false;
};

// The next line from p (p < e), however long: its text [p, *contentEnd) without the line feed and a
// carriage return before it; returns where the following line starts.
const char* NextPiece(const char* p, const char* e, const char** contentEnd) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', e - p));
    const char* end = nl ? nl : e;
    if (nl && end > p && end[-1] == '\r') --end;
    *contentEnd = end;
    return nl ? nl + 1 : e;
}

template <class F>
void ForEachPiece(const char* b, const char* e, F&& f) {
    const char* p = b;
    while (p < e) {
        const char* contentEnd;
        const char* next = NextPiece(p, e, &contentEnd);
        f(p, contentEnd);
        p = next;
    }
}

bool IsNumberField(const std::string& field) {
    if (field.empty()) return false;
    char* end = nullptr;
    double v = strtod_l(field.c_str(), &end, CLocale());
    return end != field.c_str() && v != std::numeric_limits<double>::infinity();
}

int FindColumn(const std::vector<DelimitedTextColumn>& columns, const wxString& name) {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.IsSameAs(name, false)) return static_cast<int>(i);
    return -1;
}

int CoordinateOf(const wxString& name) {
    if (name == "X" || name == "x") return 0;
    if (name == "Y" || name == "y") return 1;
    if (name == "Z" || name == "z") return 2;
    return -1;
}

}  // namespace

std::atomic<int64_t>& DelimitedTextCapacityEstimate() {
    static std::atomic<int64_t> estimate{100000};
    return estimate;
}

char DetectDelimiter(const char* line) {
    return DetectDelimiterIn(line, line + std::strlen(line));
}

int SplitFields(char* line, char delimiter, std::vector<char*>& fields) {
    int n = 0;
    char* p = line;
    const int max = static_cast<int>(fields.size());
    auto atEnd = [](char c) { return c == '\0' || c == '\n'; };
    while (n < max) {
        while (!atEnd(*p) && IsBlank(*p)) ++p;
        if (atEnd(*p)) break;
        fields[n++] = p;
        while (!atEnd(*p) && *p != delimiter) ++p;
        bool end = atEnd(*p);
        *p = '\0';
        if (end) break;
        ++p;
    }
    return n;
}

bool ParseDelimitedText(ReaderContext& context, const wxString& fileName, bool csvMode,
                        const DelimitedTextProfile& profile, bool generatePointIds, int everyNth,
                        DelimitedTextResult& result) {
    ReaderReporter& reporter = context.reporter;
    result = DelimitedTextResult();
    const int64_t n = std::max(everyNth, 1);

    int fd = ::open(FileSystemPath(fileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reporter.Error(wxString::Format(_("Unable to open '%s': %d."), fileName, errno));
        return false;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    const uint64_t fileSize = ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;

    reporter.Log(wxString::Format(_("Loading %s."), fileName));
    struct ProgressCloser {
        ReaderReporter* r = nullptr;
        ~ProgressCloser() {
            if (r) r->EndProgress();
        }
    } progressCloser;
    if (!context.inThread) {
        reporter.StartProgress(wxString::Format(_("Reading %s"), wxFileName(fileName).GetFullName()),
                               wxString::Format(_("Read %s points."), FormatCount(0)));
        progressCloser.r = &reporter;
    }
    const int64_t progressStep = fileSize >= 100000000ull ? 100000 : 10000;

    BlockReader reader(fd);
    const char* blockBegin = nullptr;
    const char* blockEnd = nullptr;
    bool haveBlock = reader.Next(blockBegin, blockEnd);
    // The byte order mark of UTF-8.
    if (haveBlock && blockEnd - blockBegin >= 3 && std::memcmp(blockBegin, "\xEF\xBB\xBF", 3) == 0)
        blockBegin += 3;

    auto& columns = result.columns;
    uint64_t lineNumber = 0;
    uint64_t firstDataLine = 1;

    auto addColumn = [&](const wxString& name) {
        DelimitedTextColumn col;
        col.name = name;
        wxString type = profile.fieldType ? profile.fieldType(name) : wxString();
        col.type = type.empty() ? wxString("float") : type;
        col.coordinate = CoordinateOf(name);
        columns.push_back(col);
    };

    if (csvMode) {
        if (!haveBlock || blockBegin >= blockEnd) {
            reporter.Error(_("First line does not contain field definitions."));
            return false;
        }
        const char* firstEnd = nullptr;
        const char* afterFirst = NextPiece(blockBegin, blockEnd, &firstEnd);
        const char* firstBegin = blockBegin;
        std::vector<Range> ranges(kMaxHeaderFields);
        int count = SplitRanges(firstBegin, firstEnd, DetectDelimiterIn(firstBegin, firstEnd), ranges.data(),
                                kMaxHeaderFields);
        std::vector<std::string> names;
        bool header = false;
        for (int i = 0; i < count; ++i) {
            names.push_back(StripQuotes(TrimChars(std::string(ranges[i].b, ranges[i].e), kTrimSet)));
            if (!IsNumberField(names.back())) header = true;
        }
        if (header) {
            bool duplicate = false;
            for (const auto& bytes : names) {
                wxString name = FromFileBytes(bytes);
                if (FindColumn(columns, name) >= 0)
                    duplicate = true;
                else
                    addColumn(name);
            }
            if (duplicate) {
                reporter.Error(
                    _("Duplicate field name detected.  Check the field definitions in the profile or in the "
                      "input "
                      "file header."));
                return false;
            }
            if (columns.empty()) {
                reporter.Error(_("First line does not contain field definitions."));
                return false;
            }
            if (columns.size() == 1) {
                reporter.Error(_("Insufficient fields.  At least X and Y coordinates required."));
                return false;
            }
            blockBegin = afterFirst;
            lineNumber = 1;
            firstDataLine = 2;
        }
    }
    if (columns.empty()) {
        wxString list = profile.defaultFieldList;
        size_t start = 0;
        while (start <= list.size()) {
            size_t comma = list.find(',', start);
            wxString name = list.substr(start, comma == wxString::npos ? wxString::npos : comma - start);
            if (!name.empty() && FindColumn(columns, name) < 0) addColumn(name);
            if (comma == wxString::npos) break;
            start = comma + 1;
        }
    }

    if (FindColumn(columns, "X") < 0 || FindColumn(columns, "Y") < 0) {
        reporter.Error(_("Unable to find the position fields (X, Y, and Z)."));
        return false;
    }

    const int fileFields = static_cast<int>(columns.size());
    if (generatePointIds && FindColumn(columns, "ID") < 0) {
        DelimitedTextColumn id;
        id.name = "ID";
        id.type = "uint";
        id.generatedId = true;
        columns.push_back(id);
    }

    std::vector<ParseColumn> parseColumns;
    for (size_t i = 0; i < columns.size(); ++i) {
        auto& col = columns[i];
        Kind kind = col.generatedId       ? Kind::Id
                    : col.coordinate >= 0 ? static_cast<Kind>(col.coordinate)
                                          : KindOfType(col.type);
        parseColumns.push_back({kind, static_cast<int>(i)});
        if (col.coordinate < 0) {
            col.array = NewArray(kind);
            col.array->SetName(col.name.utf8_str().data());
        }
    }
    const bool doublePoints = columns[FindColumn(columns, "X")].type != "float";
    result.points = vtkSmartPointer<vtkPoints>::New();
    result.points->SetDataType(doublePoints ? VTK_DOUBLE : VTK_FLOAT);

    int64_t capacity = std::max<int64_t>(1, DelimitedTextCapacityEstimate().load());
    capacity = std::min<int64_t>(capacity, static_cast<int64_t>(fileSize / 2) + 16);
    auto resizeAll = [&](int64_t newCapacity) {
        for (auto& col : columns) {
            if (!col.array) continue;
            if (auto* numbers = vtkDataArray::SafeDownCast(col.array)) {
                platform::ResizeLarge(numbers, newCapacity);
            } else {
                col.array->Resize(newCapacity);
                col.array->SetNumberOfValues(newCapacity);
            }
        }
        platform::ResizeLarge(result.points->GetData(), newCapacity);
        result.points->Modified();
        capacity = newCapacity;
    };
    resizeAll(capacity);

    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const size_t maxThreads = std::min<unsigned>(hw, 4);
    Parser* parser = nullptr;
    std::unique_ptr<Parser> parserOwner;
    char delimiter = 0;
    std::vector<KeptLine> kept;
    std::vector<unsigned char> status;
    auto movePoint = [&](int64_t from, int64_t to) {
        for (auto& col : columns) {
            if (!col.array || col.generatedId) continue;
            if (auto* strings = vtkStringArray::SafeDownCast(col.array))
                *strings->GetPointer(to) = std::move(*strings->GetPointer(from));
            else
                col.array->SetTuple(to, from, col.array);
        }
        result.points->GetData()->SetTuple(to, from, result.points->GetData());
    };
    int64_t count = 0;
    int64_t errors = 0;
    int64_t lastShown = 0;
    int lastPercent = 0;

    while (haveBlock) {
        if (context.Aborted()) return false;
        kept.clear();
        ForEachPiece(blockBegin, blockEnd, [&](const char* b, const char* e) {
            ++lineNumber;
            if (n > 1 && (lineNumber - firstDataLine) % n != 0) return;
            kept.push_back({b, e, lineNumber});
        });
        if (!kept.empty() && !parser) {
            delimiter = DetectDelimiterIn(kept[0].b, kept[0].e);
            parserOwner = std::make_unique<Parser>(parseColumns, fileFields, delimiter);
            parser = parserOwner.get();
        }
        if (!kept.empty()) {
            const int64_t needed = count + static_cast<int64_t>(kept.size());
            if (needed > capacity) {
                // Estimate the file's points from the bytes per point so far; grow once to that.
                int64_t bytesPerPoint =
                    std::max<int64_t>(1, static_cast<int64_t>(reader.Position()) / needed);
                int64_t estimate = static_cast<int64_t>(fileSize) / bytesPerPoint + kEstimateSlack;
                DelimitedTextCapacityEstimate().store(estimate);
                resizeAll(std::max(estimate, needed + needed / 8 + 1));
                reporter.Yield();
            }
            Destination to;
            for (const auto& pc : parseColumns) {
                auto& col = columns[pc.result];
                to.values.push_back(col.array && pc.kind != Kind::String ? col.array->GetVoidPointer(0)
                                                                         : nullptr);
                to.strings.push_back(pc.kind == Kind::String ? static_cast<vtkStringArray*>(col.array.Get())
                                                             : nullptr);
            }
            void* pointData = result.points->GetData()->GetVoidPointer(0);
            if (doublePoints)
                to.doublePoints = static_cast<double*>(pointData);
            else
                to.floatPoints = static_cast<float*>(pointData);

            status.resize(kept.size());
            size_t threads = std::min(maxThreads, std::max<size_t>(1, kept.size() / kLinesPerThreadMin));
            size_t per = (kept.size() + threads - 1) / threads;
            std::vector<std::thread> workers;
            for (size_t t = 1; t < threads; ++t) {
                size_t from = std::min(kept.size(), t * per), to_ = std::min(kept.size(), from + per);
                workers.emplace_back([&, from, to_] {
                    parser->Run(kept.data() + from, to_ - from, count + from, to, status.data() + from,
                                context.abortFlag);
                });
            }
            parser->Run(kept.data(), std::min(per, kept.size()), count, to, status.data(), context.abortFlag);
            for (auto& w : workers) w.join();
            if (context.Aborted()) return false;

            // Errors in file order: the 100th error line ends the load. Close the holes of lines
            // without a point.
            int64_t dst = count;
            for (size_t i = 0; i < kept.size(); ++i) {
                unsigned char st = status[i];
                if (st != 0 && ++errors >= kErrorLimit) {
                    reporter.Error(
                        wxString::Format(_("Too many errors using profile '%s'.  %llu lines read.  "
                                           "Check your profile selection or profile field settings."),
                                         profile.name, static_cast<unsigned long long>(kept[i].number)));
                    return false;
                }
                if (st == 2) continue;
                const int64_t src = count + static_cast<int64_t>(i);
                if (src != dst) movePoint(src, dst);
                ++dst;
            }
            for (size_t c = 0; c < parseColumns.size(); ++c)
                if (parseColumns[c].kind == Kind::Id) {
                    auto* ids =
                        static_cast<unsigned int*>(columns[parseColumns[c].result].array->GetVoidPointer(0));
                    for (int64_t i = count; i < dst; ++i) ids[i] = static_cast<unsigned int>(i + 1);
                }
            count = dst;

            if (!context.inThread && count / progressStep > lastShown / progressStep) {
                lastShown = count / progressStep * progressStep;
                lastPercent =
                    fileSize ? static_cast<int>(std::min<uint64_t>(99, reader.Position() * 100 / fileSize))
                             : 99;
                if (!reporter.UpdateProgress(
                        lastPercent, wxString::Format(_("Read %s points."), FormatCount(lastShown)))) {
                    context.Abort();
                    return false;
                }
            }
        }
        haveBlock = reader.Next(blockBegin, blockEnd);
    }
    if (context.Aborted()) return false;

    if (!context.inThread && lastPercent < 99)
        reporter.UpdateProgress(99, wxString::Format(_("Read %s points."), FormatCount(count)));
    for (auto& col : columns)
        if (col.array) {
            col.array->SetNumberOfValues(count);
            col.array->Squeeze();
        }
    result.points->SetNumberOfPoints(count);
    result.points->Squeeze();
    result.points->Modified();
    result.pointCount = count;
    result.errorLines = errors;
    reporter.Log(wxString::Format(_("Loaded %s points, %s errors detected."), FormatCount(count),
                                  FormatCount(errors)));
    return true;
}

bool ReadDelimitedTextFile(ReaderContext& context, bool csvMode, const wxString& fileName,
                           const wxString& groupName, bool generatePointIds, int everyNth,
                           SceneDataList& objects) {
    objects.clear();
    auto object = std::make_shared<SceneData>(context.scene);
    object->sourceFile = wxFileName(fileName);
    object->groupName = groupName;
    object->fieldTable = std::make_unique<FieldInfoMap>();

    std::shared_ptr<Profile> profile = context.profile ? context.profile : std::make_shared<Profile>();
    DelimitedTextProfile textProfile;
    textProfile.name = wxString::FromUTF8(profile->name);
    textProfile.defaultFieldList = wxString::FromUTF8(profile->GetDefaultFieldList());
    textProfile.fieldType = [&profile](const wxString& name) {
        const FieldInfo* known = profile->FindField(name.utf8_string());
        return known ? wxString::FromUTF8(known->dataType) : wxString();
    };

    DelimitedTextResult result;
    if (!ParseDelimitedText(context, fileName, csvMode, textProfile, generatePointIds, everyNth, result))
        return false;

    auto poly = vtkSmartPointer<vtkPolyData>::New();
    poly->SetPoints(result.points);
    // One vertex cell per point, in point order.
    auto offsets = vtkSmartPointer<vtkIdTypeArray>::New();
    auto connectivity = vtkSmartPointer<vtkIdTypeArray>::New();
    platform::SetLargeTupleCount(offsets, result.pointCount + 1);
    platform::SetLargeTupleCount(connectivity, result.pointCount);
    vtkIdType* off = offsets->GetPointer(0);
    vtkIdType* con = connectivity->GetPointer(0);
    for (vtkIdType i = 0; i < result.pointCount; ++i) off[i] = con[i] = i;
    off[result.pointCount] = result.pointCount;
    auto verts = vtkSmartPointer<vtkCellArray>::New();
    verts->SetData(offsets, connectivity);
    poly->SetVerts(verts);

    for (const auto& column : result.columns) {
        const std::string name = column.name.utf8_string();
        FieldInfo* info = nullptr;
        if (column.generatedId) {
            const FieldInfo* known = profile->FindField("ID");
            info = known ? new FieldInfo(*known)
                         : new FieldInfo("ID", "uint", false, "_defaultScalarColors", "Other");
        } else {
            info = profile->CreateFieldInfo(name, "float");
        }
        (*object->fieldTable)[name] = info;
        if (column.array) poly->GetPointData()->AddArray(column.array);
    }
    object->SetDataSet(poly);
    object->UpdateBounds();
    objects.push_back(object);
    return true;
}
