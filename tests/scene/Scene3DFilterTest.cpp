/*
 * Filters small point clouds through Scene3D and checks what is left behind: the filtered copy on
 * the object, the message boxes and the log lines. The fixture puts a scene on a wx frame that is
 * not shown, points the scene at a fake filter box and gives it a five-point cloud. Tests hand an
 * expression to ApplyFilterExpression and read the outcome from filteredDataSet. ApplyRangeFilter
 * then reports the value range of the points that passed, so it is called after the expression has
 * been applied.
 */
#include <gtest/gtest.h>

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <atomic>
#include <vector>

#include "import/ReaderContext.h"
#include "import/Readers.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/FakeReaderReporter.h"
#include "support/TestSupport.h"

using zeblin::test::FilterBoxHost;
using zeblin::test::LogRecorder;
using zeblin::test::MessageRecorder;

namespace {

class Scene3DFilterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        frame = new wxFrame(nullptr, wxID_ANY, "filters");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        scene = std::make_unique<Scene3D>(frame, sizer, nullptr);
        // The scene talks to the fixture's box instead of a real main window. The box is a fixture
        // member, so it outlives the scene that TearDown resets.
        scene->frame = &box;
        cloud = MakeCloud();
        scene->objects.push_back(cloud);
    }
    void TearDown() override {
        // Release in reverse order of creation: the cloud was built with a raw pointer to the
        // scene, and the scene was built on the frame. The frame is still null if SetUp left
        // before making it, hence the check.
        cloud.reset();
        scene.reset();
        if (frame) frame->Destroy();
    }

    // Points at x = -2 .. 2 with T = 0, 10, 20, 30, 40, as a reader leaves them.
    std::shared_ptr<SceneData> MakeCloud() {
        auto poly = vtkSmartPointer<vtkPolyData>::New();
        vtkNew<vtkPoints> pts;
        vtkNew<vtkCellArray> verts;
        vtkNew<vtkFloatArray> t;
        t->SetName("Temperature");
        // Both values follow from the index: i = 3 gives X = 1 and T = 30. Expected counts in the
        // tests can be worked out from this, and every point gets its own vertex cell.
        for (int i = 0; i < 5; ++i) {
            vtkIdType id = pts->InsertNextPoint(i - 2, 0, 0);
            verts->InsertNextCell(1, &id);
            t->InsertNextValue(10.f * i);
        }
        poly->SetPoints(pts);
        poly->SetVerts(verts);
        poly->GetPointData()->AddArray(t);
        auto object = std::make_shared<SceneData>(scene.get());
        object->InitFromPointSet(poly);
        (*object->fieldTable)["Temperature"] =
            std::make_unique<FieldInfo>("Temperature", "float", false, "", "Other");
        return object;
    }

    wxFrame* frame = nullptr;
    FilterBoxHost box;  // the scene's "Filter:" box
    std::unique_ptr<Scene3D> scene;
    std::shared_ptr<SceneData> cloud;
};

}  // namespace

TEST_F(Scene3DFilterTest, CoordinatesAndFieldsFilterThePoints) {
    ASSERT_TRUE(scene->ApplyFilterExpression(cloud, "X > 0"));
    ASSERT_TRUE(cloud->filteredDataSet);
    EXPECT_EQ(cloud->filteredDataSet->GetNumberOfPoints(), 2);
    for (vtkIdType i = 0; i < 2; ++i) EXPECT_GT(cloud->filteredDataSet->GetPoint(i)[0], 0);

    // The points with T = 10, 20 and 30 pass, under spellings that differ from the array's name in
    // case. Had the filter worked on the previous result (X > 0), only T = 30 would remain, so 3
    // shows that it starts from the full data.
    ASSERT_TRUE(scene->ApplyFilterExpression(cloud, "temperature >= 10 and TEMPERATURE < 40"));
    EXPECT_EQ(cloud->filteredDataSet->GetNumberOfPoints(), 3);

    ASSERT_TRUE(scene->ApplyFilterExpression(cloud, ""));
    EXPECT_FALSE(cloud->filteredDataSet);
}

TEST_F(Scene3DFilterTest, CoordinatesFilterACloudReadFromCsv) {
    // Readers keep the coordinates as points only, with no arrays named X, Y or Z.
    auto profile = std::make_shared<Profile>();
    profile->AddField("T", "float", false, "_defaultScalarColors", "Other");
    zeblin::test::TempDir dir;
    const std::string path = dir.Write("cloud.csv", "X,Y,Z,T\n-1.5,0,0,1\n0,1,0,2\n2,0,1,3\n0.25,1,1,4\n");
    zeblin::test::FakeReaderReporter reporter;
    std::atomic<bool> abort{false};
    ReaderContext context(nullptr, false, abort, profile, reporter);
    SceneDataList objects;
    ASSERT_TRUE(ReadDelimitedTextFile(context, true, path, "", false, 1, objects));
    ASSERT_EQ(objects.size(), 1u);
    std::shared_ptr<SceneData> read = objects[0];
    ASSERT_TRUE(scene->ApplyFilterExpression(read, "X > 0"));
    ASSERT_TRUE(read->filteredDataSet);
    std::vector<double> xs;
    for (vtkIdType i = 0; i < read->filteredDataSet->GetNumberOfPoints(); ++i)
        xs.push_back(read->filteredDataSet->GetPoint(i)[0]);
    // The rows with X = -1.5 and X = 0 drop out, and the other two stay in file order.
    EXPECT_EQ(xs, (std::vector<double>{2, 0.25}));
    // T >= 2 keeps the last three rows, and of these only 0,1,0 has Z below 1.
    ASSERT_TRUE(scene->ApplyFilterExpression(read, "T >= 2 and Z < 1"));
    EXPECT_EQ(read->filteredDataSet->GetNumberOfPoints(), 1);
}

TEST_F(Scene3DFilterTest, ParseErrorsShowTheirBoxAndKeepTheFilteredCopy) {
    ASSERT_TRUE(scene->ApplyFilterExpression(cloud, "X > 0"));
    vtkPolyData* kept = cloud->filteredDataSet;
    MessageRecorder boxes;
    // In the '=>' and '==' cases the message asks for a number, so the first '=' was already taken
    // as the operator and the second character is what fails.
    const struct {
        const char* expression;
        const char* text;
    } cases[] = {
        {"Pressure > 1", "Invalid expression 'Pressure > 1'.\n\nUnknown field name 'Pressure'."},
        {"X > 0 XOR Y < 1",
         "Invalid expression 'X > 0 XOR Y < 1'.\n\nFound 'xor' where 'and' or 'or' was expected."},
        {"X > inf", "Invalid expression 'X > inf'.\n\nExpected a numeric value but found 'inf'."},
        {"X => 0", "Invalid expression 'X => 0'.\n\nExpected a numeric value but found '>'."},
        {"X == 0", "Invalid expression 'X == 0'.\n\nExpected a numeric value but found '='."},
        {"X ~ 0", "Invalid expression 'X ~ 0'.\n\nExpected relational operator but found '~'."},
        {"X > 0 and", "Invalid expression 'X > 0 and'.\n\nExpected a subexpression beginning at 'and'."},
    };
    for (const auto& c : cases) {
        boxes.Clear();
        EXPECT_FALSE(scene->ApplyFilterExpression(cloud, c.expression)) << c.expression;
        ASSERT_EQ(boxes.Messages().size(), 1u) << c.expression;
        EXPECT_EQ(boxes.Messages()[0].text, c.text);
        EXPECT_EQ(boxes.Messages()[0].caption, "Error");
        EXPECT_EQ(cloud->filteredDataSet.Get(), kept);
    }
    boxes.Clear();
    // Blanks are not the same as the empty expression: the call still returns true, but it shows
    // one box.
    EXPECT_TRUE(scene->ApplyFilterExpression(cloud, "   "));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Thresholder output not found.");
}

TEST_F(Scene3DFilterTest, OnlyValidTimeSeriesFilter) {
    MessageRecorder boxes;
    // The unknown field would normally bring up a box. Here the call fails silently on an invalid
    // filter, and for an assembly it succeeds without making a copy.
    scene->filterValid = false;
    EXPECT_FALSE(scene->ApplyFilterExpression(cloud, "Pressure > 1"));
    EXPECT_TRUE(boxes.Messages().empty());
    scene->filterValid = true;
    scene->sceneKind = SceneKind::Assembly;
    EXPECT_TRUE(scene->ApplyFilterExpression(cloud, "Pressure > 1"));
    EXPECT_FALSE(cloud->filteredDataSet);
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(Scene3DFilterTest, TheSameExpressionOnUnchangedDataIsNotFilteredAgain) {
    ASSERT_TRUE(scene->ApplyFilterExpression(cloud, "Temperature > 15"));
    vtkPolyData* first = cloud->filteredDataSet;
    scene->ResetFilters();
    EXPECT_FALSE(cloud->filteredDataSet);
    ASSERT_TRUE(scene->ApplyFilterExpression(cloud, "Temperature > 15"));
    EXPECT_EQ(cloud->filteredDataSet.Get(), first);
    // Changed data is filtered again.
    cloud->dataSet->GetPointData()->GetArray("Temperature")->SetTuple1(0, 100);
    // SetTuple1 writes the value without advancing a modification time, so the change has to be
    // announced by hand. Point 0 now holds 100 and passes along with 20, 30 and 40.
    cloud->dataSet->Modified();
    ASSERT_TRUE(scene->ApplyFilterExpression(cloud, "Temperature > 15"));
    EXPECT_NE(cloud->filteredDataSet.Get(), first);
    EXPECT_EQ(cloud->filteredDataSet->GetNumberOfPoints(), 4);
}

TEST_F(Scene3DFilterTest, RangeFilterLogsTheFilteredRange) {
    LogRecorder log;
    FieldInfo* t = cloud->FindField("Temperature");
    double range[2];
    ASSERT_TRUE(scene->ApplyFilterExpression(cloud, "Temperature > 15"));
    box.text = "Temperature > 15";
    ASSERT_TRUE(scene->ApplyRangeFilter(cloud, t, range, false));
    EXPECT_EQ(range[0], 20);
    EXPECT_EQ(range[1], 40);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text,
              "#1 Filtered range for Temperature is 20 to 40 with 3 items selected from 5 points.");
    // X keeps the object's full bounds.
    ASSERT_TRUE(scene->ApplyRangeFilter(cloud, cloud->FindField("X"), range, true));
    EXPECT_EQ(range[0], -2);
    EXPECT_EQ(range[1], 2);

    log.Clear();
    // An expression that nothing passes is still a successful filter; it is the range filter that
    // returns false and warns.
    ASSERT_TRUE(scene->ApplyFilterExpression(cloud, "Temperature > 100"));
    EXPECT_FALSE(scene->ApplyRangeFilter(cloud, t, range, false));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "#1 Filtered range for Temperature:  No points selected.");
    EXPECT_EQ(log.Lines()[0].colour, "YELLOW");
}
