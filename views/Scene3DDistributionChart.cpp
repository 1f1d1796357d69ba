// Distribution charts: the frequency of the values of fields of a time step, over bins.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <vtkAxis.h>
#include <vtkChart.h>
#include <vtkChartXY.h>
#include <vtkObjectFactory.h>
#include <vtkPlotBar.h>
#include <vtkTable.h>
#include <wx/checklst.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include "base/AppBase.h"
#include "base/ReaderReporter.h"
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

// The bars of one series. The chart gives all its bar plots one width, taken from the spacing of the
// first plot's values, and sets them side by side: the bars of a field whose bins are much narrower
// than the first field's would overlap into one block. These keep the width of their own bins (their
// share of it where several series stand side by side on one axis) and their place in the group.
// The chart centres a bar on its X value, and a real field's value is the left edge of its bin: its
// bars move by half a bin onto the bins they count, and the plot's bounds take in the whole bins, so
// that the axis spans the field's range. An integer bin holds one value and stays centred on it.
class DistributionBarPlot : public vtkPlotBar {
  public:
    static DistributionBarPlot* New();
    vtkTypeMacro(DistributionBarPlot, vtkPlotBar);

    void SetBinLayout(const DistributionExtent& extent, bool leftEdges, int index, int count,
                      float fraction) {
        const int n = count > 0 ? count : 1;
        width_ = static_cast<float>(extent.binWidth * fraction / n);
        // The chart draws a bar at its value less the offset.
        const double centre = leftEdges ? extent.binWidth / 2 : 0;
        offset_ = static_cast<float>((n - 1 - 2 * index) * width_ / 2 - centre);
        low_ = extent.low - (leftEdges ? 0 : extent.binWidth / 2);
        high_ = extent.high - (leftEdges ? 0 : extent.binWidth / 2);
        Apply();
    }
    // What the chart sets for every bar plot gives way to the series' own layout.
    void SetWidth(float) override { Apply(); }
    void SetOffset(float) override { Apply(); }
    void GetBounds(double bounds[4]) override {
        vtkPlotBar::GetBounds(bounds);
        if (!(high_ > low_) || !(bounds[1] >= bounds[0])) return;
        bounds[0] = std::min(bounds[0], low_);
        bounds[1] = std::max(bounds[1], high_);
    }

  protected:
    DistributionBarPlot() = default;

  private:
    void Apply() {
        if (Width == width_ && Offset == offset_) return;
        Width = width_;
        Offset = offset_;
        Modified();
    }
    float width_ = 1, offset_ = 0;
    double low_ = 0, high_ = 0;
};
vtkStandardNewMacro(DistributionBarPlot);

std::string JoinedNames(const std::vector<FieldInfo*>& fields, const std::vector<int>& groups, int group) {
    std::string names;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (groups[i] != group) continue;
        if (!names.empty()) names += ", ";
        names += fields[i]->GetDisplayName();
    }
    return names;
}

}  // namespace

void Scene3D::ShowDistributionChart() {
    if (sceneKind != SceneKind::TimeSeries) return;
    std::shared_ptr<SceneData> step = currentObject;
    if (!step) return;
    wxWindow* parent = DialogParent();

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
        reporter->Error(wxString::Format(_("The number of bins must not exceed %d."), MaxBins));
        return;
    }

    std::vector<FieldInfo*> fields;
    for (int index : checked)
        if (index >= 0 && size_t(index) < names.size())
            if (FieldInfo* field = step->FindField(names[size_t(index)])) fields.push_back(field);
    if (fields.empty()) return;
    const bool percent = (chartType & 1) != 0;
    const int plotType = chartType > 1 ? vtkChart::LINE : vtkChart::BAR;

    // Every field's range first: it decides which horizontal axis the field's bins are drawn against.
    // The range query is quiet, so asking twice changes nothing.
    std::vector<DistributionSpec> specs(fields.size());
    std::vector<bool> ranged(fields.size(), false);
    std::vector<DistributionExtent> extents;
    for (size_t i = 0; i < fields.size(); ++i) {
        FieldInfo* field = fields[i];
        double range[2] = {0, 0};
        // Coordinates take the step's bounds, which the range query reports as no array range.
        const bool coordinate = field->isX || field->isY || field->isZ;
        // Without a range (the filter passes no item) there is nothing to bin either.
        ranged[i] = (ApplyRangeFilter(step, field, range, true) || coordinate) && range[1] - range[0] > 0;
        specs[i].min = range[0];
        specs[i].max = range[1];
        specs[i].bins = bins;
        specs[i].integer = field->isInteger;
        specs[i].percent = percent;
        // The series up to the first without a range are drawn.
        if (ranged[i] && extents.size() == i) extents.push_back(DistributionExtentOf(specs[i]));
    }
    const std::vector<int> groups = DistributionAxisGroups(extents);
    int barsOn[2] = {0, 0};
    for (size_t i = 0; i < groups.size(); ++i) ++barsOn[groups[i]];
    const bool twoAxes = barsOn[1] > 0;

    ChartPageBuilder page(*this, _("Dist: ") + step->sourceFile.GetName(), title);
    if (!page.HasPage()) return;
    vtkChartXY* chart = page.Chart();
    page.StyleAxis(vtkAxis::LEFT, (percent ? _("Frequency (%)") : _("Frequency")).utf8_string());
    // Fields of very different ranges each keep an axis of their own, titled with their names.
    page.StyleAxis(vtkAxis::BOTTOM, fields.size() == 1 ? fields[0]->GetDisplayName()
                                    : twoAxes          ? JoinedNames(fields, groups, 0)
                                                       : std::string());
    if (twoAxes) page.StyleAxis(vtkAxis::TOP, JoinedNames(fields, groups, 1));
    if (fields.size() > 1) page.ShowLegend();

    const ChartItems items(ChartDataSet(*step));
    std::set<std::string> used;
    int series = 0;
    int placed[2] = {0, 0};
    for (size_t i = 0; i < fields.size(); ++i) {
        FieldInfo* field = fields[i];
        if (!ranged[i]) {
            reporter->Error(wxString::Format(_("Range for field '%s' is 0.0.  Cannot create histogram."),
                                             wxString::FromUTF8(field->name)));
            return;
        }
        const ChartFieldValues values = ChartValuesOf(*step, field, items);
        const DistributionBins counted =
            BinDistribution(vtkDataArray::SafeDownCast(values.array), values.at, values.count, specs[i]);
        if (series == 0 && field->isInteger && field->isDiscrete)
            chart->GetAxis(vtkAxis::BOTTOM)->SetTickLabelAlgorithm(vtkAxis::TICK_WILKINSON_EXTENDED);
        const std::string countsName = UniqueChartColumnName(*field, used);
        const std::string valuesName = field->name + " Values";
        vtkSmartPointer<vtkTable> table = MakeDistributionTable(counted, countsName, valuesName);
        const int group = groups[i];
        vtkSmartPointer<DistributionBarPlot> bars;
        if (plotType == vtkChart::BAR) {
            bars = vtkSmartPointer<DistributionBarPlot>::New();
            bars->SetBinLayout(extents[i], !field->isInteger, placed[group], barsOn[group],
                               chart->GetBarWidthFraction());
        }
        ++placed[group];
        vtkPlot* plot = page.AddSeries(plotType, table, valuesName, countsName, series++, bars);
        // Corner 3 draws against the top and the left axis.
        if (plot && group == 1) chart->SetPlotCorner(plot, 3);
    }
    page.Finish(false);
}
