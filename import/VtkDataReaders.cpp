#include "import/VtkDataReaders.h"

#include <cstring>
#include <exception>
#include <string>

#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkFieldData.h>
#include <vtkGenericDataObjectReader.h>
#include <vtkInformation.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkStreamingDemandDrivenPipeline.h>
#include <vtkStructuredGridReader.h>
#include <vtkXMLGenericDataObjectReader.h>
#include <vtkXMLPolyDataReader.h>
#include <wx/intl.h>

#include "base/Helpers.h"
#include "import/MeshReaders.h"
#include "import/ReaderDispatch.h"
#include "import/Readers.h"
#include "import/VtkDataConversion.h"
#include "import/VtkFileChecks.h"
#include "import/VtkLegacyFileCheck.h"
#include "import/VtkXmlFileCheck.h"
#include "import/VtkOutputChecks.h"
#include "import/VtkReaderProgress.h"
#include "scene/FieldInfo.h"
#include "scene/Profile.h"
#include "scene/SceneData.h"

void AddArrayFields(SceneData& object, const std::shared_ptr<Profile>& profile, vtkFieldData* attributes) {
    if (!attributes) return;
    if (!object.fieldTable) object.fieldTable = std::make_unique<FieldInfoMap>();
    // The names are listed first: splitting and renaming change the array list while it is walked.
    for (const std::string& name : NamedArrays(attributes)) {
        vtkAbstractArray* array = attributes->GetAbstractArray(name.c_str());
        if (!array || !vtkDataArray::SafeDownCast(array) || !GetVtkTypeName(array->GetDataType())) continue;
        if (array->GetNumberOfComponents() > 1) {
            SceneData::SplitAttributes(&object, profile, attributes, name, name,
                                       array->GetNumberOfComponents());
            continue;
        }
        const std::string fieldName = CapitalizeFirst(name);
        FieldInfo* field = profile
                               ? profile->CreateFieldInfo(fieldName, "float")
                               : new FieldInfo(fieldName, "float", false, "_defaultScalarColors", "Other");
        if (field->isX || field->isY || field->isZ) {
            delete field;
            continue;
        }
        // A second array of the same field name (case ignored) keeps the first one's descriptor.
        if (!object.fieldTable->emplace(fieldName, field).second) delete field;
        array->SetName(fieldName.c_str());
    }
}

void AdoptVtkPolyData(SceneData& object, const std::shared_ptr<Profile>& profile, vtkPolyData* polyData) {
    object.InitFromPointSet(polyData);
    object.isShape = HasPolygons(polyData);
    AddArrayFields(object, profile, polyData->GetPointData());
    AddArrayFields(object, profile, polyData->GetCellData());
    object.shapeKind = "Object";
}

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

// The VTK reader the file goes to, with the settings of its kind, once the check has passed it.
vtkSmartPointer<vtkAlgorithm> NewVtkReader(const std::string& path, bool legacy, const std::string& type) {
    if (legacy && type == "structured_grid") {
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
    // inside, and with it a second reference to every array of the output, so that the arrays split
    // into fields could not give their memory back as they are split.
    if (type == "PolyData") {
        auto reader = vtkSmartPointer<vtkXMLPolyDataReader>::New();
        reader->SetFileName(path.c_str());
        return reader;
    }
    auto reader = vtkSmartPointer<vtkXMLGenericDataObjectReader>::New();
    reader->SetFileName(path.c_str());
    return reader;
}

bool ReadVtkData(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                 SceneDataList& objects, bool legacy) {
    objects.clear();
    ReaderReporter& reporter = context.reporter;
    wxString reason, message;  // message: a whole text from ReadFailureMessage
    bool succeeded = false;
    try {
        auto object = std::make_shared<SceneData>(context.scene);
        object->sourceFile = wxFileName(fileName);
        object->groupName = groupName;
        reporter.Log(wxString::Format(_("Loading %s."), fileName));
        reporter.Yield();

        // VTK allocates what a header declares before it reads the data, and faults on files cut
        // short: such files are refused before VTK sees them.
        const std::string path = VtkPath(fileName);
        std::string refusal, type;
        if (!(legacy ? CheckVtkLegacyFile(path, refusal, &type) : CheckVtkXmlFile(path, refusal, &type))) {
            reporter.Error(
                wxString::Format(_("Unable to read '%s': %s."), fileName, wxString::FromUTF8(refusal)));
            return false;
        }

        vtkSmartPointer<vtkAlgorithm> reader = NewVtkReader(path, legacy, type);
        vtkSmartPointer<vtkPolyData> polyData;
        {
            VtkReaderProgress progress(reporter, !context.inThread, fileName, reader);
            VtkErrorWatch watch(reader);
            reader->Update();
            const unsigned long code = reader->GetErrorCode();
            if (code != 0) {
                reason = wxString::Format("%lu", code);
            } else if (legacy ? watch.HasReadFailure() : watch.HasError()) {
                // The generic readers leave the error code clear when the reader they create inside
                // fails on damaged data; what that reader reported is the reason.
                reason = wxString::FromUTF8(watch.ReadFailure());
            } else if (std::string idReason; !CheckCellPointIds(reader->GetOutputDataObject(0), idReason)) {
                // The surface filter reads past the points on such cells.
                reporter.Error(wxString::Format(_("Unable to read '%s': %s."), fileName, idReason));
                return false;
            } else if (!CheckVtkDataObject(reader->GetOutputDataObject(0), refusal)) {
                // Arrays shorter than the points and cells they belong to would be read past their end,
                // and longer ones would count points the object does not have.
                reporter.Error(
                    wxString::Format(_("Unable to read '%s': %s."), fileName, wxString::FromUTF8(refusal)));
                return false;
            } else {
                polyData = ToPolyData(reader->GetOutputDataObject(0));
                if (!polyData) {
                    reporter.Error(
                        wxString::Format(_("Unable to read '%s': %s."), fileName, kUnsupportedStructure));
                    return false;
                }
            }
        }
        // The reader lets go of its output: the object is the only one to hold the arrays.
        reader = nullptr;
        if (polyData) {
            AdoptVtkPolyData(*object, context.profile, polyData);
            objects.push_back(object);
            succeeded = true;
            reporter.Log(wxString::Format(_("Loaded %s points, %s errors detected."),
                                          FormatCount(object->pointCount), FormatCount(0)));
            reporter.Yield();
        }
    } catch (...) {
        message = ReadFailureMessage(fileName);
    }
    if (!succeeded) {
        // Only a complete object is handed over.
        objects.clear();
        reporter.Error(message.empty() ? wxString::Format(_("Loading of '%s' failed: %s."), fileName, reason)
                                       : message);
    }
    return succeeded;
}

}  // namespace

bool ReadVtkFile(ReaderContext& context, const wxString& fileName, const wxString& groupName, bool,
                 SceneDataList& objects) {
    return ReadVtkData(context, fileName, groupName, objects, true);
}

bool ReadVtpFile(ReaderContext& context, const wxString& fileName, const wxString& groupName, bool,
                 SceneDataList& objects) {
    return ReadVtkData(context, fileName, groupName, objects, false);
}
