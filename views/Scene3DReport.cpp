// The HTML report of a time series: a table per field and step, and figures of the current step cut
// through its centre and seen from the chosen sides, written beside the report.
#include <algorithm>
#include <map>
#include <vector>

#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPointSet.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <wx/arrstr.h>
#include <wx/intl.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "base/AppBase.h"
#include "base/Helpers.h"
#include "base/LogMessages.h"
#include "base/ReaderReporter.h"
#include "base/WriteFailure.h"
#include "scene/FieldInfo.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"
#include "views/ImageFileWriter.h"
#include "views/ProgressPulse.h"
#include "views/ReportDocument.h"
#include "views/ReportFiles.h"
#include "views/ViewCapture.h"

namespace {

// The translated names of the views, for the figure captions (the image names keep the English ones).
wxString TranslatedViewName(const wxString& name) {
    if (name == "Front") return _("Front");
    if (name == "Back") return _("Back");
    if (name == "Top") return _("Top");
    if (name == "Bottom") return _("Bottom");
    if (name == "Left") return _("Left");
    if (name == "Right") return _("Right");
    return name;
}

// The rows of a step's table: the fields its figures show, the one they are coloured by and the one
// that sizes their spheres, with their ranges over the points that pass the filter. The coordinates
// have no row.
std::vector<ReportRow> TableRows(Scene3D& scene, const std::shared_ptr<SceneData>& step,
                                 const std::string& colourField) {
    std::vector<ReportRow> rows;
    if (!step->fieldTable) return rows;
    std::vector<std::string> shown{colourField};
    if (step->glyphsBuilt && !step->glyphSizeField.empty()) shown.push_back(step->glyphSizeField);
    for (const std::string& name : shown) {
        FieldInfo* field = step->FindField(name);
        if (!field || field->isX || field->isY || field->isZ) continue;
        if (std::any_of(rows.begin(), rows.end(), [&](const ReportRow& r) { return r.name == field->name; }))
            continue;
        ReportRow row;
        row.name = field->name;
        row.isInteger = field->isInteger;
        double range[2] = {0, 0};
        row.hasRange = scene.ApplyRangeFilter(step, field, range, true);
        row.minimum = range[0];
        row.maximum = range[1];
        rows.push_back(row);
    }
    return rows;
}

// Holds the interactor's drawing while it lives (or lets it through where it is held: the render
// window draws only while its interactor lets it), and puts it back also when a step throws.
class RenderSwitch {
  public:
    RenderSwitch(vtkRenderWindowInteractor* interactor, bool draw)
        : switched_(interactor && interactor->GetEnableRender() != draw ? interactor : nullptr), draw_(draw) {
        if (switched_) switched_->SetEnableRender(draw_);
    }
    ~RenderSwitch() {
        if (switched_) switched_->SetEnableRender(!draw_);
    }
    RenderSwitch(const RenderSwitch&) = delete;
    RenderSwitch& operator=(const RenderSwitch&) = delete;

  private:
    vtkRenderWindowInteractor* switched_;
    bool draw_;
};

}  // namespace

bool Scene3D::CreateReport(const wxFileName& reportFile, const wxString& description, bool allSteps,
                           int views, const wxArrayString& fields, const wxString& imageType) {
    if (sceneKind != SceneKind::TimeSeries || !currentObject || currentIndex < 0 ||
        currentIndex >= static_cast<int>(objects.size()) || fields.IsEmpty())
        return false;
    wxWindow* parent = DialogParent();
    // Every figure starts from the reverted scene, so the user's own edits would silently go.
    if (!undoList.empty() &&
        !AppBase::AskYesNo(
            parent,
            wxString::Format(_("Creating the report undoes the %d edits of this page.  Continue?"),
                             static_cast<int>(undoList.size())),
            _("Warning")))
        return false;

    const std::string filter = FilterText();
    const double savedZoom = zoomFactor;
    const std::string savedField = colorFieldName;
    const int savedIndex = currentIndex;
    std::vector<int> steps;
    if (allSteps)
        for (int i = 0; i < static_cast<int>(objects.size()); ++i) steps.push_back(i);
    else
        steps.push_back(currentIndex);

    const wxString path = reportFile.GetFullPath();
    int figures = 0;
    for (const ReportViewSpec& view : ReportViews) figures += (views & view.bit) ? 1 : 0;
    ReportFiles files(steps.size() * fields.size() * static_cast<size_t>(figures));
    if (const int error = files.BeginDocument(path)) {
        reporter->Error(wxString::Format(_("Unable to create file: '%s': %s."), path,
                                         NumberAndCause(error, ErrnoText(error))));
        return false;
    }

    // Reverting fits the camera again but leaves a perspective camera's view angle, so a zoom from
    // before would stay in every figure and be applied twice at the end: the figures start unzoomed.
    if (renderer && !renderer->GetActiveCamera()->GetParallelProjection())
        renderer->GetActiveCamera()->SetViewAngle(vtkNew<vtkCamera>()->GetViewAngle());

    // Steps read from one file share its base name; their figures get the step number after it so
    // that one step's images do not replace another's.
    std::map<wxString, int> baseUses;
    for (int s : steps) ++baseUses[objects[s]->sourceFile.GetName()];

    ReportDocument document(files.Document(), CurrentReportClock());
    document.WriteHead(reportFile.GetName().utf8_string());
    document.WriteDescription(description.utf8_string());
    bool cancelled = false, failed = false, written = false;
    {
        // One more than the figures, so the dialog stays until the last one is written.
        const int maximum = static_cast<int>(steps.size() * fields.size()) * 6 + 1;
        ProgressScope scope(*reporter, _("Creating Images"), wxString(), maximum);
        ProgressPulse progress(*reporter);
        // The figures draw the view themselves: a paint let through by the dialog's yields (the dialog
        // uncovering the view, a step's log line) would draw the whole scene once more meanwhile.
        RenderSwitch hold(interactor, false);
        wxFileName imageFile(reportFile.GetPath(wxPATH_GET_VOLUME), wxString(), imageType);
        int pairsDone = 0;
        for (size_t f = 0; f < fields.size() && !cancelled && !failed; ++f) {
            const wxScopedCharBuffer fieldName = fields[f].utf8_str();
            ColorByField(fieldName.data() ? std::string(fieldName.data()) : std::string(), true);
            for (int s : steps) {
                SelectStep(s, true, 0);
                progress.Pulse();
                const std::shared_ptr<SceneData> step = objects[s];
                const wxString base = step->sourceFile.GetName();
                const wxString imageBase = baseUses[base] > 1 ? wxString::Format("%s-%d", base, s + 1) : base;
                const long long points = step->dataSet ? step->dataSet->GetNumberOfPoints() : 0;
                document.WriteTable(wxString::Format("%s: %s", base, fields[f]).utf8_string(),
                                    FormatCount(points), filter,
                                    TableRows(*this, step, fieldName.data() ? fieldName.data() : ""));
                for (int slot = 0; slot < 6; ++slot) {
                    const ReportViewSpec& view = ReportViews[slot];
                    if (views & view.bit) {
                        imageFile.SetName(imageBase);
                        // A figure that cannot be written ends the report: the disk that refused one
                        // image refuses the next, and a report without it would be no report.
                        if (!WriteReportFigure(document, files, progress, fields[f], view.name, imageFile,
                                               view.normal[0], view.normal[1], view.normal[2])) {
                            failed = true;
                            break;
                        }
                    }
                    if (!progress.Update(6 * pairsDone + slot + 1)) {
                        cancelled = true;
                        break;
                    }
                }
                if (failed) break;
                document.EndStep(!cancelled);
                ++pairsDone;
                if (cancelled) break;
            }
        }
        document.End();
        // The report's files go in place together, and only a complete report replaces an old one: a
        // cancelled report is put in place only where it replaces nothing.
        if (failed) {
            // the figure's failure was shown
        } else if (const int error = files.DocumentError()) {
            reporter->Error(wxString::Format(_("Unable to write '%s' (%s)."), path, ErrnoText(error)));
        } else if (cancelled && files.AnyExists()) {
            PostLogMessage(wxString::Format(_("The report was cancelled: '%s' was left as it was."), path));
        } else {
            // Putting many files in place syncs each to the disk: the dialog keeps answering meanwhile,
            // though no Cancel can stop a set half in place.
            const ReportFiles::Failure stopped = files.Commit(cancelled, [&] { progress.Pulse(); });
            if (stopped.path.empty()) {
                written = true;
                PostLogMessage(wxString::Format(
                    cancelled ? _("Report file '%s' is incomplete.") : _("Created report file '%s'."), path));
            } else if (stopped.path == path) {
                reporter->Error(
                    wxString::Format(_("Unable to write '%s' (%s)."), path, ErrnoText(stopped.error)));
            } else {
                reporter->Error(ImageWriteFailureText(
                    stopped.path, ImageWriteResult{VtkErrorCodeOf(stopped.error), stopped.error}));
            }
        }
    }

    wxBusyCursor busy;
    colorFieldName = savedField;
    SelectStep(savedIndex, true, 0);
    RevertAll();
    if (savedZoom != 1.0 && renderer) {
        zoomFactor *= savedZoom;
        renderer->GetActiveCamera()->Zoom(savedZoom);
        Render();
        viewChanged = true;
    }
    return written;
}

bool Scene3D::WriteReportFigure(ReportDocument& document, ReportFiles& files, ProgressPulse& progress,
                                const wxString& fieldName, const wxString& viewName, wxFileName& imageFile,
                                double nx, double ny, double nz) {
    {
        // Only the image needs the view drawn; each step that prepares it would draw the whole step
        // again.
        RenderSwitch hold(interactor, false);
        RevertAll();
        StartPlaneCut(nx, ny, nz);
        ApplyPlaneCut();
        SelectStep(currentIndex, true, 0);
        SetViewDirection(-nx, -ny, -nz, true);
    }
    // The cut's undo record stays until the next revert; only the plane leaves the mapper.
    struct PlaneOff {
        vtkMapper* mapper;
        ~PlaneOff() {
            if (mapper) mapper->RemoveAllClippingPlanes();
        }
    } planeOff{mainMapper};
    // Drawing and encoding a large scene take long: the dialog answers between them, and a Cancel
    // taken there leaves the figure out (the caller's next update ends the report).
    if (!progress.Pulse()) return true;
    // The image is written under the lower-case extension; the document names that file.
    imageFile.SetFullName(
        wxString::FromUTF8(ReportImageName(imageFile.GetName().utf8_string(), fieldName.utf8_string(),
                                           viewName.utf8_string(), imageFile.GetExt().utf8_string())));
    const wxString imagePath = imageFile.GetFullPath();
    AppBase::SetCurrentFolder(imageFile.GetPath(wxPATH_GET_VOLUME));
    vtkSmartPointer<vtkImageData> image;
    {
        RenderSwitch draw(interactor, true);
        image = CaptureViewImage(GetViewRenderWindow());
    }
    if (!image) {
        reporter->Error(NoViewImageText(imagePath));
        return false;
    }
    if (!progress.Pulse()) return true;
    const ImageWriteResult written = files.AddImage(imagePath, image);
    if (!written) {
        reporter->Error(ImageWriteFailureText(imagePath, written));
        return false;
    }
    document.WriteFigure(TranslatedViewName(viewName).utf8_string(), imageFile.GetFullName().utf8_string());
    return true;
}
