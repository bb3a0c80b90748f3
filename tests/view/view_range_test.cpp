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

// The word of each kind picks the page's colour family: a range named after another kind is
// drawn in that kind's colours. Each range of a stack of six layers, to the word the page gets.
TEST(ViewRange, EachKindHasItsOwnWord) {
  struct {
    bool through;
    int32_t first, last;
    const char* word;
  } const cases[] = {
      {true, -1, -1, "through"},  // a through pad
      {false, 1, 6, "through"},   // top to bottom
      {false, 1, 1, "top"},       // the top layer alone
      {false, 6, 6, "bottom"},    // the bottom layer alone
      {false, 1, 3, "blind"},     // from the top into the board
      {false, 4, 6, "blind"},     // from the bottom into it
      {false, 3, 5, "buried"},    // inner layers only
      {false, 3, 3, "buried"},    // one inner layer
      {false, 0, 2, "unknown"},   // reaching outside the stack
      {false, 4, 3, "unknown"},   // running backwards
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << (c.through ? " through" : ""));
    EXPECT_EQ(view_range_word(view_range_classify(c.through, c.first, c.last, 1, 6)), c.word);
  }
}
