// DEM elevation grids: small USGS ASCII files written here, read as terrain surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include <vtkCellArray.h>
#include <vtkDEMReader.h>
#include <vtkDataArray.h>
#include <vtkDataSetSurfaceFilter.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkPolyData.h>
#include <vtkWarpScalar.h>

#include "import/DemReader.h"
#include "import/Readers.h"
#include "support/DemFiles.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"

using namespace zeblin::test;

namespace {

vtkSmartPointer<vtkImageData> Grid(vtkDEMReader* reader, const std::string& path) {
    reader->SetFileName(path.c_str());
    reader->Update();
    return reader->GetOutput();
}

// The heights GDAL reads from a DEM, as its AAIGrid copy holds them: row by row, the northern first.
struct GdalGrid {
    int columns = 0, rows = 0;
    double west = 0, south = 0, cell = 0;  // the south-western point (not its cell's corner)
    double nodata = 0;
    std::vector<double> heights;

    double At(int column, int rowFromSouth) const {
        return heights[size_t((rows - 1 - rowFromSouth) * columns + column)];
    }
};

GdalGrid ReadGdalGrid(const std::string& path) {
    std::ifstream in(path);
    GdalGrid grid;
    std::string key;
    double xCorner = 0, yCorner = 0;
    in >> key >> grid.columns >> key >> grid.rows >> key >> xCorner >> key >> yCorner >> key >> grid.cell >>
        key >> grid.nodata;
    grid.west = xCorner + grid.cell / 2;
    grid.south = yCorner + grid.cell / 2;
    for (double height; in >> height;) grid.heights.push_back(height);
    return grid;
}

// The terrain's heights by grid place (column, row from the south), from the points' own coordinates:
// the south-western point and the spacing in the object's ground units.
std::map<std::pair<int, int>, double> HeightsByPlace(const SceneData& object, double west, double south,
                                                     double spacing) {
    std::map<std::pair<int, int>, double> heights;
    vtkDataArray* elevation = object.dataSet->GetPointData()->GetArray("Elevation");
    for (vtkIdType i = 0; i < object.dataSet->GetNumberOfPoints(); ++i) {
        const double* p = object.dataSet->GetPoint(i);
        const double column = (p[0] - west) / spacing, row = (p[1] - south) / spacing;
        EXPECT_NEAR(column, std::round(column), 1e-3) << "point " << i << " off the grid";
        EXPECT_NEAR(row, std::round(row), 1e-3) << "point " << i << " off the grid";
        if (std::isnan(p[2]))
            EXPECT_TRUE(std::isnan(elevation->GetTuple1(i))) << "point " << i;
        else
            EXPECT_EQ(elevation->GetTuple1(i), float(p[2])) << "point " << i;
        heights[{int(std::lround(column)), int(std::lround(row))}] = p[2];
    }
    EXPECT_EQ(heights.size(), size_t(object.dataSet->GetNumberOfPoints())) << "two points at one place";
    return heights;
}

// The triangles of a surface's strips, each as its three point ids in its own order, turned to start
// at its lowest id (the same triangle, the same way round); the surface has no other cells.
std::multiset<std::array<vtkIdType, 3>> StripTriangles(vtkPolyData* surface) {
    EXPECT_EQ(surface->GetNumberOfCells(), surface->GetNumberOfStrips()) << "cells beside the strips";
    std::multiset<std::array<vtkIdType, 3>> triangles;
    vtkIdType size = 0;
    const vtkIdType* ids = nullptr;
    vtkCellArray* strips = surface->GetStrips();
    for (strips->InitTraversal(); strips->GetNextCell(size, ids);)
        for (vtkIdType k = 0; k + 2 < size; ++k) {
            // Every second triangle of a strip runs the other way round.
            std::array<vtkIdType, 3> t = {ids[k], ids[k + 1 + (k & 1)], ids[k + 2 - (k & 1)]};
            std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
            triangles.insert(t);
        }
    return triangles;
}

// Quad a, b, c, d as the two triangles a, b, d and b, c, d, turned as StripTriangles turns them.
std::array<std::array<vtkIdType, 3>, 2> QuadTriangles(const vtkIdType* q) {
    std::array<std::array<vtkIdType, 3>, 2> halves = {{{q[0], q[1], q[3]}, {q[1], q[2], q[3]}}};
    for (auto& t : halves) std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return halves;
}

std::string PeerDem(const std::string& name) {
    return PeerFixture("dem/" + name);
}

}  // namespace

// DEM files as GDAL writes them (tests/import/data/peers/make-dem.sh) give the terrain that GDAL reads
// from them (the AAIGrid copy beside each): every grid point at its place, with GDAL's height as its z
// and its "Elevation". A void point, which GDAL reads as no data, is a missing value (NaN) that no
// triangle of the surface uses: the terrain has a hole there, and its heights keep their range. The
// UTM grids lie where GDAL puts them; the geographic one is laid out as VTK's reader does it, from the
// corner in arc-seconds at its spacing in metres (23.111 m to the arc-second).
TEST(DemReader, FilesAsGdalWritesThemHaveGdalsHeights) {
    const struct {
        const char* name;
        bool placedByGdal;
    } cases[] = {{"heights", true}, {"zres", true}, {"void", true}, {"geographic", false}, {"hole", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GdalGrid gdal = ReadGdalGrid(PeerDem(std::string(c.name) + ".asc"));
        ASSERT_EQ(gdal.heights.size(), size_t(gdal.columns * gdal.rows));
        ReaderHarness h;
        ASSERT_TRUE(
            ReadDemFile(h.context, wxString::FromUTF8(PeerDem(std::string(c.name) + ".dem")), h.objects));
        ASSERT_EQ(h.objects.size(), 1u);
        const SceneData& object = *h.objects.front();
        ASSERT_EQ(object.pointCount, gdal.columns * gdal.rows);
        const double* b = object.bounds;
        if (c.placedByGdal) {
            EXPECT_EQ(b[0], gdal.west);
            EXPECT_EQ(b[2], gdal.south);
            EXPECT_EQ(b[1], gdal.west + gdal.cell * (gdal.columns - 1));
        } else {
            EXPECT_NEAR(b[0], gdal.west * 3600, 1e-3);
            EXPECT_NEAR(b[2], gdal.south * 3600, 1e-3);
            EXPECT_NEAR(b[1] - b[0], gdal.cell * 3600 * 23.111 * (gdal.columns - 1), 1e-3);
        }
        const auto heights = HeightsByPlace(object, b[0], b[2], (b[1] - b[0]) / (gdal.columns - 1));
        for (int column = 0; column < gdal.columns; ++column)
            for (int row = 0; row < gdal.rows; ++row) {
                const auto found = heights.find({column, row});
                ASSERT_NE(found, heights.end()) << column << ", " << row;
                if (gdal.At(column, row) == gdal.nodata)
                    EXPECT_TRUE(std::isnan(found->second)) << column << ", " << row;
                else
                    EXPECT_EQ(found->second, gdal.At(column, row)) << column << ", " << row;
            }
        // Every grid cell with heights at its four corners is two triangles, and no other.
        int complete = 0;
        for (int column = 0; column + 1 < gdal.columns; ++column)
            for (int row = 0; row + 1 < gdal.rows; ++row) {
                bool all = true;
                for (int k = 0; k < 4; ++k) all = all && gdal.At(column + k / 2, row + k % 2) != gdal.nodata;
                complete += all;
            }
        auto* surface = vtkPolyData::SafeDownCast(object.dataSet);
        ASSERT_TRUE(surface);
        const auto triangles = StripTriangles(surface);
        EXPECT_EQ(triangles.size(), size_t(2 * complete));
        for (const auto& t : triangles)
            for (vtkIdType id : t) EXPECT_FALSE(std::isnan(surface->GetPoint(id)[2])) << "point " << id;
        double low = INFINITY, high = -INFINITY;
        for (double height : gdal.heights)
            if (height != gdal.nodata) low = std::min(low, height), high = std::max(high, height);
        double range[2];
        object.dataSet->GetPointData()->GetArray("Elevation")->GetRange(range);
        EXPECT_EQ(range[0], low);
        EXPECT_EQ(range[1], high);
        EXPECT_EQ(b[4], low);
        EXPECT_EQ(b[5], high);
        EXPECT_TRUE(h.reporter.Errors().empty());
    }
}

// The header values the heights depend on, changed in a copy of GDAL's file: a profile's local datum
// is added to its heights (gdalinfo reads the changed files so, in the file's units), and heights in
// feet become metres.
TEST(DemReader, LocalDatumAndFeetOfTheUsgsLayout) {
    const std::string gdal = ReadFileBytes(PeerDem("heights.dem"));
    const GdalGrid grid = ReadGdalGrid(PeerDem("heights.asc"));
    std::string datum = gdal;
    // The second profile (B record at byte 2048): its datum is the third 24-byte number after the four
    // counts.
    datum.replace(2048 + 24 + 48, 24, D24(50));
    std::string feet = gdal;
    feet.replace(534, 6, I6(1));
    const struct {
        const char* what;
        std::string bytes;
        std::function<double(int column, double height)> want;
    } cases[] = {
        {"datum 50 m under the second column", datum,
         [](int column, double height) { return column == 1 ? height + 50 : height; }},
        {"heights in feet", feet, [](int, double height) { return double(float(height * 0.3048)); }},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderHarness h;
        ASSERT_TRUE(ReadDemFile(h.context, wxString::FromUTF8(dir.Write("changed.dem", c.bytes)), h.objects));
        const auto heights = HeightsByPlace(*h.objects.front(), grid.west, grid.south, grid.cell);
        ASSERT_EQ(heights.size(), grid.heights.size());
        for (const auto& [place, height] : heights)
            EXPECT_EQ(height, c.want(place.first, grid.At(place.first, place.second)))
                << place.first << ", " << place.second;
    }
}

// On the grids VTK's own reader survives (100 columns and more), the bounded reader gives the same
// image: extent, origin, spacing and every elevation, with units, resolution and short profiles,
// except that the points no profile gives are missing values where VTK fills in the lowest height. Both
// count the heights from sea level; VTK takes a foot for 0.305 m where it is 0.3048 m.
TEST(DemReader, MatchesVtksReaderWhereThatOneWorks) {
    TempDir dir;
    struct Case {
        const char* what;
        DemSpec spec;
    };
    std::vector<Case> cases(4);
    cases[0].what = "plain";
    cases[1].what = "half-metre heights in feet";
    cases[1].spec.zResolution = 0.5;
    cases[1].spec.elevationUnit = 1;
    cases[2].what = "short profiles over a raised floor";
    cases[2].spec.lowest = 7;
    cases[2].spec.zResolution = 2;
    cases[2].spec.firstRow = [](int c) { return 1 + c % 3; };
    cases[2].spec.length = [](int c) { return 5 - c % 3; };
    cases[3].what = "wide";
    for (Case& c : cases) {
        c.spec.columns = c.spec.columns == 10 ? 120 : c.spec.columns;
        c.spec.rows = 7;
        const std::string path = dir.Write("grid.dem", DemText(c.spec));
        vtkNew<vtkDEMReader> vtk;
        vtk->SetElevationReferenceToSeaLevel();
        vtkNew<BoundedDemReader> bounded;
        vtkSmartPointer<vtkImageData> expected = Grid(vtk, path), image = Grid(bounded, path);
        int e1[6], e2[6];
        expected->GetExtent(e1);
        image->GetExtent(e2);
        EXPECT_TRUE(std::equal(e1, e1 + 6, e2)) << c.what;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(image->GetOrigin()[i], expected->GetOrigin()[i]) << c.what;
            EXPECT_EQ(image->GetSpacing()[i], expected->GetSpacing()[i]) << c.what;
        }
        vtkDataArray* want = expected->GetPointData()->GetScalars();
        vtkDataArray* got = image->GetPointData()->GetScalars();
        ASSERT_TRUE(got && want) << c.what;
        EXPECT_STREQ(got->GetName(), want->GetName());
        ASSERT_EQ(got->GetNumberOfTuples(), want->GetNumberOfTuples());
        const double feet = c.spec.elevationUnit == 1 ? 0.3048 / 0.305 : 1.0;
        // Points no profile gives are missing here; VTK gives them the lowest height.
        vtkIdType differing = 0, missing = 0, uncovered = 0;
        for (int column = 0; column < c.spec.columns; ++column)
            uncovered += c.spec.rows - (c.spec.length ? c.spec.length(column) : c.spec.rows);
        for (vtkIdType i = 0; i < got->GetNumberOfTuples(); ++i) {
            if (std::isnan(got->GetTuple1(i))) {
                ++missing;
                differing += want->GetTuple1(i) != c.spec.lowest;
                continue;
            }
            differing += !(std::abs(got->GetTuple1(i) - want->GetTuple1(i) * feet) <= 1e-4);
        }
        EXPECT_EQ(differing, 0) << c.what;
        EXPECT_EQ(missing, uncovered) << c.what;
    }
}

TEST(DemReader, TerrainWithElevationField) {
    TempDir dir;
    DemSpec spec;  // ten columns: VTK's own reader divides by zero here
    const std::string path = dir.Write("terrain.DEM", DemText(spec));
    ReaderHarness h;
    auto& defined = h.profile->fields["Elevation"];
    defined = std::make_unique<FieldInfo>("Elevation", "float", false, "_defaultScalarColors", "Other");
    defined->scalarBarLabelFormat = "5.3";
    defined->description = "height above the datum";
    ASSERT_TRUE(ReadDemFile(h.context, wxString::FromUTF8(path), h.objects)) << h.reporter.Errors().size();
    ASSERT_EQ(h.objects.size(), 1u);
    const SceneData& object = *h.objects.front();
    ASSERT_TRUE(object.dataSet);
    EXPECT_EQ(object.pointCount, 40);
    EXPECT_TRUE(object.isShape);
    EXPECT_EQ(object.shapeKind, "Object");
    EXPECT_FALSE(object.isFlat);
    vtkDataArray* elevation = object.dataSet->GetPointData()->GetArray("Elevation");
    ASSERT_TRUE(elevation);
    EXPECT_EQ(elevation->GetDataType(), VTK_FLOAT);
    std::multiset<double> heights;
    for (vtkIdType i = 0; i < object.dataSet->GetNumberOfPoints(); ++i) {
        EXPECT_EQ(elevation->GetTuple1(i), float(object.dataSet->GetPoint(i)[2]));
        heights.insert(elevation->GetTuple1(i));
    }
    std::multiset<double> written;
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 4; ++r) written.insert(spec.height(c, r));
    EXPECT_EQ(heights, written);
    FieldInfo* field = object.FindField("elevation");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->scalarBarLabelFormat, "-7.1f");
    EXPECT_EQ(field->description, "height above the datum");
    EXPECT_EQ(FieldNames(object), (std::vector<std::string>{"Elevation", "X", "Y", "Z"}));
    const std::vector<wxString> log = h.reporter.LogLines();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], wxString::Format("Loading %s.", path));
    EXPECT_EQ(log[1], "Loaded 40 points, 0 errors detected.");
    EXPECT_EQ(log[2], "Spatial resolution=(30, 30, 1).");
    EXPECT_TRUE(h.reporter.Errors().empty());
}

TEST(DemReader, FlatTerrain) {
    TempDir dir;
    DemSpec spec;
    spec.height = [](int, int) { return 12; };
    ReaderHarness h;
    ASSERT_TRUE(ReadDemFile(h.context, wxString::FromUTF8(dir.Write("flat.dem", DemText(spec))), h.objects));
    const SceneData& object = *h.objects.front();
    EXPECT_TRUE(object.isFlat);
    double range[2];
    object.dataSet->GetPointData()->GetArray("Elevation")->GetRange(range);
    EXPECT_EQ(range[0], 12);
    EXPECT_EQ(range[1], 12);
}

TEST(DemReader, DamagedFilesGiveAMessageAndNoObject) {
    TempDir dir;
    DemSpec outside;
    outside.columnNumber = [](int c) { return c == 4 ? 50 : c + 1; };
    DemSpec tooLong;
    tooLong.length = [](int c) { return c == 2 ? 9 : 4; };
    DemSpec lowStart;
    lowStart.firstRow = [](int c) { return c == 3 ? 3 : 1; };
    const std::string good = DemText(DemSpec());
    struct Case {
        const char* what;
        std::string bytes;
        const char* prefix;
    };
    const Case cases[] = {
        {"cut inside a profile", good.substr(0, 1024 + 3 * 1024 + 200), "Unable to read '"},
        {"cut inside the A record", good.substr(0, 700), "Unable to read '"},
        {"profile beyond the columns", DemText(outside), "Unable to read '"},
        {"profile longer than the grid", DemText(tooLong), "Unable to read '"},
        {"profile running past the last row", DemText(lowStart), "Unable to read '"},
        {"zero resolution", good.substr(0, 816) + E12(0) + good.substr(828), "Unable to read '"},
    };
    for (const Case& c : cases) {
        ReaderHarness h;
        EXPECT_FALSE(ReadDemFile(h.context, wxString::FromUTF8(dir.Write("bad.dem", c.bytes)), h.objects))
            << c.what;
        EXPECT_TRUE(h.objects.empty()) << c.what;
        const std::vector<wxString> errors = h.reporter.Errors();
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_TRUE(errors[0].StartsWith(c.prefix)) << c.what << ": " << errors[0];
    }
    ReaderHarness h;
    const std::string missing = dir.File("none.dem");
    EXPECT_FALSE(ReadDemFile(h.context, wxString::FromUTF8(missing), h.objects));
    EXPECT_EQ(h.reporter.Errors(),
              std::vector<wxString>{wxString::Format("Loading of '%s' failed: File not found.", missing)});
}

// Cancel in the progress dialog ends the load: no part-read grid comes back as if it were whole.
TEST(DemReader, CancelSetsTheAbortFlag) {
    TempDir dir;
    DemSpec spec;
    spec.columns = 300;
    const std::string path = dir.Write("big.dem", DemText(spec));
    ReaderHarness h(false);
    h.reporter.cancelAtUpdate = 1;
    EXPECT_FALSE(ReadDemFile(h.context, wxString::FromUTF8(path), h.objects));
    EXPECT_TRUE(h.objects.empty());
    EXPECT_TRUE(h.abort.load());
    EXPECT_EQ(h.reporter.Starts(), 1);
    EXPECT_EQ(h.reporter.Ends(), 1);
}

// The terrain is what VTK's surface filter and a warp by the heights make of the grid: the same points
// in the same order, at the same 32-bit coordinates, and each of its quads, the same way round, as two
// triangles of the strips and no other triangles.
TEST(DemReader, TheSurfaceIsTheOneVtksFiltersMake) {
    TempDir dir;
    DemSpec spec;
    spec.columns = 23;
    spec.rows = 9;
    for (const std::string& path : {PeerDem("heights.dem"), dir.Write("grid.dem", DemText(spec))}) {
        SCOPED_TRACE(path);
        vtkNew<BoundedDemReader> reader;
        reader->SetFileName(path.c_str());
        vtkNew<vtkDataSetSurfaceFilter> surface;
        surface->SetInputConnection(reader->GetOutputPort());
        vtkNew<vtkWarpScalar> warp;
        warp->SetInputConnection(surface->GetOutputPort());
        warp->SetScaleFactor(1.0);
        warp->UseNormalOff();
        warp->Update();
        vtkPolyData* want = warp->GetPolyDataOutput();

        ReaderHarness h;
        ASSERT_TRUE(ReadDemFile(h.context, wxString::FromUTF8(path), h.objects));
        auto* got = vtkPolyData::SafeDownCast(h.objects.front()->dataSet);
        ASSERT_TRUE(got);
        ASSERT_EQ(got->GetNumberOfPoints(), want->GetNumberOfPoints());
        EXPECT_EQ(got->GetPoints()->GetDataType(), want->GetPoints()->GetDataType());
        vtkIdType differing = 0;
        for (vtkIdType i = 0; i < got->GetNumberOfPoints(); ++i)
            for (int k = 0; k < 3; ++k) differing += got->GetPoint(i)[k] != want->GetPoint(i)[k];
        EXPECT_EQ(differing, 0);
        ASSERT_EQ(want->GetNumberOfCells(), want->GetNumberOfPolys());
        std::multiset<std::array<vtkIdType, 3>> triangles = StripTriangles(got);
        EXPECT_EQ(triangles.size(), size_t(2 * want->GetNumberOfPolys()));
        vtkIdType size = 0;
        const vtkIdType* quad = nullptr;
        vtkCellArray* quads = want->GetPolys();
        for (quads->InitTraversal(); quads->GetNextCell(size, quad);) {
            ASSERT_EQ(size, 4);
            for (const auto& t : QuadTriangles(quad)) {
                const auto found = triangles.find(t);
                ASSERT_NE(found, triangles.end()) << t[0] << " " << t[1] << " " << t[2];
                triangles.erase(found);
            }
        }
    }
}

// The progress dialog moves about ten times a second at most, not once a profile; it still opens,
// closes and shows rising percentages.
TEST(DemReader, ProgressMovesAtMostTenTimesASecond) {
    TempDir dir;
    DemSpec spec;
    spec.columns = 1500;
    spec.rows = 20;
    const std::string path = dir.Write("wide.dem", DemText(spec));
    ReaderHarness h(false);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(ReadDemFile(h.context, wxString::FromUTF8(path), h.objects));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto updates = h.reporter.Updates();
    ASSERT_FALSE(updates.empty());
    EXPECT_LE(double(updates.size()), 2 + seconds * 10) << seconds << " s";
    for (size_t i = 1; i < updates.size(); ++i) EXPECT_GT(updates[i].percent, updates[i - 1].percent);
    EXPECT_EQ(h.reporter.Starts(), 1);
    EXPECT_EQ(h.reporter.Ends(), 1);
}
