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

struct Range {
    const char* b;
    const char* e;
    bool quoted;  // a field in double quotes: [b, e) is the text between them, doubled quotes kept
};

// The quote that closes the quoted text opened at q, skipping doubled quotes; null when the line [q, e)
// ends (or holds a NUL) first, and the opening quote is then an ordinary character.
const char* ClosingQuote(const char* q, const char* e) {
    for (const char* p = q + 1; p < e && *p != '\0'; ++p) {
        if (*p != '"') continue;
        if (p + 1 < e && p[1] == '"') {
            ++p;
            continue;
        }
        return p;
    }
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

// The splitting rule of SplitFields over a line [b, e) that excludes its line feed.
int SplitRanges(const char* b, const char* e, char delimiter, Range* out, int max) {
    int n = 0;
    const char* p = b;
    while (n < max) {
        while (p < e && IsBlank(*p)) ++p;
        if (p >= e || *p == '\0') break;
        const char* s = p;
        if (*p == '"') {
            p = QuotedField(s, e, delimiter, out[n++]);
        } else {
            while (p < e && *p != delimiter && *p != '\0') ++p;
            out[n++] = {s, p, false};
        }
        if (p >= e || *p == '\0') break;
        ++p;
    }
    return n;
}

// Tab, else comma, else semicolon, else space; what stands in double quotes at the start of a field
// (after white space or one of the delimiters) is not looked at.
char DetectDelimiterIn(const char* b, const char* e) {
    const char* end = static_cast<const char*>(std::memchr(b, '\0', e - b));
    if (!end) end = e;
    size_t n = end - b;
    if (!std::memchr(b, '"', n)) {
        if (std::memchr(b, '\t', n)) return '\t';
        if (std::memchr(b, ',', n)) return ',';
        if (std::memchr(b, ';', n)) return ';';
        return ' ';
    }
    bool tab = false, comma = false, semicolon = false, fieldStart = true;
    for (const char* p = b; p < end; ++p) {
        if (fieldStart && *p == '"') {
            if (const char* close = ClosingQuote(p, end)) {
                p = close;
                fieldStart = false;
                continue;
            }
        }
        tab |= *p == '\t';
        comma |= *p == ',';
        semicolon |= *p == ';';
        fieldStart = *p == ',' || *p == ';' || IsBlank(*p);
    }
    return tab ? '\t' : comma ? ',' : semicolon ? ';' : ' ';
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
    // Stores one value; true when it counts as an error.
    bool ParseValue(int c, const Range& f, size_t index, float* xyz, const Destination& to) const {
        const ParseColumn& col = columns_[c];
        switch (col.kind) {
            case Kind::X:
            case Kind::Y:
            case Kind::Z:
                return StoreTextValue(Kind::Float, f.b, f.e, xyz, nullptr, static_cast<size_t>(col.kind));
            case Kind::Id:
                return false;
            default:
                return StoreTextValue(col.kind, f.b, f.e, to.values[c], to.strings[c], index, f.quoted);
        }
    }

    const std::vector<ParseColumn>& columns_;
    int fileFields_;
    char delimiter_;
};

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
            names.push_back(FieldText(ranges[i].b, ranges[i].e, ranges[i].quoted));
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
