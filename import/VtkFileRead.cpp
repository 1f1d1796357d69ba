#include "import/VtkFileRead.h"

#include <cstring>
#include <string>

#include <unistd.h>

#include <vtkAbstractPolyDataReader.h>
#include <vtkCallbackCommand.h>
#include <vtkCellData.h>
#include <vtkCommand.h>
#include <vtkDataArray.h>
#include <vtkGenericDataObjectReader.h>
#include <vtkInformation.h>
#include <vtkNew.h>
#include <vtkOBJReader.h>
#include <vtkObjectFactory.h>
#include <vtkPLYReader.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <vtkStreamingDemandDrivenPipeline.h>
#include <vtkStructuredGridReader.h>
#include <vtkXMLGenericDataObjectReader.h>
#include <vtkXMLPolyDataReader.h>

#include "import/LsDynaRead.h"
#include "import/VtkDataConversion.h"
#include "import/VtkFileChecks.h"
#include "import/VtkOutputChecks.h"

namespace {

// VTK's structured grid reader looks for the grid's extent by reading every word of the file to its
// end, and takes each word that starts with "field" (a scalar array named "field_t", a word of binary
// values) for field data, which it deletes without looking whether it was read: a null pointer for
// anything but a whole field block. This one stops at the extent and fails on field data it cannot
// read before it; the grid itself is read as VTK reads it.
class StructuredGridLegacyReader : public vtkStructuredGridReader {
  public:
    static StructuredGridLegacyReader* New();
    vtkTypeMacro(StructuredGridLegacyReader, vtkStructuredGridReader);

    int ReadMetaDataSimple(const std::string& fname, vtkInformation* metadata) override {
        char line[256];
        int extent[6] = {0, -1, 0, -1, 0, -1};
        bool found = false, damaged = false;
        if (this->OpenVTKFile(fname.c_str()) && this->ReadHeader(fname.c_str()) && this->ReadString(line) &&
            !std::strncmp(this->LowerCase(line), "dataset", 7) && this->ReadString(line) &&
            !std::strncmp(this->LowerCase(line), "structured_grid", 15)) {
            while (!found && !damaged && this->ReadString(line)) {
                this->LowerCase(line);
                if (!std::strncmp(line, "field", 5)) {
                    vtkFieldData* data = this->ReadFieldData();
                    damaged = !data;
                    if (data) data->Delete();
                } else if (!std::strncmp(line, "extent", 6)) {
                    found = true;
                    for (int& value : extent) found = found && this->Read(&value);
                    damaged = !found;
                } else if (!std::strncmp(line, "dimensions", 10)) {
                    int dimensions[3];
                    found =
                        this->Read(dimensions) && this->Read(dimensions + 1) && this->Read(dimensions + 2);
                    damaged = !found;
                    for (int axis = 0; found && axis < 3; ++axis) extent[2 * axis + 1] = dimensions[axis] - 1;
                }
            }
        }
        this->CloseVTKFile();
        if (damaged) {
            vtkErrorMacro(<< "Error reading the grid's extent or the field data before it");
            return 0;
        }
        if (found) metadata->Set(vtkStreamingDemandDrivenPipeline::WHOLE_EXTENT(), extent, 6);
        return 1;
    }

  protected:
    StructuredGridLegacyReader() = default;
    ~StructuredGridLegacyReader() override = default;
};
vtkStandardNewMacro(StructuredGridLegacyReader);

// VTK's XML poly-data reader with each large array read straight into a memory file of its own, so
// that the reply hands the memory over rather than a copy of it (PlaceArrayInMemoryFile).
class PolyDataReaderIntoMemoryFiles : public vtkXMLPolyDataReader {
  public:
    static PolyDataReaderIntoMemoryFiles* New();
    vtkTypeMacro(PolyDataReaderIntoMemoryFiles, vtkXMLPolyDataReader);

  protected:
    PolyDataReaderIntoMemoryFiles() = default;
    ~PolyDataReaderIntoMemoryFiles() override = default;

    int ReadArrayValues(vtkXMLDataElement* element, vtkIdType arrayIndex, vtkAbstractArray* array,
                        vtkIdType startIndex, vtkIdType numValues, FieldType type) override {
        // Only an array read whole in one go: its values are not there yet.
        auto* data = vtkDataArray::SafeDownCast(array);
        if (data && arrayIndex == 0 && numValues == data->GetNumberOfValues() &&
            uint64_t(numValues) * uint64_t(data->GetDataTypeSize()) >= kOwnMemoryFileBytes)
            PlaceArrayInMemoryFile(data);
        return vtkXMLPolyDataReader::ReadArrayValues(element, arrayIndex, array, startIndex, numValues, type);
    }
};
vtkStandardNewMacro(PolyDataReaderIntoMemoryFiles);

// The VTK reader the file goes to, with the settings of its kind.
vtkSmartPointer<vtkAlgorithm> NewVtkReader(const std::string& path, bool legacy, const std::string& kind) {
    if (legacy && kind == "structured_grid") {
        auto reader = vtkSmartPointer<StructuredGridLegacyReader>::New();
        reader->SetFileName(path.c_str());
        reader->ReadAllScalarsOn();
        reader->ReadAllFieldsOn();
        return reader;
    }
    if (legacy) {
        auto reader = vtkSmartPointer<vtkGenericDataObjectReader>::New();
        reader->SetFileName(path.c_str());
        reader->ReadAllScalarsOn();
        reader->ReadAllFieldsOn();
        return reader;
    }
    // Poly data goes to the poly-data reader itself: the generic reader keeps the reader it makes
    // inside, and with it a second reference to every array of the output.
    if (kind == "PolyData") {
        auto reader = vtkSmartPointer<PolyDataReaderIntoMemoryFiles>::New();
        reader->SetFileName(path.c_str());
        return reader;
    }
    auto reader = vtkSmartPointer<vtkXMLGenericDataObjectReader>::New();
    reader->SetFileName(path.c_str());
    return reader;
}

vtkSmartPointer<vtkAlgorithm> NewMeshReader(VtkReadFormat format, const std::string& path) {
    vtkSmartPointer<vtkAbstractPolyDataReader> reader;
    if (format == VtkReadFormat::Obj)
        reader = vtkSmartPointer<vtkOBJReader>::New();
    else if (format == VtkReadFormat::Ply)
        reader = vtkSmartPointer<vtkPLYReader>::New();
    else
        reader = vtkSmartPointer<vtkSTLReader>::New();
    reader->SetFileName(path.c_str());
    return reader;
}

// Passes VTK's progress on; stops the algorithm when the receiver answers false.
class ProgressRelay {
  public:
    ProgressRelay(vtkAlgorithm* algorithm, const std::function<bool(double)>& progress)
        : algorithm_(algorithm), progress_(progress) {
        if (!progress_) return;
        vtkNew<vtkCallbackCommand> command;
        command->SetCallback(&ProgressRelay::OnProgress);
        command->SetClientData(this);
        tag_ = algorithm_->AddObserver(vtkCommand::ProgressEvent, command, 0.0f);
    }
    ~ProgressRelay() {
        if (progress_) algorithm_->RemoveObserver(tag_);
    }
    ProgressRelay(const ProgressRelay&) = delete;
    ProgressRelay& operator=(const ProgressRelay&) = delete;

  private:
    static void OnProgress(vtkObject* caller, unsigned long, void* clientData, void* callData) {
        auto* self = static_cast<ProgressRelay*>(clientData);
        const double fraction = callData ? *static_cast<double*>(callData) : 0.0;
        if (!self->progress_(fraction))
            if (auto* algorithm = vtkAlgorithm::SafeDownCast(caller)) algorithm->SetAbortExecute(1);
    }

    vtkAlgorithm* algorithm_;
    const std::function<bool(double)>& progress_;
    unsigned long tag_ = 0;
};

// VTK's OBJ reader leaves normals or texture coordinates with fewer tuples than points when the file
// has such lines but its faces do not use them, with more when the file has more such lines than
// vertices, and group ids with fewer tuples than cells when a group holds only lines or points;
// anything that reads them per point or per cell (colouring, the filters that copy attributes) would
// run past their end, and a longer array would make fields of values that belong to no point. They
// carry nothing usable and are dropped, whichever reader made them.
void DropMisfitArrays(vtkDataSetAttributes* attributes, vtkIdType needed) {
    for (int i = attributes->GetNumberOfArrays() - 1; i >= 0; --i) {
        vtkAbstractArray* array = attributes->GetAbstractArray(i);
        if (array && array->GetNumberOfTuples() != needed) attributes->RemoveArray(i);
    }
}

VtkReadResult ReadData(const VtkReadRequest& request, const std::function<bool(double)>& progress) {
    const bool legacy = request.format == VtkReadFormat::Legacy;
    vtkSmartPointer<vtkAlgorithm> reader = NewVtkReader(request.path, legacy, request.dataKind);
    ProgressRelay relay(reader, progress);
    VtkErrorWatch watch(reader);
    reader->Update();
    vtkDataObject* output = reader->GetOutputDataObject(0);
    std::string reason;
    if (const unsigned long code = reader->GetErrorCode(); code != 0)
        return FailedVtkRead(VtkReadResult::Outcome::ErrorCode, std::string(), code);
    // The generic readers leave the error code clear when the reader they create inside fails on
    // damaged data; what that reader reported is the reason.
    if (legacy ? watch.HasReadFailure() : watch.HasError())
        return FailedVtkRead(VtkReadResult::Outcome::ReadFailure, watch.ReadFailure());
    // The surface filter reads past the points on such cells.
    if (!CheckCellPointIds(output, reason)) return FailedVtkRead(VtkReadResult::Outcome::Refused, reason);
    // Arrays shorter than the points and cells they belong to would be read past their end, and longer
    // ones would count points the object does not have.
    if (!CheckVtkDataObject(output, reason)) return FailedVtkRead(VtkReadResult::Outcome::Refused, reason);
    VtkReadResult result;
    result.polyData = ToPolyData(output);
    if (!result.polyData) return FailedVtkRead(VtkReadResult::Outcome::Refused, kUnsupportedStructure);
    result.outcome = VtkReadResult::Outcome::Read;
    return result;
}

// A descriptor closed when it goes.
struct ClosedAtEnd {
    int fd = -1;
    ~ClosedAtEnd() {
        if (fd >= 0) close(fd);
    }
};

VtkReadResult ReadMesh(const VtkReadRequest& request, const std::function<bool(double)>& progress) {
    // VTK's OBJ reader leaves out the faces without normals of a file whose other faces name theirs:
    // it reads a copy in which every face names one.
    const bool fillNormals =
        request.format == VtkReadFormat::Obj && request.dataKind == kObjFacesWithoutNormals;
    ClosedAtEnd copy;
    std::string path = request.path;
    if (fillNormals && !ObjWithEveryFaceNormal(request.path, copy.fd, path))
        return FailedVtkRead(VtkReadResult::Outcome::ReadFailure, "the file cannot be read");
    vtkSmartPointer<vtkAlgorithm> reader = NewMeshReader(request.format, path);
    ProgressRelay relay(reader, progress);
    VtkErrorWatch watch(reader);
    reader->Update();
    if (const unsigned long code = reader->GetErrorCode(); code != 0)
        return FailedVtkRead(VtkReadResult::Outcome::ErrorCode, std::string(), code);
    // A file VTK could not parse (a missing OBJ file, a text STL that breaks off, another format's
    // content) gives an error but no error code; a warning (faces skipped, texture coordinates that do
    // not match the faces) means part of the file was not read.
    if (watch.HasError() || !watch.FirstWarning().empty())
        return FailedVtkRead(VtkReadResult::Outcome::ReadFailure,
                             watch.HasError() ? watch.FirstError() : watch.FirstWarning());
    vtkPolyData* output = vtkPolyData::SafeDownCast(reader->GetOutputDataObject(0));
    std::string reason;
    if (!CheckCellPointIds(output, reason)) return FailedVtkRead(VtkReadResult::Outcome::Refused, reason);
    DropMisfitArrays(output->GetPointData(), output->GetNumberOfPoints());
    DropMisfitArrays(output->GetCellData(), output->GetNumberOfCells());
    if (fillNormals) ObjFaceNormalsForZeroNormals(output);
    VtkReadResult result;
    result.polyData = output;
    result.outcome = VtkReadResult::Outcome::Read;
    return result;
}

}  // namespace

VtkReadResult ReadVtkFormatFile(const VtkReadRequest& request, const std::function<bool(double)>& progress) {
    try {
        const bool data = request.format == VtkReadFormat::Legacy || request.format == VtkReadFormat::Xml;
        return data ? ReadData(request, progress) : ReadMesh(request, progress);
    } catch (...) {
        return FailedVtkReadOfException();
    }
}

void ServeVtkReadRequest(const VtkReadRequest& request, const std::function<bool(double)>& progress,
                         const std::function<bool(VtkReadResult&)>& reply) {
    if (request.format == VtkReadFormat::D3plot) {
        ReadLsDynaStates(request, reply);
        return;
    }
    VtkReadResult result = ReadVtkFormatFile(request, progress);
    reply(result);
}
