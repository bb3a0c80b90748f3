// The open-addressing table that numbers the page's placements, pads, shape blocks and pin
// names: every key keeps its value through the table's growth, whatever the hash does.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "view/view_flat_table.h"

namespace {

struct spread_hash {
  std::size_t operator()(int32_t key) const { return static_cast<std::size_t>(key) * 0x9E3779B97F4A7C15ull >> 7; }
};
/// Every key on one place: each look-up walks the run of those added before it.
struct one_place_hash {
  std::size_t operator()(int32_t) const { return 5; }
};

template <class Hash>
void every_key_keeps_its_value(int32_t keys) {
  view_flat_table<int32_t, int32_t, Hash> table;
  for (int32_t key = 0; key < keys; ++key) {
    auto [value, known] = view_flat_table_find_or_add(table, key * 7 - 3, key);
    EXPECT_FALSE(known) << key;
    EXPECT_EQ(*value, key);
    // Added twice: the first value stays.
    auto [again, known_again] = view_flat_table_find_or_add(table, key * 7 - 3, -1);
    EXPECT_TRUE(known_again) << key;
    EXPECT_EQ(*again, key);
  }
  EXPECT_EQ(table.used, static_cast<std::size_t>(keys));
  EXPECT_LE(2 * table.used, table.slots.size());
  for (int32_t key = 0; key < keys; ++key) {
    auto& place = view_flat_table_place(table, key * 7 - 3);
    ASSERT_TRUE(place.used) << key;
    EXPECT_EQ(place.value, key);
  }
  EXPECT_FALSE(view_flat_table_place(table, 1).used);  // no key is 1 more than a multiple of 7 here
}

}  // namespace

TEST(ViewFlatTable, EveryKeyKeepsItsValueThroughGrowth) {
  every_key_keeps_its_value<spread_hash>(20000);
  every_key_keeps_its_value<one_place_hash>(300);
}
