// Particle history and timeline charts of a time series: their setup dialogs' rules, the series and
// columns they draw, their messages, and Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include <vtkAxis.h>
#include <vtkCellData.h>
#include <vtkChartLegend.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkIntArray.h>
#include <vtkPlotLine.h>
#include <wx/button.h>

#include "base/AppBase.h"
#include "support/TestSupport.h"
#include "views/HistoryChartSetupDialog.h"
#include "views/TimelineChartSetupDialog.h"
#include "views/TimelineStatistics.h"
#include "ChartTestSupport.h"

using namespace zeblin::test;

namespace {

// Fixture for charts over made-up time series whose values encode where they came from: id 7 of
// step 2 holds T = 207 and P = -207. A test loads steps, prepares a scripted answer for the setup
// dialog, asks the scene for a chart, and reads the plots and the table behind them back. Any
// value that lands in the wrong step, id or field therefore shows up as a different number.
class TimeSeriesChartsTest : public ChartsTest {
  protected:
    // Steps of n points each whose field T holds 100 * step + point id (one-based) and whose field P
    // holds minus that; the first step is shown.
    std::vector<std::shared_ptr<SceneData>> ShowSeries(int steps, int n) {
        return ShowSeriesOfSizes(std::vector<int>(size_t(steps), n));
    }
    // The same with the number of points of each step.
    std::vector<std::shared_ptr<SceneData>> ShowSeriesOfSizes(const std::vector<int>& sizes) {
        // This vector keeps the datasets referenced while the raw pointers in data are handed to
        // ShowSteps.
        std::vector<vtkSmartPointer<vtkPolyData>> clouds;
        std::vector<vtkPolyData*> data;
        for (size_t s = 0; s < sizes.size(); ++s) {
            clouds.push_back(MakeCloud(sizes[s]));
            // The index i is zero-based, hence the + 1 that turns it into the id. With more than
            // 100 points the ranges of the steps overlap: id 1234 holds 1234 in step 0 and 1334 in
            // step 1.
            AddPointField<vtkFloatArray>(clouds.back(), "T", [s](int i) { return 100.0 * s + i + 1; });
            // The step is cast to int before the negation; in size_t arithmetic the negative value
            // would wrap to a huge one.
            AddPointField<vtkIntArray>(clouds.back(), "P", [s](int i) { return -(100 * int(s) + i + 1); });
            data.push_back(clouds.back());
        }
        // The last entry of each field is its display name. History columns use it, as in
        // "Temperature #3", while timeline columns use the field name, as in "A (Average)".
        return ShowSteps(data, {{"P", "int", false, "Pressure"}, {"T", "float", false, "Temperature"}});
    }

    // Reads a column as doubles whatever its type. A null table or an unknown name gives an empty
    // vector, so a comparison with expected values fails instead of crashing.
    static std::vector<double> Column(vtkTable* table, const std::string& name) {
        std::vector<double> values;
        vtkAbstractArray* column = table ? table->GetColumnByName(name.c_str()) : nullptr;
        if (!column) return values;
        for (vtkIdType r = 0; r < column->GetNumberOfTuples(); ++r)
            values.push_back(column->GetVariantValue(r).ToDouble());
        return values;
    }
};

// The history dialog's answer: the Points text, the time scale and the fields to check.
std::function<void(wxDialog*)> HistoryChoices(const wxString& points, const std::vector<std::string>& fields,
                                              const wxString& scale = "1.0", bool yLog = false) {
    // Captured by value, because the function runs later, when the dialog opens, and the arguments
    // are gone by then.
    return [=](wxDialog* dialog) {
        auto* d = dynamic_cast<HistoryChartSetupDialog*>(dialog);
        // A failed ASSERT leaves only this function: the remaining choices are skipped, and the
        // surrounding test goes on.
        ASSERT_TRUE(d);
        d->pointsText->SetValue(points);
        d->timeScaleText->SetValue(scale);
        d->yLogScaleCheck->SetValue(yLog);
        CheckNames(d->yAxisList, fields);
    };
}

// The timeline dialog's answer: for each field its statistic numbers, then the time scale typed, and
// the interface updated as the idle time does before OK can be pressed.
std::function<void(wxDialog*)> TimelineChoices(
    const std::vector<std::pair<std::string, std::vector<int>>>& fields, const wxString& scale = "1") {
    // Every field listed needs at least one statistic and the scale must be above zero, because
    // the answer ends by expecting OK to be enabled.
    return [=](wxDialog* dialog) {
        auto* d = dynamic_cast<TimelineChartSetupDialog*>(dialog);
        ASSERT_TRUE(d);
        for (const auto& [name, statistics] : fields) {
            // The search is case-sensitive. The line found serves both lists, since the statistic
            // boxes are numbered like the lines of the field list.
            const int line = d->fieldsList->FindString(wxString::FromUTF8(name), true);
            ASSERT_NE(line, wxNOT_FOUND) << name;
            d->fieldsList->Check(line);
            for (int statistic : statistics) d->StatisticCheck(line, statistic)->SetValue(true);
        }
        // ChangeValue sends no text event, unlike the SetValue used for the history dialog, so the
        // dialog must pick the scale up without being told of the change.
        d->timeScaleText->ChangeValue(scale);
        EXPECT_TRUE(OkEnabled(*d));
    };
}

// Delivers a button event straight to the button's handler, without a mouse. ProcessEvent returns
// after the handlers have run, so the caller can look at the dialog's state right after the call.
void Click(wxDialog& dialog, int id) {
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_TRUE(button);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

}  // namespace

TEST_F(TimeSeriesChartsTest, HistorySetupEnablesOkForPointsANumberOfTheLocaleAndACheckedField) {
    auto* dialog = new HistoryChartSetupDialog;
    ASSERT_TRUE(dialog->Create(host));
    EXPECT_EQ(dialog->GetTitle(), "Particle History Chart Setup");
    EXPECT_EQ(dialog->timeScaleText->GetValue(), "1.0");
    EXPECT_EQ(dialog->pointsText->GetValue(), "");
    EXPECT_EQ(
        dialog->pointsText->GetToolTipText(),
        "Comma-separated list of Particle IDs or Particle ID ranges.  A range is of the form lowID-highID.");
    dialog->yAxisList->Append("A");
    dialog->yAxisList->Append("B");
    dialog->yAxisList->SetSelection(1);  // a highlight is no choice
    struct Case {
        const char* points;
        const char* scale;
        bool checked;
        bool enabled;
    };
    // The dialog only asks that Points is not empty: a blank or "abc" enables OK, and bad ids are
    // reported once the chart is requested. The scale must be a complete number in the current
    // locale, but 0 and -2 pass, as the chart replaces them with 1.
    const Case cases[] = {
        {"1", "1.0", false, false}, {"1", "1.0", true, true},  {" ", "1.0", true, true},
        {"", "1.0", true, false},   {"1", "1,5", true, false}, {"1", "0", true, true},
        {"1", "-2", true, true},    {"1", "", true, false},    {"1", "2x", true, false},
        {"abc", "1e3", true, true},
    };
    for (const Case& c : cases) {
        dialog->pointsText->SetValue(c.points);
        dialog->timeScaleText->SetValue(c.scale);
        dialog->yAxisList->Check(0, c.checked);
        EXPECT_EQ(OkEnabled(*dialog), c.enabled) << "'" << c.points << "' '" << c.scale << "' " << c.checked;
    }
    // In a locale whose decimal separator is the comma the same text is a number.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // Skipped where the locale is not installed, since setlocale then returns null and changes
    // nothing.
    if (std::setlocale(LC_NUMERIC, "de_DE.utf8")) {
        dialog->timeScaleText->SetValue("1,5");
        EXPECT_TRUE(OkEnabled(*dialog));
    }
    // Put back for the tests that follow, which type scales with a decimal point.
    std::setlocale(LC_NUMERIC, previous.c_str());
    // Top-level windows are released through Destroy rather than delete, so that events still
    // pending for them are dealt with first.
    dialog->Destroy();
}

TEST_F(TimeSeriesChartsTest, TimelineSetupNeedsAScaleAboveZeroAndAStatisticOnEveryCheckedField) {
    auto* dialog = new TimelineChartSetupDialog;
    ASSERT_TRUE(dialog->Create(host));
    EXPECT_EQ(dialog->GetTitle(), "Timeline Chart Setup");
    wxArrayString names;
    // Gives F00 to F29, enough fields to show that each of the four statistic columns gets one box
    // per field.
    for (int i = 0; i < 30; ++i) names.Add(wxString::Format("F%02d", i));
    dialog->SetFields(names);
    EXPECT_EQ(dialog->fieldsList->GetCount(), 30u);
    for (const auto* checks :
         {&dialog->averageChecks, &dialog->maximumChecks, &dialog->minimumChecks, &dialog->stdDevChecks})
        EXPECT_EQ(checks->size(), 30u);
    for (wxBoxSizer* column :
         {dialog->averageColumn, dialog->maximumColumn, dialog->minimumColumn, dialog->stdDevColumn})
        EXPECT_EQ(column->GetItemCount(), 30u);
    // The vectors of boxes are indexed by field line, so StatisticCheck has to return the very box
    // stored at index 7.
    EXPECT_EQ(dialog->maximumChecks[7], dialog->StatisticCheck(7, TimelineMaximum));
    // wxWidgets fills the controls from their validators when a dialog is shown. This one never
    // is, so the transfer is made by hand.
    dialog->TransferDataToWindow();
    EXPECT_EQ(dialog->timeScaleText->GetValue(), "1") << "as the validator shows 1.0";

    EXPECT_FALSE(OkEnabled(*dialog)) << "no field";
    dialog->StatisticCheck(0, TimelineAverage)->SetValue(true);
    EXPECT_FALSE(OkEnabled(*dialog)) << "a box on an unchecked field";
    // From here on the state is built up in steps: a field is checked, gets its statistic, and
    // then a second checked field without one disables OK again. The rule covers each checked
    // field, not just one of them.
    dialog->fieldsList->SetSelection(2);
    dialog->fieldsList->Check(2);
    EXPECT_FALSE(OkEnabled(*dialog)) << "a checked field without a statistic";
    dialog->StatisticCheck(2, TimelineMaximum)->SetValue(true);
    EXPECT_TRUE(OkEnabled(*dialog));
    dialog->fieldsList->Check(29);
    EXPECT_FALSE(OkEnabled(*dialog)) << "the second checked field has none";
    dialog->StatisticCheck(29, TimelineStdDev)->SetValue(true);
    EXPECT_TRUE(OkEnabled(*dialog));
    // In contrast to the history dialog, 0 and negative scales disable OK here. There is no lower
    // bound other than zero, so even 1e-300 is accepted.
    const std::vector<std::pair<const char*, bool>> scales = {{"0", false}, {"-1", false}, {"abc", false},
                                                              {"", false},  {"2.5", true}, {"1e-300", true}};
    for (const auto& [scale, enabled] : scales) {
        dialog->timeScaleText->ChangeValue(scale);
        EXPECT_EQ(OkEnabled(*dialog), enabled) << scale;
    }
    // The last pass of the loop left 1e-300 in the text field, and the value has reached timeScale
    // without OK being pressed.
    EXPECT_DOUBLE_EQ(dialog->timeScale, 1e-300);
    dialog->Destroy();
}

TEST_F(TimeSeriesChartsTest, TimelineOkTakesTheTimeScaleAsItIsWhenPressed) {
    host->Show();
    auto* dialog = new TimelineChartSetupDialog;
    ASSERT_TRUE(dialog->Create(host));
    // The array copies its one string out of the temporary vector, which lives until the end of
    // this statement.
    dialog->SetFields(wxArrayString(1, std::vector<wxString>{"A"}.data()));
    dialog->fieldsList->Check(0);
    dialog->StatisticCheck(0, TimelineMinimum)->SetValue(true);
    bool stayedOpen = false;
    wxString shown;
    // ShowModal blocks, so the clicks are queued beforehand and run inside its event loop.
    // Capturing by reference is sound because this function is still waiting in ShowModal while
    // they run.
    dialog->CallAfter([&] {
        shown = dialog->timeScaleText->GetValue();
        dialog->timeScaleText->ChangeValue("0");
        Click(*dialog, wxID_OK);  // no time scale above 0: the dialog stays
        // Must be read before the second click, which ends the modal loop.
        stayedOpen = dialog->IsModal();
        dialog->timeScaleText->ChangeValue("2");
        Click(*dialog, wxID_OK);  // typed and confirmed with no update of the interface between
    });
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    EXPECT_EQ(shown, "1");
    EXPECT_TRUE(stayedOpen);
    // No idle update ran between typing "2" and the click, so pressing OK itself has to read the
    // field. A scale kept from an earlier update would be 1 here.
    EXPECT_DOUBLE_EQ(dialog->timeScale, 2.0);
    // The same dialog is shown a second time, so having ended with OK must not keep it from
    // opening again and returning Cancel.
    dialog->CallAfter([&] { Click(*dialog, wxID_CANCEL); });
    EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    dialog->Destroy();
}

TEST_F(TimeSeriesChartsTest, HistoryOfARangeDrawsOneLinePerIdAgainstTheTimes) {
    ShowSeries(4, 10);
    // The script has to exist before the chart is requested, because the request opens the modal
    // dialog and returns only after it has been answered. The reversed range 7-3 stands for the
    // ids 3 to 7, hence five plots.
    SetupScript script(HistoryChoices("7-3", {"T"}, "0.5", true));
    scene->ShowParticleHistoryChart();
    EXPECT_EQ(script.openingTitle, "run_0001");
    ASSERT_EQ(host->charts.size(), 1u);
    EXPECT_EQ(host->charts[0].title, "Hist: run_0001");
    vtkChartXY* chart = LastChart();
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->GetNumberOfPlots(), 5);
    vtkTable* table = TableOf(chart->GetPlot(0));
    ASSERT_TRUE(table);
    EXPECT_EQ(ColumnNames(table),
              (std::vector<std::string>{"_Time Labels", "Temperature #3", "Temperature #4", "Temperature #5",
                                        "Temperature #6", "Temperature #7"}));
    // Four steps times the scale of 0.5.
    EXPECT_EQ(Column(table, "_Time Labels"), (std::vector<double>{0, 0.5, 1, 1.5}));
    EXPECT_EQ(Column(table, "Temperature #3"), (std::vector<double>{3, 103, 203, 303}));
    EXPECT_EQ(Column(table, "Temperature #7"), (std::vector<double>{7, 107, 207, 307}));
    // All lines share one table. Column 0 holds the times, so plot k draws column k + 1 and takes
    // its label from that column's name.
    for (int k = 0; k < 5; ++k) {
        auto* line = vtkPlotLine::SafeDownCast(chart->GetPlot(k));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->GetMarkerStyle(), ChartMarkerStyle(k));
        EXPECT_EQ(line->GetInput(), table);
        EXPECT_EQ(std::string(line->GetLabel()), ColumnNames(table)[size_t(k + 1)]);
    }
    EXPECT_TRUE(chart->GetShowLegend());
    EXPECT_EQ(chart->GetLegend()->GetHorizontalAlignment(), vtkChartLegend::RIGHT);
    EXPECT_EQ(chart->GetAxis(vtkAxis::LEFT)->GetTitle(), "Temperature") << "one field names the axis";
    // The log scale chosen in the dialog applies to the left axis only; the time axis stays
    // linear.
    EXPECT_TRUE(chart->GetAxis(vtkAxis::LEFT)->GetLogScale());
    EXPECT_EQ(chart->GetAxis(vtkAxis::BOTTOM)->GetTitle(), "Time");
    EXPECT_FALSE(chart->GetAxis(vtkAxis::BOTTOM)->GetLogScale());
    EXPECT_TRUE(host->charts[0].page->scene->interactor->HasObserver(vtkCommand::CharEvent));
}

TEST_F(TimeSeriesChartsTest, HistorySeriesFieldsIdsAndTimeScales) {
    ShowSeries(4, 10);
    // A repeated id draws its series again from the one column of that name.
    struct Case {
        const char* points;
        std::vector<std::string> fields;
        const char* scale;
        std::vector<std::string> columns;
        int plots;
        bool legend;
        const char* left;
        std::vector<double> times;
    };
    // Times for a scale of 1. The rows with scales "0" and "-2" expect them too, since a scale
    // that is not above zero falls back to 1.
    const std::vector<double> steps = {0, 1, 2, 3};
    // clang-format off
    const Case cases[] = {
        {"5", {"T"}, "1.0", {"_Time Labels", "Temperature #5"}, 1, false, "Temperature", steps},
        {"3", {"P", "T"}, "0", {"_Time Labels", "Pressure #3", "Temperature #3"}, 2, true, "", steps},
        {"2,2", {"T"}, "-2", {"_Time Labels", "Temperature #2"}, 2, true, "Temperature", steps},
        {"4,1-2", {"P"}, "2", {"_Time Labels", "Pressure #1", "Pressure #2", "Pressure #4"}, 3, true, "Pressure",
         {0, 2, 4, 6}},
        {",", {"T"}, "1.0", {"_Time Labels"}, 0, false, "Temperature", steps},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Columns run field by field and, within a field, by rising id, whatever order was typed:
        // "4,1-2" gives 1, 2, 4. The left axis has a title only when a single field is charted,
        // and the legend appears from two plots on, even if both show the same id. A lone comma
        // names no id and still opens a chart, without plots.
        SCOPED_TRACE(c.points);
        SetupScript script(HistoryChoices(c.points, c.fields, c.scale));
        scene->ShowParticleHistoryChart();
        vtkChartXY* chart = LastChart();
        ASSERT_TRUE(chart);
        ASSERT_EQ(chart->GetNumberOfPlots(), c.plots);
        for (int k = 0; k < c.plots; ++k) {
            vtkTable* table = TableOf(chart->GetPlot(k));
            ASSERT_TRUE(table);
            EXPECT_EQ(ColumnNames(table), c.columns);
            EXPECT_EQ(Column(table, "_Time Labels"), c.times);
            // Series k plots column k + 1; the repeat plots the last column again.
            const size_t column = std::min(size_t(k) + 1, c.columns.size() - 1);
            EXPECT_EQ(std::string(chart->GetPlot(k)->GetLabel()), c.columns[column]);
        }
        EXPECT_EQ(chart->GetShowLegend(), c.legend);
        EXPECT_EQ(chart->GetAxis(vtkAxis::LEFT)->GetTitle(), c.left);
    }
    // Integer fields chart as doubles.
    vtkTable* table = nullptr;
    {
        SetupScript script(HistoryChoices("4", {"P"}));
        scene->ShowParticleHistoryChart();
        // This raw pointer outlives the block because the plot in the chart holds a reference to
        // its table.
        table = TableOf(LastChart()->GetPlot(0));
    }
    ASSERT_TRUE(table);
    // Column 1 is the first series, as column 0 holds the times. P was loaded as an int array, so
    // the values are converted on the way into the table.
    EXPECT_STREQ(table->GetColumn(1)->GetClassName(), "vtkDoubleArray");
    EXPECT_EQ(Column(table, "Pressure #4"), (std::vector<double>{-4, -104, -204, -304}));
}

TEST_F(TimeSeriesChartsTest, HistoryIdsAreGroupedAsTheUserLocaleGroupsDigits) {
    // Set before the chart is made, because the column names are formatted with the locale in
    // force at that moment.
    ScopedLcAll lc("en_US.UTF-8");
    ShowSeries(2, 1300);
    // The id is typed without grouping: "1,234" would be read as the two ids 1 and 234. Only the
    // column name shows the separator.
    SetupScript script(HistoryChoices("1234", {"T"}));
    scene->ShowParticleHistoryChart();
    ASSERT_TRUE(LastChart());
    ASSERT_EQ(LastChart()->GetNumberOfPlots(), 1);
    EXPECT_EQ(ColumnNames(TableOf(LastChart()->GetPlot(0)))[1], "Temperature #1,234");
    EXPECT_EQ(Column(TableOf(LastChart()->GetPlot(0)), "Temperature #1,234"),
              (std::vector<double>{1234, 1334}));
}

TEST_F(TimeSeriesChartsTest, HistoryPointsOpenWithThePickedPoints) {
    ShowSeries(2, 50);
    for (const auto& [history, text] :
         std::vector<std::pair<std::vector<int64_t>, const char*>>{{{0, 9, 41}, "1,10,42"}, {{}, ""}}) {
        scene->pointHistory = history;
        // Tells a dialog that never opened apart from one that opened with empty Points, which is
        // what the second case expects.
        wxString opened = "unset";
        // Only the preset is of interest, so the script reads the text and cancels; no chart is
        // made.
        SetupScript script(
            [&](wxDialog* dialog) {
                if (auto* d = dynamic_cast<HistoryChartSetupDialog*>(dialog))
                    opened = d->pointsText->GetValue();
            },
            wxID_CANCEL);
        scene->ShowParticleHistoryChart();
        EXPECT_EQ(opened, text);
        EXPECT_EQ(scene->pointHistory, history) << "the chart leaves the history alone";
    }
}

TEST_F(TimeSeriesChartsTest, HistoryIdsOutsideTheStepShowTheErrorAndDrawNothing) {
    MessageRecorder boxes;
    ShowSeries(2, 10);
    for (const char* points : {"0", "-4", "abc", "11", "3,11"}) {
        SCOPED_TRACE(points);
        // Emptied on each pass, so that the count of one message below belongs to this text alone.
        boxes.Clear();
        SetupScript script(HistoryChoices(points, {"T"}));
        scene->ShowParticleHistoryChart();
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].kind, MessageKind::Error);
        EXPECT_EQ(boxes.Messages()[0].caption, "Error");
        // Zero, negative ids, plain text and ids past the end all share one message, whose upper
        // bound is the number of points in the step. In "3,11" the valid 3 does not rescue the
        // list.
        EXPECT_EQ(boxes.Messages()[0].text, "Point IDs must be between 1 and 10.");
        EXPECT_TRUE(host->charts.empty());
    }
    // With no points the upper bound is 0, so even id 1 is refused and the message names an empty
    // range.
    ShowStep(MakeCloud(0), {{"T", "float", false, ""}});
    boxes.Clear();
    SetupScript script(HistoryChoices("1", {"T"}));
    scene->ShowParticleHistoryChart();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Point IDs must be between 1 and 0.");
    EXPECT_TRUE(host->charts.empty());
}

TEST_F(TimeSeriesChartsTest, HistoryOfMoreThanAThousandSeriesShowsTheErrorAndDrawsNothing) {
    ScopedLcAll lc("en_US.UTF-8");
    MessageRecorder boxes;
    // With 1200 points all ids used below exist, so the series limit is what stops the chart and
    // not the check of the ids.
    ShowSeries(2, 1200);
    // Series are ids times fields: 1001 ids of one field, 2 * 501 = 1002 for two fields, and 1000
    // + 1 for the repeated id. A repeat counts although it adds no new column.
    const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
        {{"T"}, "1-1001"}, {{"P", "T"}, "1-501"}, {{"T"}, "1-1000,1"}};
    for (const auto& [fields, points] : cases) {
        SCOPED_TRACE(points);
        boxes.Clear();
        SetupScript script(HistoryChoices(points, fields));
        scene->ShowParticleHistoryChart();
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].caption, "Error");
        const std::string count = fields.size() == 2 ? "1,002" : "1,001";
        EXPECT_EQ(boxes.Messages()[0].text, "Too many series: " + count + ".  At most 1000 can be charted.");
        EXPECT_TRUE(host->charts.empty());
    }
}

TEST_F(TimeSeriesChartsTest, HistoryLeavesAGapWhereAStepHasNoValueAtTheId) {
    // The second step has fewer points; a filter leaves the third with fewer values.
    ShowSeriesOfSizes({10, 4, 10});
    // The third step holds T from 201 to 210, so the filter keeps 201 to 204. Id 3 still finds 203
    // there while id 6 finds nothing. The first two steps stay below 205 and lose no point.
    host->filterText = "T < 205";
    // Id 6 is accepted although the second step has only four points; the missing value becomes a
    // gap in the line instead of an error.
    SetupScript script(HistoryChoices("3,6", {"T"}));
    scene->ShowParticleHistoryChart();
    vtkChartXY* chart = LastChart();
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->GetNumberOfPlots(), 2);
    vtkTable* table = TableOf(chart->GetPlot(0));
    const std::vector<double> three = Column(table, "Temperature #3"), six = Column(table, "Temperature #6");
    // The sizes are asserted first because the elements are indexed below.
    ASSERT_EQ(three.size(), 3u);
    ASSERT_EQ(six.size(), 3u);
    EXPECT_EQ(three[0], 3);
    EXPECT_EQ(three[1], 103);
    EXPECT_EQ(three[2], 203);
    EXPECT_EQ(six[0], 6);
    EXPECT_TRUE(std::isnan(six[1])) << "the step has four points";
    EXPECT_TRUE(std::isnan(six[2])) << "the filter leaves four values";
}

TEST_F(TimeSeriesChartsTest, TimelineChartsTheChosenStatisticsOfEveryStep) {
    std::vector<vtkSmartPointer<vtkPolyData>> clouds;
    for (int s = 0; s < 3; ++s) {
        clouds.push_back(MakeCloud(4));
        // Step s holds 1 to 4 times s + 1, so the average is 2.5 * (s + 1) and the deviation
        // scales the same way.
        AddPointField<vtkFloatArray>(clouds.back(), "A", [s](int i) { return (i + 1) * (s + 1); });
        // The largest value of step s is 10 * s at the first point and the smallest is 10 * s - 3
        // at the last.
        AddPointField<vtkIntArray>(clouds.back(), "B", [s](int i) { return 10 * s - i; });
    }
    ShowSteps({clouds[0], clouds[1], clouds[2]},
              {{"A", "float", false, "Alpha"}, {"B", "int", false, "Beta"}});
    SetupScript script(
        TimelineChoices({{"A", {TimelineAverage, TimelineStdDev}}, {"B", {TimelineMaximum}}}, "2"));
    scene->ShowTimelineChart();
    EXPECT_EQ(script.openingTitle, "run_0001");
    ASSERT_EQ(host->charts.size(), 1u);
    EXPECT_EQ(host->charts[0].title, "Timeline: run_0001");
    vtkChartXY* chart = LastChart();
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->GetNumberOfPlots(), 3);
    vtkTable* table = TableOf(chart->GetPlot(0));
    EXPECT_EQ(ColumnNames(table),
              (std::vector<std::string>{"_Time Labels", "A (Average)", "A (StdDev)", "B (Maximum)"}));
    EXPECT_EQ(Column(table, "_Time Labels"), (std::vector<double>{0, 2, 4}));
    EXPECT_EQ(Column(table, "A (Average)"), (std::vector<double>{2.5, 5, 7.5}));
    const std::vector<double> deviations = Column(table, "A (StdDev)");
    ASSERT_EQ(deviations.size(), 3u);
    // Compared with a tolerance because the square root is rounded; the other columns are exactly
    // representable.
    for (int s = 0; s < 3; ++s) EXPECT_NEAR(deviations[size_t(s)], (s + 1) * std::sqrt(1.25), 1e-12);
    EXPECT_EQ(Column(table, "B (Maximum)"), (std::vector<double>{0, 10, 20}));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(vtkPlotLine::SafeDownCast(chart->GetPlot(k))->GetMarkerStyle(), ChartMarkerStyle(k));
    EXPECT_TRUE(chart->GetShowLegend());
    // Several series share the left axis, so it gets no title and the legend has to tell them
    // apart.
    EXPECT_EQ(chart->GetAxis(vtkAxis::LEFT)->GetTitle(), "");
    EXPECT_EQ(chart->GetAxis(vtkAxis::BOTTOM)->GetTitle(), "Time");

    // One pair names the left axis with the display name, and draws no legend.
    SetupScript one(TimelineChoices({{"B", {TimelineMinimum}}}));
    scene->ShowTimelineChart();
    chart = LastChart();
    ASSERT_EQ(chart->GetNumberOfPlots(), 1);
    EXPECT_FALSE(chart->GetShowLegend());
    // The axis shows the display name "Beta", while the column read below keeps the field name
    // "B".
    EXPECT_EQ(chart->GetAxis(vtkAxis::LEFT)->GetTitle(), "Beta (Minimum)");
    EXPECT_EQ(Column(TableOf(chart->GetPlot(0)), "B (Minimum)"), (std::vector<double>{-3, 7, 17}));
    EXPECT_EQ(Column(TableOf(chart->GetPlot(0)), "_Time Labels"), (std::vector<double>{0, 1, 2}));
}

TEST_F(TimeSeriesChartsTest, TimelineStepsCoverTheirFilteredCellsAndAnEmptyStepIsAGap) {
    // Must stay in the order of the numbers in the expected rows: average, maximum, minimum,
    // deviation.
    const std::vector<std::string> names = {"A (Average)", "A (Maximum)", "A (Minimum)", "A (StdDev)"};
    // Charts all four statistics of A and compares them with one expected row per step. Its
    // ASSERTs leave only this lambda, so a failed call does not stop the calls after it.
    auto chartAll = [&](const std::vector<std::vector<double>>& expected) {
        SetupScript script(
            TimelineChoices({{"A", {TimelineAverage, TimelineMaximum, TimelineMinimum, TimelineStdDev}}}));
        scene->ShowTimelineChart();
        vtkChartXY* chart = LastChart();
        ASSERT_TRUE(chart);
        ASSERT_EQ(chart->GetNumberOfPlots(), 4);
        vtkTable* table = TableOf(chart->GetPlot(0));
        for (size_t statistic = 0; statistic < 4; ++statistic) {
            const std::vector<double> values = Column(table, names[statistic]);
            ASSERT_EQ(values.size(), expected.size()) << names[statistic];
            for (size_t s = 0; s < expected.size(); ++s) {
                const double want = expected[s][statistic];
                // An empty step must come out as NaN, which leaves a gap in the line; zero would
                // draw a false point. NaN equals nothing, so it is tested on its own.
                if (std::isnan(want))
                    EXPECT_TRUE(std::isnan(values[s])) << names[statistic] << " step " << s;
                else
                    EXPECT_NEAR(values[s], want, 1e-12) << names[statistic] << " step " << s;
            }
        }
    };

    std::vector<vtkSmartPointer<vtkPolyData>> clouds;
    for (int s = 0; s < 3; ++s) {
        clouds.push_back(MakeCloud(4));
        // The steps hold 0 to 3, 10 to 13 and 20 to 23, so one threshold can keep the first whole,
        // cut the second and empty the third.
        AddPointField<vtkFloatArray>(clouds.back(), "A", [s](int i) { return 10 * s + i; });
    }
    ShowSteps({clouds[0], clouds[1], clouds[2]}, {{"A", "float", false, ""}});
    host->filterText = "A < 12";
    // The first step keeps 0 .. 3, the second 10 and 11, the third nothing.
    chartAll({{1.5, 3, 0, std::sqrt(1.25)}, {10.5, 11, 10, 0.5}, {NAN, NAN, NAN, NAN}});

    // A mesh step of two triangles with a cell field: each cell's own value, whatever its first point.
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    // Integer division puts the four points on the corners of a unit square: (0,0), (1,0), (0,1)
    // and (1,1).
    for (int i = 0; i < 4; ++i) points->InsertNextPoint(i % 2, i / 2, 0);
    vtkNew<vtkCellArray> polys;
    // The first cell starts at point 3 and the second at point 0. A lookup of the cell field by
    // first point would thus use index 3, past its two values, instead of cell 0.
    const vtkIdType first[] = {3, 2, 1}, second[] = {0, 1, 2};
    polys->InsertNextCell(3, first);
    polys->InsertNextCell(3, second);
    mesh->SetPoints(points);
    mesh->SetPolys(polys);
    vtkNew<vtkDoubleArray> cellValues;
    // The name has to match the field listed for the steps, as that is how the chart finds the
    // array.
    cellValues->SetName("A");
    cellValues->InsertNextValue(1.5);
    cellValues->InsertNextValue(2.5);
    mesh->GetCellData()->AddArray(cellValues);
    // The earlier filter would still apply to the new series; with it cleared each step is charted
    // whole.
    host->filterText.clear();
    // One series mixes a step with a cell field and a step with a point field of the same name.
    // The cells 1.5 and 2.5 average 2 with a deviation of 0.5.
    ShowSteps({mesh, clouds[0]}, {{"A", "float", false, ""}});
    chartAll({{2, 2.5, 1.5, 0.5}, {1.5, 3, 0, std::sqrt(1.25)}});
}

TEST_F(TimeSeriesChartsTest, CancelAddsNoPageAndFiltersNothingAndOtherScenesAskNothing) {
    std::vector<std::shared_ptr<SceneData>> steps = ShowSeries(3, 5);
    // With a filter set, charting would have to compute filtered sets. Without it, the check below
    // that none exist would show nothing about Cancel.
    host->filterText = "T > 1";
    {
        // The choices are filled in completely, so it is the Cancel answer and not an incomplete
        // dialog that keeps the chart from being made.
        SetupScript script(HistoryChoices("1", {"T"}), wxID_CANCEL);
        scene->ShowParticleHistoryChart();
        EXPECT_EQ(script.shown, 1);
    }
    {
        SetupScript script(TimelineChoices({{"T", {TimelineAverage}}}), wxID_CANCEL);
        scene->ShowTimelineChart();
        EXPECT_EQ(script.shown, 1);
    }
    EXPECT_TRUE(host->charts.empty());
    // The steps were kept from ShowSeries so that they can be inspected here: Cancel must come
    // before any filtering work.
    for (const auto& step : steps) EXPECT_FALSE(step->filteredDataSet) << "no filtered set computed";

    // A series of one step has no timeline; other scenes have neither chart.
    ShowSeries(1, 5);
    {
        // One script covers both requests and its counter adds up: the timeline leaves it at 0,
        // and the history raises it to 1.
        SetupScript script(nullptr, wxID_CANCEL);
        scene->ShowTimelineChart();
        EXPECT_EQ(script.shown, 0);
        scene->ShowParticleHistoryChart();
        EXPECT_EQ(script.shown, 1) << "one step is enough for a history";
    }
    ShowSeries(3, 5);
    for (SceneKind kind : {SceneKind::Assembly, SceneKind::ChartPage, SceneKind::ImageStack}) {
        // Only the kind changes while the three loaded steps stay in place, so the refusal depends
        // on the kind and not on missing data.
        scene->sceneKind = kind;
        SetupScript script(nullptr);
        scene->ShowParticleHistoryChart();
        scene->ShowTimelineChart();
        EXPECT_EQ(script.shown, 0) << static_cast<int>(kind);
    }
    scene->sceneKind = SceneKind::TimeSeries;
    EXPECT_TRUE(host->charts.empty());
}
