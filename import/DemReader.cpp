// DEM elevation grids as terrain surfaces.
#include "import/DemReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <type_traits>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkInformation.h>
#include <vtkInformationVector.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkStreamingDemandDrivenPipeline.h>
#include <vtkSMPTools.h>
#include <vtkTypeInt32Array.h>
#include <vtkTypeInt64Array.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "base/Helpers.h"
#include "import/ReaderDispatch.h"
#include "import/Readers.h"
#include "import/VtkDataConversion.h"
#include "import/VtkReaderProgress.h"
#include "platform/LargeArrays.h"
#include "platform/MachineMemory.h"
#include "scene/Profile.h"
#include "scene/SceneData.h"

vtkStandardNewMacro(BoundedDemReader);

namespace {

constexpr long kRecordBytes = 1024;
constexpr int kVoidElevation = -32767;
constexpr double kMetresPerFoot = 0.3048;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// A fixed-width field of the A record as a number; Fortran's "D" exponent is read as "E".
double FieldValue(const char* record, size_t offset, size_t width) {
    std::string text(record + offset, width);
    for (char& c : text)
        if (c == 'D' || c == 'd') c = 'E';
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() ? NAN : value;
}

// The profiles' fields read in order, as VTK's own reader reads them with fscanf's "%6d" and "%24s":
// blanks skipped, then at most that many characters. fscanf per field took most of the read of a
// large grid; this reads the file in blocks.
class FieldCursor {
  public:
    explicit FieldCursor(FILE* file) : file_(file) {}

    // "%6d": an optional sign and at least one digit, at most width characters in all.
    bool Int(int width, int& value) {
        if (!SkipBlanks()) return false;
        bool negative = false;
        int used = 0;
        if (Peek() == '-' || Peek() == '+') {
            negative = Peek() == '-';
            ++at_;
            ++used;
        }
        long number = 0;
        int digits = 0;
        for (; used < width && Available() && Peek() >= '0' && Peek() <= '9'; ++used, ++digits, ++at_)
            number = number * 10 + (Peek() - '0');
        if (digits == 0) return false;
        value = int(negative ? -number : number);
        return true;
    }

    // "%24s": at most width characters up to the next blank; text holds width + 1.
    bool Word(int width, char* text) {
        if (!SkipBlanks()) return false;
        int used = 0;
        for (; used < width && Available() && !Blank(Peek()); ++used, ++at_) text[used] = char(Peek());
        text[used] = '\0';
        return true;
    }

  private:
    static bool Blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    int Peek() const { return static_cast<unsigned char>(buffer_[at_]); }
    // True when a character is at hand, reading the next block when needed.
    bool Available() {
        if (at_ < size_) return true;
        size_ = std::fread(buffer_, 1, sizeof buffer_, file_);
        at_ = 0;
        return size_ > 0;
    }
    bool SkipBlanks() {
        while (Available() && Blank(Peek())) ++at_;
        return Available();
    }

    FILE* file_;
    char buffer_[1 << 16];
    size_t at_ = 0, size_ = 0;
};

// The A record, the first 1024 bytes of the file; the reason when it cannot be read.
std::string ReadARecord(const std::string& path, char (&record)[kRecordBytes]) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return "the file cannot be opened";
    if (std::fread(record, 1, sizeof record, file.get()) != sizeof record) return "the file is cut short";
    return std::string();
}

}  // namespace

BoundedDemReader::BoundedDemReader() {
    SetElevationReferenceToSeaLevel();
}

std::string CheckDemHeader(const std::string& path) {
    char record[kRecordBytes];
    if (std::string problem = ReadARecord(path, record); !problem.empty()) return problem;
    // The four corners (x, y) from byte 546 and the x and y resolution from byte 816.
    for (int i = 0; i < 8; ++i)
        if (!std::isfinite(FieldValue(record, 546 + 24 * size_t(i), 24))) return "damaged A record";
    for (int i = 0; i < 2; ++i) {
        const double resolution = FieldValue(record, 816 + 12 * size_t(i), 12);
        if (!std::isfinite(resolution) || resolution <= 0) return "damaged A record";
    }
    return std::string();
}

bool BoundedDemReader::ReadBoundedProfiles(float* grid, std::string& reason) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(FileName, "rb"));
    if (!file || std::fseek(file.get(), ProfileSeekOffset, SEEK_SET) != 0) {
        reason = "the file cannot be opened";
        return false;
    }
    auto cursor = std::make_unique<FieldCursor>(file.get());
    const int columns = NumberOfColumns, rows = NumberOfRows;
    const double zResolution = SpatialResolution[2];
    const double metres = ElevationUnitOfMeasure == 1 ? kMetresPerFoot : 1.0;
    for (int column = 0; column < columns; ++column) {
        int row = 0, profileColumn = 0, count = 0, width = 0;
        // The x and y of the first point, the local datum, the profile's lowest and highest height.
        char text[5][25] = {};
        bool ok = cursor->Int(6, row) && cursor->Int(6, profileColumn) && cursor->Int(6, count) &&
                  cursor->Int(6, width);
        for (int i = 0; ok && i < 5; ++i) ok = cursor->Word(24, text[i]);
        if (!ok) {
            reason = "the file ends inside a profile";
            return false;
        }
        const double datum = FieldValue(text[2], 0, std::strlen(text[2]));
        if (!std::isfinite(datum)) {
            reason = "a profile's local datum is not a number";
            return false;
        }
        if (profileColumn < 1 || profileColumn > columns || row < 1 || count < 0 ||
            count > rows - (row - 1)) {
            reason = "a profile lies outside the grid";
            return false;
        }
        float* at = grid + (profileColumn - 1) + vtkIdType(row - 1) * columns;
        for (int i = 0; i < count; ++i, at += columns) {
            int elevation = 0;
            if (!cursor->Int(6, elevation)) {
                reason = "the file ends inside a profile";
                return false;
            }
            if (elevation == kVoidElevation) {
                *at = NAN;
                continue;
            }
            *at = float((datum + elevation * zResolution) * metres);
            if (!std::isfinite(*at)) {
                reason = "a height lies out of range";
                return false;
            }
        }
        UpdateProgress(double(column + 1) / columns);
        if (GetAbortExecute()) break;
    }
    return true;
}

int BoundedDemReader::RequestData(vtkInformation*, vtkInformationVector**,
                                  vtkInformationVector* outputVector) {
    vtkInformation* info = outputVector->GetInformationObject(0);
    vtkImageData* output = vtkImageData::GetData(info);
    if (!output || !FileName) return 0;
    int extent[6];
    info->Get(vtkStreamingDemandDrivenPipeline::WHOLE_EXTENT(), extent);
    const vtkIdType columns = vtkIdType(extent[1]) - extent[0] + 1,
                    rows = vtkIdType(extent[3]) - extent[2] + 1;
    struct stat status {};
    // Every grid point not given by a profile is filled; a grid with more points than the file has
    // bytes is a damaged header, not terrain.
    if (columns != NumberOfColumns || rows != NumberOfRows || columns <= 0 || rows <= 0 ||
        stat(FileName, &status) != 0 || columns * rows > vtkIdType(status.st_size)) {
        vtkErrorMacro("the grid size does not fit the file");
        return 0;
    }
    output->SetExtent(extent);
    output->SetOrigin(info->Get(vtkDataObject::ORIGIN()));
    output->SetSpacing(info->Get(vtkDataObject::SPACING()));
    output->AllocateScalars(VTK_FLOAT, 1);
    auto* grid = static_cast<float*>(output->GetScalarPointer());
    if (!grid) {
        missingBytes_ = uint64_t(columns) * uint64_t(rows) * sizeof(float);
        vtkErrorMacro("out of memory");
        return 0;
    }
    output->GetPointData()->GetScalars()->SetName("Elevation");
    // Points that no profile gives are missing, as void ones are.
    std::fill(grid, grid + columns * rows, NAN);
    std::string reason;
    if (!ReadBoundedProfiles(grid, reason)) {
        output->Initialize();
        vtkErrorMacro(<< reason);
        return 0;
    }
    return 1;
}

namespace {

// The terrain of the grid: the surface that VTK's surface filter and a warp by the heights (scale 1)
// make of it, built in one pass: the filter and the warp held the points twice in doubles and the
// cells in 64-bit ids, three times the memory of the result. Points run column by column (x outer, y
// inner) as the filter gives them, at their heights in 32-bit floats, and carry the heights as
// "Elevation". Each of the filter's quads is two triangles of a strip: one strip runs up each column
// of grid cells, (i, j), (i + 1, j), (i, j + 1), (i + 1, j + 1) and on, with the quads' orientation.
// A strip takes two ids a grid cell where a quad took five: the terrain holds about two thirds of
// the memory it held as quads. A missing height (NaN) has its point kept, at NaN, but no triangle
// uses it: the strip stops before the grid cell and starts again after it, and the surface has a
// hole there. The grid's own heights go as soon as the points hold them.
vtkSmartPointer<vtkPolyData> TerrainSurface(vtkImageData* grid) {
    vtkDataArray* heights = grid ? grid->GetPointData()->GetScalars() : nullptr;
    if (!heights || heights->GetDataType() != VTK_FLOAT) return nullptr;
    int dims[3];
    grid->GetDimensions(dims);
    const vtkIdType nx = dims[0], ny = dims[1];
    if (nx <= 0 || ny <= 0 || dims[2] != 1) return nullptr;
    const float* z = static_cast<vtkFloatArray*>(heights)->GetPointer(0);
    double origin[3], spacing[3];
    grid->GetOrigin(origin);
    grid->GetSpacing(spacing);

    const vtkIdType count = nx * ny;
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    platform::SetLargeTupleCountOrThrow(points->GetData(), count);
    float* xyz = static_cast<vtkFloatArray*>(points->GetData())->GetPointer(0);
    vtkNew<vtkFloatArray> elevation;
    elevation->SetName("Elevation");
    platform::SetLargeTupleCountOrThrow(elevation, count);
    float* values = elevation->GetPointer(0);
    vtkSMPTools::For(0, nx, [&](vtkIdType begin, vtkIdType end) {
        for (vtkIdType i = begin; i < end; ++i) {
            const float x = float(origin[0] + double(i) * spacing[0]);
            for (vtkIdType j = 0; j < ny; ++j) {
                const vtkIdType id = i * ny + j;
                const float height = z[i + j * nx];
                xyz[3 * id] = x;
                xyz[3 * id + 1] = float(origin[1] + double(j) * spacing[1]);
                xyz[3 * id + 2] = height;
                values[id] = height;
            }
        }
    });
    grid->ReleaseData();

    // Grid cell (i, j) has its corners at the points (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1).
    auto usable = [&](vtkIdType i, vtkIdType j) {
        return std::isfinite(values[i * ny + j]) && std::isfinite(values[(i + 1) * ny + j]) &&
               std::isfinite(values[(i + 1) * ny + j + 1]) && std::isfinite(values[i * ny + j + 1]);
    };
    // Calls strip(i, first, last) for every run of usable grid cells (i, first) to (i, last).
    auto eachRun = [&](auto&& strip) {
        for (vtkIdType i = 0; i + 1 < nx; ++i)
            for (vtkIdType j = 0; j + 1 < ny;) {
                if (!usable(i, j)) {
                    ++j;
                    continue;
                }
                const vtkIdType first = j;
                while (j + 1 < ny && usable(i, j)) ++j;
                strip(i, first, j - 1);
            }
    };
    vtkIdType strips = 0, ids = 0;
    eachRun([&](vtkIdType, vtkIdType first, vtkIdType last) {
        ++strips;
        ids += 2 * (last - first + 2);
    });
    vtkNew<vtkCellArray> cells;
    auto fill = [&](auto* offsets, auto* connectivity) {
        using Id = std::remove_pointer_t<decltype(offsets)>;
        vtkIdType s = 0, at = 0;
        eachRun([&](vtkIdType i, vtkIdType first, vtkIdType last) {
            offsets[s++] = Id(at);
            for (vtkIdType j = first; j <= last + 1; ++j) {
                connectivity[at++] = Id(i * ny + j);
                connectivity[at++] = Id((i + 1) * ny + j);
            }
        });
        offsets[s] = Id(at);
    };
    // 32-bit ids while the points allow: half the memory of the cells.
    if (count < vtkIdType(INT32_MAX) && ids < vtkIdType(INT32_MAX)) {
        vtkNew<vtkTypeInt32Array> offsets, connectivity;
        platform::SetLargeTupleCountOrThrow(offsets, strips + 1);
        platform::SetLargeTupleCountOrThrow(connectivity, ids);
        fill(offsets->GetPointer(0), connectivity->GetPointer(0));
        cells->SetData(offsets, connectivity);
    } else {
        vtkNew<vtkTypeInt64Array> offsets, connectivity;
        platform::SetLargeTupleCountOrThrow(offsets, strips + 1);
        platform::SetLargeTupleCountOrThrow(connectivity, ids);
        fill(offsets->GetPointer(0), connectivity->GetPointer(0));
        cells->SetData(offsets, connectivity);
    }

    auto terrain = vtkSmartPointer<vtkPolyData>::New();
    terrain->SetPoints(points);
    terrain->SetStrips(cells);
    terrain->GetPointData()->AddArray(elevation);
    return terrain;
}

bool ReadDem(ReaderContext& context, const wxString& fileName, SceneDataList& objects) {
    ReaderReporter& reporter = context.reporter;
    auto object = std::make_shared<SceneData>(context.scene);
    object->sourceFile = wxFileName(fileName);
    reporter.Log(wxString::Format(_("Loading %s."), fileName));
    if (!context.inThread) reporter.Yield();

    const std::string path = FileSystemPath(fileName);
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        reporter.Error(wxString::Format(_("Loading of '%s' failed: %s."), fileName, "File not found"));
        return false;
    }
    auto unreadable = [&](const std::string& why) {
        reporter.Error(wxString::Format(_("Unable to read '%s': %s."), fileName, wxString::FromUTF8(why)));
        return false;
    };
    if (const std::string problem = CheckDemHeader(path); !problem.empty()) return unreadable(problem);

    auto reader = vtkSmartPointer<BoundedDemReader>::New();
    reader->SetFileName(path.c_str());
    {
        VtkReaderProgress progress(reporter, !context.inThread, fileName, reader);
        VtkErrorWatch watch(reader);
        reader->Update();
        if (reader->MissingBytes() > 0) throw platform::OutOfMemory(reader->MissingBytes());
        if (const unsigned long code = reader->GetErrorCode(); code != 0) {
            reporter.Error(wxString::Format(_("Unable to read '%s': %lu."), fileName, code));
            return false;
        }
        if (watch.HasError()) return unreadable(watch.FirstError());
        // A grid cut short by Cancel is no terrain: the load ends instead.
        if (progress.Cancelled()) {
            context.Abort();
            return false;
        }
    }

    float resolution[3];
    std::copy_n(reader->GetSpatialResolution(), 3, resolution);
    vtkSmartPointer<vtkPolyData> terrain = TerrainSurface(reader->GetOutput());
    reader = nullptr;  // the grid's memory goes before the fields are made
    if (!terrain || terrain->GetNumberOfPoints() == 0) return unreadable("the file holds no elevations");
    object->InitFromPointSet(terrain);
    object->isShape = true;
    object->shapeKind = "Object";

    std::unique_ptr<FieldInfo> field =
        context.profile
            ? context.profile->CreateFieldInfo("Elevation", "float")
            : std::make_unique<FieldInfo>("Elevation", "float", false, "_defaultScalarColors", "Other");
    field->scalarBarLabelFormat = "-7.1f";
    // An entry of another case goes, so that the table names the field as the reader does.
    object->fieldTable->erase("Elevation");
    object->fieldTable->emplace("Elevation", std::move(field));

    objects.push_back(object);
    reporter.Log(wxString::Format(_("Loaded %s points, %s errors detected."), FormatCount(object->pointCount),
                                  FormatCount(0)));
    reporter.Log(wxString::Format(_("Spatial resolution=(%g, %g, %g)."), double(resolution[0]),
                                  double(resolution[1]), double(resolution[2])));
    if (!context.inThread) reporter.Yield();
    return true;
}

}  // namespace

bool ReadDemFile(ReaderContext& context, const wxString& fileName, SceneDataList& objects) {
    objects.clear();
    try {
        if (ReadDem(context, fileName, objects)) return true;
        objects.clear();
        return false;
    } catch (...) {
        objects.clear();
        context.reporter.Error(ReadFailureMessage(fileName));
    }
    return false;
}
