#include "import/VtkDataReaders.h"

#include <exception>
#include <string>

#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkFieldData.h>
#include <vtkGenericDataObjectReader.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkXMLGenericDataObjectReader.h>
#include <vtkXMLPolyDataReader.h>
#include <wx/intl.h>

#include "base/Helpers.h"
#include "import/MeshReaders.h"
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

// The VTK reader the file goes to, with the settings of its kind, once the check has passed it.
vtkSmartPointer<vtkAlgorithm> NewVtkReader(const std::string& path, bool legacy, const std::string& xmlType) {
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
    if (xmlType == "PolyData") {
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
    wxString reason;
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
        std::string refusal, xmlType;
        if (!(legacy ? CheckVtkLegacyFile(path, refusal) : CheckVtkXmlFile(path, refusal, &xmlType))) {
            reporter.Error(
                wxString::Format(_("Unable to read '%s': %s."), fileName, wxString::FromUTF8(refusal)));
            return false;
        }

        vtkSmartPointer<vtkAlgorithm> reader = NewVtkReader(path, legacy, xmlType);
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
    } catch (const std::exception& e) {
        reason = wxString::FromUTF8(e.what());
    } catch (...) {
        reason = "Exception";
    }
    if (!succeeded) {
        // Only a complete object is handed over.
        objects.clear();
        reporter.Error(wxString::Format(_("Loading of '%s' failed: %s."), fileName, reason));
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
