// Outlier removal: the neighbour search against VTK's radius outlier removal, and the scene operation
// over the steps of a time series.
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vtkCellArray.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkIntArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRadiusOutlierRemoval.h>
#include <vtkStringArray.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "base/AppBase.h"
#include "modelling/RadiusOutliers.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/FakeReaderReporter.h"
#include "support/TestSupport.h"

using namespace zeblin::test;

namespace {

vtkSmartPointer<vtkPoints> PointsOf(const std::vector<std::array<double, 3>>& xyz, int type = VTK_FLOAT) {
    auto points = vtkSmartPointer<vtkPoints>::New();
    // The type is set before the first insertion, because changing it afterwards would replace the
    // array that holds the points.
    points->SetDataType(type);
    for (const auto& p : xyz) points->InsertNextPoint(p.data());
    return points;
}

TEST(FindPointsWithNeighbors, CountsOtherPointsWithinTheRadiusInclusively) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<std::array<double, 3>> points;
        double radius;
        int minimum;
        std::vector<vtkIdType> kept;
    };
    // In the case with a minimum of 2, the origin has two others at distance 1, but those two are
    // 1.41 apart and have just one neighbour each, so only index 0 is kept. The two infinite
    // points share their coordinates and still do not count as neighbours.
    const Case cases[] = {
        {"a point at exactly the radius counts", {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}}, 1.0, 1, {0, 1}},
        {"just beyond it does not", {{0, 0, 0}, {1, 0, 0}}, 0.999, 1, {}},
        {"the point itself is not counted", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1.0, 2, {0}},
        {"a coincident point is a neighbour at radius 0", {{2, 2, 2}, {2, 2, 2}, {3, 3, 3}}, 0.0, 1, {0, 1}},
        {"a negative radius acts as 0", {{2, 2, 2}, {2, 2, 2}, {2, 2, 2.5}}, -4.0, 1, {0, 1}},
        {"a minimum of 0 or below acts as 1", {{0, 0, 0}, {0, 0, 0.5}, {9, 9, 9}}, 1.0, -3, {0, 1}},
        {"neighbours across many cells of a large radius",
         {{0, 0, 0}, {0, 0, 100}, {0, 100, 100}},
         100.0,
         1,
         {0, 1, 2}},
        {"a point that is not finite has no neighbours and is none",
         {{0, 0, 0}, {nan, 0, 0}, {0, 0, 0.5}, {inf, 0, 0}, {inf, 0, 0}},
         1.0,
         1,
         {0, 2}},
        {"no finite point at all", {{nan, nan, nan}}, 1.0, 1, {}},
    };
    for (const Case& c : cases) {
        // Integer coordinates are searched as doubles too.
        bool integral = true;
        for (const auto& p : c.points)
            for (double v : p) integral = integral && std::isfinite(v) && v == std::floor(v);
        for (int type : {VTK_FLOAT, VTK_DOUBLE, VTK_INT}) {
            // As integers 0.5 would become 0 and change the distances, and a value that is not
            // finite has no integer form.
            if (type == VTK_INT && !integral) continue;
            SCOPED_TRACE(std::string(c.what) + " / type " + std::to_string(type));
            EXPECT_EQ(FindPointsWithNeighbors(PointsOf(c.points, type), c.radius, c.minimum), c.kept);
        }
    }
    // Null points are accepted and give an empty result.
    EXPECT_TRUE(FindPointsWithNeighbors(nullptr, 1.0, 1).empty());
}

TEST(FindPointsWithNeighbors, KeepsExactlyWhatVtksRadiusOutlierRemovalKeeps) {
    // 100,000 random points with a radius that holds about four other points: about half go.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    struct Case {
        int type;
        double radius;
        int minimum;
    };
    // The cube of side 2 holds 12500 points per unit of volume. A sphere of radius 0.0424
    // therefore holds about 4 others, one of 0.03 about 1.4 and one of 0.06 about 11, each close
    // to its minimum, so many points are near the decision.
    for (const Case& c : {Case{VTK_FLOAT, 0.0424, 4}, Case{VTK_DOUBLE, 0.03, 2}, Case{VTK_FLOAT, 0.06, 12}}) {
        SCOPED_TRACE(c.radius);
        auto points = vtkSmartPointer<vtkPoints>::New();
        points->SetDataType(c.type);
        // SetPoint writes into existing places without making room, so the size has to be set
        // first.
        points->SetNumberOfPoints(100000);
        for (vtkIdType p = 0; p < 100000; ++p)
            points->SetPoint(p, uniform(random), uniform(random), uniform(random));
        vtkNew<vtkPolyData> cloud;
        cloud->SetPoints(points);
        vtkNew<vtkRadiusOutlierRemoval> reference;
        reference->SetInputData(cloud);
        reference->SetRadius(c.radius);
        reference->SetNumberOfNeighbors(c.minimum);
        // The point map is filled by running the filter, so it can be read only after this.
        reference->Update();
        std::vector<vtkIdType> expected;
        // The map holds a negative entry for a removed point. Walking it upwards gives ascending
        // indices, the order in which the result is expected too.
        const vtkIdType* map = reference->GetPointMap();
        for (vtkIdType p = 0; p < 100000; ++p)
            if (map[p] >= 0) expected.push_back(p);
        // Guards the comparison itself: a reference that kept or removed nearly everything would
        // prove little.
        ASSERT_GT(expected.size(), 10000u);
        ASSERT_LT(expected.size(), 90000u);
        EXPECT_EQ(FindPointsWithNeighbors(points, c.radius, c.minimum), expected);
    }
}

TEST(ExtractPointCloud, KeepsThePointsInOrderWithEveryArrayAndOneVertexEach) {
    vtkNew<vtkPolyData> input;
    input->SetPoints(PointsOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, VTK_DOUBLE));
    vtkNew<vtkFloatArray> temperature;
    temperature->SetName("Temp");
    vtkNew<vtkIntArray> ids;
    ids->SetName("Ids");
    // The number of components must be set before the tuples go in, because it decides how the
    // values are grouped.
    ids->SetNumberOfComponents(2);
    ids->SetComponentName(1, "second");
    vtkNew<vtkStringArray> labels;
    labels->SetName("Label");
    for (int p = 0; p < 4; ++p) {
        temperature->InsertNextValue(10.5f * p);
        ids->InsertNextTuple2(p, 100 + p);
        labels->InsertNextValue("p" + std::to_string(p));
    }
    input->GetPointData()->AddArray(ids);
    input->GetPointData()->AddArray(labels);
    // Makes the temperature the active scalars, a role the extraction has to carry over along with
    // the values.
    input->GetPointData()->SetScalars(temperature);

    vtkSmartPointer<vtkPolyData> out = ExtractPointCloud(input, {1, 3});
    ASSERT_EQ(out->GetNumberOfPoints(), 2);
    EXPECT_EQ(out->GetPoints()->GetDataType(), VTK_DOUBLE);
    EXPECT_EQ(out->GetPoint(0)[0], 1.0);
    EXPECT_EQ(out->GetPoint(1)[0], 3.0);
    vtkPointData* data = out->GetPointData();
    // The scalars are one of the three arrays, next to the ids and the labels.
    ASSERT_EQ(data->GetNumberOfArrays(), 3);
    auto* t = vtkFloatArray::SafeDownCast(data->GetScalars());
    ASSERT_TRUE(t);
    EXPECT_STREQ(t->GetName(), "Temp");
    // The kept points 1 and 3 carry 10.5 * 1 and 10.5 * 3 = 31.5.
    EXPECT_EQ(t->GetValue(0), 10.5f);
    EXPECT_EQ(t->GetValue(1), 31.5f);
    auto* i = vtkIntArray::SafeDownCast(data->GetAbstractArray("Ids"));
    ASSERT_TRUE(i);
    ASSERT_EQ(i->GetNumberOfComponents(), 2);
    EXPECT_STREQ(i->GetComponentName(1), "second");
    EXPECT_EQ(i->GetTypedComponent(1, 0), 3);
    EXPECT_EQ(i->GetTypedComponent(1, 1), 103);
    // GetArray finds numeric arrays only, so a string array has to be fetched as an abstract
    // array.
    auto* l = vtkStringArray::SafeDownCast(data->GetAbstractArray("Label"));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->GetValue(0), "p1");
    EXPECT_EQ(l->GetValue(1), "p3");
    // The input had no cells; the vertices are made new for the output.
    ASSERT_EQ(out->GetNumberOfVerts(), 2);
    EXPECT_EQ(out->GetNumberOfCells(), 2);
    vtkNew<vtkIdList> cell;
    for (vtkIdType c = 0; c < 2; ++c) {
        out->GetVerts()->GetCellAtId(c, cell);
        ASSERT_EQ(cell->GetNumberOfIds(), 1);
        // The vertex refers to the new index of its point, 0 or 1, and not to the old 1 or 3.
        EXPECT_EQ(cell->GetId(0), c);
    }
}

class RemoveOutliersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        window = new wxFrame(nullptr, wxID_ANY, "outliers");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        window->SetSizer(sizer);
        scene = std::make_unique<Scene3D>(window, sizer, std::make_shared<Profile>());
        // The series is the kind of page on which the removal works; a test below shows that
        // others refuse.
        scene->sceneKind = SceneKind::TimeSeries;
    }
    void TearDown() override {
        // The scene was built on the window and its sizer, so it is released while they still
        // exist.
        scene.reset();
        if (window) window->Destroy();
    }

    // A step of points along X at the coordinates, with a "Temp" field equal to x and vertex cells.
    std::shared_ptr<SceneData> AddStep(const std::vector<double>& xs) {
        auto step = std::make_shared<SceneData>(scene.get());
        vtkNew<vtkPoints> points;
        vtkNew<vtkFloatArray> temperature;
        temperature->SetName("Temp");
        vtkNew<vtkCellArray> verts;
        for (double x : xs) {
            const vtkIdType id = points->InsertNextPoint(x, 0, 0);
            temperature->InsertNextValue(static_cast<float>(x));
            // Each point gets a vertex cell, so the tests can see that cells and points are
            // reduced together.
            verts->InsertNextCell(1, &id);
        }
        vtkNew<vtkPolyData> poly;
        poly->SetPoints(points);
        poly->SetVerts(verts);
        poly->GetPointData()->AddArray(temperature);
        step->InitFromPointSet(poly);
        scene->objects.push_back(step);
        // Each added step makes the first one current again, so a test that wants another has to
        // set it after its last AddStep.
        scene->currentIndex = 0;
        return step;
    }
    std::vector<wxString> LogTexts(const LogRecorder& log) const {
        std::vector<wxString> texts;
        for (const auto& line : log.Lines()) texts.push_back(line.text);
        return texts;
    }

    wxFrame* window = nullptr;
    std::unique_ptr<Scene3D> scene;
};

TEST_F(RemoveOutliersTest, AnIsolatedPointGoesAndTheRestKeepTheirOrderFieldsAndVertices) {
    LogRecorder log;
    auto step = AddStep({0.0, 0.5, 9.0, 1.0, 1.5});
    // The point at 9 is 7.5 from its nearest neighbour, while each of the others has one within 1.
    EXPECT_TRUE(scene->RemoveOutliers(true, 1, 1.0));
    EXPECT_EQ(LogTexts(log), std::vector<wxString>{"#1: 1 points removed."});
    // Fetched after the removal, since a step that loses points gets a new data set.
    vtkPointSet* data = step->dataSet;
    ASSERT_EQ(data->GetNumberOfPoints(), 4);
    auto* temperature = vtkFloatArray::SafeDownCast(data->GetPointData()->GetArray("Temp"));
    ASSERT_TRUE(temperature);
    const float expected[] = {0.0f, 0.5f, 1.0f, 1.5f};
    for (vtkIdType p = 0; p < 4; ++p) {
        EXPECT_EQ(data->GetPoint(p)[0], expected[p]);
        EXPECT_EQ(temperature->GetValue(p), expected[p]);
    }
    auto* poly = vtkPolyData::SafeDownCast(data);
    ASSERT_TRUE(poly);
    EXPECT_EQ(poly->GetNumberOfVerts(), 4);
    EXPECT_EQ(poly->GetNumberOfCells(), 4);
    EXPECT_EQ(step->pointCount, 4);
    // The high X falls from 9 to 1.5 in the step and in the scene, which moves the centre to (0 +
    // 1.5) / 2 = 0.75.
    EXPECT_EQ(step->bounds[1], 1.5);
    EXPECT_EQ(scene->sceneBounds[1], 1.5);
    EXPECT_EQ(scene->sceneCenter[0], 0.75);
}

TEST_F(RemoveOutliersTest, StepsThatWouldLoseAllOrNothingKeepTheirDataSet) {
    LogRecorder log;
    auto lonely = AddStep({0.0, 5.0, 10.0});
    auto crowded = AddStep({0.0, 0.5, 1.0});
    auto empty = AddStep({});
    vtkPointSet* lonelyData = lonely->dataSet;
    vtkPointSet* crowdedData = crowded->dataSet;
    // Skipping each step still counts as success. The points 5 apart would all go, so that step
    // stays whole, and an empty step gets the same message.
    EXPECT_TRUE(scene->RemoveOutliers(true, 1, 1.0));
    EXPECT_EQ(LogTexts(log),
              (std::vector<wxString>{"#1 No points remaining: Skip removal.", "#2 No points removed.",
                                     "#3 No points remaining: Skip removal."}));
    // The same pointer shows that the data set was neither replaced nor copied.
    EXPECT_EQ(lonely->dataSet.GetPointer(), lonelyData);
    EXPECT_EQ(crowded->dataSet.GetPointer(), crowdedData);
    EXPECT_EQ(vtkPolyData::SafeDownCast(crowdedData)->GetNumberOfVerts(), 3);
    EXPECT_EQ(empty->dataSet->GetNumberOfPoints(), 0);
}

TEST_F(RemoveOutliersTest, WithoutAllScenesOnlyTheCurrentStepChangesUnderItsOwnNumber) {
    LogRecorder log;
    auto first = AddStep({0.0, 0.5, 9.0});
    auto second = AddStep({0.0, 0.5, 9.0, 20.0});
    // Set after both AddStep calls, which reset the index to 0.
    scene->currentIndex = 1;
    EXPECT_TRUE(scene->RemoveOutliers(false, 1, 1.0));
    // 9 and 20 go, since the nearest distances are 8.5 and 11. The number in the log is that of
    // the step in the series.
    EXPECT_EQ(LogTexts(log), std::vector<wxString>{"#2: 2 points removed."});
    EXPECT_EQ(first->dataSet->GetNumberOfPoints(), 3);
    EXPECT_EQ(second->dataSet->GetNumberOfPoints(), 2);
    // The scene bounds come from every step again.
    EXPECT_EQ(scene->sceneBounds[1], 9.0);
}

TEST_F(RemoveOutliersTest, AnEmptySeriesRecomputesTheBoundsAndOtherPagesOrALoadRefuse) {
    MessageRecorder boxes;
    LogRecorder log;
    // A value that fits no data, to show that the bounds are computed again even without steps.
    scene->sceneBounds[1] = 42;
    EXPECT_TRUE(scene->RemoveOutliers(true, 4, 1.0));
    EXPECT_EQ(scene->sceneBounds[1], 0.0);

    auto step = AddStep({0.0, 9.0});
    vtkPointSet* data = step->dataSet;
    for (SceneKind kind : {SceneKind::Assembly, SceneKind::ImageStack, SceneKind::ChartPage}) {
        scene->sceneKind = kind;
        // These kinds of page refuse without a box, unlike the refusal during a load.
        EXPECT_FALSE(scene->RemoveOutliers(true, 1, 100.0)) << static_cast<int>(kind);
    }
    EXPECT_TRUE(boxes.Messages().empty());

    scene->sceneKind = SceneKind::TimeSeries;
    {
        // The thread pointer is changed under the application lock, and the block ends the lock
        // before the removal is called.
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        // The thread has nothing to do and may have ended by the time of the call, so the refusal
        // cannot depend on work still running.
        scene->loaderThread = std::make_unique<std::thread>([] {});
    }
    EXPECT_FALSE(scene->RemoveOutliers(true, 1, 100.0));
    {
        std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
        // Destroying a thread that was not joined would end the program.
        scene->loaderThread->join();
        scene->loaderThread.reset();
    }
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Files are still loading.  Please wait.");
    EXPECT_EQ(boxes.Messages()[0].caption, "Error");
    EXPECT_EQ(step->dataSet.GetPointer(), data);
    EXPECT_TRUE(log.Lines().empty());
}

// Steps of many points take their time: the count runs beside the GUI thread, whose dialog moves
// meanwhile ("%d%% processed." on to 99), and a Cancel there leaves every step as it was, unlogged.
TEST_F(RemoveOutliersTest, ALongRemovalMovesItsDialogAndACancelLeavesEveryStep) {
    std::mt19937 engine(3);
    std::uniform_real_distribution<double> along(0, 1000);
    std::vector<vtkPointSet*> before;
    for (int s = 0; s < 3; ++s) {
        std::vector<double> xs(200000);
        for (double& x : xs) x = along(engine);
        before.push_back(AddStep(xs)->dataSet);
    }
    // The cancelled run comes first: it leaves the steps alone, so the second run starts from the
    // same data and the pointers in before serve for both.
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel);
        ScopedFakeReporter progress(*scene);
        progress.progressInterval = std::chrono::milliseconds(0);
        if (cancel) progress.cancelAtUpdate = 1;
        LogRecorder log;
        // 200,000 points over a length of 1000 give about 4 neighbours within 0.01. With a minimum
        // of 2, roughly 9% of each step goes, so the full run changes all three.
        EXPECT_EQ(scene->RemoveOutliers(true, 2, 0.01), !cancel);
        EXPECT_EQ(progress.ProgressTitles(), std::vector<wxString>{"Remove Outliers"});
        // The dialog is closed once, after a Cancel as well as after a full run.
        EXPECT_EQ(progress.Ends(), 1);
        const auto updates = progress.Updates();
        ASSERT_FALSE(updates.empty());
        for (size_t u = 0; u < updates.size(); ++u) {
            EXPECT_EQ(updates[u].message, wxString::Format("%d%% processed.", updates[u].percent));
            if (u > 0) {
                // The percentage may repeat but must not go back.
                EXPECT_GE(updates[u].percent, updates[u - 1].percent);
            }
        }
        if (cancel) {
            // The Cancel comes with the first update, and no further one follows.
            EXPECT_EQ(updates.size(), 1u);
            EXPECT_TRUE(log.Lines().empty());
            for (size_t s = 0; s < before.size(); ++s)
                EXPECT_EQ(scene->objects[s]->dataSet.GetPointer(), before[s]);
        } else {
            // One line for each step, written only when the run was not cancelled.
            EXPECT_EQ(log.Lines().size(), 3u);
            for (size_t s = 0; s < before.size(); ++s)
                EXPECT_NE(scene->objects[s]->dataSet.GetPointer(), before[s]);
        }
    }
}

}  // namespace
