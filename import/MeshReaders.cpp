#include "import/MeshReaders.h"

#include <exception>
#include <string>

#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <wx/intl.h>

#include "base/Helpers.h"
#include "import/ReaderDispatch.h"
#include "import/Readers.h"
#include "import/VertexCells.h"
#include "import/VtkDataConversion.h"
#include "import/VtkDataReaders.h"
#include "import/VtkOutputChecks.h"
#include "import/VtkFileChecks.h"
#include "import/VtkProcess.h"
#include "scene/SceneData.h"

std::string VtkPath(const wxString& fileName) {
    return FileSystemPath(fileName);
}

namespace {

enum class MeshFormat { Obj, Ply, Stl };

bool ReadMesh(MeshFormat format, ReaderContext& context, const wxString& fileName, const wxString& groupName,
              SceneDataList& objects) {
    objects.clear();
    ReaderReporter& reporter = context.reporter;
    auto object = std::make_shared<SceneData>(context.scene);
    object->sourceFile = wxFileName(fileName);
    object->groupName = groupName;
    reporter.Log(wxString::Format(_("Loading %s."), fileName));
    reporter.Yield();

    // The program that reads the file starts while the file is checked.
    PrepareVtkReaderProgram();
    const std::string path = VtkPath(fileName);
    // VTK's PLY and OBJ readers run past their buffers on damaged files and crash, and its STL reader
    // returns the part before a cut without a word: such files are refused before VTK sees them.
    std::string reason;
    bool facesWithoutNormals = false;
    if ((format == MeshFormat::Ply && !CheckPlyFile(path, reason)) ||
        (format == MeshFormat::Stl && !CheckStlFile(path, reason)) ||
        (format == MeshFormat::Obj && !CheckObjFile(path, true, reason, &facesWithoutNormals))) {
        reporter.Error(wxString::Format(_("Unable to read '%s': %s."), fileName, wxString::FromUTF8(reason)));
        return false;
    }

    // VTK's readers run in a program of their own: what no check foresaw ends only that program.
    VtkReadRequest request;
    request.format = format == MeshFormat::Obj   ? VtkReadFormat::Obj
                     : format == MeshFormat::Ply ? VtkReadFormat::Ply
                                                 : VtkReadFormat::Stl;
    request.path = path;
    if (facesWithoutNormals) request.dataKind = kObjFacesWithoutNormals;
    bool cancelled = false;
    // Only the STL reader shows progress: OBJ and PLY files are read in one go.
    VtkProcessRead read = ReadInVtkReaderProgram(context, fileName, request,
                                                 format == MeshFormat::Stl && !context.inThread, cancelled);
    const VtkReadResult& result = read.result;
    vtkSmartPointer<vtkPolyData> polyData;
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
        reporter.Error(wxString::Format(_("Unable to read '%s': %lu."), fileName, result.errorCode));
        return false;
    } else if (result.outcome == VtkReadResult::Outcome::Exception) {
        reporter.Error(
            wxString::Format(_("Loading of '%s' failed: %s."), fileName, wxString::FromUTF8(result.reason)));
        return false;
    } else if (result.outcome == VtkReadResult::Outcome::OutOfMemory) {
        reporter.Error(wxString::Format(_("Not enough memory to read '%s'."), fileName));
        return false;
    } else if (result.outcome != VtkReadResult::Outcome::Read) {
        reporter.Error(
            wxString::Format(_("Unable to read '%s': %s."), fileName, wxString::FromUTF8(result.reason)));
        return false;
    } else if (!CheckCellPointIds(result.polyData, reason) || !CheckVtkDataObject(result.polyData, reason)) {
        // What came back is checked as what VTK's reader returns here would be.
        reporter.Error(wxString::Format(_("Unable to read '%s': %s."), fileName, wxString::FromUTF8(reason)));
        return false;
    } else {
        polyData = result.polyData;
    }
    read = VtkProcessRead();
    // A file of vertices only is a cloud of points: each gets a vertex cell to be drawn, and the
    // values the file gives its points (normals, colours) are its only data, so they are its fields.
    const bool cloud = GiveBarePointsVertices(polyData);
    object->InitFromPointSet(polyData);
    object->isShape = !cloud;
    // The arrays are mapped from the reader program's memory files: the split copies them.
    if (cloud) AddArrayFields(*object, context.profile, polyData->GetPointData(), false);
    object->shapeKind = "Object";
    objects.push_back(object);
    reporter.Log(wxString::Format(_("Loaded %s points, %s errors detected."), FormatCount(object->pointCount),
                                  FormatCount(0)));
    reporter.Yield();
    return true;
}

// A failure inside the reader (out of memory and the like) becomes a message instead of leaving the
// load, which on the loader thread would end the program.
bool ReadMeshCatching(MeshFormat format, ReaderContext& context, const wxString& fileName,
                      const wxString& groupName, SceneDataList& objects) {
    try {
        return ReadMesh(format, context, fileName, groupName, objects);
    } catch (...) {
        context.reporter.Error(ReadFailureMessage(fileName));
    }
    return false;
}

}  // namespace

bool ReadObjFileAsMesh(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                       SceneDataList& objects) {
    return ReadMeshCatching(MeshFormat::Obj, context, fileName, groupName, objects);
}

bool ReadPlyFile(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                 SceneDataList& objects) {
    return ReadMeshCatching(MeshFormat::Ply, context, fileName, groupName, objects);
}

bool ReadStlFileAsMesh(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                       SceneDataList& objects) {
    return ReadMeshCatching(MeshFormat::Stl, context, fileName, groupName, objects);
}
