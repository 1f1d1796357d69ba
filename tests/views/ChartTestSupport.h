/*
 * Lets a test run a chart command from start to finish without a user: the command's setup dialog
 * goes to a SetupScript instead of waiting for input, and the page it makes goes to ChartHost,
 * which keeps a record of it. A test first puts data into the fixture's scene with ShowStep or
 * ShowSteps, then builds a SetupScript and calls the command while that script is still alive.
 * LastChart and TableOf then read the result back from the newest recorded page. The filter
 * travels the other way: a test writes the host's filterText, and GetFilterText hands it to
 * whoever asks the host for it.
 */
#pragma once

// What the chart tests share: a main window that makes chart pages, a script that answers the setup
// dialogs, small point clouds with fields, and a fixture with a time-series page.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <vtkCellArray.h>
#include <vtkChartXY.h>
#include <vtkContextScene.h>
#include <vtkContextView.h>
#include <vtkPlot.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkTable.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "scene/FieldInfo.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "scene/SceneHost.h"
#include "scene/ScenePanel.h"
#include "support/TestSupport.h"
#include "views/ChartPage.h"
#include "views/ChartSetupDialog.h"
#include "views/HistogramSetupDialog.h"
#include "views/HistoryChartSetupDialog.h"
#include "views/TimelineChartSetupDialog.h"
#include "../scene/ViewTestSupport.h"

namespace zeblin::test {

// A main window that makes chart pages beside the data page, as the frame does, and records them.
class ChartHost : public wxFrame, public SceneHost {
  public:
    ChartHost() : wxFrame(nullptr, wxID_ANY, "charts", wxPoint(0, 0), wxSize(900, 600)) {
        sizer = new wxBoxSizer(wxHORIZONTAL);
        SetSizer(sizer);
    }
    // The pages go here, while the charts list, filterText and the SceneHost part still exist.
    // Left to the wxFrame destructor, they would be destroyed after those are gone, and a page
    // that calls its host on the way out would reach a dead object.
    ~ChartHost() override { DestroyChildren(); }
    void PostPageStatus(ScenePanel*, const wxString&) override {}
    void SetPageStatusText(ScenePanel*, const wxString&, int) override {}
    void PostSyncUI() override {}
    std::string GetFilterText(ScenePanel*) override { return filterText; }
    ScenePanel* CreateChartPage(vtkSmartPointer<vtkContextView> view, std::shared_ptr<Profile> profile,
                                const wxString& title, int width, int height) override {
        if (view->GetRenderWindow()) view->GetRenderWindow()->SetSize(width, height);
        auto* page = new ScenePanel(this, SceneKind::ChartPage, profile);
        page->scene = std::make_unique<Scene3D>(page, profile, view);
        page->scene->renderer = view->GetRenderer();
        // Chart pages and the data page all have proportion 1, so each new page narrows the ones
        // already there. A test that needs the data page's size as the command saw it must read it
        // before the command runs.
        sizer->Add(page, 1, wxEXPAND);
        Layout();
        // Keeps the size the command asked for, not the one the sizer gave the page. The page
        // pointer does not own: the frame destroys the page as its child.
        charts.push_back({page, title, wxSize(width, height)});
        return page;
    }

    struct Made {
        ScenePanel* page;
        wxString title;
        wxSize size;
    };
    std::vector<Made> charts;
    std::string filterText;  // the "Filter:" box
    wxBoxSizer* sizer = nullptr;
};

// Answers the chart commands' setup dialogs: records the title they open with, lets fill choose,
// and returns the answer.
class SetupScript {
  public:
    SetupScript(std::function<void(wxDialog*)> fill, int answer = wxID_OK) : fill_(std::move(fill)) {
        // The lambda holds this, so the script must stay where it was built and outlive each
        // command it answers. The prompt that was in place before is kept for the destructor.
        previous_ = SetChartSetupPrompt([this, answer](wxDialog* dialog) {
            ++shown;
            // The casts tell which setup dialog was opened; a dialog of none of these kinds leaves
            // openingTitle as it was. The title is read before fill runs, so it is the command's
            // own text even if fill changes the field.
            if (auto* d = dynamic_cast<ChartSetupDialog*>(dialog)) openingTitle = d->titleText->GetValue();
            if (auto* d = dynamic_cast<HistogramSetupDialog*>(dialog))
                openingTitle = d->titleText->GetValue();
            if (auto* d = dynamic_cast<HistoryChartSetupDialog*>(dialog))
                openingTitle = d->titleText->GetValue();
            if (auto* d = dynamic_cast<TimelineChartSetupDialog*>(dialog))
                openingTitle = d->titleText->GetValue();
            if (fill_) fill_(dialog);
            return answer;
        });
    }
    // Puts back the prompt found at construction. Scripts must therefore end in the reverse order
    // of their making, which block scope gives; otherwise an older prompt would replace one still
    // in use.
    ~SetupScript() { SetChartSetupPrompt(std::move(previous_)); }
    int shown = 0;
    wxString openingTitle;

  private:
    std::function<void(wxDialog*)> fill_;
    ChartSetupPrompt previous_;
};

// The names are matched with their case and must be in the list. Check sends no check-list event,
// so the dialog's own handling of a click does not run here. A name not found ends only this
// function with a failure; the caller goes on.
inline void CheckNames(wxCheckListBox* list, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const int index = list->FindString(wxString::FromUTF8(name), true);
        ASSERT_NE(index, wxNOT_FOUND) << name;
        list->Check(index);
    }
}

// Line chart choices: X, Ys, log boxes.
inline std::function<void(wxDialog*)> LineChoices(const std::string& x, const std::vector<std::string>& ys,
                                                  bool xLog = false, bool yLog = false) {
    // Captures by copy, because the returned function runs later, inside the chart command, when
    // the arguments may be gone.
    return [=](wxDialog* dialog) {
        auto* d = dynamic_cast<ChartSetupDialog*>(dialog);
        ASSERT_TRUE(d);
        // The lists are searched by field name, not by display name: a field N shown as "Count" is
        // chosen as "N".
        CheckNames(d->xAxisList, {x});
        CheckNames(d->yAxisList, ys);
        d->xLogScaleCheck->SetValue(xLog);
        d->yLogScaleCheck->SetValue(yLog);
    };
}

// The type is the index of the radio button: 0 and 1 give bars, 2 and 3 lines, with counts for the
// even ones and percentages for the odd. The bins are passed as text, as a user would type them.
inline std::function<void(wxDialog*)> DistributionChoices(const std::vector<std::string>& fields, int type,
                                                          const wxString& bins = "10") {
    return [=](wxDialog* dialog) {
        auto* d = dynamic_cast<HistogramSetupDialog*>(dialog);
        ASSERT_TRUE(d);
        CheckNames(d->xAxisList, fields);
        d->chartTypeRadio->SetSelection(type);
        d->binsText->SetValue(bins);
    };
}

// n points on a line, each its own vertex, in point order.
inline vtkSmartPointer<vtkPolyData> MakeCloud(int n) {
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> verts;
    for (int i = 0; i < n; ++i) {
        const vtkIdType id = points->InsertNextPoint(i, 0, 0);
        // One cell for each point, so cell i holds just point i and the numbers of cells and
        // points agree.
        verts->InsertNextCell(1, &id);
    }
    poly->SetPoints(points);
    poly->SetVerts(verts);
    return poly;
}

// Adds one value for each point the data has at this moment, so the points must be set first.
// Values come as double and are then converted to the array's type, which keeps 3000000000 exact
// on its way into an unsigned int array. An array already there under the same name is replaced.
template <class Array>
void AddPointField(vtkPolyData* poly, const char* name, const std::function<double(int)>& value) {
    vtkNew<Array> array;
    array->SetName(name);
    for (vtkIdType i = 0; i < poly->GetNumberOfPoints(); ++i) array->InsertNextValue(value(int(i)));
    poly->GetPointData()->AddArray(array);
}

// A data page with a time series of one step "/data/run_0001.csv" shown, beside the chart pages.
class ChartsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        host = new ChartHost;
        wxTheApp->SetTopWindow(host);
        profile = std::make_shared<Profile>();
        // One pure channel for each colour, so a test can tell from the RGB values which entry a
        // series took. With three entries, series 3 is the first to start over.
        profile->chartColors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        profile->ChartPenWidth = 3.0f;
        auto* page = new ScenePanel(host, SceneKind::TimeSeries, profile);
        auto* pageSizer = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(pageSizer);
        page->scene = std::make_unique<Scene3D>(page, pageSizer, profile);
        host->sizer->Add(page, 1, wxEXPAND);
        host->Layout();
        scene = page->scene.get();
        // Set on the scene as well as on the page, since the chart commands go by the scene's
        // kind: with another kind they open no dialog.
        scene->sceneKind = SceneKind::TimeSeries;
        dataPage = page;
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp stopped early, and then no host was made.
        if (!host) return;
        wxTheApp->SetTopWindow(nullptr);
        // Destroy only queues a top-level window for deletion. Pumping events and running idle
        // work lets the deletion happen now, so the old window does not live on into the next
        // test.
        host->Destroy();
        PumpFor(20);
        wxTheApp->ProcessIdle();
    }

    using FieldSpecs = std::vector<std::tuple<std::string, std::string, bool, std::string>>;

    // The step shown, with field descriptors (name, type, discrete, display name).
    std::shared_ptr<SceneData> ShowStep(vtkPolyData* data, const FieldSpecs& fields) {
        return ShowSteps({data}, fields).front();
    }

    // A time series of one step per data set, "/data/run_0001.csv" on, with the same fields; the
    // first step is shown.
    std::vector<std::shared_ptr<SceneData>> ShowSteps(const std::vector<vtkPolyData*>& data,
                                                      const FieldSpecs& fields) {
        std::vector<std::shared_ptr<SceneData>> steps;
        for (size_t i = 0; i < data.size(); ++i) {
            auto step = std::make_shared<SceneData>(scene);
            step->InitFromPointSet(data[i]);
            // Numbers start at 1, so index 0 gives run_0001, the base name that the tests look for
            // in chart titles. The values come from the data set in memory, not from this path.
            step->sourceFile = wxFileName(wxString::Format("/data/run_%04d.csv", int(i + 1)));
            for (const auto& [name, type, discrete, display] : fields) {
                auto& field = (*step->fieldTable)[name];
                // Puts the test's own descriptor in place of whatever the table holds under this
                // name, or adds an entry. An empty display name makes the charts show the field
                // name.
                field = std::make_unique<FieldInfo>(name, type, discrete, "", "Other");
                field->displayName = display;
            }
            steps.push_back(step);
        }
        // These three members describe the same choice and are set together: currentObject is the
        // entry of objects at currentIndex.
        scene->objects = steps;
        scene->currentObject = steps.front();
        scene->currentIndex = 0;
        return steps;
    }

    // Gives null when no page was made, the page has no chart view, or the first item of its scene
    // is not an XY chart. The chart belongs to the page's view, so the pointer is good only as
    // long as the page.
    vtkChartXY* LastChart() {
        if (host->charts.empty()) return nullptr;
        Scene3D* page = host->charts.back().page->scene.get();
        return page && page->chartView ? vtkChartXY::SafeDownCast(page->chartView->GetScene()->GetItem(0))
                                       : nullptr;
    }
    static vtkTable* TableOf(vtkPlot* plot) { return plot ? plot->GetInput() : nullptr; }
    // Names in column order. The table must not be null, and its columns must have names.
    static std::vector<std::string> ColumnNames(vtkTable* table) {
        std::vector<std::string> names;
        for (vtkIdType c = 0; c < table->GetNumberOfColumns(); ++c) names.push_back(table->GetColumnName(c));
        return names;
    }

    ChartHost* host = nullptr;
    ScenePanel* dataPage = nullptr;
    // Owned by dataPage, so it ends with the host.
    Scene3D* scene = nullptr;
    std::shared_ptr<Profile> profile;
};

// Sends the dialog the update event that wxWidgets otherwise sends by itself in idle time, and
// returns it with whatever the handler wrote into it.
inline wxUpdateUIEvent UpdateOK(wxDialog& dialog) {
    wxUpdateUIEvent event(wxID_OK);
    event.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(event);
    return event;
}

inline bool OkEnabled(wxDialog& dialog) {
    const wxUpdateUIEvent event = UpdateOK(dialog);
    // Tells a real answer from silence: if no handler called Enable, GetEnabled would only give
    // the event's default.
    EXPECT_TRUE(event.GetSetEnabled());
    return event.GetEnabled();
}

}  // namespace zeblin::test
