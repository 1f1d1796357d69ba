// Distribution charts: the frequency of the values of fields of a time step, over bins.
#include <set>
#include <string>
#include <vector>

#include <vtkAxis.h>
#include <vtkChart.h>
#include <vtkChartXY.h>
#include <vtkTable.h>
#include <wx/checklst.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include "base/AppBase.h"
#include "scene/FieldInfo.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"
#include "views/ChartData.h"
#include "views/ChartPage.h"
#include "views/DistributionBinning.h"
#include "views/HistogramSetupDialog.h"

namespace {

// More bins than this would only allocate: a chart shows a few hundred at most.
constexpr int MaxBins = 100000;

}  // namespace

void Scene3D::ShowDistributionChart() {
    if (sceneKind != TimeSeries) return;
    std::shared_ptr<SceneData> step = currentObject;
    if (!step) return;
    wxWindow* parent = dynamic_cast<wxWindow*>(frame);

    auto* dialog = new HistogramSetupDialog;
    dialog->Create(parent);
    const std::vector<std::string> names = ChartFieldNames(*step);
    for (const std::string& name : names) dialog->xAxisList->Append(wxString::FromUTF8(name));
    if (!AskChartSetup(*this, *step, dialog, dialog->titleText)) return;
    wxArrayInt checked;
    dialog->xAxisList->GetCheckedItems(checked);
    const int chartType = dialog->chartTypeRadio->GetSelection();
    int bins = LeadingInteger(dialog->binsText->GetValue());
    if (bins < 1) bins = 10;
    const wxString title = dialog->titleText->GetValue();
    dialog->Destroy();
    if (bins > MaxBins) {
        AppBase::ShowError(parent, wxString::Format(_("The number of bins must not exceed %d."), MaxBins),
                           _("Error"));
        return;
    }

    std::vector<FieldInfo*> fields;
    for (int index : checked)
        if (index >= 0 && size_t(index) < names.size())
            if (FieldInfo* field = step->FindField(names[size_t(index)])) fields.push_back(field);
    if (fields.empty()) return;
    const bool percent = (chartType & 1) != 0;
    const int plotType = chartType > 1 ? vtkChart::LINE : vtkChart::BAR;

    ChartPageBuilder page(*this, _("Dist: ") + step->sourceFile.GetName(), title);
    if (!page.HasPage()) return;
    vtkChartXY* chart = page.Chart();
    page.StyleAxis(vtkAxis::LEFT, (percent ? _("Frequency (%)") : _("Frequency")).utf8_string());
    page.StyleAxis(vtkAxis::BOTTOM, fields.size() == 1 ? fields[0]->GetDisplayName() : std::string());
    if (fields.size() > 1) page.ShowLegend();

    const ChartItems items(ChartDataSet(*step));
    std::set<std::string> used;
    int series = 0;
    for (FieldInfo* field : fields) {
        double range[2] = {0, 0};
        // Coordinates take the step's bounds, which the range query reports as no array range.
        const bool coordinate = field->isX || field->isY || field->isZ;
        const bool ranged = ApplyRangeFilter(step, field, range, true) || coordinate;
        // Without a range (the filter passes no item) there is nothing to bin either.
        if (!ranged || !(range[1] - range[0] > 0)) {
            AppBase::ShowError(parent,
                               wxString::Format(_("Range for field '%s' is 0.0.  Cannot create histogram."),
                                                wxString::FromUTF8(field->name)),
                               _("Error"));
            return;
        }
        const ChartFieldValues values = ChartValuesOf(*step, field, items);
        DistributionSpec spec;
        spec.min = range[0];
        spec.max = range[1];
        spec.bins = bins;
        spec.integer = field->isInteger;
        spec.percent = percent;
        const DistributionBins counted =
            BinDistribution(vtkDataArray::SafeDownCast(values.array), values.at, values.count, spec);
        if (series == 0 && field->isInteger && field->isDiscrete)
            chart->GetAxis(vtkAxis::BOTTOM)->SetTickLabelAlgorithm(vtkAxis::TICK_WILKINSON_EXTENDED);
        const std::string countsName = UniqueChartColumnName(*field, used);
        const std::string valuesName = field->name + " Values";
        vtkSmartPointer<vtkTable> table = MakeDistributionTable(counted, countsName, valuesName);
        page.AddSeries(plotType, table, valuesName, countsName, series++);
    }
    page.Finish(false);
}
