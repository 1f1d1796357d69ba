#include "import/MeshReaders.h"

#include <exception>
#include <string>

#include <vtkCellData.h>
#include <vtkNew.h>
#include <vtkOBJReader.h>
#include <vtkPLYReader.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <wx/intl.h>

#include "base/Helpers.h"
#include "import/ReaderDispatch.h"
#include "import/Readers.h"
#include "import/VtkDataConversion.h"
#include "import/VtkOutputChecks.h"
#include "import/VtkReaderProgress.h"
#include "scene/SceneData.h"

std::string VtkPath(const wxString& fileName) {
    return FileSystemPath(fileName);
}

namespace {

enum class MeshFormat { Obj, Ply, Stl };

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

void DropMisfitArrays(vtkPolyData* polyData) {
    DropMisfitArrays(polyData->GetPointData(), polyData->GetNumberOfPoints());
    DropMisfitArrays(polyData->GetCellData(), polyData->GetNumberOfCells());
}

template <class Reader>
bool ReadMesh(MeshFormat format, ReaderContext& context, const wxString& fileName, const wxString& groupName,
              SceneDataList& objects) {
    objects.clear();
    ReaderReporter& reporter = context.reporter;
    auto object = std::make_shared<SceneData>(context.scene);
    object->sourceFile = wxFileName(fileName);
    object->groupName = groupName;
    reporter.Log(wxString::Format(_("Loading %s."), fileName));
    reporter.Yield();

    const std::string path = VtkPath(fileName);
    // VTK's PLY and OBJ readers run past their buffers on damaged files and crash, and its STL reader
    // returns the part before a cut without a word: such files are refused before VTK sees them.
    std::string reason;
    if ((format == MeshFormat::Ply && !CheckPlyFile(path, reason)) ||
        (format == MeshFormat::Stl && !CheckStlFile(path, reason)) ||
        (format == MeshFormat::Obj && !CheckObjFile(path, reason))) {
        reporter.Error(wxString::Format(_("Unable to read '%s': %s."), fileName, wxString::FromUTF8(reason)));
        return false;
    }

    vtkNew<Reader> reader;
    reader->SetFileName(path.c_str());
    {
        // Only the STL reader shows progress: OBJ and PLY files are read in one go.
        VtkReaderProgress progress(reporter, format == MeshFormat::Stl && !context.inThread, fileName,
                                   reader);
        VtkErrorWatch watch(reader);
        reader->Update();
        const unsigned long code = reader->GetErrorCode();
        if (code != 0) {
            reporter.Error(wxString::Format(_("Unable to read '%s': %lu."), fileName, code));
            return false;
        }
        // A file VTK could not parse (a missing OBJ file, a text STL that breaks off, another format's
        // content) gives an error but no error code; a warning (faces skipped, texture coordinates
        // that do not match the faces) means part of the file was not read.
        if (watch.HasError() || !watch.FirstWarning().empty()) {
            const std::string& text = watch.HasError() ? watch.FirstError() : watch.FirstWarning();
            reporter.Error(
                wxString::Format(_("Unable to read '%s': %s."), fileName, wxString::FromUTF8(text)));
            return false;
        }
    }
    if (!CheckCellPointIds(reader->GetOutput(), reason)) {
        reporter.Error(wxString::Format(_("Unable to read '%s': %s."), fileName, wxString::FromUTF8(reason)));
        return false;
    }
    DropMisfitArrays(reader->GetOutput());
    object->InitFromPointSet(reader->GetOutput());
    object->isShape = true;
    object->shapeKind = "Object";
    objects.push_back(object);
    reporter.Log(wxString::Format(_("Loaded %s points, %s errors detected."), FormatCount(object->pointCount),
                                  FormatCount(0)));
    reporter.Yield();
    return true;
}

// A failure inside the reader (out of memory and the like) becomes a message instead of leaving the
// load, which on the loader thread would end the program.
template <class Reader>
bool ReadMeshCatching(MeshFormat format, ReaderContext& context, const wxString& fileName,
                      const wxString& groupName, SceneDataList& objects) {
    try {
        return ReadMesh<Reader>(format, context, fileName, groupName, objects);
    } catch (...) {
        context.reporter.Error(ReadFailureMessage(fileName));
    }
    return false;
}

}  // namespace

bool ReadObjFileAsMesh(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                       SceneDataList& objects) {
    return ReadMeshCatching<vtkOBJReader>(MeshFormat::Obj, context, fileName, groupName, objects);
}

bool ReadPlyFile(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                 SceneDataList& objects) {
    return ReadMeshCatching<vtkPLYReader>(MeshFormat::Ply, context, fileName, groupName, objects);
}

bool ReadStlFileAsMesh(ReaderContext& context, const wxString& fileName, const wxString& groupName,
                       SceneDataList& objects) {
    return ReadMeshCatching<vtkSTLReader>(MeshFormat::Stl, context, fileName, groupName, objects);
}
