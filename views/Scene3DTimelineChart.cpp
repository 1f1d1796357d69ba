// Timeline charts: statistics of fields through every step of a time series.
#include <memory>
#include <string>
#include <utility>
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

#include "scene/FieldInfo.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"
#include "views/ChartData.h"
#include "views/ChartPage.h"
#include "views/TimelineChartSetupDialog.h"
#include "views/TimelineStatistics.h"

// Runs in three stages: the dialog's answers are copied out, the statistics are computed into
// results, and only then is the page built and filled. Every early return therefore comes before
// anything is plotted. It needs a time series of at least two steps and a current one, which
// supplies the field names and the page's caption.
void Scene3D::ShowTimelineChart() {
    if (sceneKind != SceneKind::TimeSeries || objects.size() < 2) return;
    std::shared_ptr<SceneData> step = currentObject;
    if (!step) return;

    auto* dialog = new TimelineChartSetupDialog;
    dialog->Create(DialogParent());
    const std::vector<std::string> names = ChartFieldNames(*step);
    wxArrayString listed;
    for (const std::string& name : names) listed.Add(wxString::FromUTF8(name));
    dialog->SetFields(listed);
    if (!AskChartSetup(*this, *step, dialog, dialog->titleText)) return;
    std::vector<TimelineFieldChoice> choices(names.size());
    for (size_t f = 0; f < names.size(); ++f) {
        choices[f].checked = dialog->fieldsList->IsChecked(static_cast<unsigned>(f));
        for (int s = 0; s < TimelineStatisticCount; ++s) {
            // A missing box (null) counts as unchecked, so the indexes need no range check here.
            const wxCheckBox* box = dialog->StatisticCheck(static_cast<int>(f), s);
            choices[f].statistic[s] = box && box->IsChecked();
        }
    }
    const bool yLog = dialog->yLogScaleCheck->IsChecked();
    // OK ends the dialog only after its rule has stored a time scale above 0.
    const double timeScale = dialog->timeScale > 0 ? dialog->timeScale : 1.0;
    const wxString title = dialog->titleText->GetValue();
    // The title, scale and check marks have been copied by now; no control may be read after this
    // line. The dialog lives on the heap and is ended through Destroy, as wxWidgets asks for
    // windows.
    dialog->Destroy();

    const std::vector<std::pair<int, int>> selection = SelectTimelineSeries(choices);
    // One slot per listed field, null unless a series needs it. With fields A, B, C and the
    // average and maximum of B selected, only slot 1 is filled, by a single lookup, and the null
    // slots are skipped in the computation below.
    std::vector<FieldInfo*> fields(names.size(), nullptr);
    for (const auto& [f, statistic] : selection)
        if (!fields[size_t(f)]) fields[size_t(f)] = step->FindField(names[size_t(f)]);
    // A selected field that the current step cannot find ends the command before a page exists.
    for (const auto& [f, statistic] : selection)
        if (!fields[size_t(f)]) return;
    if (selection.empty()) return;

    // Each checked field's statistics through the steps, the standard deviation only where it is charted. The
    // items of a step are the same for every field.
    const std::vector<std::shared_ptr<SceneData>> steps = objects;
    // Indexed as results[field][step]. Rows of unselected fields keep their zeros and are not read
    // later, since the columns are made from selection alone.
    std::vector<std::vector<StepStatistics>> results(names.size(), std::vector<StepStatistics>(steps.size()));
    // Steps form the outer loop so that the items are built once per step and shared by its
    // fields.
    for (size_t s = 0; s < steps.size(); ++s) {
        const ChartItems items(ChartDataSet(*steps[s]));
        for (size_t f = 0; f < names.size(); ++f)
            if (fields[f])
                results[f][s] = ComputeStepStatistics(ChartValuesOf(*steps[s], fields[f], items),
                                                      choices[f].statistic[TimelineStdDev]);
    }

    ChartPageBuilder page(*this, _("Timeline: ") + step->sourceFile.GetName(), title);
    if (!page.HasPage()) return;
    vtkChartXY* chart = page.Chart();
    page.StyleAxis(vtkAxis::BOTTOM, _("Time").utf8_string());
    vtkAxis* left = chart->GetAxis(vtkAxis::LEFT);
    left->SetLogScale(yLog);
    // A single series is named by the vertical axis itself; several get a legend and an untitled
    // axis.
    if (selection.size() == 1) {
        const auto [f, statistic] = selection[0];
        page.StyleAxis(vtkAxis::LEFT, TimelineColumnName(fields[size_t(f)]->GetDisplayName(), statistic));
    } else {
        left->SetTitle("");
        page.ShowLegend();
    }

    vtkNew<vtkTable> table;
    vtkSmartPointer<vtkDoubleArray> times = MakeTimeLabels(steps.size(), timeScale);
    table->AddColumn(times);
    int k = 0;
    // Each selected pair becomes one column with a row per step, matching the rows of times. The
    // column's name is also what AddSeries receives, so both must come from the same string.
    for (const auto& [f, statistic] : selection) {
        auto column = vtkSmartPointer<vtkDoubleArray>::New();
        const std::string name = TimelineColumnName(names[size_t(f)], statistic);
        column->SetName(name.c_str());
        column->SetNumberOfTuples(static_cast<vtkIdType>(steps.size()));
        for (size_t s = 0; s < steps.size(); ++s)
            column->SetValue(static_cast<vtkIdType>(s), results[size_t(f)][s].value[statistic]);
        table->AddColumn(column);
        page.AddSeries(vtkChart::LINE, table, times->GetName(), name, k++);
    }
    page.Finish(false);
}
