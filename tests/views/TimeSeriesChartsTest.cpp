// Particle history and timeline charts of a time series: their setup dialogs' rules.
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

class TimeSeriesChartsTest : public ChartsTest {
  protected:
    // Steps of n points each whose field T holds 100 * step + point id (one-based) and whose field P
    // holds minus that; the first step is shown.
    std::vector<std::shared_ptr<SceneData>> ShowSeries(int steps, int n) {
        return ShowSeriesOfSizes(std::vector<int>(size_t(steps), n));
    }
    // The same with the number of points of each step.
    std::vector<std::shared_ptr<SceneData>> ShowSeriesOfSizes(const std::vector<int>& sizes) {
        std::vector<vtkSmartPointer<vtkPolyData>> clouds;
        std::vector<vtkPolyData*> data;
        for (size_t s = 0; s < sizes.size(); ++s) {
            clouds.push_back(MakeCloud(sizes[s]));
            AddPointField<vtkFloatArray>(clouds.back(), "T", [s](int i) { return 100.0 * s + i + 1; });
            AddPointField<vtkIntArray>(clouds.back(), "P", [s](int i) { return -(100 * int(s) + i + 1); });
            data.push_back(clouds.back());
        }
        return ShowSteps(data, {{"P", "int", false, "Pressure"}, {"T", "float", false, "Temperature"}});
    }

    static std::vector<double> Column(vtkTable* table, const std::string& name) {
        std::vector<double> values;
        vtkAbstractArray* column = table ? table->GetColumnByName(name.c_str()) : nullptr;
        if (!column) return values;
        for (vtkIdType r = 0; r < column->GetNumberOfTuples(); ++r)
            values.push_back(column->GetVariantValue(r).ToDouble());
        return values;
    }
};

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
    if (std::setlocale(LC_NUMERIC, "de_DE.utf8")) {
        dialog->timeScaleText->SetValue("1,5");
        EXPECT_TRUE(OkEnabled(*dialog));
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
    dialog->Destroy();
}

TEST_F(TimeSeriesChartsTest, TimelineSetupNeedsAScaleAboveZeroAndAStatisticOnEveryCheckedField) {
    auto* dialog = new TimelineChartSetupDialog;
    ASSERT_TRUE(dialog->Create(host));
    EXPECT_EQ(dialog->GetTitle(), "Timeline Chart Setup");
    wxArrayString names;
    for (int i = 0; i < 30; ++i) names.Add(wxString::Format("F%02d", i));
    dialog->SetFields(names);
    EXPECT_EQ(dialog->fieldsList->GetCount(), 30u);
    for (const auto* checks :
         {&dialog->averageChecks, &dialog->maximumChecks, &dialog->minimumChecks, &dialog->stdDevChecks})
        EXPECT_EQ(checks->size(), 30u);
    for (wxBoxSizer* column :
         {dialog->averageColumn, dialog->maximumColumn, dialog->minimumColumn, dialog->stdDevColumn})
        EXPECT_EQ(column->GetItemCount(), 30u);
    EXPECT_EQ(dialog->maximumChecks[7], dialog->StatisticCheck(7, TimelineMaximum));
    dialog->TransferDataToWindow();
    EXPECT_EQ(dialog->timeScaleText->GetValue(), "1") << "as the validator shows 1.0";

    EXPECT_FALSE(OkEnabled(*dialog)) << "no field";
    dialog->StatisticCheck(0, TimelineAverage)->SetValue(true);
    EXPECT_FALSE(OkEnabled(*dialog)) << "a box on an unchecked field";
    dialog->fieldsList->SetSelection(2);
    dialog->fieldsList->Check(2);
    EXPECT_FALSE(OkEnabled(*dialog)) << "a checked field without a statistic";
    dialog->StatisticCheck(2, TimelineMaximum)->SetValue(true);
    EXPECT_TRUE(OkEnabled(*dialog));
    dialog->fieldsList->Check(29);
    EXPECT_FALSE(OkEnabled(*dialog)) << "the second checked field has none";
    dialog->StatisticCheck(29, TimelineStdDev)->SetValue(true);
    EXPECT_TRUE(OkEnabled(*dialog));
    const std::vector<std::pair<const char*, bool>> scales = {{"0", false}, {"-1", false}, {"abc", false},
                                                              {"", false},  {"2.5", true}, {"1e-300", true}};
    for (const auto& [scale, enabled] : scales) {
        dialog->timeScaleText->ChangeValue(scale);
        EXPECT_EQ(OkEnabled(*dialog), enabled) << scale;
    }
    EXPECT_DOUBLE_EQ(dialog->timeScale, 1e-300);
    dialog->Destroy();
}

TEST_F(TimeSeriesChartsTest, TimelineOkTakesTheTimeScaleAsItIsWhenPressed) {
    host->Show();
    auto* dialog = new TimelineChartSetupDialog;
    ASSERT_TRUE(dialog->Create(host));
    dialog->SetFields(wxArrayString(1, std::vector<wxString>{"A"}.data()));
    dialog->fieldsList->Check(0);
    dialog->StatisticCheck(0, TimelineMinimum)->SetValue(true);
    bool stayedOpen = false;
    wxString shown;
    dialog->CallAfter([&] {
        shown = dialog->timeScaleText->GetValue();
        dialog->timeScaleText->ChangeValue("0");
        Click(*dialog, wxID_OK);  // no time scale above 0: the dialog stays
        stayedOpen = dialog->IsModal();
        dialog->timeScaleText->ChangeValue("2");
        Click(*dialog, wxID_OK);  // typed and confirmed with no update of the interface between
    });
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    EXPECT_EQ(shown, "1");
    EXPECT_TRUE(stayedOpen);
    EXPECT_DOUBLE_EQ(dialog->timeScale, 2.0);
    dialog->CallAfter([&] { Click(*dialog, wxID_CANCEL); });
    EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    dialog->Destroy();
}
