// Line charts and scatter diagrams of the fields of a time step.
#include <set>
#include <string>
#include <vector>

#include <vtkAxis.h>
#include <vtkChart.h>
#include <vtkChartXY.h>
#include <vtkDataArray.h>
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
#include "views/ChartSetupDialog.h"

// Plots one X field against one or more Y fields of the current step, as points when plotType is 1
// and as lines otherwise. The dialog's answers are copied out before it is destroyed, and checked
// list positions are turned back into fields; without an X field and at least one Y field no page
// is opened. The axes are styled next, then the columns go into one shared table, X first, from
// which each series picks its pair by name.
void Scene3D::ShowLineChart(int plotType) {
    if (sceneKind != SceneKind::TimeSeries) return;
    std::shared_ptr<SceneData> step = currentObject;
    if (!step) return;

    auto* dialog = new ChartSetupDialog;
    dialog->Create(DialogParent());
    const std::vector<std::string> names = ChartFieldNames(*step);
    for (const std::string& name : names) {
        // Both lists take the names in the same order, so one lookup by position serves either.
        dialog->xAxisList->Append(wxString::FromUTF8(name));
        dialog->yAxisList->Append(wxString::FromUTF8(name));
    }
    if (!AskChartSetup(*this, *step, dialog, dialog->titleText)) return;
    wxArrayInt xChecked, yChecked;
    dialog->xAxisList->GetCheckedItems(xChecked);
    dialog->yAxisList->GetCheckedItems(yChecked);
    const bool xLog = dialog->xLogScaleCheck->IsChecked();
    const bool yLog = dialog->yLogScaleCheck->IsChecked();
    const wxString title = dialog->titleText->GetValue();
    dialog->Destroy();

    auto fieldAt = [&](int index) -> FieldInfo* {
        return index >= 0 && size_t(index) < names.size() ? step->FindField(names[size_t(index)]) : nullptr;
    };
    // A chart has a single X field: the first checked entry counts and further ones are ignored.
    FieldInfo* xField = xChecked.empty() ? nullptr : fieldAt(xChecked[0]);
    std::vector<FieldInfo*> yFields;
    for (int index : yChecked)
        if (FieldInfo* field = fieldAt(index)) yFields.push_back(field);
    if (!xField || yFields.empty()) return;

    ChartPageBuilder page(*this, _("Chart: ") + step->sourceFile.GetName(), title);
    if (!page.HasPage()) return;
    vtkChartXY* chart = page.Chart();

    vtkAxis* bottom = chart->GetAxis(vtkAxis::BOTTOM);
    page.StyleAxis(vtkAxis::BOTTOM, xField->GetDisplayName());
    bottom->SetLogScale(xLog);
    if (xField->isDiscrete) bottom->SetTickLabelAlgorithm(vtkAxis::TICK_WILKINSON_EXTENDED);
    vtkAxis* left = chart->GetAxis(vtkAxis::LEFT);
    left->SetLogScale(yLog);
    if (yFields.size() == 1) {
        page.StyleAxis(vtkAxis::LEFT, yFields[0]->GetDisplayName());
        if (yFields[0]->isDiscrete) left->SetTickLabelAlgorithm(vtkAxis::TICK_WILKINSON_EXTENDED);
    } else {
        // With several Y fields no single name fits the axis, so the legend tells the series
        // apart.
        left->SetTitle("");
        page.ShowLegend();
    }

    // The same items serve every column, so row n of X and row n of each Y belong together.
    const ChartItems items(ChartDataSet(*step));
    vtkNew<vtkTable> table;
    std::set<std::string> used;
    // X takes its name first, and the shared set carries it into the naming of the Y columns: two
    // columns with one name could not be told apart when a series looks them up.
    const std::string xName = UniqueChartColumnName(*xField, used);
    table->AddColumn(MakeChartColumn(ChartValuesOf(*step, xField, items), xField->isInteger, xName));
    int series = 0;
    for (FieldInfo* yField : yFields) {
        std::string yName = xName;
        // The X field checked as a Y field plots against itself from the one column.
        if (yField != xField) {
            yName = UniqueChartColumnName(*yField, used);
            table->AddColumn(MakeChartColumn(ChartValuesOf(*step, yField, items), yField->isInteger, yName));
        }
        page.AddSeries(plotType == 1 ? vtkChart::POINTS : vtkChart::LINE, table, xName, yName, series++);
    }
    page.Finish(true);
}
