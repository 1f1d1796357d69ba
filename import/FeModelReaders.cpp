/*
 * Loads a finite-element model into one scene object, either as a CAD shape or as a polygon mesh.
 * ReadFeModel parses the file with QRNReader, then hands that reader to the lambda of
 * ReadFeFileAsShapes or ReadFeFileAsMesh, which builds the object and adds it to the list. Parse
 * and build report progress through the same step function, and the abort state in the context
 * decides at the end whether a failure is reported or passes silently. The lambdas hold references
 * to their caller's arguments, which works because ReadFeModel calls them before it returns.
 */
#include "import/FeModelReaders.h"

#include <exception>
#include <memory>
#include <stdexcept>

#include <Standard_Failure.hxx>
#include <TopoDS_Shape.hxx>
#include <vtkPolyData.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "base/Helpers.h"
#include "import/QRNReader.h"
#include "import/ReaderDispatch.h"
#include "import/Readers.h"
#include "scene/CadObject.h"
#include "scene/SceneData.h"

bool ReadFeModel(ReaderContext& context, const wxString& fileName, SceneDataList& objects,
                 const FeModelBuild& build) {
    objects.clear();
    ReaderReporter& reporter = context.reporter;
    // A load in a thread shows no dialog; there the step function below only looks at the abort
    // state.
    const bool dialog = !context.inThread;
    bool ok = false;
    wxString reason, message;  // message: a whole text from ReadFailureMessage
    try {
        reporter.Log(wxString::Format(_("Loading %s."), fileName));
        reporter.Yield();
        if (dialog)
            reporter.StartProgress(wxString::Format(_("Reading %s"), wxFileName(fileName).GetFullName()),
                                   wxString::Format(_("%d%% processed."), 0));
        bool cancelled = false;
        const FeModelStep step = [&](int percent) {
            if (context.Aborted()) return false;
            if (!dialog) return true;
            if (reporter.UpdateProgress(percent, wxString::Format(_("%d%% processed."), percent)))
                return true;
            // A cancel in the dialog is turned into an abort of the load, so later checks see it
            // and the failure branch at the end gives no message.
            context.Abort();
            return false;
        };

        QRNReader reader;
        int lastPercent = 0;
        reader.blockDone = [&](uint64_t done, uint64_t total) {
            if (context.Aborted()) return false;
            // The parse takes the first 33 percent: 50 of 200 done gives 50 * 33 / 200 = 8.
            // Multiplying first matters, since done / total in integers would stay 0 until the
            // end; a total of 0 counts as 0 percent.
            const int percent = total ? static_cast<int>(done * 33 / total) : 0;
            // Every whole block moves the dialog; the last one is left to the first step.
            if (done < total && percent != lastPercent) {
                // A block that leaves the percentage as it was does not reach the dialog: of 200,
                // 6 done still gives 0 and 7 gives 1. The abort check above runs for each block
                // all the same.
                lastPercent = percent;
                if (!step(percent)) return false;
            }
            return true;
        };
        const int code = reader.Read(FileSystemPath(fileName));
        if (code != 0) {
            // A parse ended by a cancel can come back as a nonzero code too, so the abort state
            // tells it from a file that cannot be read.
            cancelled = context.Aborted();
            if (!cancelled)
                reporter.Error(wxString::Format(_("Unable to read '%s': %lu."), fileName,
                                                static_cast<unsigned long>(code)));
        } else {
            ok = build(reader, step, objects);
        }
    } catch (...) {
        // Must be called inside the handler: only the file name is passed, and the text comes from
        // the exception being handled.
        message = ReadFailureMessage(fileName);
        ok = false;
    }
    // Reached after an exception too, since the handler above swallows it, so the dialog is closed
    // before an error is reported.
    if (dialog) reporter.EndProgress();
    if (!ok) {
        // The build may have added its object before a later step was cancelled; the caller must
        // not get that object along with a false result.
        objects.clear();
        if (!context.Aborted())
            reporter.Error(message.empty()
                               ? wxString::Format(_("Loading of '%s' failed: %s."), fileName, reason)
                               : message);
    }
    return ok;
}

namespace {

// The object both forms make of a model: one, "Object1", sub-item 1.
std::shared_ptr<SceneData> NewModelObject(ReaderContext& context, const wxString& fileName,
                                          const wxString& groupName) {
    auto object = std::make_shared<SceneData>(context.scene);
    object->sourceFile = wxFileName(fileName);
    object->groupName = groupName;
    object->partName = wxString::Format("Object%d", 1);
    object->subItemIndex = 1;
    return object;
}

void LogConversionErrors(ReaderContext& context, const QRNReader& reader) {
    if (reader.conversionErrors != 0)
        context.reporter.Log(wxString::Format(_("Conversion errors: %d."), reader.conversionErrors));
}

void LogLoaded(ReaderContext& context, const SceneData& object) {
    context.reporter.Log(wxString::Format(_("Loaded %s points, %s errors detected."),
                                          FormatCount(object.pointCount), FormatCount(0)));
    context.reporter.Yield();
}

}  // namespace

bool ReadFeFileAsShapes(ReaderContext& context, bool, const wxString& fileName, const wxString& groupName,
                        SceneDataList& objects) {
    return ReadFeModel(
        context, fileName, objects, [&](QRNReader& reader, const FeModelStep& step, SceneDataList& out) {
            if (!step(25) || !step(50)) return false;
            try {
                std::shared_ptr<SceneData> object = NewModelObject(context, fileName, groupName);
                // Neither CreateShape nor MakeCadObject is given the step function, so a cancel
                // while one of them runs takes effect at the step that follows it.
                const TopoDS_Shape compound = reader.CreateShape();
                LogConversionErrors(context, reader);
                if (!step(75)) return false;
                // The faces of neighbouring elements share their corners: merged, the model shows as
                // one surface with its nodes once.
                MakeCadObject(*object, compound, CadObjectCleaning::MergePoints);
                out.push_back(object);
                // A cancel here returns false with the object already in the list; ReadFeModel
                // empties the list.
                if (!step(99)) return false;
                LogLoaded(context, *object);
                return true;
            } catch (const Standard_Failure& failure) {
                // The kernel's own text becomes the reason of the failed read.
                throw std::runtime_error(failure.GetMessageString() ? failure.GetMessageString() : "");
            }
        });
}

// Differs from the shape form in that the model becomes a vtkPolyData and enters the object
// through InitFromPointSet, with no CAD shape in between. The object is marked as a shape by hand
// afterwards.
bool ReadFeFileAsMesh(ReaderContext& context, bool, const wxString& fileName, const wxString& groupName,
                      SceneDataList& objects) {
    return ReadFeModel(context, fileName, objects,
                       [&](QRNReader& reader, const FeModelStep& step, SceneDataList& out) {
                           if (!step(33) || !step(66)) return false;
                           std::shared_ptr<SceneData> object = NewModelObject(context, fileName, groupName);
                           if (!step(99)) return false;
                           vtkSmartPointer<vtkPolyData> mesh = reader.CreateMesh();
                           LogConversionErrors(context, reader);
                           object->InitFromPointSet(mesh);
                           object->isShape = true;
                           object->shapeKind = "Object";
                           out.push_back(object);
                           // The dialog already stands at 99 from the step before the mesh was
                           // made; this second call is there to notice a cancel that came during
                           // CreateMesh or InitFromPointSet.
                           if (!step(99)) return false;
                           LogLoaded(context, *object);
                           return true;
                       });
}
