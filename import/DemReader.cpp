// DEM elevation grids as terrain surfaces.
#include "import/DemReader.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include <vtkDataSetSurfaceFilter.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkInformation.h>
#include <vtkInformationVector.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkStreamingDemandDrivenPipeline.h>
#include <vtkWarpScalar.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "base/Helpers.h"
#include "import/ReaderDispatch.h"
#include "import/Readers.h"
#include "import/VtkDataConversion.h"
#include "import/VtkReaderProgress.h"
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

// Reads the next fixed-width field after optional blanks, as VTK's own reader does with fscanf.
bool ReadField(FILE* file, const char* format, void* value) {
    return std::fscanf(file, format, value) == 1;
}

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

bool BoundedDemReader::ReadBoundedProfiles(float* grid, float lowest, std::string& reason) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(FileName, "rb"));
    if (!file || std::fseek(file.get(), ProfileSeekOffset, SEEK_SET) != 0) {
        reason = "the file cannot be opened";
        return false;
    }
    const int columns = NumberOfColumns, rows = NumberOfRows;
    const double zResolution = SpatialResolution[2];
    const double metres = ElevationUnitOfMeasure == 1 ? kMetresPerFoot : 1.0;
    for (int column = 0; column < columns; ++column) {
        int row = 0, profileColumn = 0, count = 0, width = 0;
        // The x and y of the first point, the local datum, the profile's lowest and highest height.
        char text[5][25] = {};
        bool ok = ReadField(file.get(), "%6d", &row) && ReadField(file.get(), "%6d", &profileColumn) &&
                  ReadField(file.get(), "%6d", &count) && ReadField(file.get(), "%6d", &width);
        for (int i = 0; ok && i < 5; ++i) ok = ReadField(file.get(), "%24s", text[i]);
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
            if (!ReadField(file.get(), "%6d", &elevation)) {
                reason = "the file ends inside a profile";
                return false;
            }
            if (elevation == kVoidElevation) {
                *at = lowest;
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
        vtkErrorMacro("out of memory");
        return 0;
    }
    output->GetPointData()->GetScalars()->SetName("Elevation");
    // The lowest height of the A record in the file's units: VTK's bounds take a foot for 0.305 m.
    char record[kRecordBytes];
    std::string reason = ReadARecord(FileName, record);
    const double lowest = reason.empty() ? FieldValue(record, 738, 24) : NAN;
    if (!std::isfinite(lowest)) {
        vtkErrorMacro(<< (reason.empty() ? std::string("damaged A record") : reason));
        return 0;
    }
    const float lowestMetres = float(lowest * (ElevationUnitOfMeasure == 1 ? kMetresPerFoot : 1.0));
    if (!std::isfinite(lowestMetres)) {
        vtkErrorMacro("the lowest height lies out of range");
        return 0;
    }
    std::fill(grid, grid + columns * rows, lowestMetres);
    if (!ReadBoundedProfiles(grid, lowestMetres, reason)) {
        output->Initialize();
        vtkErrorMacro(<< reason);
        return 0;
    }
    return 1;
}

namespace {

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

    vtkNew<BoundedDemReader> reader;
    reader->SetFileName(path.c_str());
    {
        VtkReaderProgress progress(reporter, !context.inThread, fileName, reader);
        VtkErrorWatch watch(reader);
        reader->Update();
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

    vtkNew<vtkDataSetSurfaceFilter> surface;
    surface->SetInputConnection(reader->GetOutputPort(0));
    surface->Update();
    vtkNew<vtkWarpScalar> warp;
    warp->SetInputConnection(surface->GetOutputPort(0));
    warp->SetScaleFactor(1.0);
    warp->UseNormalOff();
    warp->Update();
    vtkPolyData* terrain = warp->GetPolyDataOutput();
    if (!terrain || terrain->GetNumberOfPoints() == 0) return unreadable("the file holds no elevations");
    object->InitFromPointSet(terrain);
    object->isShape = true;
    object->shapeKind = "Object";

    vtkPointSet* data = object->dataSet;
    const vtkIdType count = data->GetNumberOfPoints();
    vtkNew<vtkFloatArray> elevation;
    elevation->SetName("Elevation");
    elevation->SetNumberOfTuples(count);
    for (vtkIdType i = 0; i < count; ++i) elevation->SetValue(i, float(data->GetPoint(i)[2]));
    data->GetPointData()->RemoveArray("Elevation");
    data->GetPointData()->AddArray(elevation);
    FieldInfo* field = context.profile
                           ? context.profile->CreateFieldInfo("Elevation", "float")
                           : new FieldInfo("Elevation", "float", false, "_defaultScalarColors", "Other");
    field->scalarBarLabelFormat = "-7.1f";
    if (FieldInfo* old = object->FindField("Elevation")) {
        object->fieldTable->erase(old->name);
        delete old;
    }
    object->fieldTable->emplace("Elevation", field);

    objects.push_back(object);
    reporter.Log(wxString::Format(_("Loaded %s points, %s errors detected."), FormatCount(object->pointCount),
                                  FormatCount(0)));
    const float* resolution = reader->GetSpatialResolution();
    reporter.Log(wxString::Format(_("Spatial resolution=(%g, %g, %g)."), double(resolution[0]),
                                  double(resolution[1]), double(resolution[2])));
    if (!context.inThread) reporter.Yield();
    return true;
}

}  // namespace

bool ReadDemFile(ReaderContext& context, const wxString& fileName, SceneDataList& objects) {
    objects.clear();
    wxString reason;
    try {
        if (ReadDem(context, fileName, objects)) return true;
        objects.clear();
        return false;
    } catch (const std::exception& e) {
        reason = wxString::FromUTF8(e.what());
    } catch (...) {
        reason = "Exception";
    }
    objects.clear();
    context.reporter.Error(wxString::Format(_("Loading of '%s' failed: %s."), fileName, reason));
    return false;
}
