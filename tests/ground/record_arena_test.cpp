#include "ground/record_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "neutral/design.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUORBEL_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORBEL_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(QUORBEL_TEST_UNDER_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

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
  // Enough records to fill many blocks: every one keeps what was written into it. Odd pins hold
  // a name too long for the bytes of its field, which then points to a block of its own.
  const std::string long_name(37, 'n');
  record_arena arena;
  std::vector<comp_pin*> pins;
  for (int32_t i = 0; i < 200000; ++i) {
    comp_pin* pin = record_arena_new<comp_pin>(arena);
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(pin) % alignof(comp_pin), 0u);
    EXPECT_EQ(pin->first_value, -1);  // value-initialised
    EXPECT_EQ(pin->next, nullptr);
    pin->rotation = i;
    pin->name.assign(i % 2 == 0 ? std::string("1") : long_name);
    pins.push_back(pin);
  }
  large_record* large = record_arena_new<large_record>(arena);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large) % 64, 0u);
  EXPECT_EQ(large->tag, 7);
  large->bytes[0] = 'x';
  comp_pin* after = record_arena_new<comp_pin>(arena);
  after->rotation = -5;
  for (int32_t i = 0; i < 200000; ++i) {
    ASSERT_EQ(pins[static_cast<std::size_t>(i)]->rotation, i);
    ASSERT_EQ(pins[static_cast<std::size_t>(i)]->name.view(), i % 2 == 0 ? std::string("1") : long_name);
  }
  EXPECT_EQ(after->rotation, -5);
  for (comp_pin* pin : pins) record_delete(pin);
  record_delete(large);
  record_delete(after);
  // Once freed, the arena starts afresh, and new records work as before.
  record_arena_free(arena);
  EXPECT_EQ(arena.last, nullptr);
  net_via* via = record_arena_new<net_via>(arena);
  EXPECT_EQ(via->from_layer, -1);
  record_delete(via);
  record_arena_free(arena);
}

TEST(RecordArena, TwoArenasAreApart) {
  record_arena first;
  record_arena second;
  net_via* a = record_arena_new<net_via>(first);
  net_via* b = record_arena_new<net_via>(second);
  a->from_layer = 1;
  b->from_layer = 2;
  record_arena_free(first);
  EXPECT_EQ(b->from_layer, 2);
  record_arena_free(second);
}

TEST(RecordArena, AnAdoptedArenaLivesAndGoesWithItsAdopter) {
  // Records of two arenas, and chunk lists of each, of a few blocks each (the adopter's block being
  // filled trimmed, then filled on): after the adoption every record keeps its value, the lists
  // join in order, and freeing the adopter frees every block (the leak checker sees any left).
  for (int adopter_records : {0, 10, 40000}) {
    record_arena into;
    record_arena from;
    record_chunks<terminal_via> into_list;
    record_chunks<terminal_via> from_list;
    for (int i = 0; i < adopter_records; ++i) record_chunks_append(into, into_list)->from_layer = i;
    for (int i = 0; i < 30000; ++i) record_chunks_append(from, from_list)->from_layer = adopter_records + i;
    record_arena_trim(into);
    record_arena_adopt(into, from);
    EXPECT_EQ(from.last, nullptr);
    list_join(into_list, from_list);
    EXPECT_EQ(from_list.head, nullptr);
    for (int i = 0; i < 5000; ++i) record_chunks_append(into, into_list)->from_layer = adopter_records + 30000 + i;
    ASSERT_EQ(into_list.count, static_cast<std::size_t>(adopter_records + 35000));
    int expected = 0;
    for (auto cursor = record_chunks_first(into_list); const terminal_via* via = record_chunks_next(cursor);) {
      EXPECT_EQ(via->from_layer, expected++);
    }
    EXPECT_EQ(expected, adopter_records + 35000);
    record_arena_free(into);
  }
}

#if defined(QUORBEL_TEST_UNDER_ASAN)
TEST(RecordArena, BytesNotHandedOutArePoisoned) {
  // A record that wrote past its end inside a block would reach bytes nobody was given.
  record_arena arena;
  net_via* via = record_arena_new<net_via>(arena);
  const char* end = reinterpret_cast<const char*>(via + 1);
  EXPECT_EQ(__asan_address_is_poisoned(end - 1), 0);
  EXPECT_NE(__asan_address_is_poisoned(end), 0);
  net_via* next = record_arena_new<net_via>(arena);
  EXPECT_EQ(__asan_address_is_poisoned(next), 0);
  record_arena_free(arena);
}

TEST(RecordArena, LongNamesInRecordsAreSeenByTheLeakChecker) {
  // A design kept to the end of a run holds long names in blocks of their own: the leak checker
  // must find the address of each block inside the records, whatever field holds it.
  static neutral_design* kept = create_neutral_design();
  const std::string long_name(40, 'n');
  comp* part = neutral_design_new<comp>(*kept);
  for (name_field* field : {&part->name, &part->second_name, &part->third_name, &part->fourth_name}) {
    field->assign(long_name);
  }
  list_append(kept->comps, part);
  comp_pin* pin = neutral_design_new<comp_pin>(*kept);
  for (name_field* field : {&pin->name, &pin->pad_name, &pin->third_name}) field->assign(long_name);
  list_append(part->pins, pin);
  net* wire = neutral_design_new<net>(*kept);
  list_append(kept->nets, wire);
  net_pin* end = neutral_design_new<net_pin>(*kept);
  for (name_field* field : {&end->name, &end->second_name}) field->assign(long_name);
  list_append(wire->pins, end);
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  neutral_design_free(kept);
  kept = nullptr;
}
#endif
