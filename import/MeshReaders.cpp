#include "import/MeshReaders.h"

#include <exception>
#include <string>

#include <vtkNew.h>
#include <vtkOBJReader.h>
#include <vtkPLYReader.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <wx/intl.h>

#include "base/Helpers.h"
#include "import/Readers.h"
#include "import/VtkDataConversion.h"
#include "import/VtkReaderProgress.h"
#include "scene/SceneData.h"

std::string VtkPath(const wxString& fileName) {
    return fileName.utf8_string();
}

namespace {

enum class MeshFormat { Obj, Ply, Stl };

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
    // VTK's PLY reader runs past the end of a damaged file and crashes, and its STL reader returns the
    // part before a cut without a word: such files are refused before VTK sees them.
    std::string reason;
    if ((format == MeshFormat::Ply && !CheckPlyFile(path, reason)) ||
        (format == MeshFormat::Stl && !CheckStlFile(path, reason))) {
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
        // content) gives an error but no error code.
        if (watch.HasError()) {
            reporter.Error(wxString::Format(_("Unable to read '%s': %s."), fileName,
                                            wxString::FromUTF8(watch.FirstError())));
            return false;
        }
    }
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
    wxString reason;
    try {
        return ReadMesh<Reader>(format, context, fileName, groupName, objects);
    } catch (const std::exception& e) {
        reason = wxString::FromUTF8(e.what());
    } catch (...) {
        reason = "Exception";
    }
    context.reporter.Error(wxString::Format(_("Loading of '%s' failed: %s."), fileName, reason));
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
