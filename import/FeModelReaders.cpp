#include "import/FeModelReaders.h"

#include <exception>
#include <memory>

#include <vtkPolyData.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "base/Helpers.h"
#include "import/QRNReader.h"
#include "import/ReaderDispatch.h"
#include "import/Readers.h"
#include "scene/SceneData.h"

bool ReadFeModel(ReaderContext& context, const wxString& fileName, SceneDataList& objects,
                 const FeModelBuild& build) {
    objects.clear();
    ReaderReporter& reporter = context.reporter;
    const bool dialog = !context.inThread;
    bool ok = false;
    wxString reason;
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
            context.Abort();
            return false;
        };

        QRNReader reader;
        int lastPercent = 0;
        reader.blockDone = [&](uint64_t done, uint64_t total) {
            if (context.Aborted()) return false;
            const int percent = total ? static_cast<int>(done * 33 / total) : 0;
            // Every whole block moves the dialog; the last one is left to the first step.
            if (done < total && percent != lastPercent) {
                lastPercent = percent;
                if (!step(percent)) return false;
            }
            return true;
        };
        const int code = reader.Read(FileSystemPath(fileName));
        if (code != 0) {
            cancelled = context.Aborted();
            if (!cancelled)
                reporter.Error(wxString::Format(_("Unable to read '%s': %lu."), fileName,
                                                static_cast<unsigned long>(code)));
        } else {
            ok = build(reader, step, objects);
        }
    } catch (const std::exception& e) {
        reason = wxString::FromUTF8(e.what());
        ok = false;
    } catch (...) {
        reason = "Exception";
        ok = false;
    }
    if (dialog) reporter.EndProgress();
    if (!ok) {
        objects.clear();
        if (!context.Aborted())
            reporter.Error(wxString::Format(_("Loading of '%s' failed: %s."), fileName, reason));
    }
    return ok;
}

bool ReadFeFileAsMesh(ReaderContext& context, bool, const wxString& fileName, const wxString& groupName,
                      SceneDataList& objects) {
    return ReadFeModel(
        context, fileName, objects, [&](QRNReader& reader, const FeModelStep& step, SceneDataList& out) {
            if (!step(33) || !step(66)) return false;
            auto object = std::make_shared<SceneData>(context.scene);
            object->sourceFile = wxFileName(fileName);
            object->groupName = groupName;
            object->partName = wxString::Format("Object%d", 1);
            object->subItemIndex = 1;
            if (!step(99)) return false;
            vtkSmartPointer<vtkPolyData> mesh = reader.CreateMesh();
            if (reader.conversionErrors != 0)
                context.reporter.Log(wxString::Format(_("Conversion errors: %d."), reader.conversionErrors));
            object->InitFromPointSet(mesh);
            object->isShape = true;
            object->shapeKind = "Object";
            out.push_back(object);
            if (!step(99)) return false;
            context.reporter.Log(wxString::Format(_("Loaded %s points, %s errors detected."),
                                                  FormatCount(object->pointCount), FormatCount(0)));
            context.reporter.Yield();
            return true;
        });
}
