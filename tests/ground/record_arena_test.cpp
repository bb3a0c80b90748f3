#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ground/memory.h"
#include "neutral/design.h"

namespace {
/// A record larger than any regular block of the arena, with a stricter alignment.
struct alignas(64) large_record {
  char bytes[5 << 20];
  int32_t tag = 7;
};
}  // namespace

template <>
inline constexpr bool record_in_arena<large_record> = true;

TEST(RecordArena, RecordsAreFreshSeparateAndAligned) {
  // Enough records to fill many blocks: every one keeps what was written into it.
  std::vector<comp_pin*> pins;
  for (int32_t i = 0; i < 200000; ++i) {
    comp_pin* pin = record_new<comp_pin>();
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(pin) % alignof(comp_pin), 0u);
    EXPECT_EQ(pin->first_value, -1);  // value-initialised
    EXPECT_EQ(pin->next, nullptr);
    pin->rotation = i;
    pin->name.assign(i % 2 == 0 ? "1" : "a name longer than fifteen characters");
    pins.push_back(pin);
  }
  large_record* large = record_new<large_record>();
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large) % 64, 0u);
  EXPECT_EQ(large->tag, 7);
  large->bytes[0] = 'x';
  comp_pin* after = record_new<comp_pin>();
  after->rotation = -5;
  for (int32_t i = 0; i < 200000; ++i) {
    ASSERT_EQ(pins[static_cast<std::size_t>(i)]->rotation, i);
    ASSERT_EQ(pins[static_cast<std::size_t>(i)]->name.size(), i % 2 == 0 ? 1u : 37u);
  }
  EXPECT_EQ(after->rotation, -5);
  for (comp_pin* pin : pins) record_delete(pin);
  record_delete(large);
  record_delete(after);
  // With every record deleted the arena starts afresh, and new records work as before.
  net_via* via = record_new<net_via>();
  EXPECT_EQ(via->from_layer, -1);
  record_delete(via);
}
