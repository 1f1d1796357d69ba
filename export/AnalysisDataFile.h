#pragma once

// The plain analysis data file: the template's header lines, then for every model section its header
// lines, the value rows of every point of every part and its trailer lines, and last the template's
// trailer lines. Values come from the template, the export dialog's grid (properties named
// "<category>.<field>"), the part grids (bare field names), the points and three computed values
// ("NObjects", "NPoints", "PointSize"). Numbers are written with "." whatever the user's language, text
// as UTF-8, lines end in LF.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include <vtkSmartPointer.h>
#include <wx/string.h>

#include "export/ExportTemplate.h"
#include "scene/LabelFormat.h"

class vtkDataArray;
class vtkPolyData;
class ReaderReporter;
class wxPGProperty;
class wxPropertyGrid;

namespace platform {
class FileReplacement;
}

// The output of one export: a 1 MiB block in front of a C stream or of the new file that replaces the
// chosen one once complete. The first failed write is kept with its error number, and nothing is
// written after it.
class AnalysisOutput {
  public:
    static constexpr size_t kBlockBytes = size_t(1) << 20;

    explicit AnalysisOutput(std::FILE* file);
    explicit AnalysisOutput(platform::FileReplacement& file);
    AnalysisOutput(const AnalysisOutput&) = delete;
    AnalysisOutput& operator=(const AnalysisOutput&) = delete;

    // At least size bytes free at the returned place; Commit tells where the writing ended.
    char* Reserve(size_t size);
    void Commit(char* end) { used_ = static_cast<size_t>(end - block_.data()); }
    void Append(std::string_view bytes);
    // The block and the stream's own buffer to the file; false once any write failed.
    bool Flush();
    bool Failed() const { return error_ != 0; }
    int Error() const { return error_; }

  private:
    void WriteBlock();
    // Writes bytes to the file; false (with the error kept) when that failed.
    bool Put(const char* data, size_t size);

    std::FILE* file_ = nullptr;
    platform::FileReplacement* replacement_ = nullptr;
    std::vector<char> block_;
    size_t used_ = 0;
    int error_ = 0;
};

// Where a field's format is used: in a template or section line, or in a values row.
enum class ExportFieldPlace { Line, Row };

// The value a field's format receives at the place. False for a "file" field of a line, which copies
// a file and prints nothing through its format.
bool ExportFieldFormatKind(const ExportField& field, ExportFieldPlace place, FormatValueKind* kind);

// Every format of the template checked against its value before anything is written: false after an
// error that names the first field that does not fit and its format.
bool CheckExportFormats(const ExportTemplate& exportTemplate, ReaderReporter& reporter);

// The text the writers take from a property: "1" or "0" for a bool, the number of the chosen entry for
// a choice (its label looked up among the choices, 2147483647 when it is none of them), a real with ".",
// otherwise the text the grid shows.
wxString ExportPropertyText(const wxPGProperty* property);

// Writes one list of template lines, the category naming their properties in the export grid ("Header"
// or "Trailer"). After an unknown computed value, a missing property or a file that cannot be copied
// (each reported as the reporter's error) the field writes "0" by its type, the rest of its
// line is skipped, every later line of the list is written empty, and the result is false. False too
// once the output has failed.
bool WriteExportLines(AnalysisOutput& out, wxPropertyGrid* exportGrid, const wxString& category,
                      const ExportLines& lines, int32_t objectCount, uint64_t pointCount, double pointSize,
                      ReaderReporter& reporter);

// The points of a cloud by part: the low 16 bits of a point's "SceneIndex" value name its part (the
// high 16 bits its kind). Sorted once, so every part's rows cost only its own points; within a part the
// points keep their order. Points whose part is not below the part count are left out.
class AnalysisPoints {
  public:
    AnalysisPoints(vtkPolyData* cloud, size_t partCount);

    uint64_t PointCount() const { return pointCount_; }
    size_t PartCount() const { return start_.size() - 1; }
    const vtkIdType* Begin(size_t part) const { return order_.data() + start_[part]; }
    const vtkIdType* End(size_t part) const { return order_.data() + start_[part + 1]; }
    void Coordinates(vtkIdType point, double xyz[3]) const;

  private:
    vtkSmartPointer<vtkPolyData> cloud_;
    const float* floats_ = nullptr;
    const double* doubles_ = nullptr;
    uint64_t pointCount_ = 0;
    std::vector<vtkIdType> order_;
    std::vector<size_t> start_;
};

// Called with the points written so far and the cloud's point count when the count reaches a
// multiple of 100000 (0 included); false cancels the export after the current point's rows.
using ExportProgress = std::function<bool(uint64_t written, uint64_t total)>;
// Called every 4096 points in between, so that a progress dialog answers however long the rows of a
// point are (it answers when that is due); false cancels as the progress's false does.
using ExportAnswering = std::function<bool()>;

// Writes the value rows of one part's points for one section: one line per values line and point.
// The counter numbers the section's points from 1 ("ID") and is advanced. False after a cancel or a
// failed output, or after the error of a format that does not fit.
bool WriteExportPointRows(AnalysisOutput& out, const ExportLines& valuesLines, const AnalysisPoints& points,
                          size_t partIndex, wxPropertyGrid* partGrid, uint64_t& counter,
                          const ExportProgress& progress, ReaderReporter& reporter);

enum class AnalysisWriteResult { Written, Stopped, Cancelled };

// The whole file for a cloud and its part grids (one per part index), through the template. Stopped
// after a reported field error or a failed output (the caller reports that), Cancelled after the
// progress or answering said so.
AnalysisWriteResult WriteAnalysisData(AnalysisOutput& out, const ExportTemplate& exportTemplate,
                                      wxPropertyGrid* exportGrid, int32_t objectCount, double pointSize,
                                      const AnalysisPoints& points, const std::vector<wxPropertyGrid*>& grids,
                                      const ExportProgress& progress, ReaderReporter& reporter,
                                      const ExportAnswering& answering = {});
