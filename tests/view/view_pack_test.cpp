// The packings of the page's arrays give back the very values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "view/view_pack.h"

TEST(ViewPack, DecimalStepIsTheFewestThatGivesEveryValueBack) {
  struct {
    std::vector<double> values;
    int decimals;
  } const cases[] = {
      {{}, 0},
      {{0, 1, -2, 2147483647, -2147483648.0}, 0},
      {{2147483648.0}, -1},
      {{0.5, 12.25, -0.75}, 2},
      {{1000.1}, 1},
      {{2478.787, 1978.787}, 3},
      {{0.000001}, 6},
      {{0.0000001}, -1},
      {{1.0 / 3.0}, -1},
      {{3000.5, 0.1 + 0.2}, -1},  // 0.30000000000000004 is no decimal of six digits
      {{std::numeric_limits<double>::quiet_NaN()}, -1},
      {{std::numeric_limits<double>::infinity()}, -1},
      {{21474.83647}, 5},
      {{21474.83648}, -1},  // 2147483648 hundred-thousandths do not fit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values.empty() ? 0.0 : c.values[0]);
    int decimals = view_pack_decimals(c.values.data(), c.values.size());
    EXPECT_EQ(decimals, c.decimals);
    if (decimals < 0) continue;
    view_array<int32_t> scaled = view_pack_scaled(c.values.data(), c.values.size(), decimals);
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ(scaled[i] / std::pow(10.0, decimals), c.values[i]);
    }
  }
}

TEST(ViewPack, IndexColumnsTakeTheNarrowestWidth) {
  struct {
    std::vector<int32_t> values;
    view_index_width width;
  } const cases[] = {
      {{}, index_u8},           {{-1, 0, 253}, index_u8}, {{254}, index_u8},    {{255}, index_u16},
      {{-1, 65534}, index_u16}, {{65535}, index_i32},     {{-2, 0}, index_i32}, {{2147483647}, index_i32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values.empty() ? 0 : c.values.back());
    view_index_width width = view_pack_index_width(c.values.data(), c.values.size());
    EXPECT_EQ(width, c.width);
    view_array<unsigned char> bytes = view_pack_index(c.values.data(), c.values.size(), width);
    ASSERT_EQ(bytes.size(), c.values.size() * static_cast<std::size_t>(width));
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      int64_t back = 0;
      if (width == index_u8) back = int64_t{bytes[i]} - 1;
      if (width == index_u16) back = int64_t{bytes[2 * i]} + 256 * int64_t{bytes[2 * i + 1]} - 1;
      if (width == index_i32) {
        int32_t value = 0;
        std::memcpy(&value, &bytes[4 * i], 4);
        back = value;
      }
      EXPECT_EQ(back, c.values[i]);
    }
  }
}

TEST(ViewPack, RunsMarkEveryChange) {
  struct {
    std::vector<int32_t> values;
    std::vector<int32_t> runs;
  } const cases[] = {
      {{}, {}},
      {{7}, {0, 7}},
      {{0, 0, 0, 1, 1, 2, -1, -1}, {0, 0, 3, 1, 5, 2, 6, -1}},
      {{3, 1, 3}, {0, 3, 1, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(view_pack_runs(c.values.data(), c.values.size()), c.runs);
  }
}
