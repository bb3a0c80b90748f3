// The shapes the board page draws: each placed shape must cover exactly what the placement of
// its extent covers in the artwork terminal file, for every turn and side; and the kinds of the
// layer ranges that pick the page's colours.
#include <gtest/gtest.h>

#include <cmath>

#include "terminals/placement.h"
#include "terminals/terminal_generation.h"
#include "view/view_shape.h"

namespace {

struct shape_case {
  int16_t kind;
  double x, y, width, height;
};

constexpr shape_case shape_cases[] = {
    {shape_circle, 0, 0, 60, 60},
    {shape_circle, 12.5, -4, 20, 20},
    {shape_rectangle, 0, 0, 50, 20},
    {shape_rectangle, 10, 5, 20, 10},
    {shape_rectangle, -7, 3, 4, 30},
    {shape_other, 2, 2, 8, 0},  // a shape of no known kind counts as its rectangle
};

constexpr int32_t rotations[] = {0, 90, 180, 270, 45, -90, 30, 450, -3600 + 135};
constexpr int32_t sides[] = {1, 2, 0};

pad_shape make_shape(const shape_case& c) {
  pad_shape shape;
  shape.shape_kind = c.kind;
  shape.offset = {c.x, c.y};
  shape.width = c.width;
  shape.height = c.height;
  shape.layer = 3;
  return shape;
}

}  // namespace

TEST(ViewShape, PlacedShapeCoversWhatThePlacedExtentCovers) {
  for (const shape_case& c : shape_cases) {
    pad_shape shape = make_shape(c);
    extent pad_box = shape_extent(shape);
    for (int32_t rotation : rotations) {
      for (int32_t side : sides) {
        SCOPED_TRACE(testing::Message() << "shape at (" << c.x << ", " << c.y << ") " << c.width << "x"
                                        << c.height << ", rotation " << rotation << ", side " << side);
        view_shape placed = view_shape_place(shape, rotation, side);
        EXPECT_EQ(placed.layer, 3);
        EXPECT_EQ(placed.kind, c.kind == shape_circle ? shape_circle : shape_rectangle);
        EXPECT_GE(placed.degrees, 0.0);
        EXPECT_LT(placed.degrees, 360.0);
        // The artwork terminal file's box of the placed extent.
        point min, max;
        place_extent({0, 0}, rotation, side, pad_box.min, pad_box.max, min, max);
        extent drawn = view_shape_box(placed);
        if (c.kind == shape_circle) {
          // A circle's box turns as a square, whose box grows at turns off the axes: the
          // circle lies inside, touching the middle of each side of its box.
          EXPECT_NEAR(placed.centre.x, (min.x + max.x) / 2, 1e-9);
          EXPECT_NEAR(placed.centre.y, (min.y + max.y) / 2, 1e-9);
          EXPECT_LE(drawn.max.x - drawn.min.x, max.x - min.x + 1e-9);
        } else {
          EXPECT_NEAR(drawn.min.x, min.x, 1e-9);
          EXPECT_NEAR(drawn.min.y, min.y, 1e-9);
          EXPECT_NEAR(drawn.max.x, max.x, 1e-9);
          EXPECT_NEAR(drawn.max.y, max.y, 1e-9);
        }
      }
    }
  }
}

TEST(ViewShape, FarSideMirrorsLeftToRightAndTurnsTheOtherWay) {
  pad_shape shape = make_shape({shape_rectangle, 10, 5, 20, 10});
  struct {
    int32_t rotation, side;
    double x, y, degrees;
  } const cases[] = {
      {0, 1, 10, 5, 0},   {90, 1, -5, 10, 90},   {180, 1, -10, -5, 180}, {0, 2, -10, 5, 0},
      {90, 2, 5, 10, 270}, {270, 2, -5, -10, 90}, {-90, 1, 5, -10, 270},  {450, 1, -5, 10, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << ", side " << c.side);
    view_shape placed = view_shape_place(shape, c.rotation, c.side);
    EXPECT_NEAR(placed.centre.x, c.x, 1e-9);
    EXPECT_NEAR(placed.centre.y, c.y, 1e-9);
    EXPECT_EQ(placed.degrees, c.degrees);
    EXPECT_EQ(placed.width, 20);
    EXPECT_EQ(placed.height, 10);
  }
}

TEST(ViewShape, TheWidestTurnDoesNotOverflow) {
  pad_shape shape = make_shape({shape_rectangle, 1, 0, 2, 2});
  view_shape placed = view_shape_place(shape, INT32_MIN, 2);
  // -2^31 degrees is whole turns and -128 more; the far side turns the other way, by 128.
  EXPECT_EQ(placed.degrees, 128);
  EXPECT_TRUE(std::isfinite(placed.centre.x));
}

TEST(ViewShape, RangesAreClassifiedAgainstTheStack) {
  struct {
    bool through;
    int32_t first, last;
    view_range_kind kind;
  } const cases[] = {
      {true, -1, -1, range_through}, {true, 3, 4, range_through},  {false, 1, 6, range_through},
      {false, 1, 1, range_top},      {false, 6, 6, range_bottom},  {false, 1, 3, range_blind},
      {false, 4, 6, range_blind},    {false, 3, 5, range_buried},  {false, 2, 2, range_buried},
      {false, -1, -1, range_unknown}, {false, 4, 3, range_unknown}, {false, 0, 2, range_unknown},
      {false, 5, 7, range_unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << (c.through ? " through" : ""));
    EXPECT_EQ(view_range_classify(c.through, c.first, c.last, 1, 6), c.kind);
  }
  // A stack of one layer: that layer alone is its top.
  EXPECT_EQ(view_range_classify(false, 4, 4, 4, 4), range_top);
  // No stack known: every range but a through pad's is unknown.
  EXPECT_EQ(view_range_classify(false, 1, 2, -1, -1), range_unknown);
  EXPECT_EQ(view_range_word(range_buried), "buried");
  EXPECT_EQ(view_range_word(range_through), "through");
}
