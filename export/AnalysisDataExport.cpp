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
#include "export/ExportFieldProperty.h"
#include "export/ExportTemplate.h"
#include "scene/Scene3D.h"

namespace {

void ShowPathError(ReaderReporter& reporter, const char* format, const wxString& path, int error) {
    reporter.Error(wxString::Format(wxGetTranslation(format), path, error));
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

    std::FILE* file = nullptr;
    std::unique_ptr<AnalysisOutput> out;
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
        file = std::fopen(path.utf8_string().c_str(), "w");
        if (!file) {
            ShowPathError(reporter, "Unable to open '%s': %d.", path, errno);
            return;
        }
        dialog.emplace(reporter, _("Export Analysis Data"), AnalysisProgressMessage(0, points.PointCount()));
        const ExportProgress update = [&reporter](uint64_t done, uint64_t total) {
            return reporter.UpdateProgress(AnalysisProgressValue(done, total),
                                           AnalysisProgressMessage(done, total));
        };
        out = std::make_unique<AnalysisOutput>(file);
        const AnalysisWriteResult result = WriteAnalysisData(*out, exportTemplate, exportGrid, objectCount,
                                                             pointSize, points, grids, update, reporter);
        dialog.reset();
        const bool flushed = out->Flush();
        errno = 0;
        const bool closed = std::fclose(file) == 0;
        file = nullptr;
        if (!flushed || !closed) {
            ShowPathError(reporter, "Unable to write '%s': %d.", path, out->Failed() ? out->Error() : errno);
            return;
        }
        written = result == AnalysisWriteResult::Written;
    } catch (const std::exception& e) {
        dialog.reset();
        // What was written before stays in the file.
        if (out) out->Flush();
        if (file) std::fclose(file);
        reporter.Error(wxString::Format(_("Export failed: %s."), wxString::FromUTF8(e.what())));
        return;
    }
    if (!written) return;
    AppBase::SetExportFolder(wxFileName(path).GetPath());
    PostLogMessage(wxString::Format(_("Created Analysis Input file '%s'."), path));
}
