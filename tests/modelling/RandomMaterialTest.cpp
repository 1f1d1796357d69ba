/*
 * Checks the point cloud files that Scene3D writes when it fills free voxels of a grid with random
 * particles of given size groups. The fixture's Run builds a small cubic grid and starts the
 * writer, which puts one numbered CSV file per group beside the main file name; Rows reads such a
 * file back and checks its layout on the way. The tests cover repeatability by seed, the order of
 * placing, the volume lines in the log, the form with one row per particle, and the stop when a
 * group file cannot be opened.
 */
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "modelling/SizeGroup.h"
#include "scene/Scene3D.h"
#include "support/TestSupport.h"

using namespace zeblin::test;

namespace {

// The order of the members is not that of the columns: the GroupID column is read into particle,
// and it follows Material in the file.
struct Row {
    long long id, particle;
    double x, y, z, diameter;
    int material;
};

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The rows of a group file after its header; each row must read back and print again to itself.
std::vector<Row> Rows(const std::string& path) {
    std::vector<Row> rows;
    const std::vector<std::string> lines = Lines(path);
    EXPECT_FALSE(lines.empty()) << path;
    // The header check below reads the first line, which an empty or unreadable file does not
    // have.
    if (lines.empty()) return rows;
    EXPECT_EQ(lines[0], "ID,X,Y,Z,Material,GroupID,Diameter");
    for (size_t l = 1; l < lines.size(); ++l) {
        Row r{};
        EXPECT_EQ(std::sscanf(lines[l].c_str(), "%lld,%lf,%lf,%lf,%d,%lld,%lf", &r.id, &r.x, &r.y, &r.z,
                              &r.material, &r.particle, &r.diameter),
                  7)
            << lines[l];
        char again[200];
        // Printing the values again with fixed widths and comparing the text catches a wrong width
        // or precision, which sscanf would accept because it skips blanks.
        std::snprintf(again, sizeof again, "%10lld,%15.6e,%15.6e,%15.6e,%3d,%10lld,%10.1f", r.id, r.x, r.y,
                      r.z, r.material, r.particle, r.diameter);
        EXPECT_EQ(lines[l], again);
        // The ids count the rows from 1 without gaps.
        EXPECT_EQ(r.id, static_cast<long long>(l));
        rows.push_back(r);
    }
    return rows;
}

class RandomMaterialTest : public ::testing::Test {
  protected:
    // A cube of n free voxels a side at point size 1 with its grid box from (1, 2, 3).
    bool Run(const std::vector<SizeGroup>& groups, uint32_t seed, bool single = false, int n = 6,
             uint8_t fill = 255) {
        // The cast comes first so that the product is computed as size_t and not as int.
        std::vector<uint8_t> grid(static_cast<size_t>(n) * n * n, fill);
        // Low and high bound for each axis in turn: with n = 6, X runs from 1 to 7, Y from 2 to 8
        // and Z from 3 to 9.
        const double box[6] = {1, 1.0 + n, 2, 2.0 + n, 3, 3.0 + n};
        return Scene3D::WriteRandomMaterialPointCloud(main, 1, box, n, n, n, grid, groups, single, seed);
    }
    std::string GroupFile(int g) const {
        // File numbers start at 1, so the group given as 0 is in the file ending in _1.
        return dir.File("cloud_random_material_" + std::to_string(g) + ".csv");
    }

    TempDir dir;
    // Its initializer uses dir, so dir has to be declared before it.
    std::string main = dir.File("cloud.csv");
};

}  // namespace

TEST_F(RandomMaterialTest, OneSeedGivesTheSameParticlesEveryTime) {
    std::map<uint32_t, std::string> files;
    // Seed 7 runs twice and is compared with itself, then 8 must differ. The runs write the same
    // file, which is why the bytes are kept in the map.
    for (uint32_t seed : {7u, 7u, 8u}) {
        LogRecorder log;
        ASSERT_TRUE(Run({{0, 40, 2}}, seed));
        const std::string bytes = ReadFileBytes(GroupFile(1));
        if (files.count(seed)) {
            EXPECT_EQ(bytes, files[seed]);
        }
        files[seed] = bytes;
    }
    EXPECT_NE(files[7], files[8]);
    // The file now holds the last run, that of seed 8.
    const std::vector<Row> rows = Rows(GroupFile(1));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(Lines(GroupFile(1))[1].substr(0, 11), "         1,");
    for (const Row& r : rows) {
        EXPECT_EQ(r.material, 1);
        EXPECT_EQ(r.diameter, 2.0);
        EXPECT_GE(r.particle, 1);
        // Points of the grid: its low corner plus whole point sizes, inside the cube.
        EXPECT_EQ(r.x, std::floor(r.x));
        // Six voxels from the low corner 1 give X values from 1 to 6, and from 3 they give Z
        // values from 3 to 8.
        EXPECT_GE(r.x, 1);
        EXPECT_LE(r.x, 6);
        EXPECT_GE(r.z, 3);
        EXPECT_LE(r.z, 8);
    }
}

TEST_F(RandomMaterialTest, LogGivesTheFreeVoxelsAndTheVolumeOfEachGroup) {
    // The log texts are compared as they stand, with a decimal point in "0.0%", so the locale is
    // fixed.
    ScopedLcAll english("en_US.UTF-8");
    struct Case {
        const char* what;
        std::vector<SizeGroup> groups;
        uint8_t fill;
        std::vector<std::string> lines;  // after "Created ..." lines are taken out
    } cases[] = {
        {"a diameter below one places nothing",
         {{0, 50, 0.5}},
         255,
         {"Replaceable Points: 216\n", "Material 1 Volume=0 ( 0.0%).", "Normal Volume=216 (100%)."}},
        {"a share of 0 places nothing",
         {{0, 0, 2}},
         1,
         {"Replaceable Points: 216\n", "Material 1 Volume=0 ( 0.0%).", "Normal Volume=216 (100%)."}},
        {"no free voxel",
         {{0, 50, 2}},
         0,
         {"Replaceable Points: 0\n", "Material 1 Volume=0 ( 0.0%).", "Normal Volume=0 (100%)."}},
    };
    // The fills 255 and 1 both count as free, 0 does not. The cube has 6 * 6 * 6 = 216 voxels, and
    // the normal volume reads 100% even when it is 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogRecorder log;
        ASSERT_TRUE(Run(c.groups, 1, false, 6, c.fill));
        std::vector<std::string> lines;
        int created = 0;
        for (const auto& line : log.Lines()) {
            // This line holds the path of the temporary folder, so it is checked here and kept out
            // of the fixed lists.
            if (line.text.StartsWith("Created point cloud file '")) {
                EXPECT_EQ(line.text, "Created point cloud file '" + GroupFile(1) + "' with 0 points.");
                ++created;
            } else {
                lines.push_back(line.text.utf8_string());
            }
        }
        EXPECT_EQ(created, 1);
        EXPECT_EQ(lines, c.lines);
        // A group without particles still gets its file, with the header alone.
        EXPECT_EQ(Lines(GroupFile(1)), std::vector<std::string>{"ID,X,Y,Z,Material,GroupID,Diameter"});
    }
}

TEST_F(RandomMaterialTest, LargerParticlesArePlacedFirst) {
    // Both groups ask for all the space: the one placed first takes most of it, whatever its number.
    struct Case {
        std::vector<SizeGroup> groups;
        int first;  // the number of the size-3 group
    } cases[] = {{{{0, 100, 3}, {1, 100, 2}}, 1}, {{{0, 100, 2}, {1, 100, 3}}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        LogRecorder log;
        ASSERT_TRUE(Run(c.groups, 3, false, 8));
        const std::vector<Row> large = Rows(GroupFile(c.first));
        // 3 - first turns 1 into 2 and 2 into 1, the number of the other group.
        const std::vector<Row> small = Rows(GroupFile(3 - c.first));
        EXPECT_GT(large.size(), small.size());
        ASSERT_FALSE(large.empty());
        EXPECT_EQ(large[0].diameter, 3.0);
        // The material follows the number of the group and not the order of placing.
        EXPECT_EQ(large[0].material, c.first);
        // Volume lines in the order of the numbers, the whole 512 voxels as normal volume.
        const auto lines = log.Lines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_TRUE(lines[lines.size() - 3].text.StartsWith("Material 1 Volume="));
        EXPECT_TRUE(lines[lines.size() - 2].text.StartsWith("Material 2 Volume="));
        // 8 * 8 * 8 = 512: the particles placed are not taken off the normal volume.
        EXPECT_EQ(lines.back().text, "Normal Volume=512 (100%).");
    }
}

TEST_F(RandomMaterialTest, SingleParticleFlagWritesEachParticleOnceAtItsCentre) {
    // A sphere of diameter 3 at point size 1 covers the 2 x 2 x 2 voxels around its centre.
    for (bool single : {false, true}) {
        SCOPED_TRACE(single);
        LogRecorder log;
        ASSERT_TRUE(Run({{0, 60, 3}}, 11, single, 8));
        std::map<long long, int> perParticle;
        for (const Row& r : Rows(GroupFile(1))) ++perParticle[r.particle];
        ASSERT_FALSE(perParticle.empty());
        // From a centre at the corner shared by eight voxels, their own centres are about 0.87
        // away and the next ones about 1.66, while the radius is 1.5. So a whole particle has 8
        // rows.
        for (const auto& [particle, rows] : perParticle) EXPECT_EQ(rows, single ? 1 : 8) << particle;
        // The highest particle number equals the count, so the numbers have no gaps.
        EXPECT_EQ(perParticle.rbegin()->first, static_cast<long long>(perParticle.size()));
    }
}

TEST_F(RandomMaterialTest, AGroupFileThatDoesNotOpenStopsWithItsBox) {
    // A folder in the place of the second group's file.
    ASSERT_EQ(mkdir(GroupFile(2).c_str(), 0700), 0);
    LogRecorder log;
    MessageRecorder boxes;
    // Small shares on a larger cube, so that the first group surely places particles.
    EXPECT_FALSE(Run({{0, 10, 2}, {1, 10, 2}, {2, 10, 2}}, 5, false, 8));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    // The box gives both the number and the text of the system error for opening a folder as a
    // file.
    EXPECT_EQ(boxes.Messages()[0].text,
              "Unable to open '" + GroupFile(2) + "': " + std::to_string(EISDIR) + " (Is a directory).");
    EXPECT_EQ(boxes.Messages()[0].caption, "Error");
    // The first group was written before the failure, and its file stays.
    EXPECT_FALSE(Rows(GroupFile(1)).empty()) << ReadFileBytes(GroupFile(1));
    // The third group is not begun after the second fails.
    EXPECT_FALSE(std::ifstream(GroupFile(3)).good());
    for (const auto& line : log.Lines()) EXPECT_FALSE(line.text.Contains("Volume=")) << line.text;
}
