/*
 * Checks the byte-grid steps that single out enclosed voxels, on small grids written out by hand.
 * Scans along x, y and z raise the voxels lying between walls, a swap turns the raised voxels into
 * 255 and everything else into 0, and outside spacing marks layers inwards from a chosen side. The
 * tests call these steps directly on plain vectors and mostly compare the complete grid, so a
 * write to a wrong voxel shows as clearly as a missing one.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "modelling/InteriorPoints.h"

namespace {

using Voxels = std::vector<uint8_t>;
constexpr uint8_t W = WallVoxel;

// The first index runs fastest and the third slowest: with sides 5, 6 and 7, voxel (2, 3, 4) sits
// at 2 + 5 * (3 + 6 * 4) = 137. The grids must be filled in the same order in which the tested
// code walks them.
size_t At(const int n[3], int i, int j, int k) {
    return i + static_cast<size_t>(n[0]) * (j + static_cast<size_t>(n[1]) * k);
}

}  // namespace

TEST(InteriorPoints, LineScanFillsRunsBetweenWallsWithinTheThicknessLimits) {
    struct Case {
        const char* what;
        Voxels line;
        // A limit of 0 is off: with both at 0 a wall of one voxel is enough, and a minimum of 3
        // with a maximum of 0 still accepts a wall of 3. Both limits are inclusive.
        int minWall, maxWall;
        Voxels expected;
    } cases[] = {
        {"one run", {W, 0, 0, W}, 0, 0, {W, 1, 1, W}},
        {"walls of 2 under a minimum of 3", {W, W, 0, 0, W, W}, 3, 0, {W, W, 0, 0, W, W}},
        {"walls of 2 at a minimum of 2", {W, W, 0, 0, W, W}, 2, 0, {W, W, 1, 1, W, W}},
        {"a wall of 3 over a maximum of 2", {W, W, W, 0, W}, 0, 2, {W, W, W, 0, W}},
        {"a wall of 3 at a maximum of 3", {W, W, W, 0, W}, 0, 3, {W, W, W, 1, W}},
        {"no closing wall", {0, 0, W, 0, 0}, 0, 0, {0, 0, W, 0, 0}},
        {"runs before the first wall and after the last",
         {0, W, 0, W, 0, 0, W, 0},
         0,
         0,
         {0, W, 1, W, 1, 1, W, 0}},
        // The limit is the wall just before each run.
        {"thin then thick wall", {W, 0, W, W, W, 0, W}, 3, 0, {W, 0, W, W, W, 1, W}},
        {"raised voxels are not walls", {W, 2, 1, W}, 0, 0, {W, 3, 2, W}},
        {"no voxels", {}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Voxels line = c.line;
        ScanInteriorLine(line.data(), 1, static_cast<int>(line.size()), c.minWall, c.maxWall);
        EXPECT_EQ(line, c.expected);
        // The same line spread out over every third byte, the others untouched.
        Voxels spread(3 * c.line.size(), 7);
        // With a stride of 3, voxel p sits at byte 3 * p. The bytes between hold 7, so a step of
        // the wrong width would change one of them or miss a voxel.
        for (size_t p = 0; p < c.line.size(); ++p) spread[3 * p] = c.line[p];
        ScanInteriorLine(spread.data(), 3, static_cast<int>(c.line.size()), c.minWall, c.maxWall);
        for (size_t p = 0; p < spread.size(); ++p)
            EXPECT_EQ(spread[p], p % 3 == 0 ? c.expected[p / 3] : 7) << p;
    }
}

TEST(InteriorPoints, EachScanAxisFillsItsOwnLinesAndRaisesOncePerAxis) {
    // A grid of unequal sides with walls at both ends of every line along one axis: only the scan
    // along that axis fills anything.
    const int n[3] = {5, 4, 3};
    for (int wallAxis = 0; wallAxis < 3; ++wallAxis) {
        Voxels grid(5 * 4 * 3), expected(grid.size());
        for (int i = 0; i < n[0]; ++i)
            for (int j = 0; j < n[1]; ++j)
                for (int k = 0; k < n[2]; ++k) {
                    const int along[3] = {i, j, k};
                    // Lines along either other axis are wholly wall or wholly empty, so they hold
                    // no run closed at both ends and a scan along them must change nothing.
                    const bool wall = along[wallAxis] == 0 || along[wallAxis] == n[wallAxis] - 1;
                    grid[At(n, i, j, k)] = wall ? W : 0;
                    expected[At(n, i, j, k)] = wall ? W : 1;
                }
        for (int scanAxis = 0; scanAxis < 3; ++scanAxis) {
            SCOPED_TRACE(testing::Message() << "walls across axis " << wallAxis << ", scan " << scanAxis);
            Voxels scanned = grid;
            ScanInteriorAxis(scanned.data(), n, scanAxis, 0, 0);
            EXPECT_EQ(scanned, scanAxis == wallAxis ? expected : grid);
        }
    }

    // A voxel walled in along x and y but open along z: raised twice by x and y, not by z.
    const int plane[3] = {3, 3, 1};
    // The centre is byte 4. Its row reads W 0 W and its column W 0 W, while its line along z is a
    // single voxel with no wall to close it.
    Voxels cross = {0, W, 0, W, 0, W, 0, W, 0};
    for (int axis = 0; axis < 3; ++axis) ScanInteriorAxis(cross.data(), plane, axis, 0, 0);
    EXPECT_EQ(cross, (Voxels{0, W, 0, W, 2, W, 0, W, 0}));
    SwapInterior(cross.data(), cross.size());
    EXPECT_EQ(cross, (Voxels{0, 0, 0, 0, 255, 0, 0, 0, 0}));
}

TEST(InteriorPoints, SpacingLayersStartAtTheFirstVoxelSeenFromTheirSide) {
    struct Case {
        const char* what;
        Voxels line;
        // Side 0 enters from the low end of x and side 1 from the high end. In {W, 0, W, W, 0, 0}
        // from side 1 with a layer of 3, the first voxel met is index 3, so indices 3, 2 and 1 are
        // marked, the empty one included.
        int side, layer;
        Voxels expected;
    } cases[] = {
        {"one from min", {0, 0, W, W, W, 0}, 0, 1, {0, 0, 1, W, W, 0}},
        {"one from max", {0, 0, W, W, W, 0}, 1, 1, {0, 0, W, W, 1, 0}},
        {"wider than the run, to the edge", {0, 0, W, W, W, 0}, 0, 10, {0, 0, 1, 1, 1, 1}},
        {"on past the run from max", {W, 0, W, W, 0, 0}, 1, 3, {W, 1, 1, 1, 0, 0}},
        {"an earlier layer is the start", {0, 1, W, W}, 0, 2, {0, 1, 1, W}},
        {"no layer", {0, W, W}, 0, 0, {0, W, W}},
        {"negative layer", {0, W, W}, 1, -2, {0, W, W}},
        {"nothing to meet", {0, 0, 0}, 0, 2, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Voxels line = c.line;
        const int n[3] = {static_cast<int>(line.size()), 1, 1};
        ApplyOutsideSpacing(line.data(), n, c.side, c.layer);
        EXPECT_EQ(line, c.expected);
    }

    // A 3 x 3 x 3 interior in a grid of 5 x 6 x 7: each side's layer of 1 takes the block's face on
    // that side, and all six together leave its centre.
    const int n[3] = {5, 6, 7};
    const int low[3] = {1, 2, 3};
    Voxels block(5 * 6 * 7, 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) block[At(n, low[0] + i, low[1] + j, low[2] + k)] = InteriorVoxel;
    Voxels all = block;
    for (int side = 0; side < 6; ++side) {
        SCOPED_TRACE(side);
        Voxels one = block;
        ApplyOutsideSpacing(one.data(), n, side, 1);
        ApplyOutsideSpacing(all.data(), n, side, 1);
        // Sides come in pairs per axis, low side first. Side 3 is the high side of axis 1, where
        // the block covers 2 to 4, so its face is at 2 + 2 = 4.
        const int axis = side / 2, face = low[axis] + (side % 2 == 0 ? 0 : 2);
        for (int i = 0; i < n[0]; ++i)
            for (int j = 0; j < n[1]; ++j)
                for (int k = 0; k < n[2]; ++k) {
                    const int at[3] = {i, j, k};
                    const uint8_t before = block[At(n, i, j, k)];
                    const uint8_t expected = before != 0 && at[axis] == face ? SpacingVoxel : before;
                    ASSERT_EQ(one[At(n, i, j, k)], expected) << i << " " << j << " " << k;
                }
    }
    // The faces share edges and corners, and a layer already marked counts as the start for a
    // later side, so six layers take 26 of the 27 voxels and go no deeper.
    size_t left = 0;
    for (uint8_t v : all) left += v == InteriorVoxel;
    EXPECT_EQ(left, 1u);
    EXPECT_EQ(all[At(n, 2, 3, 4)], InteriorVoxel);
}

TEST(InteriorPoints, SwapKeepsTheEnclosedVoxelsAlone) {
    Voxels grid = {W, 0, 1, 2, 3, W};
    SwapInterior(grid.data(), grid.size());
    EXPECT_EQ(grid, (Voxels{0, 0, 255, 255, 255, 0}));
}
