#include "import/VtkDataReaders.h"

#include <cstring>
#include <exception>
#include <string>

#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkFieldData.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <wx/intl.h>

#include "base/Helpers.h"
#include "import/MeshReaders.h"
#include "import/ReaderDispatch.h"
#include "import/Readers.h"
#include "import/VertexCells.h"
#include "import/VtkDataConversion.h"
#include "import/VtkFileChecks.h"
#include "import/VtkLegacyFileCheck.h"
#include "import/VtkXmlFileCheck.h"
#include "import/VtkOutputChecks.h"
#include "import/VtkProcess.h"
#include "scene/FieldInfo.h"
#include "scene/Profile.h"
#include "scene/SceneData.h"

void AddArrayFields(SceneData& object, const std::shared_ptr<Profile>& profile, vtkFieldData* attributes,
                    bool splitInPlace) {
    if (!attributes) return;
    if (!object.fieldTable) object.fieldTable = std::make_unique<FieldInfoMap>();
    // The names are listed first: splitting and renaming change the array list while it is walked.
    for (const std::string& name : NamedArrays(attributes)) {
        vtkAbstractArray* array = attributes->GetAbstractArray(name.c_str());
        if (!array || !vtkDataArray::SafeDownCast(array) || !GetVtkTypeName(array->GetDataType())) continue;
        if (array->GetNumberOfComponents() > 1) {
            SceneData::SplitAttributes(&object, profile, attributes, name, name,
                                       array->GetNumberOfComponents(), splitInPlace);
            continue;
        }
        const std::string fieldName = CapitalizeFirst(name);
        std::unique_ptr<FieldInfo> field =
            profile ? profile->CreateFieldInfo(fieldName, "float")
                    : std::make_unique<FieldInfo>(fieldName, "float", false, "_defaultScalarColors", "Other");
        if (field->isX || field->isY || field->isZ) continue;
        // A second array of the same field name (case ignored) keeps the first one's descriptor.
        object.fieldTable->try_emplace(fieldName, std::move(field));
        array->SetName(fieldName.c_str());
    }
}

void AdoptVtkPolyData(SceneData& object, const std::shared_ptr<Profile>& profile, vtkPolyData* polyData,
                      bool splitInPlace) {
    GiveBarePointsVertices(polyData);
    object.InitFromPointSet(polyData);
    object.isShape = HasPolygons(polyData);
    AddArrayFields(object, profile, polyData->GetPointData(), splitInPlace);
    AddArrayFields(object, profile, polyData->GetCellData(), splitInPlace);
    object.shapeKind = "Object";
}

namespace {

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

        // The program that reads the file starts while the file is checked.
        PrepareVtkReaderProgram();
        // VTK allocates what a header declares before it reads the data, and faults on files cut
        // short: such files are refused before VTK sees them.
        const std::string path = VtkPath(fileName);
        std::string refusal, type;
        if (!(legacy ? CheckVtkLegacyFile(path, refusal, &type) : CheckVtkXmlFile(path, refusal, &type))) {
            reporter.Error(
                wxString::Format(_("Unable to read '%s': %s."), fileName, wxString::FromUTF8(refusal)));
            return false;
        }

        // VTK's readers run in a program of their own: what no check foresaw ends only that program.
        VtkReadRequest request;
        request.format = legacy ? VtkReadFormat::Legacy : VtkReadFormat::Xml;
        request.path = path;
        request.dataKind = type;
        bool cancelled = false;
        VtkProcessRead read =
            ReadInVtkReaderProgram(context, fileName, request, !context.inThread, cancelled);
        vtkSmartPointer<vtkPolyData> polyData;
        const VtkReadResult& result = read.result;
        if (read.end == ReaderProgramEnd::Stopped) {
            // Cancel in the dialog ends the program with nothing read: the object is empty. A load
            // cancelled meanwhile drops the file anyway.
            if (!cancelled) return false;
            polyData = vtkSmartPointer<vtkPolyData>::New();
        } else if (read.end != ReaderProgramEnd::Replied) {
            reporter.Error(wxString::Format(_("Unable to read '%s': %s."), fileName,
                                            wxString::FromUTF8(VtkProcessFailureReason(read))));
            return false;
        } else if (result.outcome == VtkReadResult::Outcome::ErrorCode) {
            reason = wxString::Format("%lu", result.errorCode);
        } else if (result.outcome == VtkReadResult::Outcome::ReadFailure ||
                   result.outcome == VtkReadResult::Outcome::Exception) {
            reason = wxString::FromUTF8(result.reason);
        } else if (result.outcome == VtkReadResult::Outcome::OutOfMemory) {
            message = wxString::Format(_("Not enough memory to read '%s'."), fileName);
        } else if (result.outcome == VtkReadResult::Outcome::Refused) {
            reporter.Error(
                wxString::Format(_("Unable to read '%s': %s."), fileName, wxString::FromUTF8(result.reason)));
            return false;
        } else if (!CheckCellPointIds(result.polyData, refusal) ||
                   !CheckVtkDataObject(result.polyData, refusal)) {
            // What came back is checked as what VTK's reader returns here would be.
            reporter.Error(
                wxString::Format(_("Unable to read '%s': %s."), fileName, wxString::FromUTF8(refusal)));
            return false;
        } else {
            polyData = result.polyData;
        }
        read = VtkProcessRead();
        if (polyData) {
            // The large arrays are mapped from the program's memory files: the split copies them.
            AdoptVtkPolyData(*object, context.profile, polyData, false);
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
