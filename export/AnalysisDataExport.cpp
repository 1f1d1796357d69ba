#include "export/AnalysisDataExport.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include <vtkPolyData.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>

#include "base/AppBase.h"
#include "base/ReaderReporter.h"
#include "base/Helpers.h"
#include "base/LogMessages.h"
#include "base/SavePathPrompt.h"
#include "base/WriteFailure.h"
#include "export/ExportFieldProperty.h"
#include "export/ExportTemplate.h"
#include "export/SaveFiles.h"
#include "scene/Scene3D.h"

namespace {

// The message's number followed by its cause in words ("Unable to write '%s': 28 (No space left on
// device).").
void ShowPathError(ReaderReporter& reporter, const char* format, const wxString& path, int error) {
    reporter.Error(wxString::Format(wxGetTranslation(format), path, NumberAndCause(error, ErrnoText(error))));
}

}  // namespace

int AnalysisProgressValue(uint64_t written, uint64_t total) {
    if (total == 0) return 0;
    const uint64_t percent = written >= total ? 100 : written * 100 / total;
    return static_cast<int>(percent > 99 ? 99 : percent);
}

wxString AnalysisProgressMessage(uint64_t written, uint64_t total) {
    return wxString::Format(_("Wrote %s of %s points."), wxString::FromUTF8(FormatCount(written)),
                            wxString::FromUTF8(FormatCount(total)));
}

void ExportAnalysisDataFile(ReaderReporter& reporter, wxWindow* parent, const ExportTemplate& exportTemplate,
                            wxPropertyGrid* exportGrid, int32_t objectCount,
                            const AnalysisCloudMaker& makeCloud) {
    // A format that cannot print its value stops the export before anything is asked or written.
    if (!CheckExportFormats(exportTemplate, reporter)) return;
    const wxString path = AskSavePath(parent, _("Save Analysis Export Data"),
                                      _("Plain Data Files (*.dat,*.txt)|*.dat;*.txt|All files (*.*)|*.*"),
                                      wxString(), wxString());
    if (path.empty()) return;

    double pointSize = 0;
    if (wxPGProperty* property = exportGrid ? exportGrid->GetPropertyByName("General.PointSize") : nullptr)
        pointSize = ReadLeadingReal(ExportPropertyText(property));

    // The file replaces one of that name only once it is whole: a failure, a Cancel or an exception
    // leaves that as it was, and no part of the new one.
    SaveFiles save;
    std::optional<ProgressScope> dialog;
    bool written = false;
    try {
        std::vector<wxPropertyGrid*> grids;
        vtkSmartPointer<vtkPolyData> cloud = makeCloud ? makeCloud(pointSize, grids) : nullptr;
        if (!cloud) return;
        if (grids.size() > Scene3D::maxAnalysisParts) {
            reporter.Error(Scene3D::TooManyAnalysisPartsMessage());
            return;
        }
        const AnalysisPoints points(cloud, grids.size());
        if (points.PointCount() == 0) {
            reporter.Error(_("No points created."));
            return;
        }
        int error = 0;
        platform::FileReplacement* file = save.Begin(path, error);
        if (!file) {
            ShowPathError(reporter, "Unable to open '%s': %s.", path, error);
            return;
        }
        dialog.emplace(reporter, _("Export Analysis Data"), AnalysisProgressMessage(0, points.PointCount()));
        // The dialog shows every 100000th point and answers in between, showing the last again.
        int value = 0;
        wxString message;
        const ExportProgress update = [&](uint64_t done, uint64_t total) {
            value = AnalysisProgressValue(done, total);
            message = AnalysisProgressMessage(done, total);
            return reporter.UpdateProgress(value, message);
        };
        AnswerClock clock;
        const ExportAnswering answering = [&] {
            return !clock.Due() || reporter.UpdateProgress(value, message);
        };
        AnalysisOutput out(*file);
        const AnalysisWriteResult result =
            WriteAnalysisData(out, exportTemplate, exportGrid, objectCount, pointSize, points, grids, update,
                              reporter, answering);
        if (!out.Flush()) {
            dialog.reset();
            ShowPathError(reporter, "Unable to write '%s': %s.", path, out.Error());
            return;
        }
        if (result != AnalysisWriteResult::Written) return;
        // The last of a large file reaches the disk while the dialog still answers: Cancel until then
        // keeps the old file.
        wxString failed;
        const int last = AnalysisProgressValue(points.PointCount(), points.PointCount());
        const SaveFiles::Outcome outcome = save.Commit(failed, error, [&reporter, &clock, last] {
            return !clock.Due() || reporter.UpdateProgress(last, wxString());
        });
        dialog.reset();
        if (outcome == SaveFiles::Outcome::Failed) {
            ShowPathError(reporter, "Unable to write '%s': %s.", path, error);
            return;
        }
        written = outcome == SaveFiles::Outcome::Written;
    } catch (const std::exception& e) {
        dialog.reset();
        save.Discard();
        reporter.Error(wxString::Format(_("Export failed: %s."), wxString::FromUTF8(e.what())));
        return;
    }
    if (!written) return;
    AppBase::SetExportFolder(wxFileName(path).GetPath());
    PostLogMessage(wxString::Format(_("Created Analysis Input file '%s'."), path));
}
