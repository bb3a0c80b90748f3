// A table from keys to values by open addressing: a power of two long, at most half full, each
// place holding its key and value side by side. The board page numbers a hundred thousand
// placements, pads and shape blocks while a million terminals look them up: a node of a
// standard map costs the look-up a trip to memory for the bucket and another for the node, a
// place of this table one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "view/view_array.h"

template <class Key, class Value, class Hash>
struct view_flat_table {
  struct slot {
    Key key{};
    Value value{};
    bool used = false;
  };
  view_array<slot> slots = view_array<slot>(16);
  std::size_t used = 0;
};

/// The place of the key: the one holding it, or the free one where it belongs.
template <class Key, class Value, class Hash>
typename view_flat_table<Key, Value, Hash>::slot& view_flat_table_place(view_flat_table<Key, Value, Hash>& table,
                                                                          const Key& key) {
  std::size_t mask = table.slots.size() - 1;
  for (std::size_t at = static_cast<std::size_t>(Hash{}(key)) & mask;; at = (at + 1) & mask) {
    auto& place = table.slots[at];
    if (!place.used || place.key == key) return place;
  }
}

/// Asks the processor to bring the place where the key's search begins into its cache.
template <class Key, class Value, class Hash>
void view_flat_table_prefetch(const view_flat_table<Key, Value, Hash>& table, const Key& key) {
  __builtin_prefetch(&table.slots[static_cast<std::size_t>(Hash{}(key)) & (table.slots.size() - 1)]);
}

/// The value of the key, and true; or, when the table has none, the key added with `value`,
/// and false. The pointer holds until the next key is added.
template <class Key, class Value, class Hash>
std::pair<Value*, bool> view_flat_table_find_or_add(view_flat_table<Key, Value, Hash>& table, const Key& key,
                                                     const Value& value) {
  auto* place = &view_flat_table_place(table, key);
  if (place->used) return {&place->value, true};
  if (2 * (table.used + 1) > table.slots.size()) {
    view_array<typename view_flat_table<Key, Value, Hash>::slot> old(table.slots.size() * 2);
    old.swap(table.slots);
    for (const auto& kept : old) {
      if (kept.used) view_flat_table_place(table, kept.key) = kept;
    }
    place = &view_flat_table_place(table, key);
  }
  *place = {key, value, true};
  ++table.used;
  return {&place->value, false};
}
