/*
 * Runs point cloud export on small CAD parts and reads back the CSV files, the log lines, the
 * progress updates and the error boxes. The fixture puts the parts into a scene, collects the
 * solid ones with their common bounds and hands both to the export, which writes voxels inside the
 * material, points on the surface or points of enclosed cavities. Expected points are mostly built
 * as sets of whole-number cubes, where a coordinate is the low corner of its voxel. Cancelled and
 * failed runs are also checked for what they leave in the folder, so the files put there
 * beforehand are part of the test.
 */
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "modelling/PointCloudGrid.h"
#include "modelling/SizeGroup.h"
#include "scene/CadObject.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/FakeReaderReporter.h"
#include "support/TestSupport.h"

using namespace zeblin::test;

namespace {

// The part gets no scene. It reaches the scene under test when CollectIn puts it into the object
// list.
std::shared_ptr<SceneData> CadPart(const TopoDS_Shape& shape) {
    auto part = std::make_shared<SceneData>(nullptr);
    MakeCadObject(*part, shape);
    return part;
}

std::shared_ptr<SceneData> Box(double x0, double y0, double z0, double size) {
    return CadPart(BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), size, size, size).Shape());
}

// A 10 x 10 square face with no extent on the axis, from 0 to 10 on the other two.
std::shared_ptr<SceneData> Plate(int flatAxis) {
    // The two face coordinates go to the axes after the flat one, cyclically: for flat axis 1, u
    // lands on z and v on x. The flat coordinate stays 0.
    const auto corner = [flatAxis](double u, double v) {
        double p[3] = {0, 0, 0};
        p[(flatAxis + 1) % 3] = u;
        p[(flatAxis + 2) % 3] = v;
        return gp_Pnt(p[0], p[1], p[2]);
    };
    BRepBuilderAPI_MakePolygon outline(corner(0, 0), corner(10, 0), corner(10, 10), corner(0, 10), true);
    return CadPart(BRepBuilderAPI_MakeFace(outline.Wire()).Shape());
}

// A cloud of points without the surface flag.
std::shared_ptr<SceneData> Cloud(double x) {
    // The two points lie at (x, x, x) and one unit further on each axis, so a cloud at -50 or 50
    // would visibly widen the bounds if it were counted.
    auto object = std::make_shared<SceneData>(nullptr);
    vtkNew<vtkPoints> points;
    points->InsertNextPoint(x, x, x);
    points->InsertNextPoint(x + 1, x + 1, x + 1);
    vtkNew<vtkPolyData> poly;
    poly->SetPoints(points);
    object->InitFromPointSet(poly);
    return object;
}

// A file that does not open gives an empty list, so callers check the size before they index a
// line. The newline at the end of the file adds no empty entry.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool Exists(const std::string& path) {
    return std::ifstream(path).good();
}

// std::stod reads by the current C locale and throws on an item that is no number. Under a decimal
// comma locale it would stop at the point in 0.5, so this belongs outside such a scope.
std::vector<double> Numbers(const std::string& line) {
    std::vector<double> values;
    std::istringstream in(line);
    for (std::string item; std::getline(in, item, ',');) values.push_back(std::stod(item));
    return values;
}

// Holds one scene in its own window for each test, together with a temporary folder. The write
// helpers replace the scene's objects, so each call starts from just the parts it is given.
class PointCloudFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZEBLIN_REQUIRE_DISPLAY();
        window = new wxFrame(nullptr, wxID_ANY, "cloud");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        window->SetSizer(sizer);
        scene = std::make_unique<Scene3D>(window, sizer, std::make_shared<Profile>());
        scene->frame = nullptr;
    }
    void TearDown() override {
        // The scene was built on the window and its sizer, so it goes first. The window pointer is
        // still null if SetUp ended at the display check, since TearDown runs even then.
        scene.reset();
        if (window) window->Destroy();
    }

    // Writes the parts' point cloud with the bounds they give.
    bool Write(const std::string& path, double size, bool surface,
               const std::vector<std::shared_ptr<SceneData>>& parts, bool interior = false) {
        // Filled by CollectIn from the solid parts; without a solid part nothing is written and
        // the result is false. Spacing and wall limits are 0 and the three scan axes are on, so
        // interior runs through here are unrestricted.
        double bounds[6];
        if (!CollectIn(parts, bounds)) return false;
        const int spacing[6] = {0, 0, 0, 0, 0, 0};
        return scene->CreatePointCloudFile(path, size, surface, interior, bounds, spacing, 0, 0, true, true,
                                           true, parts, {}, false, 0);
    }
    bool CollectIn(const std::vector<std::shared_ptr<SceneData>>& parts, double bounds[6]) {
        // Scene kind and object list stay changed after the call. A test can therefore collect
        // again from the same scene, or compare the result with scene->objects.
        scene->sceneKind = SceneKind::Assembly;
        scene->objects = parts;
        std::vector<std::shared_ptr<SceneData>> collected;
        return scene->CollectSolidParts(collected, bounds);
    }

    // The interior points of the parts with the settings.
    struct Interior {
        // The case tables fill these members by position, so their order matters: {{}, 3, 0, ...}
        // means no spacing, a minimum wall of 3 and no maximum. A default-constructed value puts
        // no limit on the cavity.
        int spacing[6] = {0, 0, 0, 0, 0, 0};
        int minWall = 0, maxWall = 0;
        bool scan[3] = {true, true, true};
        std::vector<SizeGroup> groups;
    };
    bool WriteInterior(const std::string& path, const std::vector<std::shared_ptr<SceneData>>& parts,
                       const Interior& settings) {
        double bounds[6];
        if (!CollectIn(parts, bounds)) return false;
        // The surface flag is on together with the interior flag, and the tests still expect
        // cavity points alone in the main file. The point size is fixed at 1, which makes the
        // coordinates whole numbers.
        return scene->CreatePointCloudFile(path, 1, true, true, bounds, settings.spacing, settings.minWall,
                                           settings.maxWall, settings.scan[0], settings.scan[1],
                                           settings.scan[2], parts, settings.groups, false, 5);
    }

    // A closed box of 10 a side, centred on the origin, with walls 2 thick: its cavity spans -3 to 3.
    std::shared_ptr<SceneData> HollowBox() {
        // Made with the fixture's scene, unlike the parts from CadPart, so it can be called only
        // once SetUp has built that scene.
        auto box = std::make_shared<SceneData>(scene.get());
        // ASSERT_TRUE cannot be used here, because it returns without a value and this function
        // returns the box.
        EXPECT_TRUE(box->CreateBox(0, 10, 10, 10, 2));
        return box;
    }

    // Not owned through a smart pointer: wxWidgets deletes a top-level window after Destroy.
    wxFrame* window = nullptr;
    std::unique_ptr<Scene3D> scene;
    TempDir dir;
};

// The points of a file after its header, as whole numbers.
std::set<std::vector<int>> PointSet(const std::vector<std::string>& lines) {
    // A set drops duplicates and order, so callers also compare the number of lines; otherwise a
    // point written twice would pass unseen.
    std::set<std::vector<int>> points;
    for (size_t l = 1; l < lines.size(); ++l) {
        std::vector<int> point;
        // Rounds to the nearest whole number, since a plain cast would turn 2.999999 into 2. Only
        // meaningful for files written at a point size of 1.
        for (double v : Numbers(lines[l])) point.push_back(static_cast<int>(std::lround(v)));
        points.insert(point);
    }
    return points;
}

// Both ends are included: Cube(-3, 2) has 6 values per axis and 216 points.
std::set<std::vector<int>> Cube(int low, int high) {
    std::set<std::vector<int>> points;
    for (int x = low; x <= high; ++x)
        for (int y = low; y <= high; ++y)
            for (int z = low; z <= high; ++z) points.insert({x, y, z});
    return points;
}

}  // namespace

TEST(PointCloudGrid, VoxelTotalStopsAtTheLargestSignedInt) {
    struct Case {
        // Low and high bound per axis, in the order x, y, z. In the third row 46341 * 46341 =
        // 2,147,488,281, just above the largest signed int of 2,147,483,647. The row with 1e300
        // over 1e-300 overflows even a double, and NAN has to be refused rather than converted to
        // a count.
        double box[6];
        double spacing;
        bool accepted;
        int64_t total;
    } cases[] = {
        {{0, 2147483647, 0, 1, 0, 1}, 1, true, 2147483647},
        {{0, 2147483648, 0, 1, 0, 1}, 1, false, 0},
        {{0, 46341, 0, 46341, 0, 1}, 1, false, 0},  // each axis fits, the product does not
        {{0, 12, -1, 11, -1, 11}, 1, true, 1728},
        {{0, 10, 0, 10, 0, 1.5}, 1, true, 200},  // rounded up per axis
        {{0, 1e300, 0, 1, 0, 1}, 1e-300, false, 0},
        {{0, NAN, 0, 1, 0, 1}, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box[1]);
        int counts[3];
        int64_t total = -1;
        EXPECT_EQ(CountPointCloudVoxels(c.box, c.spacing, counts, &total), c.accepted);
        // The total is compared for accepted boxes only; the 0 in the refused rows is just a
        // filler.
        if (c.accepted) {
            EXPECT_EQ(total, c.total);
        }
    }
}

TEST_F(PointCloudFileTest, LegacyScanWritesTheVoxelsInsideTheBoxInPointOrder) {
    ScopedLcAll english("en_US.UTF-8");
    // A point size of 0 or less is taken as 1.
    for (double size : {1.0, 0.0, -2.0}) {
        SCOPED_TRACE(size);
        const std::string path = dir.File("box.csv");
        ScopedFakeReporter progress(*scene);
        LogRecorder log;
        ASSERT_TRUE(Write(path, size, false, {Box(0, 0, 0, 10)}));
        const std::vector<std::string> lines = Lines(path);
        ASSERT_EQ(lines.size(), 1001u);
        EXPECT_EQ(lines[0], "X,Y,Z");
        EXPECT_EQ(lines[1], "0,0,0");
        EXPECT_EQ(lines[2], "0,0,1");   // k innermost
        EXPECT_EQ(lines[11], "0,1,0");  // then j
        EXPECT_EQ(lines[101], "1,0,0");
        EXPECT_EQ(lines.back(), "9,9,9");
        ASSERT_EQ(log.Lines().size(), 1u);
        // The count is expected with the grouping comma of the en_US locale set at the top of the
        // test; the plain C locale has none.
        EXPECT_EQ(log.Lines()[0].text, "Created point cloud file '" + path + "' with 1,000 points.");
        EXPECT_TRUE(log.Lines()[0].colour.empty());
        // The grid is 12 voxels a side (-1 to 11): its first slab lies outside, and the percentage
        // moves in steps of 100 of its 1,728 voxels.
        ASSERT_EQ(progress.ProgressTitles(), std::vector<wxString>{"Creating Point Cloud"});
        EXPECT_EQ(progress.ProgressStartMessages()[0], "Analyzing Data...");
        ASSERT_GE(progress.Updates().size(), 3u);
        EXPECT_EQ(progress.Updates()[0].message, "0% scanned, found 0 points.");
        // 100 of 1,728 voxels is 5.79 percent, cut down to 5. The first slab has 12 * 12 = 144
        // voxels, so these 100 are still outside the box and no point has been found.
        EXPECT_EQ(progress.Updates()[1].message, "5% scanned, found 0 points.");
        EXPECT_EQ(progress.Updates().back().percent, 98);  // 1,700 of 1,728
        // The percentage rises strictly, so an update that would repeat the one before is not
        // sent.
        for (size_t u = 1; u < progress.Updates().size(); ++u)
            EXPECT_GT(progress.Updates()[u].percent, progress.Updates()[u - 1].percent);
    }
}

TEST_F(PointCloudFileTest, FilesAreTheSameUnderADecimalCommaLocale) {
    ScopedFakeReporter progress(*scene);
    LogRecorder log;
    const std::string plain = dir.File("plain.csv"), german = dir.File("german.csv");
    // Half a unit gives fractional coordinates.
    ASSERT_TRUE(Write(plain, 0.5, false, {Box(0, 0, 0, 2)}));
    ASSERT_TRUE(Write(dir.File("plain-surface.csv"), 0.5, true, {Box(0, 0, 0, 2)}));
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale returns null and leaves the locale alone, so the skip has nothing to
    // restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    {
        ScopedLcAll comma("de_DE.UTF-8");
        // EXPECT rather than ASSERT: a return from here would leave LC_NUMERIC on the German
        // locale for the tests that follow.
        EXPECT_TRUE(Write(german, 0.5, false, {Box(0, 0, 0, 2)}));
        EXPECT_TRUE(Write(dir.File("german-surface.csv"), 0.5, true, {Box(0, 0, 0, 2)}));
    }
    // Undoes the setlocale call that tried out the locale; the scope above covers only its own
    // change.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(ReadFileBytes(german), ReadFileBytes(plain));
    EXPECT_EQ(ReadFileBytes(dir.File("german-surface.csv")), ReadFileBytes(dir.File("plain-surface.csv")));
    // Equal files alone would prove little if both had decimal commas or no fractions, so the
    // plain one must really contain a decimal point.
    EXPECT_NE(ReadFileBytes(plain).find("0.5,"), std::string::npos);
}

TEST_F(PointCloudFileTest, RefusedOrCancelledRunsLeaveNoFile) {
    struct Case {
        const char* what;
        double size;
        bool surface;
        // Counts updates from 1, and 0 means no cancel.
        int cancelAt;
        const char* box;  // the expected error box, or null
    } cases[] = {
        {"cancel at the first update", 1, false, 1, nullptr},
        {"cancel during the legacy scan", 1, false, 3, nullptr},
        {"cancel during the surface scan", 0.25, true, 2, nullptr},
        // 10.002 / 0.001 voxels a side: about 10^12.
        {"too many voxels", 0.001, false, 0, "Too many points.  Change the model units or the point size."},
        {"cancel during the interior steps", 1, false, 5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("refused.csv");
        ScopedFakeReporter progress(*scene);
        progress.cancelAtUpdate = c.cancelAt;
        LogRecorder log;
        MessageRecorder boxes;
        // The interior mode is taken from the text of the row, so that name and this comparison
        // have to change together.
        const bool interior = std::string(c.what) == "cancel during the interior steps";
        EXPECT_FALSE(Write(path, c.size, c.surface, {Box(0, 0, 0, 10)}, interior));
        EXPECT_FALSE(Exists(path));
        EXPECT_TRUE(log.Lines().empty());
        // The refusal is expected among the reporter's own errors, and no separate message box may
        // appear in any of the cases.
        EXPECT_TRUE(boxes.Messages().empty());
        if (c.box) {
            EXPECT_EQ(progress.Errors(), std::vector<wxString>{c.box});
        } else {
            EXPECT_TRUE(progress.Errors().empty());
            // Shows that the run got as far as the chosen update, so the missing file is the
            // result of the cancel and not of an earlier end.
            EXPECT_GE(static_cast<int>(progress.Updates().size()), c.cancelAt);
        }
    }
}

TEST_F(PointCloudFileTest, AFileThatDoesNotOpenIsReportedWithItsErrorNumberAndCause) {
    ScopedFakeReporter progress(*scene);
    // The folder "missing" is not created, so opening fails with error 2, ENOENT.
    const std::string path = dir.File("missing/box.csv");
    EXPECT_FALSE(Write(path, 1, false, {Box(0, 0, 0, 10)}));
    EXPECT_EQ(progress.Errors(), std::vector<wxString>{"Unable to open '" + wxString::FromUTF8(path) +
                                                       "': 2 (No such file or directory)."});
    // The file is opened before progress starts, so a bad path shows no progress dialog at all.
    EXPECT_TRUE(progress.ProgressTitles().empty());
}

TEST_F(PointCloudFileTest, FlatPartsAreExtrudedByOnePointSizeAlongTheirFlatAxis) {
    for (int axis : {2, 0, 1}) {
        SCOPED_TRACE(axis);
        ScopedFakeReporter progress(*scene);
        LogRecorder log;
        const std::string path = dir.File("plate.csv");
        ASSERT_TRUE(Write(path, 1, false, {Plate(axis)}));
        std::vector<std::string> lines = Lines(path);
        ASSERT_EQ(lines.size(), 101u);  // 10 x 10 voxels, one thick
        std::set<double> flat;
        for (size_t l = 1; l < lines.size(); ++l) {
            const std::vector<double> p = Numbers(lines[l]);
            ASSERT_EQ(p.size(), 3u);
            // Collects the distinct coordinates on the flat axis. One value at the end means that
            // the extrusion is a single voxel thick, while the other two axes keep to 0 through 9.
            flat.insert(p[axis]);
            for (int other = 0; other < 3; ++other)
                if (other != axis) {
                    EXPECT_GE(p[other], 0);
                    EXPECT_LE(p[other], 9);
                }
        }
        EXPECT_EQ(flat.size(), 1u);
    }
}

// A voxel inside any solid part is material: parts inside or across others keep theirs, and a part's
// own cavity stays empty.
TEST_F(PointCloudFileTest, AVoxelInsideAnyPartIsMaterial) {
    ScopedLcAll english("en_US.UTF-8");
    // The first set is taken by value, so the caller's cube is not changed when the hole is cut
    // out of the copy.
    const auto without = [](std::set<std::vector<int>> points, const std::set<std::vector<int>>& hole) {
        for (const auto& p : hole) points.erase(p);
        return points;
    };
    // The two cubes share 5 * 5 * 5 voxels, so the union has 1000 + 1000 - 125 = 1,875 points.
    // Material counted by parity, inside one part but outside two, would lose those 125.
    std::set<std::vector<int>> across = Cube(0, 9);
    for (const auto& p : Cube(5, 14)) across.insert(p);
    // The outside runs from -5 to 5 and so has low corners -5 to 4; the cavity from -3 to 3 has -3
    // to 2. That leaves 1000 - 216 = 784 wall voxels, and the small box adds its 8 back.
    std::set<std::vector<int>> walls = without(Cube(-5, 4), Cube(-3, 2));
    std::set<std::vector<int>> wallsAndCore = walls;
    for (const auto& p : Cube(-1, 0)) wallsAndCore.insert(p);
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<SceneData>> parts;
        std::set<std::vector<int>> points;
    } cases[] = {
        {"a box within a box", {Box(0, 0, 0, 10), Box(2, 2, 2, 4)}, Cube(0, 9)},
        {"two within one", {Box(0, 0, 0, 10), Box(1, 1, 1, 3), Box(5, 5, 5, 3)}, Cube(0, 9)},
        {"two boxes across each other", {Box(0, 0, 0, 10), Box(5, 5, 5, 10)}, across},
        {"a hollow box", {HollowBox()}, walls},
        {"a box in a hollow box's cavity", {HollowBox(), Box(-1, -1, -1, 2)}, wallsAndCore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedFakeReporter progress(*scene);
        LogRecorder log;
        const std::string path = dir.File("nested.csv");
        ASSERT_TRUE(Write(path, 1, false, c.parts));
        const std::vector<std::string> lines = Lines(path);
        // The set comparison below cannot see a voxel that two overlapping parts both wrote, but
        // the line count can.
        EXPECT_EQ(lines.size(), c.points.size() + 1);
        EXPECT_EQ(PointSet(lines), c.points);
    }
}

TEST_F(PointCloudFileTest, SurfaceScanWritesPointsOnTheSurfaceOnce) {
    ScopedFakeReporter progress(*scene);
    LogRecorder log;
    const std::string path = dir.File("surface.csv");
    ASSERT_TRUE(Write(path, 1, true, {Box(0, 0, 0, 10)}));
    const std::vector<std::string> lines = Lines(path);
    ASSERT_GT(lines.size(), 100u);
    EXPECT_EQ(lines[0], "X,Y,Z");
    const std::set<std::string> distinct(lines.begin() + 1, lines.end());
    EXPECT_EQ(distinct.size(), lines.size() - 1);
    for (size_t l = 1; l < lines.size(); ++l) {
        SCOPED_TRACE(lines[l]);
        const std::vector<double> p = Numbers(lines[l]);
        ASSERT_EQ(p.size(), 3u);
        // Distance from the point to the closest of the planes at 0 and 10 on any axis. Together
        // with the range checks it puts the point on a face: (10, 3.5, 4) has a distance of 0
        // through its x.
        double nearest = 1e9;
        for (double v : p) {
            EXPECT_GE(v, -1e-5);
            EXPECT_LE(v, 10 + 1e-5);
            nearest = std::min({nearest, std::fabs(v), std::fabs(v - 10)});
        }
        EXPECT_LE(nearest, 1e-5);
        // Six decimals each.
        size_t comma = lines[l].find(',');
        // Six decimals and the point take the 7 characters before the first comma, and likewise
        // the 7 at the end of the line. The middle number is not measured.
        EXPECT_EQ(lines[l].find('.'), comma - 7);
        EXPECT_EQ(lines[l].size() - lines[l].rfind('.'), 7u);
    }
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find("with " + std::to_string(lines.size() - 1) + " points."),
              wxString::npos);

    // Bounds with no extent on an axis visit no node.
    ASSERT_TRUE(Write(path, 1, true, {Plate(2)}));
    // The plate has no thickness along z. The call still succeeds and replaces the earlier file
    // with a header alone.
    EXPECT_EQ(Lines(path), std::vector<std::string>{"X,Y,Z"});
}

TEST_F(PointCloudFileTest, SolidPartsAreTheObjectsWithTheSurfaceFlag) {
    // A point cloud among the parts neither counts nor widens the bounds.
    double bounds[6] = {7, 7, 7, 7, 7, 7};
    ASSERT_TRUE(CollectIn({Cloud(-50), Box(0, 0, 0, 2), Cloud(50), Box(5, 1, -3, 2)}, bounds));
    // The two boxes span x 0..2 and 5..7, y 0..2 and 1..3, z 0..2 and -3..-1. The 7s put in
    // beforehand must be overwritten, not merged: the lowest y and z could not otherwise be
    // trusted to come from the parts.
    EXPECT_EQ(std::vector<double>(bounds, bounds + 6), (std::vector<double>{0, 7, 0, 3, -3, 2}));
    std::vector<std::shared_ptr<SceneData>> parts;
    // CollectIn keeps its list to itself, so the parts are collected once more from the scene it
    // left behind. They come in object order with the clouds left out.
    ASSERT_TRUE(scene->CollectSolidParts(parts, bounds));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], scene->objects[1]);
    EXPECT_EQ(parts[1], scene->objects[3]);

    // A time series offers its current step alone.
    scene->sceneKind = SceneKind::TimeSeries;
    scene->objects = {Box(0, 0, 0, 1), Cloud(0), Box(20, 20, 20, 1)};
    // Index 1 is the cloud and -1 selects no step, so neither offers a solid part although the
    // other steps hold some.
    const struct {
        int current;
        bool found;
        double xmin;
    } steps[] = {{2, true, 20}, {0, true, 0}, {1, false, 0}, {-1, false, 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.current);
        scene->currentIndex = step.current;
        // Starts with three null entries, which shows that the list is cleared on failure too and
        // not just appended to.
        parts.assign(3, nullptr);
        ASSERT_EQ(scene->CollectSolidParts(parts, bounds), step.found);
        EXPECT_EQ(parts.size(), step.found ? 1u : 0u);
        if (step.found) {
            EXPECT_EQ(bounds[0], step.xmin);
        }
    }
    scene->objects.clear();
    EXPECT_FALSE(scene->CollectSolidParts(parts, bounds));
}

TEST_F(PointCloudFileTest, InteriorPointsAreTheCavityWithinTheSettings) {
    ScopedLcAll english("en_US.UTF-8");
    // The cavity's voxels have their low corners at -3 ... 2.
    struct Case {
        const char* what;
        // The cavity is closed by walls 2 voxels thick on each side. A limit that excludes 2
        // therefore empties the result, as does switching off the three scans. Spacing of 1 from
        // every side trims -3..2 to -2..1, while a layer of 10 from one side is wider than the 6
        // voxels it has to cover.
        Interior settings;
        std::set<std::vector<int>> points;
    } cases[] = {
        {"all axes", {}, Cube(-3, 2)},
        {"x alone", {{}, 0, 0, {true, false, false}, {}}, Cube(-3, 2)},
        {"no axis", {{}, 0, 0, {false, false, false}, {}}, {}},
        {"walls of 2 under a minimum of 3", {{}, 3, 0, {true, true, true}, {}}, {}},
        {"walls of 2 over a maximum of 1", {{}, 0, 1, {true, true, true}, {}}, {}},
        {"walls of 2 within 2 and 2", {{}, 2, 2, {true, true, true}, {}}, Cube(-3, 2)},
        {"one voxel from every side", {{1, 1, 1, 1, 1, 1}, 0, 0, {true, true, true}, {}}, Cube(-2, 1)},
        {"a layer wider than the cavity", {{10, 0, 0, 0, 0, 0}, 0, 0, {true, true, true}, {}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("interior.csv");
        ScopedFakeReporter progress(*scene);
        LogRecorder log;
        ASSERT_TRUE(WriteInterior(path, {HollowBox()}, c.settings));
        const std::vector<std::string> lines = Lines(path);
        // Even an empty selection writes a file with its header, which the next line reads.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "X,Y,Z");
        EXPECT_EQ(lines.size(), c.points.size() + 1);
        EXPECT_EQ(PointSet(lines), c.points);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].text, "Created point cloud file '" + path + "' with " +
                                           std::to_string(c.points.size()) + " points.");
    }
    // In point order, x outermost.
    ScopedFakeReporter progress(*scene);
    LogRecorder log;
    const std::string path = dir.File("ordered.csv");
    ASSERT_TRUE(WriteInterior(path, {HollowBox()}, {}));
    const std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(lines.size(), 217u);
    EXPECT_EQ(lines[1], "-3,-3,-3");
    EXPECT_EQ(lines[2], "-3,-3,-2");
    EXPECT_EQ(lines[7], "-3,-2,-3");
    EXPECT_EQ(lines[37], "-2,-3,-3");
}

TEST_F(PointCloudFileTest, InteriorStepsShowFixedProgressAndCancelAtAnyOfThem) {
    for (bool withGroups : {false, true}) {
        SCOPED_TRACE(withGroups);
        Interior settings;
        if (withGroups) settings.groups = {{0, 20, 2}};
        const std::string path = dir.File("steps.csv");
        const std::string group = dir.File("steps_random_material_1.csv");
        // Declared outside the block because the cancel loop needs its length to reach every
        // update.
        std::vector<int> expected;
        {
            // The block removes this reporter and log recorder before the loop below sets up its
            // own on the same scene.
            ScopedFakeReporter progress(*scene);
            LogRecorder log;
            ASSERT_TRUE(WriteInterior(path, {HollowBox()}, settings));
            EXPECT_EQ(Lines(path).size(), 217u);
            EXPECT_EQ(Exists(group), withGroups);
            // The scan's first update, then the interior's steps with the message left as it is.
            ASSERT_GE(progress.Updates().size(), 2u);
            EXPECT_EQ(progress.Updates()[0].message, "0% scanned, found 0 points.");
            std::vector<int> percents;
            for (size_t u = 1; u < progress.Updates().size(); ++u) {
                percents.push_back(progress.Updates()[u].percent);
                EXPECT_TRUE(progress.Updates()[u].message.empty());
            }
            // A size group adds one step, so there are 12 updates rather than 11 and the spacing
            // is 9 percent rather than 10. Both sequences end at 99.
            expected = withGroups ? std::vector<int>{0, 9, 18, 27, 36, 45, 54, 63, 72, 81, 90, 99}
                                  : std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 99};
            EXPECT_EQ(percents, expected);
        }
        // A cancel at any update, the last one after the particle files were written included, leaves
        // the files that were there as they were and nothing beside them.
        ASSERT_EQ(std::ofstream(path) << "old main\n" ? 0 : 1, 0);
        if (withGroups) {
            ASSERT_EQ(std::ofstream(group) << "old group\n" ? 0 : 1, 0);
        }
        // Listed once the old files are in place, so a temporary file left over by a cancelled run
        // shows up as a difference.
        const std::vector<std::string> before = FolderEntries(dir.Path());
        // One more than the interior's own steps, since the scan's first update comes before them:
        // 12 runs without groups and 13 with one.
        for (size_t cancelAt = 1; cancelAt <= expected.size() + 1; ++cancelAt) {
            SCOPED_TRACE(cancelAt);
            ScopedFakeReporter progress(*scene);
            progress.cancelAtUpdate = static_cast<int>(cancelAt);
            LogRecorder log;
            EXPECT_FALSE(WriteInterior(path, {HollowBox()}, settings));
            EXPECT_EQ(ReadFileBytes(path), "old main\n");
            if (withGroups) {
                EXPECT_EQ(ReadFileBytes(group), "old group\n");
            }
            EXPECT_EQ(FolderEntries(dir.Path()), before);
            // The cancel is obeyed at once: no update follows the one that answered it.
            EXPECT_EQ(progress.Updates().size(), cancelAt);
            EXPECT_TRUE(log.Lines().empty());
        }
        // The next pass starts without either file. Where no particle file exists, the failed
        // removal does not matter.
        std::remove(path.c_str());
        std::remove(group.c_str());
    }
}

// A long run on the GUI thread moves its dialog at the reporter's pace in every stage: here every
// look at the clock is due, as on a machine where each step takes the whole interval. The grid is
// voxelised slice by slice ("Analyzing Data..." with the share of slices done) and the surface scan
// counts the nodes it has visited. A Cancel in any stage ends the run at that update, with the file
// that was in its place as it was and nothing left beside it.
TEST_F(PointCloudFileTest, EveryStageUpdatesAtThePaceAndACancelThereKeepsTheOldFile) {
    using Update = FakeReaderReporter::Progress;
    using Stage = std::function<bool(const Update&)>;
    // Each stage is recognised by its message and taken from 50 percent on, so the cancel falls in
    // the middle of it and not at its first update.
    const Stage voxelising = [](const Update& u) {
        return u.message == "Analyzing Data..." && u.percent >= 50;
    };
    const Stage scanning = [](const Update& u) { return u.message.Contains("scanned") && u.percent >= 50; };
    // The interior's own steps keep the message as it is.
    const Stage filling = [](const Update& u) { return u.message.empty() && u.percent >= 50; };
    // At point size 0.2 the hollow box's grid has 52 slices and its surface scan 50³ nodes.
    struct Case {
        const char* what;
        bool surface, interior;
        // Lower bounds: slices for the voxelising updates above 0 percent, least for the updates
        // of the whole run. The 52 is 10 / 0.2 = 50 voxels and one more at each end; the surface
        // scan asks for no voxelising updates.
        size_t slices, least;
        std::vector<Stage> cancels;
    } cases[] = {
        {"legacy scan", false, false, 52, 60, {voxelising, scanning}},
        {"surface scan", true, false, 0, 1000, {scanning}},
        {"interior points", false, true, 52, 60, {voxelising, filling}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("long.csv");
        std::vector<Update> updates;
        {
            ScopedFakeReporter progress(*scene);
            // An interval of 0 makes every look at the clock due, so the number of updates does
            // not depend on the speed of the machine.
            progress.progressInterval = std::chrono::milliseconds(0);
            LogRecorder log;
            ASSERT_TRUE(Write(path, 0.2, c.surface, {HollowBox()}, c.interior));
            // Copied out because the reporter ends with this block, ahead of the reporters used
            // for the cancelled runs.
            updates = progress.Updates();
        }
        EXPECT_GE(
            std::count_if(updates.begin(), updates.end(),
                          [](const Update& u) { return u.message == "Analyzing Data..." && u.percent > 0; }),
            static_cast<long>(c.slices));
        EXPECT_GE(updates.size(), c.least);
        ASSERT_TRUE(std::ofstream(path) << "old\n");
        const std::vector<std::string> before = FolderEntries(dir.Path());
        for (size_t stage = 0; stage < c.cancels.size(); ++stage) {
            SCOPED_TRACE(stage);
            ScopedFakeReporter progress(*scene);
            progress.progressInterval = std::chrono::milliseconds(0);
            progress.cancelWhen = c.cancels[stage];
            LogRecorder log;
            EXPECT_FALSE(Write(path, 0.2, c.surface, {HollowBox()}, c.interior));
            // The update that answered Cancel was the last.
            const std::vector<Update> seen = progress.Updates();
            // The condition would hold for many updates of a full run, as it covers the second
            // half of a stage. Exactly one match in last place means that the run stopped at the
            // first of them.
            EXPECT_EQ(std::count_if(seen.begin(), seen.end(), c.cancels[stage]), 1);
            EXPECT_TRUE(!seen.empty() && c.cancels[stage](seen.back()));
            EXPECT_EQ(ReadFileBytes(path), "old\n");
            EXPECT_EQ(FolderEntries(dir.Path()), before);
            EXPECT_TRUE(log.Lines().empty());
        }
        std::remove(path.c_str());
    }
}

// A write that fails part-way (a file-size limit, as a disk that fills up) keeps the file that was
// there byte for byte, leaves nothing beside it and says why in words. A particle file that fails
// keeps its old self the same way, and its box names it.
TEST_F(PointCloudFileTest, AWriteThatFailsKeepsTheOldFileAndSaysWhy) {
    const std::string path = dir.File("full.csv");
    // EFBIG supplies the number, while the words are the system's English text for it.
    const wxString expected =
        "Unable to write '" + wxString::FromUTF8(path) + "': " + std::to_string(EFBIG) + " (File too large).";
    struct Case {
        const char* what;
        bool surface, interior;
    } cases[] = {
        {"legacy scan", false, false}, {"surface scan", true, false}, {"interior points", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(std::ofstream(path) << "old contents\n");
        const std::vector<std::string> before = FolderEntries(dir.Path());
        ScopedFakeReporter progress(*scene);
        LogRecorder log;
        {
            // Lifted at the end of the block, before the checks read the folder. The limit is far
            // below a full file: the cavity alone gives 30 * 30 * 30 = 27,000 points of at least 6
            // bytes, over 160,000 bytes against 16,384.
            ScopedFileSizeLimit limit(16 * 1024);
            EXPECT_FALSE(Write(path, 0.2, c.surface, {HollowBox()}, c.interior));
        }
        EXPECT_EQ(progress.Errors(), std::vector<wxString>{expected});
        EXPECT_EQ(ReadFileBytes(path), "old contents\n");
        EXPECT_EQ(FolderEntries(dir.Path()), before);
        EXPECT_TRUE(log.Lines().empty());
    }

    // The particle file: a limit between the sizes the two files have.
    const std::string group = dir.File("full_random_material_1.csv");
    Interior settings;
    settings.groups = {{0, 100, 1}};
    ScopedFakeReporter progress(*scene);
    LogRecorder log;
    // An unlimited run first, to measure both files. The main file it leaves is the one expected
    // to be complete again later.
    ASSERT_TRUE(WriteInterior(path, {HollowBox()}, settings));
    const size_t mainSize = ReadFileBytes(path).size(), groupSize = ReadFileBytes(group).size();
    // The limit below is the midpoint of the two sizes, so this gap leaves the main file more than
    // 2,048 bytes of room and puts the particle file as far over.
    ASSERT_GT(groupSize, mainSize + 4096);
    ASSERT_TRUE(std::ofstream(group) << "old particles\n");
    const std::vector<std::string> before = FolderEntries(dir.Path());
    MessageRecorder boxes;
    {
        ScopedFileSizeLimit limit(static_cast<long long>(mainSize + groupSize) / 2);
        // A particle file that fails does not fail the run: the main file is written in full and
        // the result is still true.
        EXPECT_TRUE(WriteInterior(path, {HollowBox()}, settings));
    }
    EXPECT_EQ(ReadFileBytes(path).size(), mainSize);
    EXPECT_EQ(ReadFileBytes(group), "old particles\n");
    EXPECT_EQ(FolderEntries(dir.Path()), before);
    // Unlike a failure of the main file, which appears among the reporter's errors, this one comes
    // as a message box.
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Unable to write '" + wxString::FromUTF8(group) +
                                            "': " + std::to_string(EFBIG) + " (File too large).");
}
