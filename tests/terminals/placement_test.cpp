#include "terminals/placement.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace {

TEST(PlacementTest, CompareWithinIncludesBothBounds) {
  struct Case {
    double a, b;
    int16_t expected;
  } cases[] = {
      {1.0, 1.0, 1},  {0.0, 5e-7, 1},  {5e-7, 0.0, 1},  {0.0, 6e-7, 0},       {6e-7, 0.0, 2},       {-1.0, 1.0, 0},
      {1.0, -1.0, 2}, {-5e-7, 0.0, 1}, {-6e-7, 0.0, 0}, {1e9, 1e9 + 1e-3, 0}, {1.0, 1.0 + 5e-7, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare_within(c.a, c.b), c.expected) << c.a << " against " << c.b;
  }
}

TEST(PlacementTest, PointAngleIsExactOnTheAxes) {
  struct Case {
    point p;
    double expected;
  } cases[] = {
      {{0.0, 0.0}, 0.0},
      {{0.0, 1e-7}, 0.0},
      {{-4e-7, 5e-7}, 0.0},
      {{1e-7, 1.0}, placement_right_angle},
      {{1e-7, -1.0}, -placement_right_angle},
      {{-3.0, 1e-7}, placement_straight_angle},
      {{-3.0, -1e-7}, placement_straight_angle},
      {{3.0, -1e-7}, 0.0},
      {{1.0, 1.0}, std::atan2(1.0, 1.0)},
      {{-1.0, -2.0}, std::atan2(-2.0, -1.0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(point_angle(c.p), c.expected) << "(" << c.p.x << ", " << c.p.y << ")";
  }
}

TEST(PlacementTest, DegreesToRadiansUsesTheFixedFactor) {
  EXPECT_EQ(degrees_to_radians(180.0), 180.0 * 0.017453292519943295);
  EXPECT_EQ(degrees_to_radians(0.0), 0.0);
}

TEST(PlacementTest, MirrorNegatesTheFlaggedAxes) {
  struct Case {
    int32_t mirror;
    point expected;
  } cases[] = {{0, {2.0, 3.0}}, {1, {-2.0, 3.0}}, {2, {2.0, -3.0}}, {3, {-2.0, -3.0}}, {4, {2.0, 3.0}}};
  for (const Case& c : cases) {
    point p{2.0, 3.0};
    mirror_point(p, c.mirror);
    EXPECT_EQ(p.x, c.expected.x) << c.mirror;
    EXPECT_EQ(p.y, c.expected.y) << c.mirror;
  }
}

TEST(PlacementTest, RotationZeroPutsNearAxisPointsExactlyOnTheAxis) {
  point on_x{5.0, 1e-7};
  rotate_point(on_x, 0);
  EXPECT_EQ(on_x.y, 0.0);
  EXPECT_NEAR(on_x.x, 5.0, 1e-12);

  point on_negative_x{-5.0, -2e-7};
  rotate_point(on_negative_x, 0);
  EXPECT_NEAR(on_negative_x.x, -5.0, 1e-12);
  EXPECT_NEAR(on_negative_x.y, 0.0, 1e-15);  // sin(pi) is not quite 0
}

TEST(PlacementTest, OriginStaysAtTheOriginForAnyRotation) {
  for (int32_t rotation : {0, 37, 90, 180, -180, 270, 45, 1000}) {
    point p{0.0, 0.0};
    rotate_point(p, rotation);
    EXPECT_EQ(p.x, 0.0) << rotation;
    EXPECT_EQ(p.y, 0.0) << rotation;
  }
}

TEST(PlacementTest, TransformPointMirrorsThenTurnsThenMoves) {
  point p{1.0, 0.0};
  transform_point(p, {10.0, 20.0}, 90, 1);
  // (1, 0) mirrored is (-1, 0); turned by 90 degrees it is (0, -1); moved it is (10, 19).
  EXPECT_NEAR(p.x, 10.0, 1e-12);
  EXPECT_NEAR(p.y, 19.0, 1e-12);
}

// One table for the placed extents of pads: the extent in pad coordinates, the placement, and the
// expected box on the board. Most results pass through cos and sin, so they hold to the last bits.
TEST(PlacementTest, PlaceExtentTable) {
  const double root2 = std::sqrt(2.0);
  struct Case {
    const char* what;
    point min, max;
    point location;
    int32_t rotation, side;
    point expected_min, expected_max;
  } cases[] = {
      {"rotation 0 near side only moves", {-1, -2}, {1, 2}, {10, 20}, 0, 1, {9, 18}, {11, 22}},
      {"rotation 90 near side", {-1, -2}, {1, 2}, {10, 10}, 90, 1, {8, 9}, {12, 11}},
      {"far side rotation 0 mirrors x", {0, 0}, {2, 1}, {0, 0}, 0, 2, {-2, 0}, {0, 1}},
      {"far side rotation 90 swaps x and y", {0, 0}, {2, 1}, {0, 0}, 90, 2, {0, 0}, {1, 2}},
      {"rotation 45 boxes the turned square", {-1, -1}, {1, 1}, {0, 0}, 45, 1, {-root2, -root2}, {root2, root2}},
      {"rotation -90 is rotation 270", {-1, -2}, {1, 2}, {10, 10}, -90, 1, {8, 9}, {12, 11}},
      {"rotation 450 is rotation 90", {-1, -2}, {1, 2}, {10, 10}, 450, 1, {8, 9}, {12, 11}},
      {"rotation -270 is rotation 90", {0, 0}, {2, 1}, {0, 0}, -270, 1, {-1, 0}, {0, 2}},
      {"rotation 180", {0, 0}, {2, 1}, {5, 5}, 180, 1, {3, 4}, {5, 5}},
      {"side 0 is not mirrored", {0, 0}, {2, 1}, {0, 0}, 0, 0, {0, 0}, {2, 1}},
      {"side 3 is not mirrored", {0, 0}, {2, 1}, {0, 0}, 0, 3, {0, 0}, {2, 1}},
      {"side -1 is not mirrored", {0, 0}, {2, 1}, {0, 0}, 0, -1, {0, 0}, {2, 1}},
      {"offset rectangle, near side, 90", {0, 0}, {20, 10}, {0, 0}, 90, 1, {-10, 0}, {0, 20}},
      {"offset rectangle, far side, 90", {0, 0}, {20, 10}, {0, 0}, 90, 2, {0, 0}, {10, 20}},
      {"offset rectangle, far side, 0", {0, 0}, {20, 10}, {0, 0}, 0, 2, {-20, 0}, {0, 10}},
      {"through pin circle of 60", {-30, -30}, {30, 30}, {1000, 2000}, 0, 1, {970, 1970}, {1030, 2030}},
      {"degenerate extent lands on the location", {0, 0}, {0, 0}, {5, 7}, 123, 2, {5, 7}, {5, 7}},
  };
  for (const Case& c : cases) {
    point out_min, out_max;
    const point in_min = c.min, in_max = c.max;
    place_extent(c.location, c.rotation, c.side, c.min, c.max, out_min, out_max);
    EXPECT_NEAR(out_min.x, c.expected_min.x, 1e-9) << c.what;
    EXPECT_NEAR(out_min.y, c.expected_min.y, 1e-9) << c.what;
    EXPECT_NEAR(out_max.x, c.expected_max.x, 1e-9) << c.what;
    EXPECT_NEAR(out_max.y, c.expected_max.y, 1e-9) << c.what;
    EXPECT_EQ(c.min.x, in_min.x) << c.what << ": the input extent stays";
    EXPECT_EQ(c.max.y, in_max.y) << c.what << ": the input extent stays";
  }
}

TEST(PlacementTest, DegenerateExtentIsExactlyTheLocation) {
  point out_min, out_max;
  place_extent({1000.5, -20.25}, 270, 2, {0, 0}, {0, 0}, out_min, out_max);
  EXPECT_EQ(out_min.x, 1000.5);
  EXPECT_EQ(out_min.y, -20.25);
  EXPECT_EQ(out_max.x, 1000.5);
  EXPECT_EQ(out_max.y, -20.25);
}

TEST(PlacementTest, TiesBetweenZerosKeepTheEarlierCorner) {
  // Turned by -180 degrees, the corner (-3, 0) lands at y +0.0 and the corner (0, 0) at y -0.0;
  // moving by -0.0 keeps both signs. The first corner's +0.0 must stay in both bounds.
  point min{-3.0, 0.0}, max{0.0, 0.0};
  transform_extent(min, max, {-0.0, -0.0}, -180, 0);
  EXPECT_EQ(min.y, 0.0);
  EXPECT_EQ(max.y, 0.0);
  EXPECT_FALSE(std::signbit(min.y));
  EXPECT_FALSE(std::signbit(max.y));
  EXPECT_NEAR(min.x, 0.0, 1e-15);
  EXPECT_NEAR(max.x, 3.0, 1e-15);
}

TEST(PlacementTest, FarSideWithTheLowestRotationTurnsTheOtherWay) {
  // Negating -2^31 degrees must give +2^31 degrees, which is 128 degrees modulo a full turn:
  // (1, 0) mirrored to (-1, 0) and turned by 128 degrees points at 308 degrees.
  point out_min, out_max;
  place_extent({0, 0}, std::numeric_limits<int32_t>::min(), 2, {1, 0}, {1, 0}, out_min, out_max);
  const double angle = 308.0 * 0.017453292519943295;
  EXPECT_NEAR(out_min.x, std::cos(angle), 1e-6);
  EXPECT_NEAR(out_min.y, std::sin(angle), 1e-6);
}

TEST(PlacementTest, MemoPlacesLikePlaceExtentToTheLastBit) {
  // Placements of a few extents, turns and sides in a shuffled order with many repeats, so the
  // memo both misses and hits (and entries are overwritten); zeros of both signs are kept apart.
  // A memo given the corners' polar form places alike.
  std::mt19937 random(9);
  // Beyond the fixed extents, thousands of others make entries meet in the memo's places.
  std::vector<std::array<point, 2>> extents = {{{{-30, -30}, {30, 30}}},    {{{-0.0, 0.0}, {0.0, 0.0}}},
                                               {{{0.0, -0.0}, {0.0, 0.0}}}, {{{-12.5, -3.25}, {7.75, 3.25}}},
                                               {{{0, 0}, {20, 10}}},        {{{-1e-7, -1e-7}, {1e-7, 1e-7}}}};
  for (int i = 0; i < 6000; ++i) {
    double half_width = static_cast<double>(random() % 1000) / 8.0;
    double half_height = static_cast<double>(random() % 1000) / 8.0;
    extents.push_back({{{-half_width, -half_height}, {half_width, half_height}}});
  }
  const int32_t rotations[] = {0, 90, 180, 270, 45, -90, 123};
  // A memo prepared on first use has the most entries; one prepared for a small board has a
  // few, so that thousands of placements meet in each.
  placement_memo memo;
  placement_memo polar_memo;  // given each extent's corners in polar form, as a pad keeps them
  placement_memo small_memo;
  placement_memo_prepare(small_memo, 3);
  ASSERT_EQ(small_memo.entries.size(), 16u);
  for (int i = 0; i < 60000; ++i) {
    const std::array<point, 2>& extent = extents[random() % extents.size()];
    int32_t rotation = rotations[random() % std::size(rotations)];
    int32_t side = static_cast<int32_t>(random() % 3);
    point location{static_cast<double>(random() % 100000) / 100.0 - 500.0, (i % 2) ? -0.0 : 0.0};
    point expected[2], got[2];
    place_extent(location, rotation, side, extent[0], extent[1], expected[0], expected[1]);
    place_extent_memo(memo, location, rotation, side, extent[0], extent[1], got[0], got[1]);
    ASSERT_EQ(std::memcmp(got, expected, sizeof got), 0)
        << "placement " << i << ": rotation " << rotation << ", side " << side;
    corners_polar polar;
    corners_polar_of(extent[0], extent[1], placement_mirror(side), polar);
    place_extent_memo(polar_memo, location, rotation, side, extent[0], extent[1], got[0], got[1], &polar);
    ASSERT_EQ(std::memcmp(got, expected, sizeof got), 0)
        << "placement from polar form " << i << ": rotation " << rotation << ", side " << side;
    place_extent_memo(small_memo, location, rotation, side, extent[0], extent[1], got[0], got[1], &polar);
    ASSERT_EQ(std::memcmp(got, expected, sizeof got), 0)
        << "placement in a small memo " << i << ": rotation " << rotation << ", side " << side;
  }
  EXPECT_EQ(memo.entries.size(), placement_memo_largest);
}

TEST(PlacementTest, MemoIsSizedToItsKeys) {
  // Twice the keys, a power of two from 16 up to the largest size.
  struct sizing {
    std::size_t keys, largest, entries;
  };
  const sizing cases[] = {{0, 4096, 16},      {1, 4096, 16},        {8, 4096, 16},
                          {9, 4096, 32},      {1000, 4096, 2048},   {1025, 4096, 4096},
                          {2048, 4096, 4096}, {100000, 4096, 4096}, {5000, 8192, 8192}};
  for (const sizing& c : cases) {
    EXPECT_EQ(memo_size_for(c.keys, c.largest), c.entries) << c.keys << " keys, at most " << c.largest;
  }
  // Preparing again empties the memo and sizes it anew.
  placement_memo memo;
  placement_memo_prepare(memo, 100000);
  point min, max;
  place_extent_memo(memo, {1, 2}, 90, 1, {-1, -1}, {3, 1}, min, max);
  placement_memo_prepare(memo, 20);
  ASSERT_EQ(memo.entries.size(), 64u);
  for (const placement_memo::entry& entry : memo.entries) EXPECT_EQ(entry.mirror, -1);
}

}  // namespace
