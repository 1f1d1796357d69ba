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
#include <vtkDoubleArray.h>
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

#include "app/Helpers.h"

namespace {

// fgets into a 4096-byte buffer: a piece holds at most 4095 bytes, its line feed included.
constexpr size_t kPieceBytes = 4095;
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

size_t ElementSize(Kind k) {
    switch (k) {
        case Kind::Byte:
            return 1;
        case Kind::Short:
            return 2;
        case Kind::Int:
        case Kind::UInt:
        case Kind::Float:
        case Kind::Id:
            return 4;
        case Kind::Long:
        case Kind::ULong:
        case Kind::Double:
            return 8;
        default:
            return 0;
    }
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

// What one thread made of its share of a block's lines.
struct PartOut {
    std::vector<std::vector<unsigned char>> raw;  // per parse column with a fixed element size
    std::vector<std::vector<std::string>> text;   // per string column
    std::vector<float> xyz;
    std::vector<unsigned char> status;  // per line: 0 point, 1 point with an error, 2 error without point
    size_t points = 0;
};

class Parser {
  public:
    Parser(const std::vector<ParseColumn>& columns, int fileFields, char delimiter)
        : columns_(columns), fileFields_(fileFields), delimiter_(delimiter) {}

    void Run(const KeptLine* lines, size_t count, const std::atomic<bool>& abort, PartOut& out) const {
        out.raw.assign(columns_.size(), {});
        out.text.assign(columns_.size(), {});
        for (size_t c = 0; c < columns_.size(); ++c) {
            size_t es = ElementSize(columns_[c].kind);
            if (es && columns_[c].kind != Kind::Id) out.raw[c].resize(count * es);
            if (columns_[c].kind == Kind::String) out.text[c].resize(count);
        }
        out.xyz.resize(count * 3);
        out.status.resize(count);
        std::vector<Range> fields(fileFields_);
        size_t points = 0;
        for (size_t i = 0; i < count; ++i) {
            if ((i & 4095) == 4095 && abort.load(std::memory_order_relaxed)) break;
            const KeptLine& line = lines[i];
            int n = SplitRanges(line.b, line.e, delimiter_, fields.data(), fileFields_);
            if (n < fileFields_) {
                out.status[i] = 2;
                continue;
            }
            bool error = false;
            float* xyz = &out.xyz[points * 3];
            xyz[0] = xyz[1] = xyz[2] = 0.0f;
            for (int c = 0; c < fileFields_; ++c) error |= ParseValue(c, fields[c], points, xyz, out);
            out.status[i] = error ? 1 : 0;
            ++points;
        }
        out.points = points;
    }

  private:
    template <class T>
    static void Put(std::vector<unsigned char>& raw, size_t index, T v) {
        std::memcpy(raw.data() + index * sizeof(T), &v, sizeof(T));
    }

    // Stores one value; true when it counts as an error.
    bool ParseValue(int c, const Range& f, size_t index, float* xyz, PartOut& out) const {
        const ParseColumn& col = columns_[c];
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
                Put(out.raw[c], index, v);
                return !read || v == std::numeric_limits<float>::infinity();
            }
            case Kind::Double: {
                double v = 0;
                bool read = ParseReal(f.b, f.e, v);
                if (!read) v = 0;
                Put(out.raw[c], index, v);
                return !read || v == std::numeric_limits<double>::infinity();
            }
            case Kind::Byte:
            case Kind::Short:
            case Kind::Int: {
                int64_t v = 0;
                ParseSigned(f.b, f.e, v);
                int32_t i = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
                if (col.kind == Kind::Byte)
                    Put(out.raw[c], index, static_cast<int8_t>(i));
                else if (col.kind == Kind::Short)
                    Put(out.raw[c], index, static_cast<int16_t>(i));
                else
                    Put(out.raw[c], index, i);
                return false;
            }
            case Kind::Long: {
                int64_t v = 0;
                ParseSigned(f.b, f.e, v);
                Put(out.raw[c], index, static_cast<long>(v));
                return false;
            }
            case Kind::UInt: {
                uint64_t v = 0;
                bool negative = false;
                bool read = ParseUnsigned(f.b, f.e, v, negative);
                // "uint" stays 32-bit: anything outside its range is an error, as is its largest value
                // (the overflow mark of a 32-bit conversion).
                bool error = !read || (!negative && v >= 0xFFFFFFFFull) || negative;
                uint32_t stored = (!negative && v > 0xFFFFFFFFull) ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
                Put(out.raw[c], index, stored);
                return error;
            }
            case Kind::ULong: {
                uint64_t v = 0;
                bool negative = false;
                bool read = ParseUnsigned(f.b, f.e, v, negative);
                Put(out.raw[c], index, static_cast<unsigned long>(v));
                return !read || v == std::numeric_limits<uint64_t>::max();
            }
            case Kind::String: {
                std::string s = StripQuotes(TrimChars(std::string(f.b, f.e), kTrimSet));
                out.text[c][index] = std::move(s);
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

    // The next block after the tail left over from the previous one; false at the end of the file.
    bool Next(const char*& b, const char*& e) {
        size_t tail = have_ - usable_;
        if (tail) std::memmove(buffer_.data(), buffer_.data() + usable_, tail);
        have_ = tail;
        usable_ = 0;
        if (eof_ && have_ == 0) return false;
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
        const char* start = buffer_.data();
        usable_ = have_;
        if (!eof_) {
            const char* nl = static_cast<const char*>(memrchr(start, '\n', have_));
            // One enormous line: hand out whole pieces only.
            usable_ = nl ? static_cast<size_t>(nl + 1 - start) : have_ / kPieceBytes * kPieceBytes;
        }
        b = start;
        e = start + usable_;
        return usable_ > 0 || !eof_;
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

// The next piece that fgets would return from p (p < e): its text [p, *contentEnd) without the line
// feed and a carriage return before it; returns where the following piece starts.
const char* NextPiece(const char* p, const char* e, const char** contentEnd) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', e - p));
    const char* end = nl ? nl : e;
    if (nl && end > p && end[-1] == '\r') --end;
    size_t total = (end - p) + (nl ? 1 : 0);
    if (total > kPieceBytes) {
        *contentEnd = p + kPieceBytes;
        return p + kPieceBytes;
    }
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

    int fd = ::open(fileName.utf8_str().data(), O_RDONLY | O_CLOEXEC);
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
        for (auto& col : columns)
            if (col.array) {
                col.array->Resize(newCapacity);
                col.array->SetNumberOfValues(newCapacity);
            }
        result.points->GetData()->Resize(newCapacity);
        result.points->SetNumberOfPoints(newCapacity);
        capacity = newCapacity;
    };
    resizeAll(capacity);

    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const size_t maxThreads = std::min<unsigned>(hw, 4);
    Parser* parser = nullptr;
    std::unique_ptr<Parser> parserOwner;
    char delimiter = 0;
    std::vector<KeptLine> kept;
    std::vector<PartOut> parts(maxThreads);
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
            size_t threads = std::min(maxThreads, std::max<size_t>(1, kept.size() / kLinesPerThreadMin));
            size_t per = (kept.size() + threads - 1) / threads;
            std::vector<std::thread> workers;
            for (size_t t = 1; t < threads; ++t) {
                size_t from = std::min(kept.size(), t * per), to = std::min(kept.size(), from + per);
                workers.emplace_back([&, from, to, t] {
                    parser->Run(kept.data() + from, to - from, context.abortFlag, parts[t]);
                });
            }
            parser->Run(kept.data(), std::min(per, kept.size()), context.abortFlag, parts[0]);
            for (auto& w : workers) w.join();
            if (context.Aborted()) return false;

            // Errors in file order: the 100th error line ends the load.
            size_t lineIndex = 0;
            size_t blockPoints = 0;
            for (size_t t = 0; t < threads; ++t) {
                for (unsigned char s : parts[t].status) {
                    if (s != 0 && ++errors >= kErrorLimit) {
                        reporter.Error(wxString::Format(
                            _("Too many errors using profile '%s'.  %llu lines read.  "
                              "Check your profile selection or profile field settings."),
                            profile.name, static_cast<unsigned long long>(kept[lineIndex].number)));
                        return false;
                    }
                    ++lineIndex;
                }
                blockPoints += parts[t].points;
            }

            if (count + static_cast<int64_t>(blockPoints) > capacity) {
                const uint64_t position = reader.Position();
                int64_t needed = count + static_cast<int64_t>(blockPoints);
                int64_t bytesPerPoint =
                    std::max<int64_t>(1, static_cast<int64_t>(position) / std::max<int64_t>(1, needed));
                int64_t estimate = static_cast<int64_t>(fileSize) / bytesPerPoint + kEstimateSlack;
                DelimitedTextCapacityEstimate().store(estimate);
                resizeAll(std::max(estimate, needed + needed / 8 + 1));
                reporter.Yield();
            }

            // Move the parts into the arrays.
            for (size_t t = 0; t < threads; ++t) {
                PartOut& part = parts[t];
                if (!part.points) continue;
                for (size_t c = 0; c < parseColumns.size(); ++c) {
                    auto& col = columns[parseColumns[c].result];
                    if (!col.array) continue;
                    Kind kind = parseColumns[c].kind;
                    if (kind == Kind::Id) {
                        auto* ids = static_cast<uint32_t*>(col.array->GetVoidPointer(0)) + count;
                        for (size_t i = 0; i < part.points; ++i)
                            ids[i] = static_cast<uint32_t>(count + i + 1);
                    } else if (kind == Kind::String) {
                        auto* strings = static_cast<vtkStringArray*>(col.array.Get());
                        for (size_t i = 0; i < part.points; ++i)
                            *strings->GetPointer(count + i) = std::move(part.text[c][i]);
                    } else {
                        size_t es = ElementSize(kind);
                        std::memcpy(static_cast<unsigned char*>(col.array->GetVoidPointer(0)) + count * es,
                                    part.raw[c].data(), part.points * es);
                    }
                }
                vtkDataArray* pd = result.points->GetData();
                if (doublePoints) {
                    double* dst = static_cast<double*>(pd->GetVoidPointer(0)) + count * 3;
                    for (size_t i = 0; i < part.points * 3; ++i) dst[i] = part.xyz[i];
                } else {
                    std::memcpy(static_cast<float*>(pd->GetVoidPointer(0)) + count * 3, part.xyz.data(),
                                part.points * 3 * sizeof(float));
                }
                count += part.points;
            }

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
