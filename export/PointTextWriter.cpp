#include "export/PointTextWriter.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <vtkAbstractArray.h>
#include <vtkDataArray.h>
#include <vtkPointSet.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkStringArray.h>
#include <vtkVariant.h>

#include "base/ReaderReporter.h"
#include "base/WriteFailure.h"
#include "export/NumberFormat.h"
#include "export/SaveFiles.h"
#include "platform/CNumericLocale.h"
#include "scene/SceneData.h"

namespace {

// Numbers go down into a block this large and the block into the file, so the stream sees few large
// writes.
constexpr size_t kBlockBytes = size_t(1) << 20;

// The message's number followed by its cause in words: "Unable to open '%s': 2 (No such file or
// directory)."
void ShowFailure(ReaderReporter& reporter, const char* format, const wxString& path, int error) {
    reporter.Error(wxString::Format(wxGetTranslation(format), path, NumberAndCause(error, ErrnoText(error))));
}

// A number read from text; text that is no number gives 0.
double TextToDouble(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    size_t end = text.find_last_not_of(" \t\r\n");
    if (begin == std::string::npos) return 0;
    if (text[begin] == '+') ++begin;
    double value = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last ? value : 0;
}

long long DoubleToInteger(double value) {
    if (!std::isfinite(value)) return 0;
    constexpr double kLimit = 9.2233720368547748e18;  // the first double past the 64-bit range
    if (value >= kLimit) return std::numeric_limits<long long>::max();
    if (value <= -kLimit) return std::numeric_limits<long long>::min();
    return static_cast<long long>(value);
}

template <class T>
long long ToInteger(T value) {
    if constexpr (std::is_floating_point_v<T>)
        return DoubleToInteger(value);
    else
        return static_cast<long long>(value);
}

// One field column: its array, read by element type where its values lie in one block.
struct Column {
    vtkAbstractArray* array = nullptr;
    vtkDataArray* numbers = nullptr;
    vtkStringArray* texts = nullptr;
    const void* data = nullptr;
    int type = 0;
    vtkIdType components = 1;
    bool integer = false;
    bool unsignedWide = false;  // 64-bit unsigned values are written as they are, not wrapped

    double Real(vtkIdType point) const {
        const vtkIdType v = point * components;
        if (data) {
            switch (type) {
                vtkTemplateMacro(return static_cast<double>(static_cast<const VTK_TT*>(data)[v]));
            }
        }
        if (numbers) return numbers->GetComponent(point, 0);
        if (texts) return TextToDouble(texts->GetValue(v));
        return array->GetVariantValue(v).ToDouble();
    }

    long long Integer(vtkIdType point) const {
        const vtkIdType v = point * components;
        if (data) {
            switch (type) { vtkTemplateMacro(return ToInteger(static_cast<const VTK_TT*>(data)[v])); }
        }
        if (numbers) return DoubleToInteger(numbers->GetComponent(point, 0));
        if (texts) {
            const std::string& text = texts->GetValue(v);
            long long value = 0;
            auto result = std::from_chars(text.data(), text.data() + text.size(), value);
            if (result.ec == std::errc() && result.ptr == text.data() + text.size()) return value;
            return DoubleToInteger(TextToDouble(text));
        }
        return array->GetVariantValue(v).ToLongLong();
    }

    unsigned long long Unsigned(vtkIdType point) const {
        const vtkIdType v = point * components;
        if (type == VTK_UNSIGNED_LONG) return static_cast<const unsigned long*>(data)[v];
        return static_cast<const unsigned long long*>(data)[v];
    }
};

Column MakeColumn(vtkAbstractArray* array, bool integer) {
    Column column;
    column.array = array;
    column.integer = integer;
    column.type = array->GetDataType();
    column.components = std::max(1, array->GetNumberOfComponents());
    column.numbers = vtkDataArray::SafeDownCast(array);
    column.texts = vtkStringArray::SafeDownCast(array);
    if (column.numbers && array->HasStandardMemoryLayout() && array->GetNumberOfValues() > 0)
        column.data = array->GetVoidPointer(0);
    column.unsignedWide = integer && column.data &&
                          (column.type == VTK_UNSIGNED_LONG || column.type == VTK_UNSIGNED_LONG_LONG) &&
                          sizeof(unsigned long) == 8;
    return column;
}

// The coordinates, read in place when they are plain floats or doubles.
struct Coordinates {
    vtkPoints* points = nullptr;
    const float* floats = nullptr;
    const double* doubles = nullptr;

    explicit Coordinates(vtkPoints* p) : points(p) {
        vtkDataArray* data = p ? p->GetData() : nullptr;
        if (!data || !data->HasStandardMemoryLayout() || data->GetNumberOfTuples() == 0) return;
        if (data->GetDataType() == VTK_FLOAT) floats = static_cast<const float*>(data->GetVoidPointer(0));
        if (data->GetDataType() == VTK_DOUBLE) doubles = static_cast<const double*>(data->GetVoidPointer(0));
    }
    void Get(vtkIdType i, double xyz[3]) const {
        if (floats) {
            xyz[0] = floats[3 * i], xyz[1] = floats[3 * i + 1], xyz[2] = floats[3 * i + 2];
        } else if (doubles) {
            xyz[0] = doubles[3 * i], xyz[1] = doubles[3 * i + 1], xyz[2] = doubles[3 * i + 2];
        } else {
            points->GetPoint(i, xyz);
        }
    }
};

// The new file with its block; a failed write keeps its error number.
class BlockFile {
  public:
    explicit BlockFile(platform::FileReplacement& file) : file_(file), block_(kBlockBytes) {}
    char* Cursor() { return block_.data() + used_; }
    void Advance(char* end) { used_ = static_cast<size_t>(end - block_.data()); }
    // Makes room for bytes more; false after a failed write.
    bool Reserve(size_t bytes) { return block_.size() - used_ >= bytes || Flush(); }
    bool Flush() {
        if (used_ && !file_.Write(block_.data(), used_)) return false;
        used_ = 0;
        return true;
    }
    int Error() const { return file_.Error(); }

  private:
    platform::FileReplacement& file_;
    std::vector<char> block_;
    size_t used_ = 0;
};

// One value of a column at point i.
char* WriteValue(char* out, const Column& column, vtkIdType i, int integerWidth, const RealFormat& real) {
    if (column.unsignedWide) return WriteInteger(out, column.Unsigned(i), integerWidth);
    if (column.integer) return WriteInteger(out, column.Integer(i), integerWidth);
    return real.Write(out, column.Real(i));
}

}  // namespace

bool WritePointTextFile(ReaderReporter& reporter, SceneData* object, const wxString& path, char separator,
                        bool header, bool pointNumbers, int integerWidth, const char* realFormat) {
    RealFormat real;
    if (!real.Parse(realFormat)) {
        reporter.Error(wxString::Format(_("Unsupported real value format '%s'."), realFormat));
        return false;
    }
    vtkPointSet* source = nullptr;
    if (object) source = object->filteredDataSet ? object->filteredDataSet.Get() : object->dataSet.Get();
    if (!source) {
        reporter.Error(wxString::Format(_("Unable to write '%s': %s."), path, _("Incompatible object(s)")));
        return false;
    }
    const vtkIdType n = source->GetNumberOfPoints();
    const bool flat = object->isFlat;

    // The columns, checked before the file is touched: each needs a value for every point.
    std::vector<std::string> names;
    std::vector<Column> columns;
    if (object->fieldTable) {
        for (const auto& [name, field] : *object->fieldTable) {
            if (!field || field->isX || field->isY || field->isZ) continue;
            vtkSmartPointer<vtkAbstractArray> array;
            try {
                array = object->GetFilteredArray(field.get());
            } catch (const std::runtime_error&) {
                array = nullptr;
            }
            if (!array || array->GetNumberOfTuples() < n) {
                reporter.Error(wxString::Format(_("Unable to write '%s': %s."), path,
                                                wxString::Format(_("Field '%s' has no value for every point"),
                                                                 wxString::FromUTF8(field->name))));
                return false;
            }
            names.push_back(field->name);
            columns.push_back(MakeColumn(array, field->isInteger));
        }
    }
    // Points that carry IDs of their own (read from the file, or made when it was opened) are written
    // with those, once, in the number column: a second "ID" column would be renamed by the reader
    // (pandas gives "ID.1"), and numbers 1, 2, ... in its place would lose the IDs of filtered points.
    std::optional<Column> idField;
    std::string idName = "ID";
    if (pointNumbers)
        for (size_t k = 0; k < names.size(); ++k)
            if (wxString::FromUTF8(names[k]).IsSameAs("ID", false)) {
                idField = columns[k];
                idName = names[k];
                names.erase(names.begin() + static_cast<std::ptrdiff_t>(k));
                columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(k));
                break;
            }
    const Coordinates coordinates(source->GetPoints());

    // The file replaces one of that name only once it is whole; a write that fails leaves that as it
    // was.
    SaveFiles save;
    int openError = 0;
    platform::FileReplacement* replacement = save.Begin(path, openError);
    if (!replacement) {
        ShowFailure(reporter, "Unable to open '%s': %s.", path, openError);
        return false;
    }
    BlockFile file(*replacement);
    auto failed = [&](int error) {
        ShowFailure(reporter, "Unable to write '%s': %s.", path, error ? error : EIO);
        return false;
    };
    platform::CNumericLocale numbers;  // for the printf forms RealFormat hands on

    if (header) {
        std::string line;
        if (pointNumbers) line += idName + separator;
        line += std::string("X") + separator + "Y";
        if (!flat) line += std::string(1, separator) + "Z";
        for (const std::string& name : names) line += separator + name;
        line += '\n';
        if (!file.Reserve(line.size())) return failed(file.Error());
        char* out = file.Cursor();
        file.Advance(std::copy(line.begin(), line.end(), out));
    }

    const size_t realLength = real.MaxLength() + 1;
    const size_t integerLength = kMaxNumberWidth + 22;
    const size_t lineLength =
        integerLength + 3 * realLength + columns.size() * std::max(realLength, integerLength) + 1;
    for (vtkIdType i = 0; i < n; ++i) {
        if (!file.Reserve(lineLength)) return failed(file.Error());
        char* out = file.Cursor();
        if (idField) {
            out = WriteValue(out, *idField, i, integerWidth, real);
            *out++ = separator;
        } else if (pointNumbers) {
            out = WriteInteger(out, static_cast<long long>(i + 1), integerWidth);
            *out++ = separator;
        }
        double xyz[3];
        coordinates.Get(i, xyz);
        out = real.Write(out, xyz[0]);
        *out++ = separator;
        out = real.Write(out, xyz[1]);
        if (!flat) {
            *out++ = separator;
            out = real.Write(out, xyz[2]);
        }
        for (const Column& column : columns) {
            *out++ = separator;
            out = WriteValue(out, column, i, integerWidth, real);
        }
        *out++ = '\n';
        file.Advance(out);
    }
    if (!file.Flush()) return failed(file.Error());
    wxString failedPath;
    int error = 0;
    if (save.Commit(failedPath, error) != SaveFiles::Outcome::Written) return failed(error);
    return true;
}
