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

namespace {

/// The values back from the varints of view_pack_varint_into, as the page reads them; empty
/// when a varint is cut short or longer than five bytes.
std::vector<int32_t> varints_back(const std::vector<unsigned char>& bytes, std::size_t stride) {
  std::vector<int32_t> values;
  uint64_t zigzag = 0;
  int length = 0;
  for (unsigned char byte : bytes) {
    zigzag |= static_cast<uint64_t>(byte & 0x7F) << (7 * length);
    if (++length > static_cast<int>(view_pack_varint_most)) return {};
    if (byte & 0x80) continue;
    int64_t difference = (zigzag & 1) != 0 ? -static_cast<int64_t>(zigzag >> 1) - 1 : static_cast<int64_t>(zigzag >> 1);
    int64_t before = values.size() >= stride ? values[values.size() - stride] : 0;
    values.push_back(static_cast<int32_t>(before + difference));
    zigzag = 0;
    length = 0;
  }
  if (length != 0) return {};
  return values;
}

}  // namespace

TEST(ViewPack, VarintsOfDifferencesGiveBackEveryValue) {
  constexpr int32_t least = std::numeric_limits<int32_t>::min();
  constexpr int32_t most = std::numeric_limits<int32_t>::max();
  struct {
    std::vector<int32_t> values;
    std::size_t stride;
    std::size_t bytes;  // what they take
  } const cases[] = {
      {{}, 1, 0},
      {{0, 0, 0}, 1, 3},
      {{-1, 0, 63, -1}, 1, 4},          // zigzag 1, 2, 126, 127: a byte each
      {{64}, 1, 2},                     // zigzag 128 takes a second byte
      {{-64, -65}, 1, 2},               // -64 is zigzag 127, and -65 is one less than it: 1
      {{most, least}, 1, 5 + 5},        // the difference of the two takes 33 bits
      {{least, most, least}, 1, 5 + 5 + 5},
      {{1000, 50, 1001, 51, 1003, 49}, 2, 2 + 1 + 1 + 1 + 1 + 1},  // x and y each from their own
      {{7, 1, 0, 0, 0, 2, 7, 1, 0, 0, 2, 2}, 6, 6 + 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "stride " << c.stride << ", " << c.values.size() << " values");
    std::vector<unsigned char> bytes(c.values.size() * view_pack_varint_most + 1);
    std::vector<int32_t> last(c.stride, 0);
    std::size_t size = view_pack_varint_into(c.values.data(), c.values.size(), c.stride, last.data(), bytes.data());
    EXPECT_EQ(size, c.bytes);
    bytes.resize(size);
    EXPECT_EQ(varints_back(bytes, c.stride), c.values);
    // And as the writer's own unpacking reads them.
    EXPECT_EQ(view_unpack_varints(bytes.data(), bytes.size(), c.values.size(), c.stride), c.values);
  }
}

TEST(ViewPack, VarintsPackedAPieceAtATimeAreThoseOfTheWhole) {
  std::vector<int32_t> values;
  for (int32_t i = 0; i < 1000; ++i) values.push_back(i % 7 == 0 ? -i * 40000 : i * 3 + (i % 5) * 1000);
  for (std::size_t stride : {1u, 2u, 6u}) {
    SCOPED_TRACE(stride);
    std::vector<unsigned char> whole(values.size() * view_pack_varint_most);
    std::vector<int32_t> last(stride, 0);
    whole.resize(view_pack_varint_into(values.data(), values.size(), stride, last.data(), whole.data()));
    std::vector<int32_t> ends(last);
    // Pieces of a whole number of strides, the last one shorter.
    std::vector<unsigned char> pieces(values.size() * view_pack_varint_most);
    std::fill(last.begin(), last.end(), 0);
    std::size_t size = 0;
    for (std::size_t at = 0; at < values.size(); at += 42) {
      std::size_t piece = std::min<std::size_t>(42, values.size() - at);
      size += view_pack_varint_into(values.data() + at, piece, stride, last.data(), pieces.data() + size);
    }
    pieces.resize(size);
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(last, ends);
    EXPECT_EQ(varints_back(whole, stride), values);
  }
}

TEST(ViewPack, LocationsPackedAsTheyComeAreTheWholeColumnPacked) {
  // Whatever comes late (a finer step, a value of no step, one beyond 32 bits at the step), the
  // column packed a terminal at a time is the one packed whole: the same step, the same varints,
  // or the doubles themselves.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> long_mix;
  for (int i = 0; i < 3000; ++i) long_mix.push_back(i % 3 == 0 ? i * 0.25 : -i * 1.5);
  long_mix[2400] = 0.001;  // a finer step after thousands
  std::vector<double> late_nan(long_mix);
  late_nan[2998] = nan;
  const std::vector<double> columns[] = {
      {},
      {3, -4, 0, 2147483647},
      {3, -4, 0.5, 7},                          // a finer step at the second terminal
      {0.25, 12, 1, 2, 3, 4, 5, 6, 0.000001, 0},  // and at the last
      {0.25, 12, 1.0 / 3.0, 0},                 // no step at all
      {0.25, 12, 20000000, 1},                  // 2e9 hundredths do not fit 32 bits
      {-0.0, 0.0, 1.5, -0.0},
      long_mix,
      late_nan,
  };
  for (const std::vector<double>& values : columns) {
    SCOPED_TRACE(values.size());
    view_packed_locations packed;
    view_pack_locations_reserve(packed, values.size() / 2);
    for (std::size_t i = 0; i < values.size(); i += 2) view_pack_location_add(packed, values[i], values[i + 1]);
    int decimals = view_pack_decimals(values.data(), values.size());
    ASSERT_EQ(packed.decimals, decimals);
    ASSERT_EQ(packed.count, values.size());
    if (decimals >= 0) {
      view_array<int32_t> scaled = view_pack_scaled(values.data(), values.size(), decimals);
      std::vector<unsigned char> whole(values.size() * view_pack_varint_most);
      int32_t last[2] = {};
      whole.resize(view_pack_varint_into(scaled.data(), scaled.size(), 2, last, whole.data()));
      EXPECT_EQ(std::vector<unsigned char>(packed.varints.begin(), packed.varints.end()), whole);
      EXPECT_EQ(view_unpack_varints(whole.data(), whole.size(), scaled.size(), 2),
                std::vector<int32_t>(scaled.begin(), scaled.end()));
      EXPECT_EQ(varints_back(whole, 2), std::vector<int32_t>(scaled.begin(), scaled.end()));
    }
    std::vector<double> back = view_packed_location_values(packed);
    ASSERT_EQ(back.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Bit for bit, but for a zero's sign where the column is of integers.
      if (std::isnan(values[i])) {
        EXPECT_TRUE(std::isnan(back[i])) << i;
      } else if (decimals >= 0 || values[i] != 0) {
        EXPECT_EQ(back[i], values[i]) << i;
      } else {
        EXPECT_EQ(std::signbit(back[i]), std::signbit(values[i])) << i;
      }
    }
  }
}
