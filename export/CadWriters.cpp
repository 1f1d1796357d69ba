#include "export/CadWriters.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <Interface_Static.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_StepModelType.hxx>
#include <Standard_Failure.hxx>
#include <Standard_Type.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <wx/app.h>
#include <wx/intl.h>
#include <wx/thread.h>

#include "base/ReaderReporter.h"
#include "base/WriteFailure.h"
#include "export/SaveFiles.h"
#include "scene/KernelConsole.h"
#include "scene/SceneData.h"

namespace {

const char* const kIncompatible = "Incompatible object(s)";
const char* const kWriteFailed = "Write failed";

// "Write failed", with the cause in words where the system gave one.
std::string WriteFailed(int error) {
    if (error == 0) return kWriteFailed;
    return std::string(kWriteFailed) + " (" + ErrnoText(error).utf8_string() + ")";
}

CadWriteSeam& Seam() {
    static CadWriteSeam seam;
    return seam;
}

bool HasCadShape(const std::shared_ptr<SceneData>& object) {
    return object && !object->shape.IsNull();
}

void ShowWriteFailure(ReaderReporter& reporter, const wxString& path, const std::string& reason) {
    reporter.Error(wxString::Format(_("Unable to write '%s': %s."), path, wxString::FromUTF8(reason)));
}

void NameLabel(const TDF_Label& label, const wxString& name) {
    TDataStd_Name::Set(label, TCollection_ExtendedString(name.utf8_str().data(), true));
}

// One write: the kernel's output captured from construction until Finish, which puts the file in
// place, or logs the captured lines and shows the failure. The kernel writes the file by the name
// Target gives, sequentially, and every byte it writes is checked there: the file it replaces stays as
// it was until the whole new one is on the disk.
class CadWrite {
  public:
    CadWrite(ReaderReporter& reporter, const wxString& path) : reporter_(reporter), path_(path) {
        capture_.emplace();
    }

    // The name the kernel writes the file under; empty after the reason why there is none is set.
    std::string Target(std::string& reason) {
        int error = 0;
        file_ = save_.Begin(path_, error);
        if (!file_) {
            reason = WriteFailed(error);
            return std::string();
        }
        return file_->WriterPath();
    }

    // Runs the kernel's part of the write under the exchange lock; a kernel failure or a standard
    // exception becomes the reason.
    template <class Work>
    void Run(Work&& work) {
        try {
            auto lock = LockKernelExchange();
            std::forward<Work>(work)(reason_);
        } catch (const Standard_Failure& failure) {
            const char* text = failure.GetMessageString();
            reason_ = text && *text ? text : failure.DynamicType()->Name();
        } catch (const std::exception& failure) {
            reason_ = failure.what();
        }
    }

    bool Finish() {
        // A write the kernel says it did is whole only when every byte of it reached the new file.
        if (reason_.empty() && file_) {
            wxString failed;
            int error = file_->Finish();
            if (error == 0 && file_->Size() <= 0) error = EIO;
            if (error == 0 && save_.Commit(failed, error) != SaveFiles::Outcome::Written && error == 0)
                error = EIO;
            if (error) reason_ = WriteFailed(error);
        }
        save_.Discard();
        const std::vector<std::string> lines = capture_->Lines();
        capture_.reset();
        if (reason_.empty()) return true;
        // The lines that explain the failure reach the log before the box.
        for (const std::string& line : lines) {
            reporter_.Log(wxString::FromUTF8(line));
            reporter_.Yield();
        }
        ShowWriteFailure(reporter_, path_, reason_);
        return false;
    }

    // After the kernel said the write failed: the cause of the failure of its bytes, where there is one.
    std::string KernelWriteFailed() { return WriteFailed(file_ ? file_->Finish() : 0); }

  private:
    ReaderReporter& reporter_;
    wxString path_;
    SaveFiles save_;
    platform::FileReplacement* file_ = nullptr;
    std::optional<KernelConsoleCapture> capture_;
    std::string reason_;
};

void CallSeam() {
    if (Seam()) Seam()();
}

// An XCAF document of the kernel's one application, closed when it goes (under the exchange lock,
// which the caller holds).
struct StepDocument {
    StepDocument() {
        XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
        shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    }
    ~StepDocument() {
        shapes.Nullify();
        if (!document.IsNull()) XCAFApp_Application::GetApplication()->Close(document);
    }
    StepDocument(const StepDocument&) = delete;
    StepDocument& operator=(const StepDocument&) = delete;

    Handle(TDocStd_Document) document;
    Handle(XCAFDoc_ShapeTool) shapes;
};

}  // namespace

CadWriteSeam SetCadWriteSeam(CadWriteSeam seam) {
    CadWriteSeam previous = std::move(Seam());
    Seam() = std::move(seam);
    return previous;
}

bool WriteStepFile(ReaderReporter& reporter, bool faces, const wxString& path,
                   const SceneObjectList& objects) {
    bool any = false;
    for (const auto& object : objects) any = any || HasCadShape(object);
    if (!any) {
        ShowWriteFailure(reporter, path, kIncompatible);  // nothing captured, nothing created
        return false;
    }

    CadWrite write(reporter, path);
    write.Run([&](std::string& reason) {
        StepDocument document;  // outlives the writer, which keeps labels of it
        STEPCAFControl_Writer writer;
        writer.SetColorMode(false);
        writer.SetLayerMode(false);
        writer.SetNameMode(true);
        for (const auto& object : objects) {
            if (!HasCadShape(object)) continue;
            const TopoDS_Shape& shape = object->shape;
            if (faces && shape.ShapeType() != TopAbs_FACE) {
                // Each face once, numbered as the explorer first meets it (the face numbers the view
                // picks by). A face that two solids of the part share, as after a general fuse, is met
                // twice; the document keeps one label for it, which a second name would take over.
                TopTools_IndexedMapOfShape partFaces;
                TopExp::MapShapes(shape, TopAbs_FACE, partFaces);
                for (int index = 0; index < partFaces.Extent(); ++index)
                    NameLabel(document.shapes->AddShape(partFaces(index + 1), true, true),
                              wxString::Format("%s_face_%d", object->partName, index));
            } else {
                // Not made an assembly: a compound stays one shape under the part's name.
                NameLabel(document.shapes->AddShape(shape, false, true), object->partName);
            }
        }
        writer.Transfer(document.document, STEPControl_AsIs);
        CallSeam();
        const std::string target = write.Target(reason);
        if (!target.empty() && writer.Write(target.c_str()) != IFSelect_RetDone)
            reason = write.KernelWriteFailed();
    });
    return write.Finish();
}

bool WriteIgesFile(ReaderReporter& reporter, const wxString& path, const SceneObjectList& objects) {
    CadWrite write(reporter, path);
    write.Run([&](std::string& reason) {
        // The controller defines the exchange settings: setting one before it exists fails, and the
        // file would then hold loose trimmed surfaces in place of solids.
        IGESControl_Controller::Init();
        Interface_Static::SetIVal("write.iges.brep.mode", 1);
        IGESControl_Writer writer;  // takes the setting now
        int added = 0;
        for (const auto& object : objects) {
            if (!HasCadShape(object)) continue;
            writer.AddShape(object->shape);
            ++added;
        }
        if (added == 0) {
            reason = kIncompatible;
            return;
        }
        CallSeam();
        const std::string target = write.Target(reason);
        if (!target.empty() && !writer.Write(target.c_str(), false)) reason = write.KernelWriteFailed();
    });
    return write.Finish();
}
