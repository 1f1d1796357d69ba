#include "import/NodalResultsReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkFieldData.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkPoints.h>
#include <vtkStringArray.h>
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

using namespace textvalues;

namespace {

constexpr char kStepMark[] = "time/step";
constexpr size_t kStepMarkLength = sizeof kStepMark - 1;
constexpr int64_t kErrorLimit = 100;
const char kTrimSet[] = "\t\n\v\f\r ";

inline bool IsSeparator(char c) {
    return c == ',' || c == ' ' || c == '\t';
}

bool StartsWithStepMark(const char* b, const char* e) {
    return static_cast<size_t>(e - b) >= kStepMarkLength && std::memcmp(b, kStepMark, kStepMarkLength) == 0;
}

struct Range {
    const char* b;
    const char* e;
};

// Splits [b, e) at commas, blanks and tabs (a run of them is one separator) into at most max fields.
int SplitFields(const char* b, const char* e, Range* out, int max) {
    int n = 0;
    const char* p = b;
    while (n < max) {
        while (p < e && IsSeparator(*p)) ++p;
        if (p >= e) break;
        const char* s = p;
        while (p < e && !IsSeparator(*p)) ++p;
        out[n++] = {s, p};
    }
    return n;
}

int CoordinateOf(const std::string& name) {
    if (name == "X" || name == "x") return 0;
    if (name == "Y" || name == "y") return 1;
    if (name == "Z" || name == "z") return 2;
    return -1;
}

// One column of the header.
struct Column {
    std::string name;  // the field's name: "ID" for the node column
    FieldKind kind = FieldKind::Float;
    int coordinate = -1;
    bool node = false;
    FieldInfo* info = nullptr;  // owned by the call's field table; null for a coordinate
};

// The node number in the ID field's type.
void StoreNodeNumber(FieldKind kind, vtkAbstractArray* array, void* values, size_t index, uint64_t node) {
    switch (kind) {
        case FieldKind::UInt:
        case FieldKind::Id:
            static_cast<unsigned int*>(values)[index] = static_cast<unsigned int>(node);
            return;
        case FieldKind::Float:
            static_cast<float*>(values)[index] = static_cast<float>(node);
            return;
        case FieldKind::Double:
            static_cast<double*>(values)[index] = static_cast<double>(node);
            return;
        case FieldKind::String:
            static_cast<vtkStringArray*>(array)->SetValue(static_cast<vtkIdType>(index),
                                                          std::to_string(node));
            return;
        default:
            static_cast<vtkDataArray*>(array)->SetComponent(static_cast<vtkIdType>(index), 0,
                                                            static_cast<double>(node));
            return;
    }
}

// Copies bytes of from to to (zeroes them when from is null) on up to four threads: first touching the
// memory of a large array costs more than writing it, and the threads share that cost, as the
// parse threads of the delimited-text reader do.
void ParallelFill(void* to, const void* from, size_t bytes) {
    constexpr size_t kChunkMin = size_t(4) << 20;
    const size_t threads = std::min<size_t>(
        {4, std::max(1u, std::thread::hardware_concurrency()), std::max<size_t>(1, bytes / kChunkMin)});
    const size_t per = (bytes / threads + 4095) / 4096 * 4096;
    auto fill = [&](size_t begin) {
        const size_t end = std::min(bytes, begin + per);
        if (begin >= end) return;
        if (from)
            std::memcpy(static_cast<char*>(to) + begin, static_cast<const char*>(from) + begin, end - begin);
        else
            std::memset(static_cast<char*>(to) + begin, 0, end - begin);
    };
    std::vector<std::thread> workers;
    for (size_t t = 1; t < threads; ++t) workers.emplace_back(fill, t * per);
    fill(0);
    for (std::thread& worker : workers) worker.join();
}

// What the parse of one data line found; applied to the step in file order afterwards.
struct ParsedLine {
    enum Status : unsigned char { Point, PointWithError, Short, BadNode };
    Status status = Point;
    uint64_t node = 0;
    double move[3] = {0, 0, 0};
};

class ResultsFile {
  public:
    ResultsFile(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                const std::shared_ptr<SceneData>& mesh, SceneDataList& objects)
        : context_(context),
          reporter_(context.reporter),
          fileName_(fileName),
          groupName_(groupName),
          mesh_(mesh),
          objects_(objects) {}

    bool Read();

  private:
    bool NextLine(const char*& b, const char*& e);
    bool ParseHeader(const char* b, const char* e);
    std::shared_ptr<SceneData> NewStep();
    // The data lines of one block into the step; false when the read fails.
    bool ReadBlock(SceneData& step);

    ReaderContext& context_;
    ReaderReporter& reporter_;
    const wxString& fileName_;
    const wxString& groupName_;
    const std::shared_ptr<SceneData>& mesh_;
    SceneDataList& objects_;

    std::unique_ptr<TextBlockReader> blocks_;
    const char* blockEnd_ = nullptr;
    const char* p_ = nullptr;
    uint64_t lineNumber_ = 0;
    uint64_t lineOffset_ = 0;  // file offset of the last line read
    uint64_t fileSize_ = 0;

    std::vector<Column> columns_;
    FieldInfoMap fields_;  // the fields of the header
    int nodeColumn_ = -1;
    int displacementColumns_[3] = {-1, -1, -1};  // dispx, dispy, dispz
    bool fixedAxis_[3] = {false, false, false};  // the zero-extent axes of a flat mesh
    vtkIdType pointCount_ = 0;
    int64_t errors_ = 0;
    int64_t pointsRead_ = 0;
    int64_t progressTotal_ = 0;
    int64_t progressStep_ = 10000;

    // The lines of the current batch and what their parse found (kept between batches).
    std::vector<Range> batch_;
    std::vector<ParsedLine> parsed_;
    std::vector<uint64_t> slots_;
    std::vector<Range> ranges_;
};

bool ResultsFile::NextLine(const char*& b, const char*& e) {
    if (p_ >= blockEnd_) {
        // A cancel of the load is seen within one block.
        if (context_.Aborted()) return false;
        const char* begin = nullptr;
        if (!blocks_->Next(begin, blockEnd_)) return false;
        p_ = begin;
    }
    lineOffset_ = blocks_->Position() - static_cast<uint64_t>(blockEnd_ - p_);
    b = p_;
    p_ = NextPiece(p_, blockEnd_, &e);
    ++lineNumber_;
    return true;
}

bool ResultsFile::ParseHeader(const char* b, const char* e) {
    std::vector<Range> ranges(static_cast<size_t>(e - b) / 2 + 1);
    const int count = SplitFields(b, e, ranges.data(), static_cast<int>(ranges.size()));
    std::shared_ptr<Profile> profile = context_.profile ? context_.profile : std::make_shared<Profile>();
    bool duplicate = false;
    for (int i = 0; i < count; ++i) {
        Column column;
        column.name = StripQuotes(TrimChars(std::string(ranges[i].b, ranges[i].e), kTrimSet));
        // VTK keeps a name up to its first NUL byte: names are compared, and arrays named, as VTK will
        // store them, so that two columns never give two arrays of one name (the second would replace
        // the first in the point data while the step still fills it).
        column.name.resize(std::strlen(column.name.c_str()));
        if (column.name == "node_result") {
            column.name = "ID";
            column.node = true;
        }
        const int index = static_cast<int>(columns_.size());
        if (column.node && nodeColumn_ < 0) nodeColumn_ = index;
        for (int axis = 0; axis < 3; ++axis)
            if (column.name == std::string("disp") + char('x' + axis)) displacementColumns_[axis] = index;
        column.coordinate = CoordinateOf(column.name);
        if (fields_.count(column.name)) {
            duplicate = true;
        } else {
            FieldInfo* info = (fields_[column.name] = profile->CreateFieldInfo(column.name, "float")).get();
            if (column.coordinate < 0) {
                column.info = info;
                column.kind = KindOfType(wxString::FromUTF8(info->dataType));
            }
        }
        columns_.push_back(column);
    }
    if (duplicate) {
        reporter_.Error(
            _("Duplicate field name detected.  Check the field definitions in the profile or in the "
              "input file header."));
        return false;
    }
    if (columns_.empty()) {
        reporter_.Error(_("First line does not contain field definitions."));
        return false;
    }
    if (nodeColumn_ < 0) {
        reporter_.Error(_("Expected field 'node_result' not found."));
        return false;
    }
    return true;
}

std::shared_ptr<SceneData> ResultsFile::NewStep() {
    auto step = std::make_shared<SceneData>(context_.scene);
    step->sourceFile = wxFileName(fileName_);
    step->groupName = groupName_;
    step->shapeKind = "Object";
    step->isFlat = mesh_->isFlat;
    step->isShape = mesh_->isShape;
    // The mesh's own fields (its coordinates) stay, then every field of the header.
    step->fieldTable = std::make_unique<FieldInfoMap>(mesh_->fieldTable ? CopyFieldInfoMap(*mesh_->fieldTable)
                                                                        : FieldInfoMap());
    for (const auto& [name, info] : fields_) (*step->fieldTable)[name] = std::make_unique<FieldInfo>(*info);
    // The mesh's cells are the same in every step and shared with it; its arrays are copied. The
    // step's points and its numeric arrays share one block (from huge pages where the system has
    // them): a step of a large model makes several arrays of a few megabytes, and first touching
    // them page by page, or each in huge pages of its own, takes longer than reading their values.
    // The block reads set them from the mesh's points and the lines.
    vtkPointSet* mesh = mesh_->dataSet;
    vtkSmartPointer<vtkPointSet> data;
    data.TakeReference(mesh->NewInstance());
    data->CopyStructure(mesh);
    data->GetPointData()->DeepCopy(mesh->GetPointData());
    data->GetCellData()->DeepCopy(mesh->GetCellData());
    data->GetFieldData()->DeepCopy(mesh->GetFieldData());
    std::vector<vtkDataArray*> numbers;
    if (vtkPoints* meshPoints = mesh->GetPoints()) {
        auto points = vtkSmartPointer<vtkPoints>::New();
        points->SetDataType(meshPoints->GetDataType());
        numbers.push_back(points->GetData());
        data->SetPoints(points);
    } else {
        data->SetPoints(nullptr);
    }
    for (const Column& column : columns_) {
        if (!column.info) continue;
        vtkSmartPointer<vtkAbstractArray> array = NewArray(column.kind);
        array->SetName(column.name.c_str());
        if (auto* values = vtkDataArray::SafeDownCast(array))
            numbers.push_back(values);
        else
            array->SetNumberOfValues(pointCount_);
        data->GetPointData()->AddArray(array);
    }
    if (!platform::SetSharedLargeTupleCount(numbers, pointCount_))
        for (vtkDataArray* values : numbers) platform::SetLargeTupleCountOrThrow(values, pointCount_);
    step->SetDataSet(data);
    return step;
}

// Where a batch's values go when its lines are stored as they are parsed: the step's arrays, per
// column (null for coordinates and the node column's non-numeric kinds), and its float points.
struct StepTarget {
    std::vector<char*> values;
    std::vector<int> valueSize;
    std::vector<vtkAbstractArray*> arrays;
    float* moved = nullptr;
    const float* origin = nullptr;
    vtkPoints* points = nullptr;  // the step's, and the mesh's
    vtkPoints* base = nullptr;

    // Points [from, to) as the nodes no line lists: at the mesh's position, numeric values zero.
    void SetUnlisted(size_t from, size_t to, bool threads) const {
        if (from >= to) return;
        auto fill = [threads](void* at, const void* source, size_t bytes) {
            if (threads)
                ParallelFill(at, source, bytes);
            else if (source)
                std::memcpy(at, source, bytes);
            else
                std::memset(at, 0, bytes);
        };
        for (size_t c = 0; c < values.size(); ++c)
            if (values[c])
                fill(values[c] + from * static_cast<size_t>(valueSize[c]), nullptr,
                     (to - from) * static_cast<size_t>(valueSize[c]));
        if (moved && origin) {
            fill(moved + 3 * from, origin + 3 * from, (to - from) * 3 * sizeof(float));
        } else if (points && base) {
            for (size_t i = from; i < to; ++i)
                points->GetData()->SetTuple(static_cast<vtkIdType>(i), static_cast<vtkIdType>(i),
                                            base->GetData());
        }
    }
};

// What a parse thread found in its lines when storing them at once: whether they were all good
// points with rising node numbers, and the first and last point index.
struct ChunkSummary {
    bool regular = true;
    bool any = false;
    size_t first = 0;
    size_t last = 0;
};

// Parses data lines on its own, in one of two ways. Run keeps everything that goes to the step in
// slots until the lines before have been applied, so that errors, limits and repeated nodes act in
// file order. RunDirect stores the lines of a regular batch in the step at once and stops at the
// first line that would make the order matter.
class LineParser {
  public:
    LineParser(const std::vector<Column>& columns, int nodeColumn, const int displacement[3],
               const bool fixed[3], vtkIdType pointCount)
        : columns_(columns), nodeColumn_(nodeColumn), pointCount_(pointCount), axisOf_(columns.size(), -1) {
        for (int k = 0; k < 3; ++k) {
            fixed_[k] = fixed[k];
            if (displacement[k] >= 0) axisOf_[static_cast<size_t>(displacement[k])] = k;
        }
    }

    // Lines [from, to) of the batch; slots hold one 8-byte value per column and line, ranges the
    // text of string columns.
    void Run(const Range* lines, size_t from, size_t to, ParsedLine* parsed, uint64_t* slots,
             Range* ranges) const {
        const size_t columnCount = columns_.size();
        std::vector<Range> fields(columnCount);
        for (size_t i = from; i < to; ++i) {
            ParsedLine& line = parsed[i];
            line = ParsedLine();
            line.status = Split(lines[i], fields.data(), line.node);
            if (line.status != ParsedLine::Point) continue;
            for (size_t c = 0; c < columnCount; ++c)
                if (columns_[c].info && columns_[c].kind == FieldKind::String)
                    ranges[i * columnCount + c] = fields[c];
            uint64_t* slot = slots + i * columnCount;
            const bool error = ReadValues(
                fields.data(), [slot](size_t c) { return static_cast<void*>(slot + c); }, 0, line.move);
            line.status = error ? ParsedLine::PointWithError : ParsedLine::Point;
        }
    }

    // Whether RunDirect can store lines of these columns: numbers only, and float points.
    bool CanRunDirect(const StepTarget& target) const {
        if (!target.moved || !target.origin || !columns_[static_cast<size_t>(nodeColumn_)].info) return false;
        for (const Column& column : columns_) {
            if (!column.info) continue;
            if (column.kind == FieldKind::String) return false;
            if (column.node && column.kind != FieldKind::UInt && column.kind != FieldKind::Id &&
                column.kind != FieldKind::Float && column.kind != FieldKind::Double)
                return false;
        }
        return true;
    }

    // Lines [from, to) straight into the step while they are good points whose nodes rise. The
    // points between two of them from unset on (the step's points from there have never been
    // set) are set as unlisted.
    void RunDirect(const Range* lines, size_t from, size_t to, const StepTarget& target, size_t unset,
                   ChunkSummary& summary) const {
        summary = ChunkSummary();
        std::vector<Range> fields(columns_.size());
        for (size_t i = from; i < to; ++i) {
            uint64_t node = 0;
            if (Split(lines[i], fields.data(), node) != ParsedLine::Point ||
                (summary.any && node - 1 <= summary.last)) {
                summary.regular = false;
                return;
            }
            const size_t index = static_cast<size_t>(node - 1);
            if (summary.any) target.SetUnlisted(std::max(summary.last + 1, unset), index, false);
            double move[3];
            if (ReadValues(
                    fields.data(), [&target](size_t c) { return static_cast<void*>(target.values[c]); },
                    index, move)) {
                summary.regular = false;
                return;
            }
            StoreNodeNumber(columns_[static_cast<size_t>(nodeColumn_)].kind,
                            target.arrays[static_cast<size_t>(nodeColumn_)],
                            target.values[static_cast<size_t>(nodeColumn_)], index, node);
            for (int k = 0; k < 3; ++k)
                target.moved[3 * index + k] = static_cast<float>(target.origin[3 * index + k] + move[k]);
            if (!summary.any) summary.first = index;
            summary.any = true;
            summary.last = index;
        }
    }

  private:
    // The fields of a line and its node number: Point, Short or BadNode.
    ParsedLine::Status Split(const Range& line, Range* fields, uint64_t& node) const {
        const int columnCount = static_cast<int>(columns_.size());
        if (SplitFields(line.b, line.e, fields, columnCount) < columnCount) return ParsedLine::Short;
        const Range& nodeField = fields[static_cast<size_t>(nodeColumn_)];
        bool negative = false;
        const bool read = ParseUnsigned(nodeField.b, nodeField.e, node, negative);
        // Node numbers are 32-bit: the largest value is the mark of an overflow.
        if (!read || negative || node == 0 || node > static_cast<uint64_t>(pointCount_) ||
            node >= 0xFFFFFFFFull)
            return ParsedLine::BadNode;
        return ParsedLine::Point;
    }

    // Stores the numeric values of a line's value columns at index of out(column) and gives the
    // point's move; true when a value counts as an error. A displacement that is also a float or
    // double field is parsed once for both.
    template <class Out>
    bool ReadValues(const Range* fields, const Out& out, size_t index, double move[3]) const {
        bool error = false;
        double delta[3] = {0, 0, 0};
        for (size_t c = 0; c < columns_.size(); ++c) {
            const Column& column = columns_[c];
            const int axis = axisOf_[c];
            const Range& f = fields[c];
            if (!column.info || column.node || column.kind == FieldKind::String) {
                if (axis >= 0 && !ParseReal(f.b, f.e, delta[axis])) delta[axis] = 0;
                continue;
            }
            if (axis >= 0 && column.kind == FieldKind::Float) {
                float value = 0;
                const bool read = ParseRealBoth(f.b, f.e, delta[axis], value);
                if (!read) delta[axis] = 0;
                static_cast<float*>(out(c))[index] = value;
                error |= !read || value == std::numeric_limits<float>::infinity();
            } else if (axis >= 0 && column.kind == FieldKind::Double) {
                const bool read = ParseReal(f.b, f.e, delta[axis]);
                if (!read) delta[axis] = 0;
                static_cast<double*>(out(c))[index] = delta[axis];
                error |= !read || delta[axis] == std::numeric_limits<double>::infinity();
            } else {
                error |= StoreTextValue(column.kind, f.b, f.e, out(c), nullptr, index);
                if (axis >= 0 && !ParseReal(f.b, f.e, delta[axis])) delta[axis] = 0;
            }
        }
        // The model's x, y and z are the point's first, third and second coordinate; a flat model
        // keeps its zero-extent axis.
        move[0] = fixed_[0] ? 0 : delta[0];
        move[1] = fixed_[1] ? 0 : delta[2];
        move[2] = fixed_[2] ? 0 : delta[1];
        return error;
    }

    const std::vector<Column>& columns_;
    int nodeColumn_;
    bool fixed_[3];
    vtkIdType pointCount_;
    std::vector<int> axisOf_;  // per column: the axis it displaces, or -1
};

bool ResultsFile::ReadBlock(SceneData& step) {
    vtkPointSet* data = step.dataSet;
    vtkPointData* pointData = data->GetPointData();
    const size_t columnCount = columns_.size();
    StepTarget target;
    target.values.assign(columnCount, nullptr);
    target.valueSize.assign(columnCount, 0);
    target.arrays.assign(columnCount, nullptr);
    std::vector<vtkStringArray*> strings(columnCount, nullptr);
    for (size_t c = 0; c < columnCount; ++c) {
        if (!columns_[c].info) continue;
        target.arrays[c] = pointData->GetAbstractArray(columns_[c].name.c_str());
        if (columns_[c].kind == FieldKind::String) {
            strings[c] = static_cast<vtkStringArray*>(target.arrays[c]);
        } else if (pointCount_ > 0) {
            target.values[c] = static_cast<char*>(target.arrays[c]->GetVoidPointer(0));
            target.valueSize[c] = target.arrays[c]->GetDataTypeSize();
        }
    }
    vtkPoints* points = data->GetPoints();
    vtkPoints* base = mesh_->dataSet->GetPoints();
    target.moved = points && points->GetDataType() == VTK_FLOAT && pointCount_ > 0
                       ? static_cast<float*>(points->GetVoidPointer(0))
                       : nullptr;
    target.origin = base && base->GetDataType() == VTK_FLOAT && pointCount_ > 0
                        ? static_cast<const float*>(base->GetVoidPointer(0))
                        : nullptr;
    target.points = points;
    target.base = base;
    // Points from unset on have not been set yet: they are set when a line lists them, else as
    // unlisted, at the latest when the step ends.
    size_t unset = 0;
    const size_t pointCount = static_cast<size_t>(pointCount_);
    const LineParser parser(columns_, nodeColumn_, displacementColumns_, fixedAxis_, pointCount_);
    const bool direct = parser.CanRunDirect(target);
    const size_t threadLimit = std::min<size_t>(4, std::max(1u, std::thread::hardware_concurrency()));
    constexpr size_t kLinesPerThread = 16384;

    bool stepEnded = false;
    while (!stepEnded) {
        if (p_ >= blockEnd_) {
            // A cancel of the load is seen within one block.
            if (context_.Aborted()) return false;
            const char* begin = nullptr;
            if (!blocks_->Next(begin, blockEnd_)) break;
            p_ = begin;
        }
        // The block's lines up to the empty line that ends the step.
        batch_.clear();
        const uint64_t firstLine = lineNumber_ + 1;
        while (p_ < blockEnd_) {
            const char* e = nullptr;
            const char* b = p_;
            p_ = NextPiece(p_, blockEnd_, &e);
            ++lineNumber_;
            if (b == e) {
                stepEnded = true;
                break;
            }
            batch_.push_back({b, e});
        }
        const size_t count = batch_.size();
        const size_t threads = std::min(threadLimit, std::max<size_t>(1, count / kLinesPerThread));
        const size_t per = (count + threads - 1) / threads;
        // Runs part(from, to) over the batch's lines on the parse threads.
        auto onThreads = [&](const auto& part) {
            std::vector<std::thread> workers;
            for (size_t t = 1; t < threads; ++t) {
                const size_t from = std::min(count, t * per), to = std::min(count, from + per);
                workers.emplace_back([&part, t, from, to] { part(t, from, to); });
            }
            part(size_t(0), size_t(0), std::min(per, count));
            for (std::thread& worker : workers) worker.join();
        };
        auto showProgress = [&](int64_t shown) {
            const int percent =
                static_cast<int>(std::min<int64_t>(99, shown * 100 / std::max<int64_t>(1, progressTotal_)));
            if (reporter_.UpdateProgress(percent, wxString::Format(_("Read %s points."), FormatCount(shown))))
                return true;
            context_.Abort();
            return false;
        };

        // Good lines whose nodes rise through the batch (so none repeats) go into the step as they are
        // parsed: their order cannot change what they give. A batch that is not such is taken in
        // again line by line, each line overwriting what the first pass stored from it.
        if (direct && count > 0) {
            std::vector<ChunkSummary> summaries(threads);
            onThreads([&](size_t t, size_t from, size_t to) {
                parser.RunDirect(batch_.data(), from, to, target, unset, summaries[t]);
            });
            bool regular = true;
            for (size_t t = 0; t < threads && regular; ++t)
                regular = summaries[t].regular && summaries[t].any &&
                          (t == 0 || summaries[t].first > summaries[t - 1].last);
            if (regular) {
                // The gaps before and between the threads' lines, and where the unset points begin.
                target.SetUnlisted(unset, summaries[0].first, true);
                for (size_t t = 1; t < threads; ++t)
                    target.SetUnlisted(std::max(summaries[t - 1].last + 1, unset), summaries[t].first, true);
                unset = std::max(unset, summaries[threads - 1].last + 1);
                const int64_t before = pointsRead_;
                pointsRead_ += static_cast<int64_t>(count);
                if (!context_.inThread)
                    for (int64_t shown = (before / progressStep_ + 1) * progressStep_; shown <= pointsRead_;
                         shown += progressStep_)
                        if (!showProgress(shown)) return false;
                continue;
            }
        }

        // Line by line: every point not set yet is set as unlisted first, so that the lines may
        // write anywhere (what the first pass stored from this batch is written again).
        target.SetUnlisted(unset, pointCount, true);
        unset = pointCount;
        parsed_.resize(count);
        slots_.resize(count * columnCount);
        ranges_.resize(count * columnCount);
        onThreads([&](size_t, size_t from, size_t to) {
            parser.Run(batch_.data(), from, to, parsed_.data(), slots_.data(), ranges_.data());
        });

        // One point's values and position into the step.
        auto apply = [&](size_t i) {
            const ParsedLine& line = parsed_[i];
            const size_t index = static_cast<size_t>(line.node - 1);
            const uint64_t* slot = slots_.data() + i * columnCount;
            for (size_t c = 0; c < columnCount; ++c) {
                const Column& column = columns_[c];
                if (!column.info) continue;
                if (column.node)
                    StoreNodeNumber(column.kind, target.arrays[c], target.values[c], index, line.node);
                else if (strings[c])
                    StoreTextValue(FieldKind::String, ranges_[i * columnCount + c].b,
                                   ranges_[i * columnCount + c].e, nullptr, strings[c], index);
                else if (target.values[c])
                    std::memcpy(target.values[c] + index * static_cast<size_t>(target.valueSize[c]), slot + c,
                                static_cast<size_t>(target.valueSize[c]));
            }
            if (target.moved && target.origin) {
                for (int k = 0; k < 3; ++k)
                    target.moved[3 * index + k] =
                        static_cast<float>(target.origin[3 * index + k] + line.move[k]);
            } else if (points && base) {
                double p[3];
                base->GetPoint(static_cast<vtkIdType>(index), p);
                points->SetPoint(static_cast<vtkIdType>(index), p[0] + line.move[0], p[1] + line.move[1],
                                 p[2] + line.move[2]);
            }
        };
        for (size_t i = 0; i < count; ++i) {
            const ParsedLine& line = parsed_[i];
            if (line.status == ParsedLine::BadNode) {
                reporter_.Error(wxString::Format(_("Out of range node_result (ID) value at line %lld."),
                                                 static_cast<long long>(firstLine + i)));
                return false;
            }
            if (line.status == ParsedLine::Short) {
                if (++errors_ >= kErrorLimit) {
                    lineNumber_ = firstLine + i;
                    return true;
                }
                continue;
            }
            apply(i);
            ++pointsRead_;
            if (!context_.inThread && pointsRead_ % progressStep_ == 0 && !showProgress(pointsRead_))
                return false;
            if (line.status == ParsedLine::PointWithError && ++errors_ >= kErrorLimit) {
                lineNumber_ = firstLine + i;
                return true;
            }
        }
    }
    if (context_.Aborted()) return false;
    target.SetUnlisted(unset, pointCount, true);
    return true;
}

bool ResultsFile::Read() {
    if (!mesh_ || !mesh_->dataSet) {
        reporter_.Error(
            wxString::Format(_("Loading of '%s' failed: %s."), fileName_, _("the model has no mesh")));
        return false;
    }
    pointCount_ = mesh_->dataSet->GetNumberOfPoints();
    const ReadOnlyFile file(FileSystemPath(fileName_));
    if (!file.IsOpen()) {
        reporter_.Error(wxString::Format(_("Unable to open '%s': %d."), fileName_, file.OpenError()));
        return false;
    }
    const int fd = file.Descriptor();
    fileSize_ = file.Size();

    reporter_.Log(wxString::Format(_("Loading %s."), fileName_));
    const PointReadProgress progress(context_, fileName_);

    blocks_ = std::make_unique<TextBlockReader>(fd);
    const char* b = nullptr;
    const char* e = nullptr;
    for (int line = 1; line <= 3; ++line)
        if (!NextLine(b, e)) {
            if (context_.Aborted()) return false;
            reporter_.Error(_("File is empty."));
            return false;
        }
    if (!ParseHeader(b, e)) return false;

    // Which axes a flat model keeps: those of zero extent (a 2-D model lies in X-Z).
    if (mesh_->isFlat) {
        double bounds[6];
        mesh_->dataSet->GetBounds(bounds);
        for (int axis = 0; axis < 3; ++axis) fixedAxis_[axis] = bounds[2 * axis] == bounds[2 * axis + 1];
    }

    bool firstStep = true;
    while (NextLine(b, e)) {
        if (!StartsWithStepMark(b, e)) continue;
        if (firstStep) {
            firstStep = false;
            // The count serves the progress dialog only, which the loader thread does not show.
            const int64_t steps = context_.inThread ? 1 : CountTimeStepLines(fd, lineOffset_);
            progressTotal_ = static_cast<int64_t>(pointCount_) * std::max<int64_t>(1, steps);
            progressStep_ = fileSize_ - lineOffset_ >= 100000000ull ? 100000 : 10000;
        }
        std::shared_ptr<SceneData> step = NewStep();
        if (!ReadBlock(*step)) return false;
        if (context_.Aborted()) return false;
        if (errors_ >= kErrorLimit) {
            const std::shared_ptr<Profile>& profile = context_.profile;
            reporter_.Error(
                wxString::Format(_("Too many errors using profile '%s'.  %llu lines read.  Check your "
                                   "profile selection or profile field settings."),
                                 wxString::FromUTF8(profile ? profile->name : std::string("Default")),
                                 static_cast<unsigned long long>(lineNumber_)));
            return false;
        }
        step->pointCount = pointCount_;
        if (vtkPoints* points = step->dataSet->GetPoints()) points->Modified();
        step->dataSet->Modified();
        reporter_.Log(wxString::Format(_("Loaded %s points, %s errors detected."),
                                       FormatCount(static_cast<long long>(pointCount_)),
                                       FormatCount(errors_)));
        step->UpdateBounds();
        objects_.push_back(step);
    }
    if (context_.Aborted()) return false;
    if (int error = blocks_->ReadError()) {
        reporter_.Error(wxString::Format(_("Unable to read '%s': %s."), fileName_,
                                         wxString::FromUTF8(std::strerror(error))));
        return false;
    }
    if (objects_.empty()) {
        reporter_.Error(wxString::Format(_("No time/step lines find in '%s'"), fileName_));
        return false;
    }
    return true;
}

}  // namespace

int64_t CountTimeStepLines(int fd, uint64_t offset, size_t chunkBytes) {
    // The buffer keeps the bytes before each block's first byte, so that a mark cut by a block's end
    // is found whole in the next one, and the line feed in front of its first mark is seen.
    struct stat st {};
    const uint64_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    const size_t chunk = static_cast<size_t>(
        std::min<uint64_t>(std::max<size_t>(chunkBytes, 16), size > offset ? size - offset + 16 : 16));
    constexpr size_t kMarkLength = kStepMarkLength + 1;  // with the line feed before it
    std::vector<char> buffer(chunk + kMarkLength);
    buffer[0] = '\n';  // the line at offset begins a line
    int64_t count = 0;
    size_t keep = 1;
    uint64_t at = offset;
    for (;;) {
        ssize_t n = ::pread(fd, buffer.data() + keep, chunk, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += static_cast<uint64_t>(n);
        const char* b = buffer.data();
        const char* e = b + keep + static_cast<size_t>(n);
        // Data lines hold numbers: the mark's first letter is rare, and memchr skips to it at the
        // speed of memory where a search for the whole mark would stop at every line feed.
        for (const char* p = b + 1; p < e;) {
            const char* hit =
                static_cast<const char*>(std::memchr(p, kStepMark[0], static_cast<size_t>(e - p)));
            if (!hit) break;
            if (hit[-1] == '\n' && StartsWithStepMark(hit, e)) ++count;
            p = hit + 1;
        }
        // A mark cut by the block's end is found again with the next block; one that ended in it
        // cannot start in the bytes kept.
        keep = std::min<size_t>(kMarkLength - 1, static_cast<size_t>(e - b));
        std::memmove(buffer.data(), e - keep, keep);
    }
    return count;
}

bool ReadNodalResultsFile(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                          SceneDataList& objects, const std::shared_ptr<SceneData>& feMesh) {
    objects.clear();
    bool ok = false;
    try {
        ResultsFile file(context, fileName, groupName, feMesh, objects);
        ok = file.Read();
    } catch (...) {
        context.reporter.Error(ReadFailureMessage(fileName));
    }
    if (!ok) objects.clear();
    return ok;
}
