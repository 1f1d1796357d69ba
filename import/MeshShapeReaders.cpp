// OBJ and STL triangle meshes read as CAD shapes (the extended reader): the kernel's mesh readers
// give the triangles, each usable triangle becomes a face, and the object shows the shape with its
// coincident points merged. The OBJ shape is one unsewn shell; the STL faces are sewn. The kernel reads
// the file, and sews the STL faces, in a process of its own (CadKernelProcess.h), as it reads IGES and
// STEP: on some damaged files it sets aside memory without bound or crashes. The OBJ shell, made of
// the triangles alone by our own builder, is made here of the triangles the kernel read.
#include <exception>
#include <new>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>
#include <wx/filename.h>
#include <wx/intl.h>

#include "base/Helpers.h"
#include "import/CadExchangeFrame.h"
#include "import/CadKernelProcess.h"
#include "import/CadKernelRead.h"
#include "import/LineEndedFile.h"
#include "import/MeshShapes.h"
#include "import/ReaderDispatch.h"
#include "import/Readers.h"
#include "import/VtkDataConversion.h"
#include "scene/CadObject.h"
#include "scene/KernelConsole.h"
#include "scene/SceneData.h"

namespace {

enum class MeshFileFormat { Obj, Stl };

bool HasFace(const TopoDS_Shape& shape) {
    return !shape.IsNull() && TopExp_Explorer(shape, TopAbs_FACE).More();
}

// One read. The STL read shows its progress dialog on the GUI thread ("Read mesh.", "Sew faces.",
// "Build object."); the OBJ read has none. False with error set after a failure, false with the abort
// flag set after a cancel.
class MeshShapeRead {
  public:
    MeshShapeRead(MeshFileFormat format, ReaderContext& context, const wxString& fileName)
        : format_(format),
          context_(context),
          fileName_(fileName),
          dialog_(format == MeshFileFormat::Stl && !context.inThread) {}

    bool Run(const wxString& groupName, SceneDataList& objects, std::string& error) {
        auto object = std::make_shared<SceneData>(context_.scene);
        object->sourceFile = wxFileName(fileName_);
        object->groupName = groupName;
        Log(wxString::Format(_("Loading %s."), fileName_));

        const std::string path = FileSystemPath(fileName_);
        // VTK's checks of the format refuse files the kernel mistakes too (a binary file cut inside its
        // triangles, OBJ faces that name vertices the file does not have) before it sees them; the
        // program checks what only the kernel's way of reading decides. Its text readers get a last
        // line closed by a line end.
        if ((format_ == MeshFileFormat::Stl && !CheckStlFile(path, error)) ||
            (format_ == MeshFileFormat::Obj && !CheckObjFile(path, false, error)))
            return false;
        const LineEndedFile kernelFile(path, /*skip binary STL*/ format_ == MeshFileFormat::Stl);
        if (!kernelFile.IsReady()) {
            error = "its last line has no line end, and no copy of it with one could be made";
            return false;
        }
        CadKernelRequest request;
        request.format = format_ == MeshFileFormat::Stl ? CadKernelFormat::StlMesh : CadKernelFormat::ObjMesh;
        request.path = kernelFile.Path();
        std::error_code ec;
        const uintmax_t size = std::filesystem::file_size(request.path, ec);
        // A cancel that comes while the kernel reads ends its process; one from before is not this read's.
        const bool abortedBefore = context_.Aborted();
        CadKernelResult result;
        if (!RunMeshKernel(
                request, CadKernelTimeLimit(ec ? 0 : size),
                [&] { return abortedBefore || !context_.Aborted(); }, result, error))
            return false;
        capture_->Stream() << result.console;
        if (!result.ok) {
            error = result.error;
            return false;
        }
        TopoDS_Shape shape;
        if (format_ == MeshFileFormat::Obj) {
            // The shell of the triangles the kernel read, each face of its own corners.
            int skipped = 0;
            shape = MakeUnsewnShell(CadKernelMesh(result), skipped);
            LogSkipped(skipped);
        } else {
            if (!result.shapes.empty()) shape = result.shapes[0].shape;
            LogSkipped(result.conversionErrors);
        }
        if (format_ == MeshFileFormat::Stl) {
            if (!Step(50, _("Sew faces."))) return false;
            Log(wxString::Format(_("Sewing %s."), shape.IsNull() ? _("failed") : _("ok")));
            if (!Step(90, _("Build object."))) return false;
        }
        // Nothing to show: a file of degenerate triangles only, or a sewing that gave no shape.
        if (!HasFace(shape)) {
            error = "No mesh";
            return false;
        }
        // The faces come meshed (the triangles their own meshes); they share their corners: merged,
        // the mesh shows with its points once.
        MakeCadObject(*object, shape, CadObjectCleaning::MergePoints);
        objects.push_back(object);
        Log(wxString::Format(_("Loaded %s points, %s errors detected."), FormatCount(object->pointCount),
                             FormatCount(0)));
        return true;
    }

    void Start() {
        capture_.emplace();
        if (dialog_)
            context_.reporter.StartProgress(
                wxString::Format(_("Reading %s"), wxFileName(fileName_).GetFullName()), _("Read mesh."));
    }

    bool Finish(bool success, const std::string& error, const wxString& message) {
        return FinishKernelRead(context_, dialog_, capture_, fileName_, success, error, message);
    }

  private:
    void Log(const wxString& text) {
        context_.reporter.Log(text);
        context_.reporter.Yield();
    }

    void LogSkipped(int skipped) {
        if (skipped != 0) Log(wxString::Format(_("Conversion errors: %d."), skipped));
    }

    // A step of the dialog; false when the user pressed Cancel (the abort flag is then set).
    bool Step(int percent, const wxString& message) {
        if (!dialog_ || context_.reporter.UpdateProgress(percent, message)) return true;
        context_.Abort();
        return false;
    }

    MeshFileFormat format_;
    ReaderContext& context_;
    wxString fileName_;
    bool dialog_;
    std::optional<KernelConsoleCapture> capture_;  // from Start to Finish
};

bool ReadMeshFileAsShape(MeshFileFormat format, ReaderContext& context, const wxString& fileName,
                         const wxString& groupName, SceneDataList& objects) {
    objects.clear();
    MeshShapeRead read(format, context, fileName);
    read.Start();
    std::string error;
    wxString message;
    bool ok = false;
    try {
        ok = read.Run(groupName, objects, error);
    } catch (const Standard_Failure& failure) {
        error = failure.GetMessageString() ? failure.GetMessageString() : "";
    } catch (const std::bad_alloc&) {
        message = ReadFailureMessage(fileName);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "Exception";
    }
    if (!ok) objects.clear();
    return read.Finish(ok, error, message);
}

}  // namespace

bool ReadObjFileAsShape(ReaderContext& context, const wxString& fileName, const wxString& groupName, bool,
                        SceneDataList& objects) {
    return ReadMeshFileAsShape(MeshFileFormat::Obj, context, fileName, groupName, objects);
}

bool ReadStlFileAsShape(ReaderContext& context, const wxString& fileName, const wxString& groupName, bool,
                        SceneDataList& objects) {
    return ReadMeshFileAsShape(MeshFileFormat::Stl, context, fileName, groupName, objects);
}
