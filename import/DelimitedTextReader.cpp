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

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
#include "base/LogMessages.h"
#include "import/PointReadProgress.h"
#include "import/ReaderDispatch.h"
#include "import/Readers.h"
#include "import/TextBlockReader.h"
#include "import/TextValueConversions.h"
#include "platform/LargeArrays.h"
#include "scene/FieldInfo.h"
#include "scene/Profile.h"
#include "scene/SceneData.h"

namespace {

using namespace textvalues;
using Kind = FieldKind;

constexpr int kMaxHeaderFields = 1024;
constexpr int64_t kErrorLimit = 100;
constexpr int64_t kEstimateSlack = 100000;
constexpr size_t kLinesPerThreadMin = 16384;
// The data rows that tell whether a column holds text.
constexpr int kJudgedRows = 100;

struct Range {
    const char* b;
    const char* e;
    bool quoted;  // a field in double quotes: [b, e) is the text between them, doubled quotes kept
};

// The quote that closes the quoted text opened at q, skipping doubled quotes; null when [q, e) ends
// (or holds a NUL) first, and the opening quote is then an ordinary character. stop, when given, is
// set to where a failed search ended: e or the NUL.
const char* ClosingQuote(const char* q, const char* e, const char** stop = nullptr) {
    const char* p = q + 1;
    for (; p < e && *p != '\0'; ++p) {
        if (*p != '"') continue;
        if (p + 1 < e && p[1] == '"') {
            ++p;
            continue;
        }
        return p;
    }
    if (stop) *stop = p < e ? p : e;
    return nullptr;
}

// A field that begins with the double quote at s, in the line [s, e): it runs to its closing quote
// and may hold the delimiter; white space may follow it before the delimiter. Text after the closing
// quote, or no closing quote, makes it an ordinary field, quotes and all, up to the delimiter. Returns
// where the field ends (the delimiter, the end of the line or a NUL). Kept out of the common path.
[[gnu::noinline]] const char* QuotedField(const char* s, const char* e, char delimiter, Range& out) {
    const char* close = ClosingQuote(s, e);
    const char* p = s;
    if (close) {
        p = close + 1;
        while (p < e && *p != delimiter && IsBlank(*p)) ++p;
        if (p >= e || *p == '\0' || *p == delimiter) {
            out = {s + 1, close, true};
            return p;
        }
    }
    while (p < e && *p != delimiter && *p != '\0') ++p;
    out = {s, p, false};
    return p;
}

// The splitting rule of SplitFields over a line [b, e) that excludes its line feed. trailingEmpty: a
// comma or semicolon that ends the line is followed by one more, empty, field (the last cell of a row
// left empty), where SplitFields stops.
int SplitRanges(const char* b, const char* e, char delimiter, Range* out, int max,
                bool trailingEmpty = false) {
    int n = 0;
    const char* p = b;
    bool afterDelimiter = false;
    while (n < max) {
        while (p < e && IsBlank(*p)) ++p;
        if (p >= e || *p == '\0') {
            if (afterDelimiter && trailingEmpty && !IsBlank(delimiter)) out[n++] = {p, p, false};
            break;
        }
        const char* s = p;
        if (*p == '"') {
            p = QuotedField(s, e, delimiter, out[n++]);
        } else {
            while (p < e && *p != delimiter && *p != '\0') ++p;
            out[n++] = {s, p, false};
        }
        if (p >= e || *p == '\0') break;
        ++p;
        afterDelimiter = true;
    }
    return n;
}

// Whether the quote at q, in the record that starts at b, opens a field: only blanks stand between it
// and the start of the record or a delimiter (or, with a blank delimiter, a blank ends the field
// before it).
bool OpensField(const char* b, const char* q, char delimiter) {
    const char* r = q;
    while (r > b && IsBlank(r[-1])) --r;
    return r == b || r[-1] == delimiter || (r < q && IsBlank(delimiter));
}

// Whether [b, e) holds an odd number of double quotes, sixteen bytes at a time where the processor
// allows: this runs over every line with a quote, on the one thread that finds the records.
bool OddQuoteCount(const char* b, const char* e) {
    const char* p = b;
    bool odd = false;
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"');
    unsigned marks = 0;
    for (; e - p >= 16; p += 16)
        marks ^= static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), quote)));
    odd = __builtin_parity(marks);
#endif
    for (; p < e; ++p) odd ^= *p == '"';
    return odd;
}

// The next record from p (p < e) in a block of whole lines [p, e): one line, unless a field in double
// quotes holds line feeds (RFC 4180): such a field joins the lines up to its closing quote when only
// blanks stand between that quote and the next delimiter or line end, as SplitRanges takes a quoted
// field. Returns where the following record starts; [p, *contentEnd) is the record without its final
// line feed and a carriage return before it; *lineFeeds counts the line feeds inside it. *open tells
// that a quote of the record was still open at e, so that more of the file may close it.
// A search for a closing quote that fails passes only quote runs of even length, which every later
// quote that opens a field in that stretch closes at once: a block is searched about once however
// many stray quotes it holds.
const char* NextRecord(const char* p, const char* e, char delimiter, const char** contentEnd,
                       int64_t* lineFeeds, bool* open) {
    *lineFeeds = 0;
    *open = false;
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', e - p));
    const char* lineEnd = nl ? nl : e;
    const char* q = static_cast<const char*>(std::memchr(p, '"', lineEnd - p));
    // Closed quoted fields hold an even number of quotes, so a line with an even number holds no
    // open one, unless another field has an odd number of quotes inside its text: such a rare line is
    // not joined, and lines quoted throughout cost one count.
    if (q && !OddQuoteCount(q, lineEnd)) q = nullptr;
    while (q) {
        const char* from = q + 1;
        if (OpensField(p, q, delimiter)) {
            const char* stop = nullptr;
            if (const char* close = ClosingQuote(q, e, &stop)) {
                const char* after = close + 1;
                while (after < e && *after != delimiter && IsBlank(*after)) ++after;
                if (after >= e || *after == delimiter || *after == '\n' || *after == '\0') {
                    if (close > lineEnd) {
                        for (const char* f = lineEnd; f && f < close;
                             f = static_cast<const char*>(std::memchr(f + 1, '\n', close - f - 1)))
                            ++*lineFeeds;
                        nl = static_cast<const char*>(std::memchr(close, '\n', e - close));
                        lineEnd = nl ? nl : e;
                    }
                    from = close + 1;
                }
            } else if (stop == e && lineEnd < e) {
                *open = true;
            }
        }
        q = from < lineEnd ? static_cast<const char*>(std::memchr(from, '"', lineEnd - from)) : nullptr;
    }
    const char* end = lineEnd;
    if (nl && end > p && end[-1] == '\r') --end;
    *contentEnd = end;
    return nl ? nl + 1 : e;
}

constexpr unsigned kTab = 1, kComma = 2, kSemicolon = 4;

// Which of tab, comma and semicolon the line holds; what stands in double quotes at the start of a
// field (after white space or one of the delimiters) is not looked at.
unsigned DelimitersIn(const char* b, const char* e) {
    const char* end = static_cast<const char*>(std::memchr(b, '\0', e - b));
    if (!end) end = e;
    size_t n = end - b;
    if (!std::memchr(b, '"', n))
        return (std::memchr(b, '\t', n) ? kTab : 0) | (std::memchr(b, ',', n) ? kComma : 0) |
               (std::memchr(b, ';', n) ? kSemicolon : 0);
    unsigned found = 0;
    bool fieldStart = true;
    for (const char* p = b; p < end; ++p) {
        if (fieldStart && *p == '"') {
            if (const char* close = ClosingQuote(p, end)) {
                p = close;
                fieldStart = false;
                continue;
            }
        }
        found |= *p == '\t' ? kTab : *p == ',' ? kComma : *p == ';' ? kSemicolon : 0;
        fieldStart = *p == ',' || *p == ';' || IsBlank(*p);
    }
    return found;
}

// Tab, else comma, else semicolon of the set; else space.
char FirstDelimiterOf(unsigned set) {
    return set & kTab ? '\t' : set & kComma ? ',' : set & kSemicolon ? ';' : ' ';
}

char DetectDelimiterIn(const char* b, const char* e) {
    return FirstDelimiterOf(DelimitersIn(b, e));
}

// Only white space: a cell left empty, which in a real column is a missing value (as pandas writes
// one).
bool IsMissing(const Range& f) {
    for (const char* p = f.b; p < f.e; ++p)
        if (!IsBlank(*p)) return false;
    return true;
}

// What a cell gives as a real number, read with the file's decimal separator ('.' or ','): nothing;
// a number, alone or followed by its unit ("5mm", "20 °C", "12%": a letter, "%" or a character beyond
// ASCII after it); or a number cut short, followed by what carries on a number, a date or a time (a
// digit or other punctuation): strtod reads -4 of "-4,96" and 2024 of "2024-03-01 00:00:10", and
// neither is the cell's number. Hexadecimal, "inf" and "nan" read as strtod reads them.
enum class RealRead { None, Number, CutShort };

template <class T>
RealRead ReadReal(const char* b, const char* e, char decimal, T& value) {
    auto rest = [e](const char* p) {
        while (p < e && IsBlank(*p)) ++p;
        if (p == e) return RealRead::Number;
        const auto c = static_cast<unsigned char>(*p);
        const bool unit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '%' || c >= 0x80;
        return unit ? RealRead::Number : RealRead::CutShort;
    };
    const char* p = b;
    bool fast = p < e && ((*p >= '0' && *p <= '9') || *p == decimal || *p == '-');
    if (fast) {
        const char* q = (*p == '-') ? p + 1 : p;
        if (q + 1 < e && q[0] == '0' && (q[1] == 'x' || q[1] == 'X')) fast = false;
    }
    if (fast) {
        const auto r = fast_float::from_chars_advanced(
            b, e, value, fast_float::parse_options(fast_float::chars_format::general, decimal));
        if (r.ec == std::errc()) return rest(r.ptr);
    }
    std::string text(b, e);
    if (decimal != '.') {
        // A point in a file of decimal commas ends the number where it stands.
        for (char& c : text)
            if (c == '.')
                c = '\x01';
            else if (c == decimal)
                c = '.';
    }
    char* end = nullptr;
    if constexpr (std::is_same_v<T, float>)
        value = strtof_l(text.c_str(), &end, CLocale());
    else
        value = strtod_l(text.c_str(), &end, CLocale());
    if (end == text.c_str()) {
        value = 0;
        return RealRead::None;
    }
    return rest(b + (end - text.c_str()));
}

bool IsNumber(const char* b, const char* e, char decimal) {
    double value = 0;
    return ReadReal(b, e, decimal, value) == RealRead::Number;
}

// The delimiter of a data line: as DetectDelimiter chooses, except that a line of commas and
// semicolons without a tab is split at its semicolons when every field between them is empty or a
// number read with a decimal comma, and one at least holds a comma (-4,96;2,955;1): the comma first
// would cut every such number in two.
char DataDelimiterIn(const char* b, const char* e) {
    const unsigned set = DelimitersIn(b, e);
    if ((set & kTab) || !(set & kComma) || !(set & kSemicolon)) return FirstDelimiterOf(set);
    std::vector<Range> fields(kMaxHeaderFields);
    const int n = SplitRanges(b, e, ';', fields.data(), kMaxHeaderFields, true);
    bool comma = false;
    for (int i = 0; i < n; ++i) {
        const Range& f = fields[i];
        if (IsMissing(f)) continue;
        if (std::memchr(f.b, '.', f.e - f.b) || !IsNumber(f.b, f.e, ',')) return ',';
        comma |= std::memchr(f.b, ',', f.e - f.b) != nullptr;
    }
    return comma ? ';' : ',';
}

wxString FromFileBytes(const std::string& bytes) {
    wxString s = wxString::FromUTF8(bytes.data(), bytes.size());
    if (s.empty() && !bytes.empty()) s = wxString::From8BitData(bytes.data(), bytes.size());
    return s;
}

// A value as a message quotes it: at most 40 bytes, cut before a UTF-8 sequence.
wxString Excerpt(const std::string& text) {
    if (text.size() <= 40) return FromFileBytes(text);
    size_t cut = 40;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return FromFileBytes(text.substr(0, cut)) + "...";
}

// A column as the parser sees it.
struct ParseColumn {
    Kind kind;
    int result;         // index in DelimitedTextResult::columns
    bool skip = false;  // a column of text that is left out
};

struct KeptLine {
    const char* b;
    const char* e;
    uint64_t number;  // the line number of the record's first line
};

// Where the values of one block go: the final arrays, each kept line at its own index (base + its
// position in the block). Lines without a point leave a hole that the caller closes afterwards.
struct Destination {
    std::vector<void*> values;             // per parse column; null for coordinates and ids
    std::vector<vtkStringArray*> strings;  // per parse column; null unless a string column
    float* floatPoints = nullptr;
    double* doublePoints = nullptr;
};

bool IsReal(Kind kind) {
    return kind == Kind::X || kind == Kind::Y || kind == Kind::Z || kind == Kind::Float ||
           kind == Kind::Double;
}

// A real cell's value; true when it counts as an error: no number (0), a number with text after it
// (NaN: the value is missing, never the number cut short), or plus infinity.
template <class T>
[[gnu::always_inline]] inline bool StoreReal(const Range& f, char decimal, T& out) {
    switch (ReadReal(f.b, f.e, decimal, out)) {
        case RealRead::Number:
            return out == std::numeric_limits<T>::infinity();
        case RealRead::CutShort:
            out = std::numeric_limits<T>::quiet_NaN();
            return true;
        default:
            out = 0;
            return true;
    }
}

// Stores one value; true when it counts as an error. A missing real is NaN, as the text "NaN" reads.
// decimal: the file's decimal separator.
[[gnu::always_inline]] inline bool StoreValue(const ParseColumn& col, const Range& f, size_t index,
                                              float* xyz, void* out, vtkStringArray* strings, char decimal) {
    if (col.skip || col.kind == Kind::Id) return false;
    if (IsReal(col.kind) && IsMissing(f)) {
        if (col.kind == Kind::Double)
            static_cast<double*>(out)[index] = std::numeric_limits<double>::quiet_NaN();
        else if (col.kind == Kind::Float)
            static_cast<float*>(out)[index] = std::numeric_limits<float>::quiet_NaN();
        else
            xyz[static_cast<size_t>(col.kind)] = std::numeric_limits<float>::quiet_NaN();
        return false;
    }
    switch (col.kind) {
        case Kind::X:
        case Kind::Y:
        case Kind::Z:
            return StoreReal(f, decimal, xyz[static_cast<size_t>(col.kind)]);
        case Kind::Float:
            return StoreReal(f, decimal, static_cast<float*>(out)[index]);
        case Kind::Double:
            return StoreReal(f, decimal, static_cast<double*>(out)[index]);
        default:
            return StoreTextValue(col.kind, f.b, f.e, out, strings, index, f.quoted);
    }
}

class Parser {
  public:
    Parser(const std::vector<ParseColumn>& columns, int fileFields, char delimiter, char decimal)
        : columns_(columns), fileFields_(fileFields), delimiter_(delimiter), decimal_(decimal) {}

    // Parses lines [0, count) into destination slots first..first+count; status per line: 0 point,
    // 1 point with an error, 2 error line without a point.
    void Run(const KeptLine* lines, size_t count, size_t first, const Destination& to, unsigned char* status,
             const std::atomic<bool>& abort) const {
        std::vector<Range> fields(fileFields_);
        for (size_t i = 0; i < count; ++i) {
            if ((i & 4095) == 4095 && abort.load(std::memory_order_relaxed)) break;
            const KeptLine& line = lines[i];
            int n = SplitRanges(line.b, line.e, delimiter_, fields.data(), fileFields_, true);
            if (n < fileFields_) {
                status[i] = 2;
                continue;
            }
            const size_t index = first + i;
            bool error = false;
            float xyz[3] = {0.0f, 0.0f, 0.0f};
            for (int c = 0; c < fileFields_; ++c)
                error |=
                    StoreValue(columns_[c], fields[c], index, xyz, to.values[c], to.strings[c], decimal_);
            if (to.floatPoints) {
                std::memcpy(to.floatPoints + index * 3, xyz, sizeof xyz);
            } else {
                double* d = to.doublePoints + index * 3;
                d[0] = xyz[0], d[1] = xyz[1], d[2] = xyz[2];
            }
            status[i] = error ? 1 : 0;
        }
    }

    // What made the line an error line: the number of its fields when it has too few (column -1), else
    // the first column whose value counts as an error and that value's text.
    void FirstProblem(const KeptLine& line, int& fieldCount, int& column, std::string& text) const {
        std::vector<Range> fields(fileFields_);
        fieldCount = SplitRanges(line.b, line.e, delimiter_, fields.data(), fileFields_, true);
        column = -1;
        if (fieldCount < fileFields_) return;
        for (int c = 0; c < fileFields_; ++c) {
            // Room for one value of any kind but text, which never counts.
            alignas(8) unsigned char scratch[8];
            float xyz[3];
            if (columns_[c].kind == Kind::String) continue;
            if (StoreValue(columns_[c], fields[c], 0, xyz, scratch, nullptr, decimal_)) {
                column = c;
                text = FieldText(fields[c].b, fields[c].e, fields[c].quoted);
                return;
            }
        }
    }

  private:
    const std::vector<ParseColumn>& columns_;
    int fileFields_;
    char delimiter_;
    char decimal_;
};

// The records of a block [b, e), f(record begin, content end, line feeds inside) for each until it
// returns false; the last record, when it starts at or after deferFrom, stays out when a quote of it
// is still open at the block's end. Returns where the walk stopped.
template <class F>
const char* ForEachRecord(const char* b, const char* e, char delimiter, const char* deferFrom, F&& f) {
    const char* p = b;
    while (p < e) {
        const char* contentEnd;
        int64_t lineFeeds = 0;
        bool open = false;
        const char* next = NextRecord(p, e, delimiter, &contentEnd, &lineFeeds, &open);
        if (open && next == e && p >= deferFrom) return p;
        if (!f(p, contentEnd, lineFeeds)) return next;
        p = next;
    }
    return p;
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
    std::vector<Range> ranges(fields.size());
    const int n = SplitRanges(line, line + std::strcspn(line, "\n"), delimiter, ranges.data(),
                              static_cast<int>(ranges.size()));
    // The fields do not overlap, so each is cut and unquoted in place once all are found.
    for (int i = 0; i < n; ++i) {
        char* text = line + (ranges[i].b - line);
        char* stop = line + (ranges[i].e - line);
        if (ranges[i].quoted) {
            // Doubled quotes become one.
            char* to = text;
            for (char* p = text; p < stop; ++p) {
                *to++ = *p;
                if (*p == '"' && p + 1 < stop && p[1] == '"') ++p;
            }
            stop = to;
        }
        *stop = '\0';
        fields[i] = text;
    }
    return n;
}

bool ParseDelimitedText(ReaderContext& context, const wxString& fileName, bool csvMode,
                        const DelimitedTextProfile& profile, bool generatePointIds, int everyNth,
                        DelimitedTextResult& result) {
    ReaderReporter& reporter = context.reporter;
    result = DelimitedTextResult();
    const int64_t n = std::max(everyNth, 1);

    const ReadOnlyFile file(FileSystemPath(fileName));
    if (!file.IsOpen()) {
        reporter.Error(wxString::Format(_("Unable to open '%s': %d."), fileName, file.OpenError()));
        return false;
    }
    const uint64_t fileSize = file.Size();

    reporter.Log(wxString::Format(_("Loading %s."), fileName));
    const PointReadProgress progress(context, fileName);
    const int64_t progressStep = fileSize >= 100000000ull ? 100000 : 10000;

    TextBlockReader reader(file.Descriptor());
    const char* blockBegin = nullptr;
    const char* blockEnd = nullptr;
    bool haveBlock = reader.Next(blockBegin, blockEnd);
    // The byte order mark of UTF-8.
    if (haveBlock && blockEnd - blockBegin >= 3 && std::memcmp(blockBegin, "\xEF\xBB\xBF", 3) == 0)
        blockBegin += 3;

    auto& columns = result.columns;
    uint64_t lineNumber = 0;
    char delimiter = 0;  // of the data lines, once chosen

    auto addColumn = [&](const wxString& name) {
        DelimitedTextColumn col;
        col.name = name;
        wxString type = profile.fieldType ? profile.fieldType(name) : wxString();
        col.type = type.empty() ? wxString("float") : type;
        col.coordinate = CoordinateOf(name);
        columns.push_back(col);
    };

    if (csvMode && (!haveBlock || blockBegin >= blockEnd)) {
        reporter.Error(_("First line does not contain field definitions."));
        return false;
    }
    if (haveBlock && blockBegin < blockEnd) {
        const char* lineEnd = nullptr;
        NextPiece(blockBegin, blockEnd, &lineEnd);
        const char ownDelimiter = DetectDelimiterIn(blockBegin, lineEnd);
        const char* firstBegin = blockBegin;
        const char* firstEnd = nullptr;
        int64_t firstLineFeeds = 0;
        bool open = false;
        const char* afterFirst =
            NextRecord(firstBegin, blockEnd, ownDelimiter, &firstEnd, &firstLineFeeds, &open);
        // A name may hold a character that is not the file's delimiter without quotes ("Velocity, m/s"
        // in a ";" file, as pandas writes it): the header takes the delimiter that it shares with the
        // first data line, and the data lines take it too. The commas of numbers with a decimal comma
        // in a ";" file are not that delimiter.
        char shared = 0;
        if (afterFirst < blockEnd) {
            const char* dataEnd = nullptr;
            NextPiece(afterFirst, blockEnd, &dataEnd);
            if (const unsigned both =
                    DelimitersIn(firstBegin, firstEnd) & DelimitersIn(afterFirst, dataEnd)) {
                shared = FirstDelimiterOf(both);
                if (shared == ',' && (both & kSemicolon) && DataDelimiterIn(afterFirst, dataEnd) == ';')
                    shared = ';';
            }
        }
        // Point-cloud tools begin their header with the comment mark "//" ("//X Y Z R G B").
        const char* namesBegin = firstBegin;
        if (firstEnd - firstBegin >= 2 && firstBegin[0] == '/' && firstBegin[1] == '/') namesBegin += 2;
        std::vector<Range> ranges(kMaxHeaderFields);
        int count = SplitRanges(namesBegin, firstEnd, shared ? shared : ownDelimiter, ranges.data(),
                                kMaxHeaderFields);
        std::vector<std::string> names;
        bool someName = false, onlyNames = count > 0, x = false, y = false;
        for (int i = 0; i < count; ++i) {
            names.push_back(FieldText(ranges[i].b, ranges[i].e, ranges[i].quoted));
            const bool name = !IsNumberField(names.back());
            someName |= name;
            onlyNames &= name;
            x |= CoordinateOf(FromFileBytes(names.back())) == 0;
            y |= CoordinateOf(FromFileBytes(names.back())) == 1;
        }
        // A csv file has a header when one field of its first line is no number. A ".dat" file takes its
        // field names from the profile, and so does a ".txt" file unless its first line names its
        // columns as point-cloud tools write them: names only, X and Y among them.
        const bool pointText = !csvMode && wxFileName(fileName).GetExt().IsSameAs("txt", false);
        const bool header = csvMode ? someName : pointText && onlyNames && x && y;
        if (header) {
            std::vector<wxString> texts;
            for (const auto& bytes : names) texts.push_back(FromFileBytes(bytes));
            auto taken = [&](const wxString& name) {
                return std::any_of(texts.begin(), texts.end(),
                                   [&](const wxString& t) { return t.IsSameAs(name, false); });
            };
            // A column without a name (the index column that pandas writes by default) is named after
            // its place in the row, without a blank so that a filter expression can name it too.
            for (size_t i = 0; i < texts.size(); ++i) {
                if (!texts[i].empty()) continue;
                wxString name = wxString::Format("Column%zu", i + 1);
                for (int k = 2; taken(name); ++k) name = wxString::Format("Column%zu_%d", i + 1, k);
                texts[i] = name;
            }
            bool duplicate = false;
            for (const auto& name : texts) {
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
            lineNumber = 1 + static_cast<uint64_t>(firstLineFeeds);
            delimiter = shared;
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
        const auto& col = columns[i];
        Kind kind = col.generatedId       ? Kind::Id
                    : col.coordinate >= 0 ? static_cast<Kind>(col.coordinate)
                                          : KindOfType(col.type);
        parseColumns.push_back({kind, static_cast<int>(i)});
    }

    // The data delimiter comes from the first data line.
    auto chooseDelimiter = [&] {
        if (delimiter || !haveBlock || blockBegin >= blockEnd) return;
        const char* lineEnd = nullptr;
        NextPiece(blockBegin, blockEnd, &lineEnd);
        delimiter = DataDelimiterIn(blockBegin, lineEnd);
    };
    chooseDelimiter();

    // The decimal separator, from the number cells of the first data rows: a file whose delimiter is
    // not the comma, whose numbers hold decimal commas and none a decimal point (as spreadsheets write
    // them in most of Europe: -4,96;2,955), is read with the decimal comma; every other file with the
    // point. A column of text (labels, materials, dates and times) would read as a field of zeros or
    // of numbers cut short and make every row an error line: a number column whose first data rows
    // mostly hold no number that fills its cell is left out.
    char decimal = '.';
    if (delimiter) {
        std::vector<int> filled(fileFields), pointWords(fileFields), commaWords(fileFields);
        int64_t commaCells = 0, pointCells = 0;
        const bool commaPossible = delimiter != ',';
        std::vector<Range> fields(fileFields);
        int rows = 0;
        int64_t record = 0;
        ForEachRecord(blockBegin, blockEnd, delimiter, blockEnd, [&](const char* b, const char* e, int64_t) {
            if (record++ % n != 0) return true;
            const int found = SplitRanges(b, e, delimiter, fields.data(), fileFields, true);
            for (int c = 0; c < found; ++c) {
                const Kind kind = parseColumns[c].kind;
                const Range& f = fields[c];
                if (kind == Kind::String || IsMissing(f)) continue;
                const bool point = IsNumber(f.b, f.e, '.');
                const bool comma = IsNumber(f.b, f.e, ',');
                // A number with a decimal comma where the comma is the delimiter (in quotes) is a
                // number in the wrong form, an error of its row; a date is text.
                const bool commaForm =
                    comma && std::memchr(f.b, ',', f.e - f.b) && !std::memchr(f.b, '.', f.e - f.b);
                if (commaForm && commaPossible)
                    ++commaCells;
                else if (point && std::memchr(f.b, '.', f.e - f.b))
                    ++pointCells;
                if (kind == Kind::X || kind == Kind::Y || kind == Kind::Z) continue;
                ++filled[c];
                pointWords[c] += !point && !commaForm;
                commaWords[c] += !comma;
            }
            return ++rows < kJudgedRows;
        });
        if (commaPossible && commaCells > 0 && pointCells == 0) decimal = ',';
        const std::vector<int>& words = decimal == ',' ? commaWords : pointWords;
        for (int c = 0; c < fileFields; ++c)
            if (filled[c] > 0 && 2 * words[c] > filled[c]) {
                parseColumns[c].skip = true;
                PostLogMessage(
                    wxString::Format(_("Column '%s' holds text and was left out."), columns[c].name),
                    "YELLOW");
            }
    }

    for (size_t i = 0; i < columns.size(); ++i) {
        auto& col = columns[i];
        if (col.coordinate >= 0 || parseColumns[i].skip) continue;
        col.array = NewArray(parseColumns[i].kind);
        col.array->SetName(col.name.utf8_str().data());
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
    std::unique_ptr<Parser> parser;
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
    // What made a line an error line, for the message of too many errors.
    auto describe = [&](const KeptLine& line) {
        int fieldCount = 0, column = -1;
        std::string text;
        parser->FirstProblem(line, fieldCount, column, text);
        const auto number = static_cast<unsigned long long>(line.number);
        if (column >= 0) {
            const DelimitedTextColumn& col = columns[parseColumns[column].result];
            return wxString::Format(_("First error: line %llu, column '%s': '%s' is not a valid %s value."),
                                    number, col.name, Excerpt(text), col.type);
        }
        if (fieldCount == 0) return wxString::Format(_("First error: line %llu is empty."), number);
        return wxString::Format(_("First error: line %llu has %d fields where %d are needed."), number,
                                fieldCount, fileFields);
    };
    int64_t count = 0;
    int64_t errors = 0;
    int64_t lastShown = 0;
    int lastPercent = 0;
    int64_t record = 0;     // data records so far, for the every-n-th rule
    bool deferred = false;  // the block begins with a record held back from the one before
    wxString firstProblem;

    while (haveBlock) {
        if (context.Aborted()) return false;
        chooseDelimiter();
        if (!parser && delimiter)
            parser = std::make_unique<Parser>(parseColumns, fileFields, delimiter, decimal);
        kept.clear();
        // A quoted field still open at the end of the block may close in the next one: its record is
        // read again with that block, once.
        const char* deferFrom = reader.AtEnd() ? blockEnd : deferred ? blockBegin + 1 : blockBegin;
        const char* stopped = ForEachRecord(blockBegin, blockEnd, delimiter ? delimiter : ' ', deferFrom,
                                            [&](const char* b, const char* e, int64_t lineFeeds) {
                                                const uint64_t first = ++lineNumber;
                                                lineNumber += static_cast<uint64_t>(lineFeeds);
                                                if (record++ % n == 0) kept.push_back({b, e, first});
                                                return true;
                                            });
        deferred = stopped < blockEnd;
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
                if (st != 0) {
                    if (errors == 0) firstProblem = describe(kept[i]);
                    if (++errors >= kErrorLimit) {
                        reporter.Error(wxString::Format(
                            _("Too many errors using profile '%s'.  %llu lines read.  %s  "
                              "Check your profile selection or profile field settings."),
                            profile.name, static_cast<unsigned long long>(kept[i].number), firstProblem));
                        return false;
                    }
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
        if (deferred) reader.Unread(stopped);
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
    // The columns left out as text go only now: the parse columns point into the list by index.
    for (size_t i = parseColumns.size(); i-- > 0;)
        if (parseColumns[i].skip) columns.erase(columns.begin() + parseColumns[i].result);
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
        (*object->fieldTable)[name] = column.generatedId ? profile->CreateFieldInfo("ID", "uint")
                                                         : profile->CreateFieldInfo(name, "float");
        if (column.array) poly->GetPointData()->AddArray(column.array);
    }
    object->SetDataSet(poly);
    object->UpdateBounds();
    objects.push_back(object);
    return true;
}
