// Particle history charts: fields at chosen points through every step of a time series.
#include <memory>
#include <string>
#include <vector>

#include <vtkAxis.h>
#include <vtkChart.h>
#include <vtkChartXY.h>
#include <vtkDoubleArray.h>
#include <vtkNew.h>
#include <vtkTable.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/textctrl.h>

#include "base/AppBase.h"
#include "base/ReaderReporter.h"
#include "scene/FieldInfo.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"
#include "views/ChartData.h"
#include "views/ChartPage.h"
#include "views/HistoryChartSetupDialog.h"
#include "views/ParticleHistoryData.h"

// Asks for fields, point ids and axis options in a dialog, then draws one line for each chosen
// field and id over the time steps. Point ids out of range and too many series are reported before
// a page is opened; an empty field choice ends quietly. One table feeds the whole chart: its first
// column holds the time labels, with a row per step, and the nested loops add a value column for
// each new pair of field and id. A series finds its two columns by name, so a column must be in
// the table before its series is added.
void Scene3D::ShowParticleHistoryChart() {
    if (sceneKind != SceneKind::TimeSeries) return;
    std::shared_ptr<SceneData> step = currentObject;
    if (!step) return;
    wxWindow* parent = DialogParent();

    auto* dialog = new HistoryChartSetupDialog;
    dialog->Create(parent);
    const std::vector<std::string> names = ChartFieldNames(*step);
    for (const std::string& name : names) dialog->yAxisList->Append(wxString::FromUTF8(name));
    dialog->pointsText->SetValue(wxString::FromUTF8(PointHistoryText(pointHistory)));
    if (!AskChartSetup(*this, *step, dialog, dialog->titleText)) return;
    wxArrayInt checked;
    dialog->yAxisList->GetCheckedItems(checked);
    const bool yLog = dialog->yLogScaleCheck->IsChecked();
    const double timeScale = HistoryTimeScale(dialog->timeScaleText->GetValue());
    // The grammar reads only digits, signs, blanks, commas and hyphens, the same in every encoding.
    const PointList points = ParsePointList(dialog->pointsText->GetValue().utf8_string(), step->pointCount);
    if (!points.valid) {
        dialog->Destroy();
        reporter->Error(wxString::Format(_("Point IDs must be between 1 and %lld."),
                                         static_cast<long long>(step->pointCount)));
        return;
    }
    // The title is copied out first: the dialog's controls must not be read once Destroy is
    // called.
    const wxString title = dialog->titleText->GetValue();
    dialog->Destroy();

    std::vector<FieldInfo*> fields;
    // The list was filled from names in order, so a checked position is an index into names; a
    // name that finds no field is skipped.
    for (int index : checked)
        if (index >= 0 && size_t(index) < names.size())
            if (FieldInfo* field = step->FindField(names[size_t(index)])) fields.push_back(field);
    if (fields.empty()) return;
    const long long ids = CountPointIds(points);
    // The product is taken only while the id count is within the limit, so a huge count cannot
    // overflow it; beyond the limit the ids alone are already too many. Within it, 4 ids and 2
    // fields give 8 series.
    const long long series = ids > MaxChartSeries ? ids : ids * static_cast<long long>(fields.size());
    const wxString tooMany = TooManySeriesMessage(series);
    if (!tooMany.empty()) {
        reporter->Error(tooMany);
        return;
    }

    ChartPageBuilder page(*this, _("Hist: ") + step->sourceFile.GetName(), title);
    if (!page.HasPage()) return;
    vtkChartXY* chart = page.Chart();
    page.StyleAxis(vtkAxis::BOTTOM, _("Time").utf8_string());
    vtkAxis* left = chart->GetAxis(vtkAxis::LEFT);
    left->SetLogScale(yLog);
    if (fields.size() == 1) page.StyleAxis(vtkAxis::LEFT, fields[0]->GetDisplayName());
    if (points.several || fields.size() > 1 || points.ranges.size() > 1) {
        page.ShowLegend();
        if (fields.size() != 1) left->SetTitle("");
    }

    // The copy fixes the number and order of the steps while times and values are filled: all
    // columns of a table need the same number of rows.
    const std::vector<std::shared_ptr<SceneData>> steps = objects;
    vtkNew<vtkTable> table;
    vtkSmartPointer<vtkDoubleArray> times = MakeTimeLabels(steps.size(), timeScale);
    table->AddColumn(times);
    int k = 0;
    for (FieldInfo* field : fields) {
        std::vector<vtkSmartPointer<vtkAbstractArray>> arrays;
        for (const auto& s : steps) arrays.push_back(s->GetFilteredArray(field));
        for (const PointRange& range : points.ranges) {
            // Both ends count: the range 3 to 5 draws three series. Ids start at 1 but values at
            // 0, so id 3 reads value 2.
            for (long long id = range.low; id <= range.high; ++id) {
                const std::string name = HistoryColumnName(field->GetDisplayName(), id);
                // An id named twice draws its series again from the column it has already.
                if (!table->GetColumnByName(name.c_str())) {
                    auto column = vtkSmartPointer<vtkDoubleArray>::New();
                    column->SetName(name.c_str());
                    column->SetNumberOfTuples(static_cast<vtkIdType>(arrays.size()));
                    // A step with fewer values than the id (fewer points, or fewer left by the filter)
                    // leaves a gap.
                    for (size_t s = 0; s < arrays.size(); ++s)
                        column->SetValue(static_cast<vtkIdType>(s), ChartValueAt(arrays[s], id - 1));
                    table->AddColumn(column);
                }
                page.AddSeries(vtkChart::LINE, table, times->GetName(), name, k++);
            }
        }
    }
    page.Finish(false);
}
