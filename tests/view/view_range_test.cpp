// The kinds of the layer ranges that pick the page's colours.
#include <gtest/gtest.h>

#include "view/view_range.h"

TEST(ViewRange, RangesAreClassifiedAgainstTheStack) {
  struct {
    bool through;
    int32_t first, last;
    view_range_kind kind;
  } const cases[] = {
      {true, -1, -1, range_through},  {true, 3, 4, range_through},  {false, 1, 6, range_through},
      {false, 1, 1, range_top},       {false, 6, 6, range_bottom},  {false, 1, 3, range_blind},
      {false, 4, 6, range_blind},     {false, 3, 5, range_buried},  {false, 2, 2, range_buried},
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
