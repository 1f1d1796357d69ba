#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <vtkCellArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTypeUInt32Array.h>
#include <wx/propgrid/propgrid.h>

#include "export/EditPartPropertiesDialog.h"
#include "CadPartFixture.h"
#include "scene/PartProperties.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/FakeReaderReporter.h"
#include "support/TestSupport.h"

using namespace zeblin::test;

namespace {

constexpr uint32_t Label(uint32_t kind, uint32_t index) {
    return (kind << 16) | index;
}

TopoDS_Shape Cube(double size) {
    return BRepPrimAPI_MakeBox(size, size, size).Shape();
}

struct Point {
    double x, y, z;
};

vtkSmartPointer<vtkPolyData> PointsOf(const std::vector<Point>& at) {
    vtkNew<vtkPoints> points;
    points->SetDataTypeToDouble();
    for (const Point& p : at) points->InsertNextPoint(p.x, p.y, p.z);
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    poly->SetPoints(points);
    return poly;
}

// A cloud of points without the surface flag.
std::shared_ptr<SceneData> Cloud(const std::vector<Point>& at) {
    auto object = std::make_shared<SceneData>(nullptr);
    object->InitFromPointSet(PointsOf(at));
    return object;
}

// A polygon or, with line, a polyline through the points in their order.
vtkSmartPointer<vtkPolyData> Outline(const std::vector<Point>& at, bool line) {
    auto poly = PointsOf(at);
    vtkNew<vtkCellArray> cells;
    cells->InsertNextCell(static_cast<int>(at.size()));
    for (vtkIdType id = 0; id < static_cast<vtkIdType>(at.size()); ++id) cells->InsertCellPoint(id);
    if (line)
        poly->SetLines(cells);
    else
        poly->SetPolys(cells);
    return poly;
}

struct CloudPoint {
    double x, y, z;
    uint32_t label;
};

class AnalysisCloudTest : public CadPartTest {
  protected:
    void SetUp() override {
        CadPartTest::SetUp();
        if (scene) scene->sceneKind = SceneKind::Assembly;
    }

    void AddRecord(const std::string& key, PickingKind kind, vtkSmartPointer<vtkPolyData> data,
                   wxDialog* dialog = nullptr) {
        scene->partPropertyItems[key] = std::make_unique<PartProperties>(kind, dialog, std::move(data));
    }

    // A part property dialog with a grid, as the part properties command leaves it.
    EditPartPropertiesDialog* PropertyDialog() {
        auto* dialog = new EditPartPropertiesDialog();
        dialog->Create(window, wxID_ANY, "part");
        dialog->propertyGrid = new wxPropertyGrid(dialog);
        return dialog;
    }

    // The cloud of the scene's objects; checks that it has one label per point.
    vtkSmartPointer<vtkPolyData> Run(double spacing, const double bounds[6]) {
        vtkSmartPointer<vtkPolyData> cloud = vtkSmartPointer<vtkPolyData>::New();  // must be replaced
        scene->CreateAnalysisPointCloud(cloud, spacing, bounds, grids);
        if (cloud) {
            auto* labels = vtkTypeUInt32Array::SafeDownCast(cloud->GetPointData()->GetArray("SceneIndex"));
            EXPECT_NE(labels, nullptr);
            if (!labels) return nullptr;
            EXPECT_EQ(labels->GetNumberOfComponents(), 1);
            EXPECT_EQ(labels->GetNumberOfTuples(), cloud->GetNumberOfPoints());
            EXPECT_EQ(cloud->GetNumberOfCells(), 0);
        }
        return cloud;
    }

    static std::vector<CloudPoint> PointsIn(vtkPolyData* cloud) {
        std::vector<CloudPoint> points;
        auto* labels = vtkTypeUInt32Array::SafeDownCast(cloud->GetPointData()->GetArray("SceneIndex"));
        for (vtkIdType p = 0; p < cloud->GetNumberOfPoints(); ++p) {
            double x[3];
            cloud->GetPoint(p, x);
            points.push_back({x[0], x[1], x[2], labels->GetValue(p)});
        }
        return points;
    }

    // The points of each label, as whole-number coordinates.
    static std::map<uint32_t, std::set<std::tuple<int, int, int>>> NodesByLabel(vtkPolyData* cloud) {
        std::map<uint32_t, std::set<std::tuple<int, int, int>>> nodes;
        for (const CloudPoint& p : PointsIn(cloud)) {
            const auto node =
                std::make_tuple(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)),
                                static_cast<int>(std::lround(p.z)));
            EXPECT_NEAR(p.x, std::get<0>(node), 1e-9);
            EXPECT_NEAR(p.y, std::get<1>(node), 1e-9);
            EXPECT_NEAR(p.z, std::get<2>(node), 1e-9);
            nodes[p.label].insert(node);
        }
        return nodes;
    }

    static std::set<std::tuple<int, int, int>> Block(int x0, int x1, int y0, int y1, int z0, int z1) {
        std::set<std::tuple<int, int, int>> nodes;
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                for (int z = z0; z <= z1; ++z) nodes.emplace(x, y, z);
        return nodes;
    }

    std::vector<wxPropertyGrid*> grids;
};

const double TenCube[6] = {0, 10, 0, 10, 0, 10};

}  // namespace

TEST_F(AnalysisCloudTest, PointCloudsAloneAreTakenWholeWithoutAVoxelStage) {
    // Two points in one grid cell both stay: there is no grid without solids. A face record has
    // nothing to be voxelised into.
    scene->objects = {Cloud({{0, 0, 0}, {0.1, 0.1, 0.1}, {3, 4, 5}}), Cloud({{-7, 2, 1}, {100, 0, 0}})};
    AddRecord("face", PickingKind::PickFace, Outline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false));
    ScopedFakeReporter progress(*scene);
    LogRecorder log;
    MessageRecorder boxes;
    vtkSmartPointer<vtkPolyData> cloud = Run(1, TenCube);
    ASSERT_TRUE(cloud);
    const std::vector<CloudPoint> points = PointsIn(cloud);
    const std::vector<CloudPoint> expected = {{0, 0, 0, Label(7, 1)},
                                              {0.1, 0.1, 0.1, Label(7, 1)},
                                              {3, 4, 5, Label(7, 1)},
                                              {-7, 2, 1, Label(7, 2)},
                                              {100, 0, 0, Label(7, 2)}};
    ASSERT_EQ(points.size(), expected.size());
    for (size_t p = 0; p < points.size(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_DOUBLE_EQ(points[p].x, expected[p].x);
        EXPECT_DOUBLE_EQ(points[p].y, expected[p].y);
        EXPECT_DOUBLE_EQ(points[p].z, expected[p].z);
        EXPECT_EQ(points[p].label, expected[p].label);
    }
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_TRUE(progress.Errors().empty());
    // Three entries: the last update is 100 * 1 / 4.
    ASSERT_EQ(progress.ProgressTitles(), std::vector<wxString>{"Creating Point Cloud"});
    EXPECT_EQ(progress.ProgressStartMessages()[0], "Analyzing Data...");
    ASSERT_EQ(progress.Updates().size(), 2u);
    EXPECT_EQ(progress.Updates()[0].message, "0% scanned.");
    EXPECT_EQ(progress.Updates()[1].percent, 25);
    EXPECT_EQ(progress.Updates()[1].message, "25% scanned.");
    EXPECT_EQ(grids, (std::vector<wxPropertyGrid*>{nullptr, nullptr, nullptr}));
}

TEST_F(AnalysisCloudTest, ASolidGivesItsInsideNodesAtTheirLowCorners) {
    // A spacing of 0 or less is taken as 1.
    for (double spacing : {1.0, 0.0, -3.0}) {
        SCOPED_TRACE(spacing);
        scene->objects = {Part(Cube(10))};
        ScopedFakeReporter progress(*scene);
        LogRecorder log;
        vtkSmartPointer<vtkPolyData> cloud = Run(spacing, TenCube);
        ASSERT_TRUE(cloud);
        const auto nodes = NodesByLabel(cloud);
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(nodes.begin()->first, Label(6, 0));
        EXPECT_EQ(nodes.begin()->second, Block(0, 9, 0, 9, 0, 9));
        // X outermost, Z innermost.
        const std::vector<CloudPoint> points = PointsIn(cloud);
        EXPECT_EQ(std::make_tuple(points[1].x, points[1].y, points[1].z), std::make_tuple(0.0, 0.0, 1.0));
        EXPECT_EQ(std::make_tuple(points[10].x, points[10].y, points[10].z), std::make_tuple(0.0, 1.0, 0.0));
        EXPECT_EQ(std::make_tuple(points[100].x, points[100].y, points[100].z),
                  std::make_tuple(1.0, 0.0, 0.0));
        ASSERT_EQ(log.Lines().size(), 2u);
        EXPECT_EQ(log.Lines()[0].text, "Scan Part #1, Bounds=0 ~ 10, 0 ~ 10, 0 ~10.");
        EXPECT_EQ(
            log.Lines()[1].text,
            wxString::Format(
                "Scan Part #1, %d polygons.",
                static_cast<int>(vtkPolyData::SafeDownCast(scene->objects[0]->dataSet)->GetNumberOfPolys())));
        // One entry: after it 100 * 1 / 2, then the end of the voxel stage, never 100.
        ASSERT_EQ(progress.Updates().size(), 3u);
        EXPECT_EQ(progress.Updates()[1].percent, 50);
        EXPECT_EQ(progress.Updates()[2].percent, 99);
        EXPECT_EQ(progress.Updates()[2].message, "99% scanned.");
    }
}

TEST_F(AnalysisCloudTest, APickedFaceKeepsItsSlabAndTheGridsFollowTheEntries) {
    scene->objects = {Part(Cube(10))};
    EditPartPropertiesDialog* objectDialog = PropertyDialog();
    scene->objects[0]->partPropertiesDialog = objectDialog;
    EditPartPropertiesDialog* faceDialog = PropertyDialog();
    // The top face, wound so that its normal points into the box: its slab is the top layer.
    AddRecord("Face.1.6", PickingKind::PickFace,
              Outline({{0, 0, 10}, {0, 10, 10}, {10, 10, 10}, {10, 0, 10}}, false), faceDialog);
    // Picked points join only the points of point clouds; a scene of solids alone has none.
    AddRecord("Point.1.1", PickingKind::PickPoint, PointsOf({{12, 12, 12}}));
    ScopedFakeReporter progress(*scene);
    LogRecorder log;
    vtkSmartPointer<vtkPolyData> cloud = Run(1, TenCube);
    ASSERT_TRUE(cloud);
    const auto nodes = NodesByLabel(cloud);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes.at(Label(4, 0)), Block(0, 9, 0, 9, 9, 9));
    EXPECT_EQ(nodes.at(Label(6, 2)), Block(0, 9, 0, 9, 0, 8));
    EXPECT_EQ(grids,
              (std::vector<wxPropertyGrid*>{faceDialog->propertyGrid, nullptr, objectDialog->propertyGrid}));
    // The record's own geometry is not the slab.
    EXPECT_EQ(scene->partPropertyItems.at("Face.1.6")->data->GetNumberOfPoints(), 4);
    EXPECT_EQ(log.Lines()[0].text, "Scan Part #1, Bounds=0 ~ 10, 0 ~ 10, 9 ~10.");
    // The face and its copy at the far side; the extrusion's sides are strips.
    EXPECT_EQ(log.Lines()[1].text, "Scan Part #1, 2 polygons.");
    EXPECT_EQ(log.Lines()[2].text, "Scan Part #3, Bounds=0 ~ 10, 0 ~ 10, 0 ~10.");
}

TEST_F(AnalysisCloudTest, CloudPointsTakeOnlyFreeCellsOfTheGrid) {
    scene->objects = {Part(Cube(10)),
                      Cloud({{5, 5, 5}, {11.2, 11.2, 11.2}, {11.3, 11.4, 11.1}, {50, 50, 50}, {-0.2, 3, 3}})};
    const double bounds[6] = {0, 12, 0, 12, 0, 12};
    ScopedFakeReporter progress(*scene);
    LogRecorder log;
    vtkSmartPointer<vtkPolyData> cloud = Run(1, bounds);
    ASSERT_TRUE(cloud);
    const std::vector<CloudPoint> points = PointsIn(cloud);
    // (5, 5, 5) lies in a cell of the solid, (11.3, 11.4, 11.1) in the cell (11.2, 11.2, 11.2) took,
    // (50, 50, 50) off the grid; (-0.2, 3, 3) is outside the solid and its cell is free.
    ASSERT_EQ(points.size(), 1002u);
    for (size_t p = 0; p < 1000; ++p) ASSERT_EQ(points[p].label, Label(6, 0));
    EXPECT_EQ(std::make_tuple(points[1000].x, points[1000].y, points[1000].z, points[1000].label),
              std::make_tuple(11.2, 11.2, 11.2, Label(7, 1)));
    EXPECT_EQ(std::make_tuple(points[1001].x, points[1001].y, points[1001].z, points[1001].label),
              std::make_tuple(-0.2, 3.0, 3.0, Label(7, 1)));
    EXPECT_EQ(progress.Updates().back().percent, 66);  // 100 * (1 + 1) / 3
}

TEST_F(AnalysisCloudTest, EdgesAreSampledAlongTheirLinesOnSmallModels) {
    // 0.3 units at a spacing of 0.01: 30 samples along the edge, each on the node at or below it, the
    // edge lowered by one spacing in Z.
    const double s = 0.01;
    scene->objects = {Part(Cube(0.3))};
    AddRecord("Edge.1.1", PickingKind::PickEdge, Outline({{0, 0.1, 0.2}, {0.3, 0.1, 0.2}}, true));
    const double bounds[6] = {0, 0.3, 0, 0.3, 0, 0.3};
    ScopedFakeReporter progress(*scene);
    LogRecorder log;
    vtkSmartPointer<vtkPolyData> cloud = Run(s, bounds);
    ASSERT_TRUE(cloud);
    std::vector<double> xs;
    size_t solid = 0;
    for (const CloudPoint& p : PointsIn(cloud)) {
        if (p.label == Label(6, 1)) {
            ++solid;
            continue;
        }
        ASSERT_EQ(p.label, Label(2, 0));
        EXPECT_NEAR(p.y, 0.1, 1.01 * s);
        EXPECT_NEAR(p.z, 0.2 - s, 1.01 * s);
        xs.push_back(p.x);
    }
    ASSERT_GE(xs.size(), 29u);
    EXPECT_LE(xs.size(), 31u);
    EXPECT_NEAR(*std::min_element(xs.begin(), xs.end()), 0, 1.01 * s);
    EXPECT_NEAR(*std::max_element(xs.begin(), xs.end()), 0.3 - s, 1.01 * s);
    // The edge's nodes lie inside the solid and keep the smaller label.
    EXPECT_EQ(solid + xs.size(), 27000u);
    ASSERT_GE(log.Lines().size(), 4u);
    EXPECT_EQ(log.Lines()[2].text, "Process edge with 1 lines.");
    EXPECT_EQ(log.Lines()[3].text, "Line from 0 0.1 0.19 to 0.3 0.1 0.19");
}

TEST_F(AnalysisCloudTest, RefusedEmptyOrCancelledRunsGiveNoCloud) {
    const char* tooManyPoints = "Too many points.  Change the model units or the point size.";
    const char* tooManyParts = "Too many parts for one analysis export (at most 65536).";
    struct Case {
        const char* what;
        double spacing;
        int records;  // point records without points before the objects
        bool solid;   // a box, else a cloud of one point
        int cancelAt;
        const char* box;
        bool made;
    } cases[] = {
        {"no objects", 1, 0, false, 0, nullptr, false},
        {"no points", 1, 0, false, 0, nullptr, false},
        // 10.003 / 0.001 nodes a side: about 10^12.
        {"too many nodes", 0.001, 0, true, 0, tooManyPoints, false},
        {"65,537 entries", 1, 65536, false, 0, tooManyParts, false},
        {"65,536 entries", 1, 65535, false, 0, nullptr, true},
        {"cancel at the start", 1, 0, true, 1, nullptr, false},
        {"cancel after the solid", 1, 0, true, 2, nullptr, false},
        {"cancel at the end of the voxel stage", 1, 0, true, 3, nullptr, false},
        {"cancel at the end without solids", 1, 0, false, 2, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->objects.clear();
        scene->partPropertyItems.clear();
        for (int r = 0; r < c.records; ++r)
            AddRecord(wxString::Format("%06d", r).ToStdString(), PickingKind::PickPoint, nullptr);
        const std::string what = c.what;
        if (what == "no points")
            scene->objects = {Cloud({})};
        else if (what != "no objects")
            scene->objects = {c.solid ? Part(Cube(10)) : Cloud({{1, 2, 3}})};
        ScopedFakeReporter progress(*scene);
        progress.cancelAtUpdate = c.cancelAt;
        MessageRecorder boxes;
        grids.assign(2, nullptr);
        vtkSmartPointer<vtkPolyData> cloud = Run(c.spacing, TenCube);
        EXPECT_EQ(static_cast<bool>(cloud), c.made);
        if (c.box) {
            EXPECT_EQ(progress.Errors(), std::vector<wxString>{c.box});
        } else {
            EXPECT_TRUE(progress.Errors().empty());
        }
        EXPECT_TRUE(boxes.Messages().empty());
        if (what == "no objects") {
            EXPECT_TRUE(progress.ProgressTitles().empty());
        }
        if (c.made) {
            // The last part index still fits beside the kind.
            ASSERT_EQ(cloud->GetNumberOfPoints(), 1);
            EXPECT_EQ(PointsIn(cloud)[0].label, Label(7, 65535));
            EXPECT_EQ(grids.size(), 65536u);
        }
    }
}

// On a fine grid the dialog moves at the reporter's pace through every pass, here with every look at
// the clock due: the solid's slices, and the emission of the nodes. A Cancel in any of them ends the
// run there without a cloud.
TEST_F(AnalysisCloudTest, EveryPassUpdatesAtThePaceAndACancelThereGivesNoCloud) {
    using Update = FakeReaderReporter::Progress;
    scene->objects = {Part(Cube(10))};
    // Spacing 0.1: 103 slices. One entry: its passes fill 0 to 50 %, the emission 50 to 99 %.
    std::vector<Update> updates;
    {
        ScopedFakeReporter progress(*scene);
        progress.progressInterval = std::chrono::milliseconds(0);
        ASSERT_TRUE(Run(0.1, TenCube));
        updates = progress.Updates();
    }
    const auto within = [&updates](int low, int high) {
        return std::count_if(updates.begin(), updates.end(),
                             [&](const Update& u) { return u.percent > low && u.percent < high; });
    };
    EXPECT_GE(within(0, 50), 100);
    EXPECT_GE(within(50, 99), 10);
    for (const auto& u : updates) EXPECT_EQ(u.message, wxString::Format("%d%% scanned.", u.percent));

    const std::function<bool(const Update&)> stages[] = {
        [](const Update& u) { return u.percent >= 25; },  // the solid's slices
        [](const Update& u) { return u.percent >= 75; },  // the emission
    };
    for (const auto& stage : stages) {
        ScopedFakeReporter progress(*scene);
        progress.progressInterval = std::chrono::milliseconds(0);
        progress.cancelWhen = stage;
        EXPECT_FALSE(Run(0.1, TenCube));
        const std::vector<Update> seen = progress.Updates();
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(stage(seen.back()));
        EXPECT_EQ(std::count_if(seen.begin(), seen.end(), stage), 1);
        EXPECT_LT(seen.back().percent, 99);
    }
}
