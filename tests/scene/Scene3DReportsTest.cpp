// The mesh report of a page's objects and the neighbour count of a point-cloud series.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <BRepPrimAPI_MakeBox.hxx>
#include <vtkCellArray.h>
#include <vtkDataArray.h>
#include <vtkFloatArray.h>
#include <vtkIntArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "scene/CadShape.h"
#include "scene/NeighborCount.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/FakeReaderReporter.h"
#include "support/TestSupport.h"

using namespace zeblin::test;
using zeblin::test::FilterBoxHost;

namespace {

// With both flags false the points form one polygon. MakeMesh tests vertex before line, so vertex
// wins if both are set.
struct Cell {
    std::vector<std::array<double, 3>> points;
    bool vertex = false;  // a vertex cell per point instead of one polygon
    bool line = false;
};

// A poly data of the cells, each with its own points.
vtkSmartPointer<vtkPolyData> MakeMesh(const std::vector<Cell>& cells) {
    // Points are never shared between cells, so the point count is the sum over the cells: two
    // triangles and a square give 3 + 3 + 4 = 10.
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> verts, lines, polys;
    for (const Cell& cell : cells) {
        std::vector<vtkIdType> ids;
        for (const auto& p : cell.points) ids.push_back(points->InsertNextPoint(p.data()));
        if (cell.vertex)
            for (vtkIdType id : ids) verts->InsertNextCell(1, &id);
        else if (cell.line)
            lines->InsertNextCell(static_cast<vtkIdType>(ids.size()), ids.data());
        else
            polys->InsertNextCell(static_cast<vtkIdType>(ids.size()), ids.data());
    }
    poly->SetPoints(points);
    // Only kinds that occur are set. VTK numbers the cells of a poly data with vertices first,
    // then lines, then polygons, whatever order the caller listed them in.
    if (verts->GetNumberOfCells()) poly->SetVerts(verts);
    if (lines->GetNumberOfCells()) poly->SetLines(lines);
    if (polys->GetNumberOfCells()) poly->SetPolys(polys);
    return poly;
}

Cell RegularPolygon(int corners) {
    // The corners lie on a circle of radius 1, so every edge has length 2 * sin(pi / corners),
    // about 0.684 for nine corners.
    Cell cell;
    for (int k = 0; k < corners; ++k)
        cell.points.push_back({std::cos(2 * M_PI * k / corners), std::sin(2 * M_PI * k / corners), 0});
    return cell;
}

// Points on a grid of spacing 1 (n x n), or n * n points inside a cube of edge 0.01 when crowded.
vtkSmartPointer<vtkPolyData> MakeCloud(int n, bool crowded) {
    // A single Cell is enough, since the vertex flag turns each of its n * n points into a vertex
    // cell. Crowded points with n = 35 are at most about 0.014 apart, so a radius of 1 around one
    // of them reaches all 1225.
    std::vector<Cell> cells(1);
    cells[0].vertex = true;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            cells[0].points.push_back(crowded ? std::array<double, 3>{0.01 * i / n, 0.01 * j / n, 0}
                                              : std::array<double, 3>{double(i), double(j), 0});
    return MakeMesh(cells);
}

// Also checks that no report line carries a colour, so callers only need to compare the text.
std::vector<wxString> Texts(const LogRecorder& log) {
    std::vector<wxString> texts;
    for (const auto& line : log.Lines()) {
        EXPECT_TRUE(line.colour.empty());
        texts.push_back(line.text);
    }
    return texts;
}

// Scenes on a hidden window, so that the page view exists but never renders.
class Scene3DReportsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        window = new wxFrame(nullptr, wxID_ANY, "reports");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        window->SetSizer(sizer);
        profile = std::make_shared<Profile>();
        scene = std::make_unique<Scene3D>(window, sizer, profile);
        // The scene holds a plain pointer to this member. The reporter is declared after the scene
        // and would be destroyed first, but TearDown has already reset the scene by then.
        scene->reporter = &reporter;
    }
    void TearDown() override {
        // The scene was built on the window and its sizer, so it goes before the window. The
        // window is still null if SetUp ended before creating it.
        scene.reset();
        if (window) window->Destroy();
    }

    std::shared_ptr<SceneData> Add(vtkPolyData* data, const std::string& file) {
        auto object = std::make_shared<SceneData>(scene.get());
        object->InitFromPointSet(data);
        object->sourceFile = wxFileName(wxString::FromUTF8(file));
        // The index is read before push_back, so it equals the slot the object is about to take.
        // The object goes straight into the list without AddSceneData.
        object->index = static_cast<int>(scene->objects.size());
        scene->objects.push_back(object);
        return object;
    }

    // The built-in profile defines "Neighbors"; a user's profile may not.
    void DropProfileDefinition() {
        auto found = profile->fields.find("Neighbors");
        // A failed ASSERT leaves only this helper and not the calling test, but it keeps erase
        // from being called with the end iterator.
        ASSERT_NE(found, profile->fields.end());
        profile->fields.erase(found);
    }

    bool HasNeighbors(const SceneData& step) const {
        // Either trace counts, the point array or the step's descriptor, so a false result means
        // that both are absent.
        return step.dataSet->GetPointData()->GetArray("Neighbors") != nullptr || step.FindField("Neighbors");
    }

    wxFrame* window = nullptr;
    std::shared_ptr<Profile> profile;
    std::unique_ptr<Scene3D> scene;
    FakeReaderReporter reporter;
};

TEST_F(Scene3DReportsTest, MeshReportGivesOneLinePerCategoryWithEdgesAndTriangleAreas) {
    scene->sceneKind = SceneKind::Assembly;
    // The triangles have legs of 1, which gives a longest edge of 1.41421 and an area of 0.5. The
    // square forms a category of its own, and the expected text gives no area for it.
    const Cell triangle1{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    const Cell triangle2{{{2, 0, 0}, {3, 0, 0}, {2, 1, 0}}};
    const Cell square{{{4, 0, 0}, {5, 0, 0}, {5, 1, 0}, {4, 1, 0}}};
    Cell nine = RegularPolygon(9);
    Cell line{{{0, 0, 0}, {0, 0, 5}, {0, 0, 9}}};
    line.line = true;
    Cell vertices{{{7, 7, 7}, {8, 8, 8}}};
    vertices.vertex = true;
    Add(MakeMesh({triangle1, triangle2, square}), "/data/mesh.vtk");
    // Only the last extension is dropped from the name, giving 'nine.gon'. The 14 points are 2
    // vertices, 3 line points and 9 corners, though only the polygon forms a category.
    Add(MakeMesh({vertices, line, nine}), "/data/nine.gon.stl");  // lines and vertices have no edges
    Add(MakeMesh({vertices}), "/data/cloud.csv");
    LogRecorder log;
    scene->ReportObjectInfo();
    const std::vector<wxString> expected = {
        "Object 'mesh': 10 points.",
        "   Type=Triangle, Count=2, Min Edge Length=1, Max Edge Length=1.41421, Min Area=0.5, Max "
        "Area=0.5., ",
        "   Type=Quad, Count=1, Min Edge Length=1, Max Edge Length=1.",
        "Object 'nine.gon': 14 points.",
        wxString::Format("   Type=Other, Count=1, Min Edge Length=%g, Max Edge Length=%g.",
                         2 * std::sin(M_PI / 9), 2 * std::sin(M_PI / 9)),
        "Object 'cloud': 2 points, no polygons."};
    EXPECT_EQ(Texts(log), expected);
}

TEST_F(Scene3DReportsTest, MeshReportOfATimeSeriesCoversTheCurrentStepOnly) {
    Add(MakeCloud(2, false), "/data/run1.csv");
    Add(MakeCloud(3, false), "/data/run2.csv");
    // Selects the second step, whose 3 x 3 grid gives the 9 points in the text.
    scene->currentIndex = 1;
    LogRecorder log;
    scene->ReportObjectInfo();
    EXPECT_EQ(Texts(log), std::vector<wxString>{"Object 'run2': 9 points, no polygons."});
    scene->currentIndex = -1;  // no step shown: nothing to report
    log.Clear();
    scene->ReportObjectInfo();
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(Scene3DReportsTest, MeshReportCountsEveryOccurrenceOfACadShapesSubShapes) {
    scene->sceneKind = SceneKind::Assembly;
    // The mesh is one triangle that has nothing to do with the box, so the counts in the third
    // line can only come from the CAD shape.
    auto part = Add(MakeMesh({Cell{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}), "/data/box.step");
    part->shape = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
    part->cadShape = std::make_shared<CadShape>(part->shape);
    part->isShape = true;
    LogRecorder log;
    scene->ReportObjectInfo();
    const std::vector<wxString> texts = Texts(log);
    ASSERT_EQ(texts.size(), 3u);
    // Shared sub-shapes count once per use: 6 faces with 4 edges each give 24 edges instead of 12,
    // and 2 vertices per edge give 48 instead of 8.
    EXPECT_EQ(texts[2],
              "   CAD Shape:  Shells: 1, Compound Solids: 0, Solids: 1, Faces: 6 Wires: 6, Edges: 24, "
              "Vertices: 48.");
}

TEST_F(Scene3DReportsTest, ARadiusBelowThePointSpacingGivesEveryPointOfEveryStepOne) {
    // The grids have 16, 25 and 36 points, so a count array sized for one step would not fit
    // another. With spacing 1 and radius 0.5 a point finds only itself, which makes every count 1.
    for (int s = 0; s < 3; ++s) Add(MakeCloud(4 + s, false), "/data/run" + std::to_string(s) + ".csv");
    // An older count of the same name goes; the step keeps its own descriptor of the field.
    vtkNew<vtkIntArray> old;
    old->SetName("Neighbors");
    // 16 matches the 4 x 4 points of the first step, and 99 cannot be mistaken for the expected
    // count of 1.
    old->SetNumberOfValues(16);
    old->Fill(99);
    scene->objects[0]->dataSet->GetPointData()->AddArray(old);
    // The raw pointer is kept to show later that the count leaves this descriptor in place instead
    // of replacing it with a new one.
    FieldInfo* kept = ((*scene->objects[0]->fieldTable)["Neighbors"] =
                           std::make_unique<FieldInfo>("Neighbors", "int", false, "Kept", "Other"))
                          .get();

    // Without the definition the count has to add one to the profile itself, which the checks at
    // the end look at.
    DropProfileDefinition();
    ASSERT_TRUE(scene->CountNeighbors(0.5));
    EXPECT_TRUE(reporter.Questions().empty());
    ASSERT_FALSE(reporter.Updates().empty());
    EXPECT_EQ(reporter.Updates().back().percent, 99) << "the dialog stays until the count is done";
    EXPECT_EQ(reporter.Updates().back().message, "99% processed.");
    EXPECT_EQ(reporter.Ends(), reporter.Starts());
    for (const auto& step : scene->objects) {
        auto* counts = vtkIntArray::SafeDownCast(step->dataSet->GetPointData()->GetArray("Neighbors"));
        ASSERT_TRUE(counts);
        EXPECT_EQ(counts->GetNumberOfValues(), step->dataSet->GetNumberOfPoints());
        for (vtkIdType k = 0; k < counts->GetNumberOfValues(); ++k) EXPECT_EQ(counts->GetValue(k), 1);
        ASSERT_TRUE(step->FindField("Neighbors"));
        EXPECT_EQ(step->FindField("Neighbors")->dataType, "int");
    }
    EXPECT_EQ(scene->objects[0]->FindField("Neighbors"), kept);
    // The profile now defines the field, and the steps' descriptors are copies of it.
    FieldInfo* definition = profile->FindField("Neighbors");
    ASSERT_TRUE(definition);
    EXPECT_EQ(definition->lookupTableName, "_defaultScalarColors");
    EXPECT_EQ(definition->contentType, "Other");
    // A different address with equal content shows that the step owns a copy and does not point
    // into the profile.
    EXPECT_NE(scene->objects[1]->FindField("Neighbors"), definition);
    EXPECT_EQ(scene->objects[1]->FindField("Neighbors")->lookupTableName, "_defaultScalarColors");
}

TEST_F(Scene3DReportsTest, CountsEqualABruteForceCountOfRandomPoints) {
    // The fixed seed gives the same points on every run with a given standard library.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(0, 1);
    Cell cloud;
    cloud.vertex = true;
    for (int i = 0; i < 1500; ++i)
        cloud.points.push_back({uniform(random), uniform(random), uniform(random)});
    Add(MakeMesh({cloud}), "/data/random.csv");
    // Away from the cube's faces a sphere of this radius holds about 11 of the 1500 points (1500 *
    // 4/3 * pi * 0.12^3), enough for the counts to vary.
    const double radius = 0.12;
    ASSERT_TRUE(scene->CountNeighbors(radius));
    auto* counts =
        vtkIntArray::SafeDownCast(scene->objects[0]->dataSet->GetPointData()->GetArray("Neighbors"));
    ASSERT_TRUE(counts);
    int differing = 0;
    for (size_t i = 0; i < cloud.points.size(); ++i) {
        int n = 0;
        for (const auto& q : cloud.points) {
            const auto& p = cloud.points[i];
            // The comparison applies to the whole sum and adds 0 or 1. A point at distance 0 or
            // exactly at the radius counts, so each point includes itself and n is at least 1.
            n += (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                     (p[2] - q[2]) * (p[2] - q[2]) <=
                 radius * radius;
        }
        // Mismatches are summed, so a wrong count gives one failure with a total instead of up to
        // 1500 messages.
        differing += counts->GetValue(static_cast<vtkIdType>(i)) != n;
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(Scene3DReportsTest, CrowdedFirstStepAsksOnceAndCancelLeavesEveryStepWithoutTheField) {
    struct Case {
        bool answerOk;
        bool crowdedFirst;
        size_t questions;
        bool counted;
    };
    // In the third case the answer would be Cancel, but the first step is a plain grid, no
    // question comes up and the count goes through.
    const Case cases[] = {{false, true, 1, false}, {true, true, 1, true}, {false, false, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ok " << c.answerOk << " crowded first " << c.crowdedFirst);
        scene->objects.clear();
        // A new fake for each case means that Questions() holds only what this case asked.
        ScopedFakeReporter<Scene3D> asked(*scene);
        asked.continueAnswer = c.answerOk;
        Add(MakeCloud(35, c.crowdedFirst), "/data/a.csv");  // 1225 points
        Add(MakeCloud(35, true), "/data/b.csv");            // crowded too, but only the first step asks
        EXPECT_EQ(scene->CountNeighbors(1.0), c.counted);
        const std::vector<wxString> questions = asked.Questions();
        ASSERT_EQ(questions.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(questions[0],
                      "Warning|With Search Radius=1 there are cases of 1225 neighbor particles.\n\n"
                      "Select OK to continue or Cancel to abort.");
        }
        // After Cancel no step may have the field, and after a completed count every step must,
        // including the second one that was never asked about.
        for (const auto& step : scene->objects) EXPECT_EQ(HasNeighbors(*step), c.counted);
    }
}

TEST_F(Scene3DReportsTest, CancelInTheProgressLeavesEveryStepWithoutTheField) {
    for (int s = 0; s < 3; ++s) Add(MakeCloud(5, false), "/data/run" + std::to_string(s) + ".csv");
    DropProfileDefinition();
    reporter.cancelAtUpdate = 2;  // after the first step was counted
    EXPECT_FALSE(scene->CountNeighbors(0.5));
    // No further update follows the cancelled one, so the loop stops there. The first step's
    // finished count must be taken back as well, which the next check covers.
    EXPECT_EQ(reporter.Updates().size(), 2u);
    for (const auto& step : scene->objects) EXPECT_FALSE(HasNeighbors(*step));
    EXPECT_FALSE(profile->FindField("Neighbors"));
}

TEST_F(Scene3DReportsTest, AFilteredStepIsFilteredAgainAndColoursByTheNewField) {
    FilterBoxHost box;
    // The 4 x 4 grid has x from 0 to 3. The filter keeps x = 2 and x = 3 with four points each,
    // hence the 8 points expected below.
    box.text = "X > 1";
    scene->frame = &box;
    Add(MakeCloud(4, false), "/data/a.csv");
    scene->CreateWidgets();
    scene->SelectStep(0, false, 0);
    std::shared_ptr<SceneData> step = scene->objects[0];
    ASSERT_TRUE(step->filteredDataSet);
    ASSERT_TRUE(scene->CountNeighbors(0.5));
    // The copy made before the count lacks the field; colouring by it filters the step again.
    EXPECT_NO_THROW(scene->ColorByField("Neighbors", false));
    ASSERT_TRUE(step->filteredDataSet);
    EXPECT_EQ(step->filteredDataSet->GetNumberOfPoints(), 8);
    EXPECT_TRUE(step->filteredDataSet->GetPointData()->GetArray("Neighbors"));
    EXPECT_EQ(scene->colorFieldName, "Neighbors");
    // The box is local to this test, while the scene lives on until TearDown, so the pointer must
    // not stay behind.
    scene->frame = nullptr;
}

TEST_F(Scene3DReportsTest, CountNeighborsDoesNothingOutsideATimeSeriesOrForABadRadius) {
    Add(MakeCloud(3, false), "/data/a.csv");
    // The radius of 0.5 is a usable one, so the refusal here comes from the scene kind alone.
    // Below it is the other way round.
    scene->sceneKind = SceneKind::Assembly;
    EXPECT_FALSE(scene->CountNeighbors(0.5));
    scene->sceneKind = SceneKind::TimeSeries;
    for (double radius : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_FALSE(scene->CountNeighbors(radius));
    EXPECT_FALSE(HasNeighbors(*scene->objects[0]));
    // No progress update was sent either, so the refusal comes before any counting starts.
    EXPECT_TRUE(reporter.Updates().empty());
}

}  // namespace
