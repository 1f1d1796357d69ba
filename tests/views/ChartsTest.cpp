// Chart pages: the setup dialogs' rules, line charts, scatter diagrams and distribution charts of a
// time step, and the keys and mouse of a finished chart page.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vtkAxis.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkChartLegend.h>
#include <vtkChartXY.h>
#include <vtkContextScene.h>
#include <vtkContextView.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkIntArray.h>
#include <vtkPNGReader.h>
#include <vtkPlotBar.h>
#include <vtkPlotLine.h>
#include <vtkPlotPoints.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkTable.h>
#include <vtkUnsignedIntArray.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "base/AppBase.h"
#include "base/SavePathPrompt.h"
#include "scene/FieldInfo.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"
#include "scene/ScenePanel.h"
#include "scene/wxVTKRenderWindowInteractor.h"
#include "support/TestSupport.h"
#include "views/ChartPage.h"
#include "views/ChartSetupDialog.h"
#include "views/DistributionBinning.h"
#include "views/HistogramSetupDialog.h"
#include "../scene/ViewTestSupport.h"
#include "ChartTestSupport.h"

using namespace zeblin::test;

namespace {

// Checking a box from code sends no event, unlike a click. The box is changed first and the event
// sent after it, with the index in its int, so the dialog's handler finds the list as it would
// after a click.
void ToggleX(ChartSetupDialog& dialog, int index, bool check) {
    dialog.xAxisList->Check(index, check);
    wxCommandEvent toggled(wxEVT_CHECKLISTBOX, 10001);
    toggled.SetInt(index);
    toggled.SetEventObject(dialog.xAxisList);
    dialog.GetEventHandler()->ProcessEvent(toggled);
}

}  // namespace

// OK is checked through update events throughout, so the rule is asked afresh after each change to
// the lists.
TEST_F(ChartsTest, ChartSetupEnablesOkForOneXAndAnyYAndKeepsOneXChecked) {
    auto* dialog = new ChartSetupDialog;
    ASSERT_TRUE(dialog->Create(host));
    EXPECT_EQ(dialog->GetTitle(), "Chart Setup");
    // What a dialog made by itself starts with; one opened by a chart command holds the step's
    // base name instead.
    EXPECT_EQ(dialog->titleText->GetValue(), "10");
    for (const char* name : {"A", "B", "C"}) {
        dialog->xAxisList->Append(name);
        dialog->yAxisList->Append(name);
    }
    EXPECT_FALSE(OkEnabled(*dialog));
    ToggleX(*dialog, 0, true);
    EXPECT_FALSE(OkEnabled(*dialog)) << "no Y field";
    // No event goes out for the Y list, yet OK becomes enabled: the answer has to come from the
    // boxes as they are when the update event arrives.
    dialog->yAxisList->Check(0);  // the X field may be a Y field too
    EXPECT_TRUE(OkEnabled(*dialog));
    dialog->yAxisList->Check(2);
    EXPECT_TRUE(OkEnabled(*dialog));

    // Box 0 is still checked at this point, so the handler must uncheck it to keep a single X.
    ToggleX(*dialog, 2, true);
    EXPECT_FALSE(dialog->xAxisList->IsChecked(0)) << "a second X unchecks the first";
    EXPECT_TRUE(dialog->xAxisList->IsChecked(2));
    EXPECT_TRUE(OkEnabled(*dialog));
    // Unchecking the only X must be allowed and must not bring the earlier choice back, so the
    // list ends with no box checked and OK goes off again.
    ToggleX(*dialog, 2, false);
    wxArrayInt checked;
    EXPECT_EQ(dialog->xAxisList->GetCheckedItems(checked), 0u);
    EXPECT_FALSE(OkEnabled(*dialog)) << "the only X unchecked";
    dialog->Destroy();
}

// Two conditions have to hold at once. The field condition is tried first, with the bins text at
// its valid start value, then the bins texts are tried with fields checked.
TEST_F(ChartsTest, HistogramSetupEnablesOkForACheckedFieldAndABinsTextAboveOne) {
    auto* dialog = new HistogramSetupDialog;
    ASSERT_TRUE(dialog->Create(host));
    EXPECT_EQ(dialog->GetTitle(), "Distribution Chart Setup");
    EXPECT_EQ(dialog->binsText->GetValue(), "10");
    EXPECT_EQ(dialog->chartTypeRadio->GetSelection(), 0);
    EXPECT_EQ(dialog->chartTypeRadio->GetCount(), 4u);
    dialog->xAxisList->Append("A");
    dialog->xAxisList->Append("B");
    EXPECT_FALSE(OkEnabled(*dialog)) << "no field";
    dialog->xAxisList->Check(0);
    dialog->xAxisList->Check(1);  // any number of fields
    // The number is read from the start of the text, after blanks, and what follows it is ignored:
    // "12abc" counts as 12 and "  7" as 7, while "abc" and the empty text give no number above
    // one. The last text is larger than a 64-bit integer can hold and still has to count as large,
    // so an overflow must not wrap round to a small or negative value.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"1", false},    {"0", false},  {"", false},
        {"abc", false},  {"-5", false}, {"2", true},
        {"12abc", true}, {"  7", true}, {"99999999999999999999", true}};
    for (const auto& [text, enabled] : cases) {
        dialog->binsText->SetValue(text);
        EXPECT_EQ(OkEnabled(*dialog), enabled) << "'" << text << "'";
    }
    dialog->Destroy();
}

// Both kinds of chart command must build the same opening title. The script reads it and cancels,
// so no page is made in any round.
TEST_F(ChartsTest, TheTitleFieldHoldsTheBaseNameAndTheFilterOnASecondLine) {
    vtkSmartPointer<vtkPolyData> cloud = MakeCloud(3);
    AddPointField<vtkFloatArray>(cloud, "A", [](int i) { return i; });
    ShowStep(cloud, {{"A", "float", false, ""}});
    for (const std::string& filter : {std::string(), std::string("A > 0")}) {
        host->filterText = filter;
        const wxString expected = filter.empty() ? wxString("run_0001") : wxString("run_0001\nA > 0");
        {
            // An empty function leaves the dialog as it opened. The block ends this script before
            // the next one is installed, so each puts back the right prompt.
            SetupScript script(nullptr, wxID_CANCEL);
            scene->ShowLineChart(0);
            EXPECT_EQ(script.openingTitle, expected);
        }
        {
            SetupScript script(nullptr, wxID_CANCEL);
            scene->ShowDistributionChart();
            EXPECT_EQ(script.openingTitle, expected);
        }
    }
}

// There are six marker styles and three profile colours, so seven series is the least that shows
// both lists starting over: series 6 has the first marker again, and series 3 and 6 the first
// colour.
TEST_F(ChartsTest, SevenLineSeriesCycleMarkersAndColoursUnderALegend) {
    vtkSmartPointer<vtkPolyData> cloud = MakeCloud(5);
    // Runs from 1 to 5. It is the X field with a log scale, which cannot take in zero.
    AddPointField<vtkIntArray>(cloud, "N", [](int i) { return i + 1; });
    std::vector<std::tuple<std::string, std::string, bool, std::string>> fields = {
        {"N", "int", true, "Count"}};
    std::vector<std::string> ys;
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G"}) {
        // All seven fields hold 1, 3, 5, 7, 9, so the series can be told apart only by name,
        // marker and colour.
        AddPointField<vtkFloatArray>(cloud, name, [](int i) { return 2.0 * i + 1; });
        fields.emplace_back(name, "float", false, std::string("Field ") + name);
        ys.push_back(name);
    }
    ShowStep(cloud, fields);
    // The page the command is given from, before the new page shares the window with it.
    const wxSize sourceSize = dataPage->GetClientSize();
    // X gets the log scale and Y does not, so a mix-up of the two boxes would show in the axis
    // checks below.
    SetupScript script(LineChoices("N", ys, true, false));
    scene->ShowLineChart(0);

    ASSERT_EQ(host->charts.size(), 1u);
    EXPECT_EQ(host->charts[0].title, "Chart: run_0001");
    EXPECT_EQ(host->charts[0].size, sourceSize);
    vtkChartXY* chart = LastChart();
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->GetTitle(), "run_0001");
    ASSERT_EQ(chart->GetNumberOfPlots(), 7);
    const int markers[] = {vtkPlotPoints::PLUS,    vtkPlotPoints::SQUARE, vtkPlotPoints::CIRCLE,
                           vtkPlotPoints::DIAMOND, vtkPlotPoints::NONE,   vtkPlotPoints::CROSS,
                           vtkPlotPoints::PLUS};
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        auto* line = vtkPlotLine::SafeDownCast(chart->GetPlot(k));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->GetMarkerStyle(), markers[k]);
        double rgb[3];
        line->GetColor(rgb);
        // The expected colour wraps at the three profile entries: k = 4 gives entry 1.
        const ProfileColor& expected = profile->chartColors[size_t(k % 3)];
        for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(rgb[c], expected[size_t(c)]);
        EXPECT_FLOAT_EQ(line->GetWidth(), 3.0f);
        EXPECT_EQ(TableOf(line), TableOf(chart->GetPlot(0))) << "one table for every series";
    }
    vtkTable* table = TableOf(chart->GetPlot(0));
    ASSERT_TRUE(table);
    // The X column comes first, then the Y columns in their order, each under the field's display
    // name.
    EXPECT_EQ(ColumnNames(table), (std::vector<std::string>{"Count", "Field A", "Field B", "Field C",
                                                            "Field D", "Field E", "Field F", "Field G"}));
    EXPECT_EQ(table->GetNumberOfRows(), 5);
    // The table does not keep the fields' own types: the int field is held as 64-bit integers and
    // the float fields as doubles.
    EXPECT_STREQ(table->GetColumn(0)->GetClassName(), "vtkLongLongArray");
    EXPECT_STREQ(table->GetColumn(1)->GetClassName(), "vtkDoubleArray");
    // Row 4 is the point with i = 4: N is 4 + 1 = 5, and the Y fields are 2 * 4 + 1 = 9.
    EXPECT_EQ(table->GetValue(4, 0).ToInt(), 5);
    EXPECT_DOUBLE_EQ(table->GetValue(4, 1).ToDouble(), 9.0);

    EXPECT_TRUE(chart->GetShowLegend());
    // An inline legend would be placed by the alignment alone; the check pins that it is not
    // inline, besides the corner it is aligned to.
    EXPECT_FALSE(chart->GetLegend()->GetInline());
    EXPECT_EQ(chart->GetLegend()->GetHorizontalAlignment(), vtkChartLegend::RIGHT);
    EXPECT_EQ(chart->GetLegend()->GetVerticalAlignment(), vtkChartLegend::TOP);
    vtkAxis* left = chart->GetAxis(vtkAxis::LEFT);
    vtkAxis* bottom = chart->GetAxis(vtkAxis::BOTTOM);
    // With several series no single name fits the left axis, so it has no title and the legend
    // names the series.
    EXPECT_EQ(left->GetTitle(), "");
    EXPECT_EQ(bottom->GetTitle(), "Count");
    // This tick algorithm is what a discrete field gets on its axis; N is the discrete one here.
    EXPECT_EQ(bottom->GetTickLabelAlgorithm(), vtkAxis::TICK_WILKINSON_EXTENDED);
    EXPECT_TRUE(bottom->GetLogScale());
    EXPECT_FALSE(left->GetLogScale());

    Scene3D* page = host->charts[0].page->scene.get();
    EXPECT_EQ(page->chartView->GetRenderWindow()->GetMultiSamples(), 0);
    // The key observer marks a finished chart page; a page whose chart was broken off by an error
    // has none.
    EXPECT_TRUE(page->interactor->HasObserver(vtkCommand::CharEvent));
}

// The plot type passed to the command is 0 for lines and 1 for points; everything else about the
// chart has to be the same for both.
TEST_F(ChartsTest, OneSeriesHasNoLegendAndNamesTheLeftAxisForLinesAndPoints) {
    vtkSmartPointer<vtkPolyData> cloud = MakeCloud(4);
    AddPointField<vtkFloatArray>(cloud, "T", [](int i) { return 10.0 * i; });
    // Point ids past the 32-bit signed range, typed uint as the default profile types "ID".
    AddPointField<vtkUnsignedIntArray>(cloud, "Id", [](int i) { return 3000000000.0 + i; });
    ShowStep(cloud, {{"T", "float", false, "Temperature"}, {"Id", "uint", true, ""}});
    for (int plotType : {0, 1}) {
        SCOPED_TRACE(plotType);
        // Made anew in each round, with the log scale on Y this time. Id starts far above zero,
        // while T starts at 0 and stays on a linear axis.
        SetupScript script(LineChoices("T", {"Id"}, false, true));
        scene->ShowLineChart(plotType);
        vtkChartXY* chart = LastChart();
        ASSERT_TRUE(chart);
        ASSERT_EQ(chart->GetNumberOfPlots(), 1);
        vtkPlot* plot = chart->GetPlot(0);
        // vtkPlotLine derives from vtkPlotPoints, so the cast to points below succeeds for both
        // types. Only this line tells a line chart from a point chart.
        EXPECT_EQ(vtkPlotLine::SafeDownCast(plot) != nullptr, plotType == 0);
        EXPECT_TRUE(vtkPlotPoints::SafeDownCast(plot));
        EXPECT_FALSE(chart->GetShowLegend());
        vtkAxis* left = chart->GetAxis(vtkAxis::LEFT);
        // Id has an empty display name, so its field name stands in for it.
        EXPECT_EQ(left->GetTitle(), "Id");
        EXPECT_EQ(left->GetTickLabelAlgorithm(), vtkAxis::TICK_WILKINSON_EXTENDED) << "a discrete Y field";
        EXPECT_NE(chart->GetAxis(vtkAxis::BOTTOM)->GetTickLabelAlgorithm(), vtkAxis::TICK_WILKINSON_EXTENDED);
        EXPECT_TRUE(left->GetLogScale());
        EXPECT_FALSE(chart->GetAxis(vtkAxis::BOTTOM)->GetLogScale());
        vtkTable* table = TableOf(plot);
        EXPECT_EQ(ColumnNames(table), (std::vector<std::string>{"Temperature", "Id"}));
        // Row 3 holds 3000000000 + 3. The largest signed 32-bit value is 2147483647, so a column
        // that went through int would show a wrong number.
        EXPECT_EQ(table->GetValue(3, 1).ToLongLong(), 3000000003LL);
    }
}

// Four points and two cells, so a table with one row for each point cannot pass for one with a row
// for each cell.
TEST_F(ChartsTest, AMeshStepGivesOneRowPerCellAtItsFirstPointAndCellFieldsAtTheCell) {
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    // The corners of a unit square: i % 2 is x and the whole-number i / 2 is y, so points 0 to 3
    // lie at (0,0), (1,0), (0,1) and (1,1).
    for (int i = 0; i < 4; ++i) points->InsertNextPoint(i % 2, i / 2, 0);
    vtkNew<vtkCellArray> polys;
    // The cells begin at points 1 and 3, neither of which equals its cell's index or is the cell's
    // lowest point id in the second one. A row looked up by cell index, or by lowest id, would
    // give other values.
    const vtkIdType first[] = {1, 2, 3}, second[] = {3, 0, 1};
    polys->InsertNextCell(3, first);
    polys->InsertNextCell(3, second);
    mesh->SetPoints(points);
    mesh->SetPolys(polys);
    AddPointField<vtkFloatArray>(mesh, "P", [](int i) { return 10.0 + i; });
    AddPointField<vtkFloatArray>(mesh, "Q", [](int i) { return 20.0 + i; });
    vtkNew<vtkDoubleArray> cellValues;
    // C lives in the cell data, so its rows are read by cell and not through a point.
    cellValues->SetName("C");
    cellValues->InsertNextValue(100);
    cellValues->InsertNextValue(200);
    mesh->GetCellData()->AddArray(cellValues);
    ShowStep(
        mesh,
        {{"P", "float", false, "Pressure"}, {"Q", "float", false, "Pressure"}, {"C", "double", false, ""}});

    // X checked as Y too: its series plots the X column against itself, without a column of its own.
    // Q has P's display name: its column must not be found as P's.
    SetupScript script(LineChoices("P", {"C", "P", "Q"}));
    scene->ShowLineChart(1);
    vtkChartXY* chart = LastChart();
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->GetNumberOfPlots(), 3);
    vtkTable* table = TableOf(chart->GetPlot(0));
    // Three columns for four chosen fields, since P is both X and Y. Q has the same display name
    // as P, so its field name is added to keep the column names apart.
    EXPECT_EQ(ColumnNames(table), (std::vector<std::string>{"Pressure", "C", "Pressure (Q)"}));
    ASSERT_EQ(table->GetNumberOfRows(), 2);
    EXPECT_DOUBLE_EQ(table->GetValue(0, 0).ToDouble(), 11.0);  // first points 1 and 3
    EXPECT_DOUBLE_EQ(table->GetValue(1, 0).ToDouble(), 13.0);
    EXPECT_DOUBLE_EQ(table->GetValue(0, 1).ToDouble(), 100.0);  // the cells' own values
    EXPECT_DOUBLE_EQ(table->GetValue(1, 1).ToDouble(), 200.0);
    // Row 1 starts at point 3, so Q gives 20 + 3.
    EXPECT_DOUBLE_EQ(table->GetValue(1, 2).ToDouble(), 23.0);
    // The series of P against itself still uses the shared table.
    EXPECT_EQ(chart->GetPlot(1)->GetInput(), table);
    vtkTable* legendNames = chart->GetPlot(2)->GetInput();
    EXPECT_EQ(legendNames, table);
    // The label seen in the legend is the column name with the field name added, so the two
    // "Pressure" series can be told apart there too.
    EXPECT_EQ(std::string(chart->GetPlot(2)->GetLabel()), "Pressure (Q)");
}

// A holds 0 to 5, so the three filters leave no items, two (4 and 5) and all six.
TEST_F(ChartsTest, AFilterLeavingNoCellsDrawsAnEmptyChart) {
    vtkSmartPointer<vtkPolyData> cloud = MakeCloud(6);
    AddPointField<vtkFloatArray>(cloud, "A", [](int i) { return i; });
    std::shared_ptr<SceneData> step = ShowStep(cloud, {{"A", "float", false, ""}});
    const std::vector<std::pair<std::string, vtkIdType>> cases = {{"A > 100", 0}, {"A > 3", 2}, {"", 6}};
    for (const auto& [filter, rows] : cases) {
        SCOPED_TRACE(filter);
        host->filterText = filter;
        // Drops the set computed in the round before, so the check after the command sees what
        // this command did with its own filter.
        step->filteredDataSet = nullptr;
        SetupScript script(LineChoices("A", {"A"}));
        scene->ShowLineChart(0);
        // An empty filter computes no filtered set; the chart then takes its rows from the whole
        // data.
        EXPECT_EQ(step->filteredDataSet != nullptr, !filter.empty());
        vtkChartXY* chart = LastChart();
        ASSERT_TRUE(chart);
        // The series is there even when no row is left, so an empty chart differs from a
        // broken-off one, which has no plot for the field.
        ASSERT_EQ(chart->GetNumberOfPlots(), 1);
        EXPECT_EQ(TableOf(chart->GetPlot(0))->GetNumberOfRows(), rows);
    }
}

// N holds 3, 4, 5 and 6 once each, so the first bin has one value out of four: a count of 1, or 25
// percent.
TEST_F(ChartsTest, DistributionTypesGiveBarsOrLinesOfCountsOrPercentages) {
    vtkSmartPointer<vtkPolyData> cloud = MakeCloud(4);
    AddPointField<vtkIntArray>(cloud, "N", [](int i) { return 3 + i; });
    AddPointField<vtkFloatArray>(cloud, "F", [](int i) { return 0.5 * i; });
    ShowStep(cloud, {{"N", "int", true, "Number"}, {"F", "float", false, "Force"}});
    // One row for each radio choice: whether it draws lines, the left axis title, and the expected
    // number in the first bin.
    struct TypeCase {
        int type;
        bool line;
        const char* left;
        int firstCount;
    };
    const TypeCase cases[] = {{0, false, "Frequency", 1},
                              {1, false, "Frequency (%)", 25},
                              {2, true, "Frequency", 1},
                              {3, true, "Frequency (%)", 25}};
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.type);
        SetupScript script(DistributionChoices({"N"}, c.type));
        scene->ShowDistributionChart();
        EXPECT_EQ(host->charts.back().title, "Dist: run_0001");
        vtkChartXY* chart = LastChart();
        ASSERT_TRUE(chart);
        ASSERT_EQ(chart->GetNumberOfPlots(), 1);
        vtkPlot* plot = chart->GetPlot(0);
        EXPECT_EQ(vtkPlotBar::SafeDownCast(plot) != nullptr, !c.line);
        EXPECT_EQ(vtkPlotLine::SafeDownCast(plot) != nullptr, c.line);
        if (c.line) {
            EXPECT_EQ(vtkPlotLine::SafeDownCast(plot)->GetMarkerStyle(), vtkPlotPoints::PLUS);
        }
        EXPECT_EQ(chart->GetAxis(vtkAxis::LEFT)->GetTitle(), c.left);
        EXPECT_EQ(chart->GetAxis(vtkAxis::BOTTOM)->GetTitle(), "Number");
        EXPECT_FALSE(chart->GetShowLegend());
        EXPECT_EQ(chart->GetAxis(vtkAxis::BOTTOM)->GetTickLabelAlgorithm(), vtkAxis::TICK_WILKINSON_EXTENDED);
        vtkTable* table = TableOf(plot);
        // Counts come first, under the field's display name, and bin positions second, under the
        // field name with "Values" added.
        EXPECT_EQ(ColumnNames(table), (std::vector<std::string>{"Number", "N Values"}));
        // The first column stays an int array for percentages as well as counts. The bin positions
        // of an integer field are 64-bit integers.
        EXPECT_STREQ(table->GetColumn(0)->GetClassName(), "vtkIntArray");
        EXPECT_STREQ(table->GetColumn(1)->GetClassName(), "vtkLongLongArray");
        // The bins of an integer field are one wide and start at its minimum, so ten of them run
        // from 3 to 12 although the data ends at 6. Bins past the data are kept as rows.
        ASSERT_EQ(table->GetNumberOfRows(), 10);
        EXPECT_EQ(table->GetValue(0, 1).ToInt(), 3);
        EXPECT_EQ(table->GetValue(9, 1).ToInt(), 12);
        EXPECT_EQ(table->GetValue(0, 0).ToInt(), c.firstCount);
        EXPECT_TRUE(host->charts.back().page->scene->interactor->HasObserver(vtkCommand::CharEvent));
    }

    // A discrete first series sets the tick labels; as a later series it does not. Several series
    // share a legend and an empty bottom title.
    SetupScript script(DistributionChoices({"F", "N"}, 0, "4"));
    // Both fields are drawn as bars with four bins. F comes first in the list and is not discrete,
    // so N's discreteness has no say in the ticks.
    scene->ShowDistributionChart();
    vtkChartXY* chart = LastChart();
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->GetNumberOfPlots(), 2);
    EXPECT_NE(chart->GetAxis(vtkAxis::BOTTOM)->GetTickLabelAlgorithm(), vtkAxis::TICK_WILKINSON_EXTENDED);
    EXPECT_TRUE(chart->GetShowLegend());
    EXPECT_EQ(chart->GetAxis(vtkAxis::BOTTOM)->GetTitle(), "");
    vtkTable* forces = TableOf(chart->GetPlot(0));
    EXPECT_EQ(ColumnNames(forces), (std::vector<std::string>{"Force", "F Values"}));
    EXPECT_STREQ(forces->GetColumn(1)->GetClassName(), "vtkDoubleArray");
    ASSERT_EQ(forces->GetNumberOfRows(), 4);
    // F runs from 0 to 1.5, so four bins are 0.375 wide and row 1 begins at 0.375. The values
    // column holds left edges, not centres.
    EXPECT_DOUBLE_EQ(forces->GetValue(1, 1).ToDouble(), 0.375);
    // 1.5 lies on the upper edge, where dividing by the bin width gives 4, one past the last
    // index. It has to be counted in bin 3 and not lost.
    EXPECT_EQ(forces->GetValue(3, 0).ToInt(), 1);  // the maximum in the last bin
    double rgb[3];
    chart->GetPlot(1)->GetColor(rgb);
    EXPECT_DOUBLE_EQ(rgb[1], 1.0) << "series 1 takes colour 2";
}

// On one shared axis of 0 to 980, a bin of Narrow would be 0.098 wide, a ten-thousandth of the
// axis, and its bars could not be seen.
TEST_F(ChartsTest, TwoFieldsOfVeryDifferentRangesKeepTheirBinsApart) {
    vtkSmartPointer<vtkPolyData> cloud = MakeCloud(50);
    AddPointField<vtkFloatArray>(cloud, "Wide", [](int i) { return 20.0 * i; });    // 0 .. 980
    AddPointField<vtkFloatArray>(cloud, "Narrow", [](int i) { return 0.02 * i; });  // 0 .. 0.98
    AddPointField<vtkFloatArray>(cloud, "Near", [](int i) { return 10.0 * i; });    // 0 .. 490
    ShowStep(cloud, {{"Wide", "float", false, "Wide"},
                     {"Narrow", "float", false, "Narrow"},
                     {"Near", "float", false, "Near"}});
    // The view gets ready for drawing only in a window that is shown, and the checks below need a
    // drawn chart.
    host->Show();
    for (int type : {0, 2}) {  // bars, lines
        SCOPED_TRACE(type);
        SetupScript script(DistributionChoices({"Wide", "Narrow", "Near"}, type));
        scene->ShowDistributionChart();
        vtkChartXY* chart = LastChart();
        ASSERT_TRUE(chart);
        // The chart places its axes (and shows the top one) when it is drawn.
        auto* view = dynamic_cast<wxVTKRenderWindowInteractor*>(host->charts.back().page->scene->interactor);
        ASSERT_TRUE(view);
        // Lets events run until the view can draw; rendering before that would leave the axes
        // without their places.
        ASSERT_TRUE(PumpUntil([&] { return view->IsGLReady(); }));
        view->Render();
        ASSERT_EQ(chart->GetNumberOfPlots(), 3);
        // The series come in list order (Narrow, Near, Wide): the narrow field draws against an
        // axis of its own, the two of like ranges share the other.
        vtkAxis* bottom = chart->GetAxis(vtkAxis::BOTTOM);
        vtkAxis* top = chart->GetAxis(vtkAxis::TOP);
        // Near spans half of Wide's range, so those two can share an axis. The first series in the
        // list takes the bottom axis and the group that does not fit with it takes the top.
        EXPECT_EQ(chart->GetPlot(0)->GetXAxis(), bottom);
        EXPECT_EQ(chart->GetPlot(1)->GetXAxis(), top);
        EXPECT_EQ(chart->GetPlot(2)->GetXAxis(), top);
        EXPECT_EQ(bottom->GetTitle(), "Narrow");
        // An axis shared by several series is titled with all their names, in series order.
        EXPECT_EQ(top->GetTitle(), "Near, Wide");
        EXPECT_TRUE(top->GetVisible());
        EXPECT_TRUE(chart->GetShowLegend());
        // The checks that follow are about bar widths, which a line chart does not have.
        if (type != 0) continue;
        // Each series' bars are narrower than its own bins and wide enough to be told apart.
        const double bins[3] = {0.098, 49, 98};
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            auto* bars = vtkPlotBar::SafeDownCast(chart->GetPlot(k));
            ASSERT_TRUE(bars);
            vtkAxis* axis = bars->GetXAxis();
            EXPECT_LT(bars->GetWidth(), bins[k]);
            // Turns the bar's width from axis units into scene units: the width times the axis's
            // length on screen, divided by the range it shows. A bar of 0.09 on an axis from 0 to
            // 1 that is 300 long comes to 27.
            const double pixels = bars->GetWidth() * std::abs(axis->GetPoint2()[0] - axis->GetPoint1()[0]) /
                                  (axis->GetMaximum() - axis->GetMinimum());
            EXPECT_GT(pixels, 3) << "bar of " << bars->GetWidth() << " on an axis of "
                                 << axis->GetMaximum() - axis->GetMinimum();
        }
    }
}

// The two fields need different placing. A real bin is named by its left edge, so its bar has to
// move right by half a bin to stand on it; an integer bin is named by its value and the bar is
// centred there.
TEST_F(ChartsTest, EachBarStandsOnItsBinAndTheAxisSpansTheRange) {
    // A real field from 0.0018 to 1.48 (ten bins of 0.14782), and an integer field from 3 to 7.
    vtkSmartPointer<vtkPolyData> cloud = MakeCloud(41);
    // Point 0 gives the low end and point 40 the high end, so 41 points cover the range including
    // both ends.
    AddPointField<vtkDoubleArray>(cloud, "V", [](int i) { return 0.0018 + (1.48 - 0.0018) * i / 40; });
    // Cycles through 3, 4, 5, 6 and 7.
    AddPointField<vtkIntArray>(cloud, "N", [](int i) { return 3 + i % 5; });
    ShowStep(cloud, {{"V", "double", false, "V"}, {"N", "int", false, "N"}});
    host->Show();
    struct Case {
        const char* field;
        // For V, ten bins fill 0.0018 to 1.48 exactly. For N, ten bins one wide stand centred on 3
        // to 12, so they reach from 2.5 to 12.5.
        double low, high;  // the span of the bins: a real bin from its left edge, an integer one about it
        // Negative for V: subtracting minus half a bin, 0.07391, moves the bar to the right, to
        // the middle of its bin. N needs no shift.
        double offset;     // the chart draws a bar at its value less this
    } cases[] = {{"V", 0.0018, 1.48, -(1.48 - 0.0018) / 20}, {"N", 2.5, 12.5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        SetupScript script(DistributionChoices({c.field}, 0));
        scene->ShowDistributionChart();
        vtkChartXY* chart = LastChart();
        ASSERT_TRUE(chart);
        auto* view = dynamic_cast<wxVTKRenderWindowInteractor*>(host->charts.back().page->scene->interactor);
        ASSERT_TRUE(view);
        ASSERT_TRUE(PumpUntil([&] { return view->IsGLReady(); }));
        view->Render();
        auto* bars = vtkPlotBar::SafeDownCast(chart->GetPlot(0));
        ASSERT_TRUE(bars);
        EXPECT_NEAR(bars->GetOffset(), c.offset, 1e-6);
        double bounds[4];
        // The first two bounds are the extent in x. They must cover whole bins, not just the spots
        // where the bars are placed, or the outer bars would be cut at the chart's edge.
        bars->GetBounds(bounds);
        EXPECT_NEAR(bounds[0], c.low, 1e-6);
        EXPECT_NEAR(bounds[1], c.high, 1e-6);
        // The axis takes in every value (its ends rounded to ticks, so perhaps a little more).
        vtkAxis* bottom = chart->GetAxis(vtkAxis::BOTTOM);
        EXPECT_LE(bottom->GetMinimum(), c.low + 1e-9);
        EXPECT_GE(bottom->GetMaximum(), c.high - 1e-9);
        // Limits the rounding of the axis ends: less than two bins of empty space on either side.
        const double bin = (c.high - c.low) / 10;
        EXPECT_GT(bottom->GetMinimum(), c.low - 2 * bin);
        EXPECT_LT(bottom->GetMaximum(), c.high + 2 * bin);
        // The counts stay those of the bins from the left edges.
        EXPECT_DOUBLE_EQ(TableOf(bars)->GetValue(0, 1).ToDouble(), std::string(c.field) == "V" ? 0.0018 : 3);
    }
}

// Checks the grouping on bare extents, without a window. Each result gives the axis group of the
// extent at the same place, and the first extent is in group 0.
TEST(DistributionAxisGroups, AFieldSqueezedToLessThanAFifthOfTheAxisTakesTheOtherOne) {
    // Builds an extent of ten bins, like the charts' default number of bins.
    auto extent = [](double low, double high) {
        DistributionExtent e;
        e.low = low, e.high = high, e.binWidth = (high - low) / 10;
        return e;
    };
    struct Case {
        std::vector<DistributionExtent> extents;
        std::vector<int> groups;
    } cases[] = {
        {{extent(0, 10)}, {0}},
        {{extent(0, 10), extent(0, 2.5)}, {0, 0}},    // a quarter of the axis
        {{extent(0, 10), extent(0, 1)}, {0, 1}},      // a tenth
        {{extent(0, 1), extent(0, 10)}, {0, 1}},      // the first squeezed
        {{extent(0, 10), extent(100, 110)}, {0, 1}},  // far apart
        {{extent(0, 10), extent(0, 1), extent(0, 0.5)}, {0, 1, 1}},
        {{extent(0, 10), extent(0, 1), extent(0, 0.01)}, {0, 1, 1}},  // both taken: the least squeezed
        {{extent(0, 1000), extent(0, 1), extent(0, 8)}, {0, 1, 1}},
    };
    // The share is a field's span over the span of the whole group: 2.5 of 10 is a quarter and
    // stays, 1 of 10 is a tenth and moves. Extents 0 to 10 and 100 to 110 join to 110, leaving
    // each about a eleventh. In the last case 8 would be under a hundredth of 1000, while joining
    // 1 squeezes that one only to an eighth, so the second group is the milder choice.
    for (const Case& c : cases) EXPECT_EQ(DistributionAxisGroups(c.extents), c.groups);
    DistributionSpec integer;
    // The bins of an integer field start at the whole number below the minimum, 3 for 3.7, and are
    // one wide. Ten of them end at 3 + 10 = 13, whatever the maximum of 7 says.
    integer.min = 3.7, integer.max = 7, integer.bins = 10, integer.integer = true;
    const DistributionExtent e = DistributionExtentOf(integer);
    EXPECT_EQ(e.low, 3);
    EXPECT_EQ(e.high, 13);
    EXPECT_EQ(e.binWidth, 1);
}

// K is 4 at every point, so its range is zero and there is no bin width to divide it by. The page
// already exists when this is found, and it stays.
TEST_F(ChartsTest, AFieldWithoutRangeShowsTheErrorAndLeavesThePageWithTheSeriesBefore) {
    vtkSmartPointer<vtkPolyData> cloud = MakeCloud(5);
    AddPointField<vtkIntArray>(cloud, "N", [](int i) { return i; });
    AddPointField<vtkFloatArray>(cloud, "K", [](int) { return 4.0; });
    std::shared_ptr<SceneData> step = ShowStep(cloud, {{"N", "int", false, ""}, {"K", "float", false, ""}});
    // Has to be in place before the command, so that the error box is recorded and the test can
    // read it.
    MessageRecorder boxes;
    {
        SetupScript script(DistributionChoices({"K", "N"}, 0));  // list order: K first
        scene->ShowDistributionChart();
    }
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].kind, MessageKind::Error);
    EXPECT_EQ(boxes.Messages()[0].caption, "Error");
    EXPECT_EQ(boxes.Messages()[0].text, "Range for field 'K' is 0.0.  Cannot create histogram.");
    ASSERT_EQ(host->charts.size(), 1u);
    // The command stops at K: N comes later in the list and is not drawn, although its range is
    // fine.
    EXPECT_EQ(LastChart()->GetNumberOfPlots(), 0);
    // No key observer, because the command ended before the chart was finished.
    EXPECT_FALSE(host->charts.back().page->scene->interactor->HasObserver(vtkCommand::CharEvent));

    // A field before the constant one keeps its series.
    (*step->fieldTable)["A"] = std::make_unique<FieldInfo>("A", "int", false, "", "Other");
    AddPointField<vtkIntArray>(cloud, "A", [](int i) { return 2 * i; });
    boxes.Clear();
    {
        SetupScript script(DistributionChoices({"A", "K"}, 0));
        scene->ShowDistributionChart();
    }
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Range for field 'K' is 0.0.  Cannot create histogram.");
    ASSERT_EQ(host->charts.size(), 2u);
    EXPECT_EQ(LastChart()->GetNumberOfPlots(), 1);
    EXPECT_FALSE(host->charts.back().page->scene->interactor->HasObserver(vtkCommand::CharEvent));

    // With a filter the range and the counts are the filtered items'; a filter that passes none gives
    // no range, and the same box.
    boxes.Clear();
    // N holds 0 to 4, so the filter passes 2, 3 and 4. The first bin must start at 2, the filtered
    // minimum, and not at 0.
    host->filterText = "N > 1";
    {
        SetupScript script(DistributionChoices({"N"}, 0));
        scene->ShowDistributionChart();
    }
    EXPECT_TRUE(boxes.Messages().empty());
    vtkTable* table = TableOf(LastChart()->GetPlot(0));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->GetValue(0, 1).ToInt(), 2);
    int total = 0;
    // Adding up all bins shows that each of the three filtered items is counted once and none of
    // the others.
    for (vtkIdType r = 0; r < table->GetNumberOfRows(); ++r) total += table->GetValue(r, 0).ToInt();
    EXPECT_EQ(total, 3);
    host->filterText = "N > 100";
    // Drops the set computed for "N > 1", so the command has to filter again with the new text.
    step->filteredDataSet = nullptr;
    {
        SetupScript script(DistributionChoices({"N"}, 1));
        scene->ShowDistributionChart();
    }
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Range for field 'N' is 0.0.  Cannot create histogram.");
}

TEST_F(ChartsTest, CancelAddsNoPageAndFiltersNothingAndOtherScenesAskNothing) {
    vtkSmartPointer<vtkPolyData> cloud = MakeCloud(5);
    AddPointField<vtkFloatArray>(cloud, "A", [](int i) { return i; });
    std::shared_ptr<SceneData> step = ShowStep(cloud, {{"A", "float", false, ""}});
    host->filterText = "A > 1";
    for (bool distribution : {false, true}) {
        // The choices are complete and valid, so nothing but the Cancel answer can keep the page
        // from being made.
        SetupScript script(distribution ? DistributionChoices({"A"}, 0) : LineChoices("A", {"A"}),
                           wxID_CANCEL);
        distribution ? scene->ShowDistributionChart() : scene->ShowLineChart(0);
        EXPECT_EQ(script.shown, 1);
        EXPECT_TRUE(host->charts.empty());
        // The filter is set, but computing the filtered set has to wait until the dialog is
        // accepted.
        EXPECT_FALSE(step->filteredDataSet) << "no filtered set computed";
    }
    // For these kinds of scene the commands must return before the dialog. The script would answer
    // OK, so a dialog opened by mistake would be counted.
    for (SceneKind kind : {SceneKind::Assembly, SceneKind::ChartPage, SceneKind::ImageStack}) {
        scene->sceneKind = kind;
        SetupScript script(nullptr);
        scene->ShowLineChart(0);
        scene->ShowLineChart(1);
        scene->ShowDistributionChart();
        EXPECT_EQ(script.shown, 0) << static_cast<int>(kind);
        EXPECT_TRUE(host->charts.empty());
    }
    // Puts back the kind the fixture gave the scene, so it matches its page again before teardown.
    scene->sceneKind = SceneKind::TimeSeries;
}

namespace {

// Returns an invalid bitmap when the clipboard cannot be opened or holds no bitmap, so callers
// must test IsOk. Once opened, the clipboard is closed again on every path, as other programs
// cannot use it meanwhile.
wxBitmap ClipboardBitmap() {
    wxBitmap bitmap;
    if (!wxTheClipboard->Open()) return bitmap;
    if (wxTheClipboard->IsSupported(wxDF_BITMAP)) {
        wxBitmapDataObject data;
        if (wxTheClipboard->GetData(data)) bitmap = data.GetBitmap();
    }
    wxTheClipboard->Close();
    return bitmap;
}

// A key as the toolkit delivers it to the page's view window; true when the window used it up.
bool SendChar(wxWindow* window, int code) {
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = code;
    // Ctrl with a letter arrives as the letter's place in the alphabet, 1 to 26: Ctrl+C is 3 and
    // Ctrl+S is 19. Plain letters such as 'a', which is 97, get no Ctrl. Tab and Enter also lie
    // below 27 and would be marked as Ctrl keys here.
    key.m_controlDown = code < 27;
    key.SetEventObject(window);
    // False when no handler took the event or the one that did called Skip, which lets the key go
    // on to others.
    return window->GetEventHandler()->ProcessEvent(key);
}

}  // namespace

TEST_F(ChartsTest, KeysCopyAndSaveTheChartAndTheWheelZooms) {
    vtkSmartPointer<vtkPolyData> cloud = MakeCloud(20);
    AddPointField<vtkFloatArray>(cloud, "A", [](int i) { return i * i; });
    ShowStep(cloud, {{"A", "float", false, ""}});
    host->Show();
    {
        SetupScript script(LineChoices("A", {"A"}));
        scene->ShowLineChart(0);
    }
    ASSERT_EQ(host->charts.size(), 1u);
    Scene3D* page = host->charts[0].page->scene.get();
    auto* view = dynamic_cast<wxVTKRenderWindowInteractor*>(page->interactor);
    ASSERT_TRUE(view);
    // The saved picture and the copied one come from what was drawn, so the view must be ready and
    // rendered before any key is sent.
    ASSERT_TRUE(PumpUntil([&] { return view->IsGLReady(); }));
    view->Render();
    const int* size = page->GetViewRenderWindow()->GetSize();
    // Copied at once, because GetSize returns a pointer to the render window's own numbers, which
    // may change later.
    const int width = size[0], height = size[1];
    ASSERT_GT(width, 50);

    // Saving moves the working and the current folder to the file's; both come back after the test.
    const wxString workingFolder = wxGetCwd(), currentFolder = AppBase::CurrentFolder();
    // A destructor does the restoring, so it happens even when a failed ASSERT leaves the test
    // early.
    struct Restore {
        wxString working, current;
        ~Restore() {
            wxSetWorkingDirectory(working);
            AppBase::SetCurrentFolder(current);
        }
    } restore{workingFolder, currentFolder};
    TempDir dir;
    const std::string path = dir.File("chart.png");
    int asked = 0;
    // The lambda refers to asked and path in this test, so the earlier prompt has to be put back
    // before they go out of scope.
    SavePathPrompt previous = SetSavePathPrompt(
        [&](wxWindow*, const wxString& title, const wxString&, const wxString&, const wxString& name) {
            ++asked;
            EXPECT_EQ(title, "Save Screenshot As");
            EXPECT_EQ(name, "");
            // An empty path stands for Cancel. The first call gives that and the second a real
            // file, so one prompt serves both key presses.
            return asked == 1 ? wxString() : wxString::FromUTF8(path);
        });
    // The key counts as used even though nothing is saved.
    EXPECT_TRUE(SendChar(view, 19));  // Cancel
    EXPECT_FALSE(wxFileExists(path));
    EXPECT_TRUE(SendChar(view, 19));
    SetSavePathPrompt(std::move(previous));
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(wxFileExists(path));
    vtkNew<vtkPNGReader> reader;
    reader->SetFileName(path.c_str());
    reader->Update();
    const int* dims = reader->GetOutput()->GetDimensions();
    // The file must have the view's size in pixels, with no scaling.
    EXPECT_EQ(dims[0], width);
    EXPECT_EQ(dims[1], height);

    // Ctrl+C: the chart on the clipboard, and the key used up so that the menu's copy does not repeat it.
    if (wxTheClipboard->Open()) {
        // Empties the clipboard first, so a bitmap left there by something else cannot pass for
        // the chart.
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
    EXPECT_TRUE(SendChar(view, 3));
    const wxBitmap copied = ClipboardBitmap();
    ASSERT_TRUE(copied.IsOk());
    EXPECT_EQ(copied.GetWidth(), width);
    EXPECT_FALSE(SendChar(view, 'a')) << "other keys go on";

    // A wheel step over the chart zooms its bottom axis.
    vtkChartXY* chart = LastChart();
    vtkAxis* bottom = chart->GetAxis(vtkAxis::BOTTOM);
    // Plain copies of the range, taken before the wheel event changes the axis.
    const double before[2] = {bottom->GetMinimum(), bottom->GetMaximum()};
    // The middle of the window lies over the plot, and the wheel acts on what is under the
    // pointer. The position has to be set before the event, which carries none itself.
    page->interactor->SetEventPosition(width / 2, height / 2);
    page->interactor->InvokeEvent(vtkCommand::MouseWheelForwardEvent, nullptr);
    // One moved end is enough: the check asks that the range changed, not by how much or in which
    // direction.
    EXPECT_TRUE(bottom->GetMinimum() != before[0] || bottom->GetMaximum() != before[1])
        << before[0] << " " << before[1];
}
