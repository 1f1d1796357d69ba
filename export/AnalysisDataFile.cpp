/*
 * Turns an export template and a labelled point cloud into plain text: the template's header
 * lines, then for each model section its header, the rows of the points part by part and its
 * trailer, then the closing lines. The bytes gather in AnalysisOutput's block, which keeps the
 * first write error and refuses later writes, so the writers can test for it after a step, and a
 * Flush has to follow the last one. AnalysisPoints sorts the points by part beforehand. A
 * section's row fields are parsed once and reduced per part to pieces, so the loop over the points
 * only copies bytes and prints numbers.
 */
#include "export/AnalysisDataFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vtkDataArray.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "base/ReaderReporter.h"
#include "export/ExportFieldProperty.h"
#include "export/NumberFormat.h"
#include "export/PropertyValues.h"
#include "platform/CNumericLocale.h"
#include "platform/KnownFolders.h"
#include "platform/ReplaceFile.h"

AnalysisOutput::AnalysisOutput(std::FILE* file) : file_(file), block_(kBlockBytes) {}

AnalysisOutput::AnalysisOutput(platform::FileReplacement& file) : replacement_(&file), block_(kBlockBytes) {}

// The first error sticks: once it is set nothing more is written, so the output never continues
// after a gap and Error keeps the original cause.
bool AnalysisOutput::Put(const char* data, size_t size) {
    if (error_ != 0) return false;
    if (replacement_) {
        // EIO stands in where the failure carries no number, because a zero in error_ would read
        // as success.
        if (!replacement_->Write(data, size)) error_ = replacement_->Error() ? replacement_->Error() : EIO;
    } else {
        // Cleared first, so that a number left by some earlier call is not reported as the cause
        // of this write.
        errno = 0;
        if (std::fwrite(data, 1, size, file_) != size) error_ = errno ? errno : EIO;
    }
    return error_ == 0;
}

// The block counts as empty afterwards even if the write failed, so Reserve and Append always find
// room and need no error path of their own.
void AnalysisOutput::WriteBlock() {
    if (used_ > 0) Put(block_.data(), used_);
    used_ = 0;
}

// Gives room for size bytes in one run without counting them as used. The caller writes from the
// returned pointer and passes the end of what it wrote to Commit, so size may be a generous upper
// bound. The pointer is good only until the next Reserve, which may empty or move the block.
char* AnalysisOutput::Reserve(size_t size) {
    if (block_.size() - used_ < size) {
        WriteBlock();
        // Grown only after the block was written out, so no pending bytes are at stake. The larger
        // size stays for later calls.
        if (block_.size() < size) block_.resize(size);
    }
    return block_.data() + used_;
}

// Bytes that do not fit the rest of the block push it out first; the new ones are then copied to
// its start.
void AnalysisOutput::Append(std::string_view bytes) {
    if (block_.size() - used_ < bytes.size()) WriteBlock();
    // More than a whole block goes straight to the file. The pending bytes were written just
    // above, so the order is kept.
    if (bytes.size() > block_.size()) {
        Put(bytes.data(), bytes.size());
        return;
    }
    std::memcpy(block_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

// Sends out what is still in the block, without which the end of the output would be missing. Only
// a stdio file has a further buffer to flush; a replacement file is completed by its owner.
bool AnalysisOutput::Flush() {
    WriteBlock();
    if (error_ == 0 && file_) {
        errno = 0;
        if (std::fflush(file_) != 0) error_ = errno ? errno : EIO;
    }
    return error_ == 0;
}

namespace {

// Points between two progress calls. The count starts at 0 in each model section, so the first
// call comes before its first row.
constexpr uint64_t kProgressStep = 100000;

// A field's format, parsed for the kind of value it receives.
struct FieldFormat {
    // Says which one of the three formats below was parsed; the others stay unparsed and must not
    // be used to write.
    FormatValueKind kind = FormatValueKind::Text;
    RealFormat real;
    IntegerFormat integer;
    TextFormat text;

    // Int and UInt64 share the integer format. They part only in writing: values given as text go
    // through WriteInt, the point's number through WriteCount.
    bool Parse(const std::string& format, FormatValueKind valueKind) {
        kind = valueKind;
        switch (kind) {
            case FormatValueKind::Double:
                return real.Parse(format.c_str());
            case FormatValueKind::Int:
            case FormatValueKind::UInt64:
                return integer.Parse(format);
            case FormatValueKind::Text:
                return text.Parse(format);
        }
        return false;
    }

    // A value given as text, read as the kind wants it: leading integers and reals with ".".
    void WriteText(AnalysisOutput& out, const wxString& value) const {
        switch (kind) {
            case FormatValueKind::Double: {
                // The format's longest result is reserved and only the part really written is
                // committed.
                char* end = real.Write(out.Reserve(real.MaxLength()), ReadLeadingReal(value));
                out.Commit(end);
                break;
            }
            case FormatValueKind::Int:
            case FormatValueKind::UInt64: {
                char* end = integer.WriteInt(out.Reserve(integer.MaxLength()), ReadLeadingInteger(value));
                out.Commit(end);
                break;
            }
            case FormatValueKind::Text: {
                // The longest result depends on the value here, so the length is taken from the
                // UTF-8 bytes and not from the count of characters.
                const std::string bytes = value.utf8_string();
                out.Commit(text.Write(out.Reserve(text.MaxLength(bytes.size())), bytes));
                break;
            }
        }
    }
};

// A field without a name is a constant, so its value is what identifies it in a message.
wxString FieldDescription(const ExportField& field) {
    return field.name.empty() ? field.value : field.wideName;
}

void ShowFormatError(ReaderReporter& reporter, const ExportField& field) {
    reporter.Error(wxString::Format(_("Invalid format '%s' for the field '%s' in export template."),
                                    wxString::FromUTF8(field.format), FieldDescription(field)));
}

// Choices and booleans are printed as numbers, which fits ExportPropertyText giving a choice's
// number and not its label. A type not listed here counts as text.
FormatValueKind KindOfType(const std::string& type) {
    if (type == "choice" || type == "bool" || type == "int") return FormatValueKind::Int;
    if (type == "real") return FormatValueKind::Double;
    return FormatValueKind::Text;
}

// Stops at the first format that does not fit, so one message is shown even if several are wrong.
bool CheckLines(const ExportLines& lines, ExportFieldPlace place, ReaderReporter& reporter) {
    for (const ExportLine& line : lines)
        for (const ExportField& field : line) {
            FormatValueKind kind;
            // A file field has no format to check, and kind is not set for it.
            if (!ExportFieldFormatKind(field, place, &kind)) continue;
            if (!FieldFormat().Parse(field.format, kind)) {
                ShowFormatError(reporter, field);
                return false;
            }
        }
    return true;
}

// Copies the named file (relative names from the data folder) into the output unchanged.
bool IncludeFile(AnalysisOutput& out, const std::string& name, ReaderReporter& reporter) {
    // An empty name would count as relative and give the data folder itself; WriteExportLines
    // calls this only with a name that is not empty.
    std::string path = name;
    if (path[0] != '/') path = platform::DataFolder() + "/" + path;
    const wxString widePath = wxString::FromUTF8(path);
    // Opened without waiting, so that a named pipe cannot hold the export, and only a regular file is
    // copied: a device could be endless.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    // Zero means that the file may be read; otherwise it holds the number for the message, such as
    // EISDIR for a directory.
    int error = fd < 0 ? errno : 0;
    if (fd >= 0 && ::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode))
        error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    std::FILE* file = error == 0 ? ::fdopen(fd, "r") : nullptr;
    if (!file) {
        // Taken before the close below, which could change errno.
        if (error == 0) error = errno;
        // A descriptor that fdopen did not take over still has to be closed here; after success
        // fclose does it.
        if (fd >= 0) ::close(fd);
        reporter.Error(wxString::Format(_("Unable to open '%s': %d."), widePath, error));
        return false;
    }
    char buffer[1024];
    size_t count = 0;
    // A count of zero means either the end or a read error, which ferror tells apart after the
    // loop. Write errors are not looked at here: they stay in out, and WriteExportLines tests them
    // at its end.
    while ((count = std::fread(buffer, 1, sizeof buffer - 1, file)) > 0)
        out.Append(std::string_view(buffer, count));
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose can overwrite it; it is used only if ferror reported a failure.
    error = errno;
    std::fclose(file);
    if (failed) {
        reporter.Error(
            wxString::Format(_("Unable to read '%s':  %lu."), widePath, static_cast<unsigned long>(error)));
        return false;
    }
    return true;
}

// The text of a line's field, false after the error that says why there is none.
bool LineFieldText(const ExportField& field, wxPropertyGrid* exportGrid, const wxString& category,
                   int32_t objectCount, uint64_t pointCount, double pointSize, ReaderReporter& reporter,
                   wxString& text) {
    // The sources are tried in a fixed order: a constant's own value, then a value of the export
    // named by propValue, then a property of the export grid. A field with a propValue therefore
    // never reaches the grid.
    if (field.name.empty()) {
        text = field.value;
        return true;
    }
    if (!field.propValue.empty()) {
        // The widest case is the point size in "%f": the largest double has 309 digits before the
        // point, and with a sign, the point and six decimals that makes 317 characters.
        char buffer[2 * kMaxNumberWidth + 330];
        // Neither count can fill the 32 characters: a 64-bit count has at most 20 digits and a
        // 32-bit one at most 11 characters with its sign.
        if (field.propValue == "NObjects") {
            text = wxString(buffer, std::to_chars(buffer, buffer + 32, objectCount).ptr);
        } else if (field.propValue == "NPoints") {
            text = wxString(buffer, std::to_chars(buffer, buffer + 32, pointCount).ptr);
        } else if (field.propValue == "PointSize") {
            // Only the intermediate text is fixed to "%f"; the field's own format is applied to it
            // afterwards. A size of 0.25 becomes "0.250000", which a real field reads back as 0.25
            // and prints its own way.
            RealFormat fixed;
            fixed.Parse("%f");
            text = wxString(buffer, fixed.Write(buffer, pointSize));
        } else {
            reporter.Error(wxString::Format(_("Unknown propvalue name '%s' in export template."),
                                            wxString::FromUTF8(field.propValue)));
            return false;
        }
        return true;
    }
    // The category is the property's parent in the grid: a field Title in a header line is looked
    // up as "Header.Title".
    const wxString name = category + "." + field.wideName;
    wxPGProperty* property = exportGrid ? exportGrid->GetPropertyByName(name) : nullptr;
    if (!property) {
        reporter.Error(wxString::Format(_("Export Property '%s' not found'."), name));
        return false;
    }
    text = ExportPropertyText(property);
    return true;
}

// One piece of a values row: fixed bytes, or the point's number or one of its coordinates.
struct RowPiece {
    // X, Y and Z must stay consecutive and in this order: WriteRows takes kind minus X as the
    // index of the coordinate, so Y gives 1.
    enum Kind { Bytes, Id, X, Y, Z } kind = Bytes;
    // An offset and not a pointer, because the text may move in memory while further pieces are
    // added.
    size_t offset = 0, size = 0;  // of the bytes in the row's text
    // Points into the compiled RowField, which must outlive the pieces; null for bytes.
    const FieldFormat* format = nullptr;
};

// A values field ready to write: what it shows and its format.
struct RowField {
    // Id, X, Y and Z must keep the same order as in RowPiece::Kind, since BuildRowPieces converts
    // one to the other by their distance from Id.
    enum Kind { Id, X, Y, Z, Constant, Property, Nothing } kind = Nothing;
    FieldFormat format;
    std::string constant;  // the constant's formatted bytes
    wxString propertyName;
};

// The counterpart of FieldFormat::WriteText for values that are formatted once and then copied
// into many rows: it appends to a string, not to the output.
void WriteFormatted(std::string& bytes, const FieldFormat& format, const wxString& value) {
    std::vector<char> buffer;
    switch (format.kind) {
        case FormatValueKind::Double:
            buffer.resize(format.real.MaxLength());
            bytes.append(buffer.data(), format.real.Write(buffer.data(), ReadLeadingReal(value)));
            break;
        case FormatValueKind::Int:
        case FormatValueKind::UInt64:
            buffer.resize(format.integer.MaxLength());
            bytes.append(buffer.data(), format.integer.WriteInt(buffer.data(), ReadLeadingInteger(value)));
            break;
        case FormatValueKind::Text: {
            const std::string text = value.utf8_string();
            buffer.resize(format.text.MaxLength(text.size()));
            bytes.append(buffer.data(), format.text.Write(buffer.data(), text));
            break;
        }
    }
}

// Compiles the values lines; false after the error of a format that does not fit.
bool CompileRowFields(const ExportLines& lines, std::vector<std::vector<RowField>>& compiled,
                      ReaderReporter& reporter) {
    // Does the work that is the same for all parts: formats are parsed, names resolved to kinds
    // and constants printed. Property values have to wait for the part's grid in BuildRowPieces.
    compiled.clear();
    for (const ExportLine& line : lines) {
        // The reference is used only until the next line is added, which may move the outer
        // vector's elements.
        std::vector<RowField>& fields = compiled.emplace_back(line.size());
        for (size_t i = 0; i < line.size(); ++i) {
            const ExportField& field = line[i];
            RowField& row = fields[i];
            FormatValueKind kind;
            // The result needs no test: in a row each field has a format, so kind is always set.
            ExportFieldFormatKind(field, ExportFieldPlace::Row, &kind);
            if (!row.format.Parse(field.format, kind)) {
                ShowFormatError(reporter, field);
                return false;
            }
            // These four names are taken before property names, so a part's property called ID or
            // X cannot be reached from a row.
            if (field.name == "ID") {
                row.kind = RowField::Id;
            } else if (field.name == "X" || field.name == "Y" || field.name == "Z") {
                // The letter's distance from X picks the kind: "Z" gives 2, which is RowField::Z.
                row.kind = static_cast<RowField::Kind>(RowField::X + (field.name[0] - 'X'));
            } else if (field.name.empty()) {
                row.kind = RowField::Constant;
                WriteFormatted(row.constant, row.format, field.value);
            } else {
                row.kind = RowField::Property;
                row.propertyName = field.wideName;
            }
        }
    }
    return true;
}

// The pieces of one part's rows: its property values are the same for all its points.
void BuildRowPieces(const std::vector<std::vector<RowField>>& lines, wxPropertyGrid* partGrid,
                    std::vector<RowPiece>& pieces, std::string& bytes, size_t& maxBytes) {
    // Flattens the lines into pieces and sums the longest length of each into maxBytes, which lets
    // WriteRows reserve once per point. A line of ID, the constant "," and X gives four pieces:
    // Id, one byte at offset 0, X, and the line end at offset 1.
    pieces.clear();
    bytes.clear();
    maxBytes = 0;
    auto addBytes = [&](const std::string& text) {
        if (text.empty()) return;
        // Neighbouring bytes become one piece. Growing the last one is right because its bytes end
        // exactly where the new ones are appended, so a line end also joins a constant that opens
        // the next line.
        if (!pieces.empty() && pieces.back().kind == RowPiece::Bytes) {
            pieces.back().size += text.size();
        } else {
            RowPiece piece;
            piece.offset = bytes.size();
            piece.size = text.size();
            pieces.push_back(piece);
        }
        bytes += text;
        maxBytes += text.size();
    };
    for (const std::vector<RowField>& line : lines) {
        for (const RowField& field : line) {
            switch (field.kind) {
                case RowField::Id:
                case RowField::X:
                case RowField::Y:
                case RowField::Z: {
                    RowPiece piece;
                    // Shifts past Bytes, which RowField's kinds lack: Y is 2 there and becomes 1 +
                    // 2 = 3, RowPiece::Y.
                    piece.kind = static_cast<RowPiece::Kind>(RowPiece::Id + (field.kind - RowField::Id));
                    piece.format = &field.format;
                    pieces.push_back(piece);
                    maxBytes += field.kind == RowField::Id ? field.format.integer.MaxLength()
                                                           : field.format.real.MaxLength();
                    break;
                }
                case RowField::Constant:
                    addBytes(field.constant);
                    break;
                case RowField::Property: {
                    wxPGProperty* property =
                        partGrid ? partGrid->GetPropertyByName(field.propertyName) : nullptr;
                    if (!property) break;  // a part without the property writes nothing for it
                    std::string text;
                    WriteFormatted(text, field.format, ExportPropertyText(property));
                    addBytes(text);
                    break;
                }
                case RowField::Nothing:
                    break;
            }
        }
        // Each values line ends its own line, so a template with two of them writes two lines per
        // point, and one with none writes nothing.
        addBytes("\n");
    }
}

}  // namespace

// False means that the field has no format, and kind is then left as it was. CheckExportFormats
// and the writers both ask here, so a format is checked for the same kind it is later written
// with.
bool ExportFieldFormatKind(const ExportField& field, ExportFieldPlace place, FormatValueKind* kind) {
    if (place == ExportFieldPlace::Line) {
        if (field.type == "file") return false;
        *kind = KindOfType(field.type);
        return true;
    }
    // In a row the name decides before the type: a field X declared "int" is still formatted as a
    // real. The type "file" has no special meaning here and counts as text.
    if (field.name == "ID")
        *kind = FormatValueKind::UInt64;
    else if (field.name == "X" || field.name == "Y" || field.name == "Z")
        *kind = FormatValueKind::Double;
    else
        *kind = KindOfType(field.type);
    return true;
}

// Goes through the lines in the order they are written. The values lines need the row's rules,
// because the kind of ID, X, Y and Z depends on the place.
bool CheckExportFormats(const ExportTemplate& exportTemplate, ReaderReporter& reporter) {
    if (!CheckLines(exportTemplate.headerLines, ExportFieldPlace::Line, reporter)) return false;
    for (const ExportModelSection& section : exportTemplate.modelSections)
        if (!CheckLines(section.headerLines, ExportFieldPlace::Line, reporter) ||
            !CheckLines(section.valuesLines, ExportFieldPlace::Row, reporter) ||
            !CheckLines(section.trailerLines, ExportFieldPlace::Line, reporter))
            return false;
    return CheckLines(exportTemplate.trailerLines, ExportFieldPlace::Line, reporter);
}

wxString ExportPropertyText(const wxPGProperty* property) {
    // The class is asked of the object itself: the toolkit's wxDynamicCast casts down before it checks,
    // which is undefined for a property of another class.
    if (property && property->IsKindOf(wxCLASSINFO(wxEnumProperty))) {
        // The shown label is looked up to get the choice's value, not its position: with choices
        // valued 10 and 20, the second gives "20". A label that is not among the choices gives
        // 2147483647.
        const wxPGChoices& choices = property->GetChoices();
        const int index = choices.Index(property->GetValueAsString());
        return wxString::Format("%d", index == wxNOT_FOUND ? 2147483647 : choices.GetValue(index));
    }
    return PropertyValueText(property);
}

// Fields are resolved, formatted and written one by one, so what precedes a failing field is
// already in the output. The caller has to throw the file away if this returns false.
bool WriteExportLines(AnalysisOutput& out, wxPropertyGrid* exportGrid, const wxString& category,
                      const ExportLines& lines, int32_t objectCount, uint64_t pointCount, double pointSize,
                      ReaderReporter& reporter) {
    platform::CNumericLocale numbers;  // for the forms that go through snprintf
    bool ok = true;
    for (const ExportLine& line : lines) {
        // Cleared once a file was included, whose own last bytes then end the line.
        bool lineEnd = true;
        // After a failure the ok test keeps the remaining lines from writing fields; they still
        // add their line ends.
        for (size_t i = 0; ok && i < line.size(); ++i) {
            const ExportField& field = line[i];
            FieldFormat format;
            FormatValueKind kind;
            const bool printed = ExportFieldFormatKind(field, ExportFieldPlace::Line, &kind);
            if (printed && !format.Parse(field.format, kind)) {
                ShowFormatError(reporter, field);
                ok = false;
                break;
            }
            wxString text;
            if (!LineFieldText(field, exportGrid, category, objectCount, pointCount, pointSize, reporter,
                               text)) {
                ok = false;
                // The field shows 0 in its place; a file field has nothing to show.
                if (printed) format.WriteText(out, "0");
                break;
            }
            if (printed) {
                // An empty name in a file field includes nothing and is no error; the line then
                // gets its usual end.
                format.WriteText(out, text);
            } else if (!text.empty()) {
                if (!IncludeFile(out, text.utf8_string(), reporter)) {
                    ok = false;
                    break;
                }
                lineEnd = false;
            }
        }
        if (lineEnd) out.Append("\n");
    }
    // Write errors surface only here, since the appends above do not report them.
    return ok && !out.Failed();
}

// Groups the point indices by part: those of part i lie in order_ from start_[i] up to start_[i +
// 1]. With start_ all zero, as it stays after the early returns, each part is empty, while the
// point count may still be that of the whole cloud.
AnalysisPoints::AnalysisPoints(vtkPolyData* cloud, size_t partCount)
    : cloud_(cloud), start_(partCount + 1, 0) {
    vtkPoints* coordinates = cloud ? cloud->GetPoints() : nullptr;
    if (!coordinates) return;
    pointCount_ = static_cast<uint64_t>(coordinates->GetNumberOfPoints());
    // The pointers lead into the cloud's own array to spare a virtual call per point, so its
    // points must not be resized or replaced while this object is in use.
    if (auto* f = vtkFloatArray::SafeDownCast(coordinates->GetData()))
        floats_ = f->GetPointer(0);
    else if (auto* d = vtkDoubleArray::SafeDownCast(coordinates->GetData()))
        doubles_ = d->GetPointer(0);
    vtkDataArray* labels = cloud->GetPointData()->GetArray("SceneIndex");
    // Without exactly one label for each point no point can be assigned, and the parts stay empty.
    if (!labels || labels->GetNumberOfComponents() != 1 ||
        uint64_t(labels->GetNumberOfTuples()) < pointCount_)
        return;
    // The labels as 32-bit values, read straight from the array when it is one.
    const bool raw = labels->GetDataTypeSize() == 4 &&
                     (labels->GetDataType() == VTK_INT || labels->GetDataType() == VTK_UNSIGNED_INT);
    const auto* values = raw ? static_cast<const uint32_t*>(labels->GetVoidPointer(0)) : nullptr;
    // The part is in the low 16 bits of the label: 0x00020003 belongs to part 3. Both passes below
    // must use the same rule, or the second would overrun the room counted by the first.
    auto partOf = [&](vtkIdType i) -> size_t {
        return values ? values[i] & 0xFFFFu : static_cast<uint64_t>(labels->GetTuple1(i)) & 0xFFFFu;
    };
    // A counting sort: the points of each part in their order.
    std::vector<size_t> counts(partCount + 1, 0);
    const auto n = static_cast<vtkIdType>(pointCount_);
    for (vtkIdType i = 0; i < n; ++i) {
        const size_t part = partOf(i);
        // A label beyond the given parts leaves its point out of the rows, though PointCount still
        // includes it.
        if (part < partCount) ++counts[part];
    }
    // Running sums turn counts into starts. For labels 1, 0, 1 and two parts the counts are 1 and
    // 2, the starts 0, 1, 3, and order_ becomes 1, 0, 2.
    for (size_t part = 0; part < partCount; ++part) start_[part + 1] = start_[part] + counts[part];
    order_.resize(start_[partCount]);
    // The next free place of each part; the last start is only the end mark and is left out.
    std::vector<size_t> next(start_.begin(), start_.end() - 1);
    for (vtkIdType i = 0; i < n; ++i) {
        const size_t part = partOf(i);
        if (part < partCount) order_[next[part]++] = i;
    }
}

// Coordinates lie three to a point, so point 2 begins at index 6. Arrays that are neither float
// nor double go through the cloud's slower general access.
void AnalysisPoints::Coordinates(vtkIdType point, double xyz[3]) const {
    if (floats_) {
        const float* p = floats_ + 3 * point;
        xyz[0] = p[0];
        xyz[1] = p[1];
        xyz[2] = p[2];
    } else if (doubles_) {
        const double* p = doubles_ + 3 * point;
        xyz[0] = p[0];
        xyz[1] = p[1];
        xyz[2] = p[2];
    } else {
        cloud_->GetPoint(point, xyz);
    }
}

namespace {

// Writes one part's rows and carries counter on from the part before. False means either a cancel
// or a failed write; WriteAnalysisData tells them apart by out.Failed().
bool WriteRows(AnalysisOutput& out, const std::vector<std::vector<RowField>>& fields,
               const AnalysisPoints& points, size_t partIndex, wxPropertyGrid* partGrid, uint64_t& counter,
               const ExportProgress& progress, const ExportAnswering& answering) {
    std::vector<RowPiece> pieces;
    std::string bytes;
    size_t maxBytes = 0;
    BuildRowPieces(fields, partGrid, pieces, bytes, maxBytes);
    const uint64_t total = points.PointCount();
    bool going = true;
    // Begin and End are asked only for a part that exists.
    if (partIndex >= points.PartCount()) return true;
    for (const vtkIdType* p = points.Begin(partIndex); going && p != points.End(partIndex); ++p) {
        // Asked before the row is counted, so done is the number of rows before this one. After a
        // cancel the current row is still finished, then the loop ends.
        if (counter % kProgressStep == 0 && progress && !progress(counter, total)) going = false;
        // True at 4095, 8191 and so on, once in 4096 rows, which keeps the cost of the call out of
        // the ordinary row.
        if ((counter & 4095) == 4095 && answering && !answering()) going = false;
        // Counted before the row is written, so the first ID of a section is 1.
        ++counter;
        double xyz[3];
        points.Coordinates(*p, xyz);
        // One reservation covers the longest possible row, so the pieces below write without
        // checking for room.
        char* row = out.Reserve(maxBytes);
        for (const RowPiece& piece : pieces) {
            switch (piece.kind) {
                case RowPiece::Bytes:
                    // A few bytes a row: a loop costs less than the library call.
                    for (const char *c = bytes.data() + piece.offset, *e = c + piece.size; c < e; ++c)
                        *row++ = *c;
                    break;
                case RowPiece::Id:
                    row = piece.format->integer.WriteCount(row, counter);
                    break;
                default:
                    row = piece.format->real.Write(row, xyz[piece.kind - RowPiece::X]);
                    break;
            }
        }
        out.Commit(row);
        // A failure shows up at the latest when the next block goes out; stopping then spares
        // formatting the remaining points.
        if (out.Failed()) return false;
    }
    return going && !out.Failed();
}

}  // namespace

// Writes the rows of a single part and parses the values lines anew on each call. The caller owns
// counter and passes the same one again to number several parts in one run. There is no answering
// callback, so a cancel can come only from progress.
bool WriteExportPointRows(AnalysisOutput& out, const ExportLines& valuesLines, const AnalysisPoints& points,
                          size_t partIndex, wxPropertyGrid* partGrid, uint64_t& counter,
                          const ExportProgress& progress, ReaderReporter& reporter) {
    platform::CNumericLocale numbers;
    std::vector<std::vector<RowField>> fields;
    if (!CompileRowFields(valuesLines, fields, reporter)) return false;
    return WriteRows(out, fields, points, partIndex, partGrid, counter, progress, {});
}

// Stopped means that an error ended the writing, Cancelled that a callback returned false. In both
// cases the output holds only a part of the data.
AnalysisWriteResult WriteAnalysisData(AnalysisOutput& out, const ExportTemplate& exportTemplate,
                                      wxPropertyGrid* exportGrid, int32_t objectCount, double pointSize,
                                      const AnalysisPoints& points, const std::vector<wxPropertyGrid*>& grids,
                                      const ExportProgress& progress, ReaderReporter& reporter,
                                      const ExportAnswering& answering) {
    platform::CNumericLocale numbers;
    const uint64_t pointCount = points.PointCount();
    auto lines = [&](const char* category, const ExportLines& list) {
        return WriteExportLines(out, exportGrid, category, list, objectCount, pointCount, pointSize,
                                reporter);
    };
    if (!lines("Header", exportTemplate.headerLines)) return AnalysisWriteResult::Stopped;
    for (const ExportModelSection& section : exportTemplate.modelSections) {
        // Each section writes all the points again, so numbering and progress start over with it.
        uint64_t counter = 0;
        if (!lines("Header", section.headerLines)) return AnalysisWriteResult::Stopped;
        std::vector<std::vector<RowField>> fields;
        // Compiled once for all parts of the section. The pieces point into these fields, which
        // therefore live until its last part is written.
        if (!CompileRowFields(section.valuesLines, fields, reporter)) return AnalysisWriteResult::Stopped;
        // The position in grids is the part's index, so their order must match the labels in the
        // cloud.
        for (size_t i = 0; i < grids.size(); ++i)
            if (!WriteRows(out, fields, points, i, grids[i], counter, progress, answering))
                return out.Failed() ? AnalysisWriteResult::Stopped : AnalysisWriteResult::Cancelled;
        if (!lines("Trailer", section.trailerLines)) return AnalysisWriteResult::Stopped;
    }
    if (!lines("Trailer", exportTemplate.trailerLines)) return AnalysisWriteResult::Stopped;
    // The last bytes may still be in out's block, so the file is complete only after the caller's
    // Flush succeeds.
    return AnalysisWriteResult::Written;
}
