#include "view/view_nets.h"

#include <algorithm>
#include <cstring>

#include "ground/text.h"

namespace {

uint64_t place_hash(const point& location) {
  uint64_t x = 0;
  uint64_t y = 0;
  // +0.0 and -0.0 are one place.
  double px = location.x == 0.0 ? 0.0 : location.x;
  double py = location.y == 0.0 ? 0.0 : location.y;
  std::memcpy(&x, &px, sizeof x);
  std::memcpy(&y, &py, sizeof y);
  uint64_t hash = (x ^ 0x9E3779B97F4A7C15ull) * 0xFF51AFD7ED558CCDull;
  hash ^= hash >> 29;
  hash = (hash ^ y) * 0xC4CEB9FE1A85EC53ull;
  hash ^= hash >> 32;
  return hash;
}

/// The place a hash starts probing at, and the tag kept there: two different parts of it.
std::size_t slot_of(uint64_t hash, std::size_t mask) { return static_cast<std::size_t>(hash) & mask; }
uint32_t tag_of(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }

/// A power of two with room for the entries at most three quarters full.
std::size_t table_size_for(std::size_t entries) {
  std::size_t size = 16;
  while (3 * size < 4 * entries) size *= 2;
  return size;
}

void prefetch(const void* address) { __builtin_prefetch(address); }

/// The hash of "component-pin" ignoring case, built in `key`.
uint64_t query_name_hash(const view_net_query& query, std::string& key) {
  key.assign(query.component);
  key += '-';
  key += query.pin;
  return pad_name_hash(key);
}

/// The line of the name; -1 when none.
int64_t find_by_name(const view_net_index& index, uint64_t hash, std::string_view key) {
  std::size_t mask = index.by_name.size() - 1;
  for (std::size_t at = slot_of(hash, mask);; at = (at + 1) & mask) {
    const view_net_index::slot& place = index.by_name[at];
    if (place.line == 0) return -1;
    if (place.tag == tag_of(hash) && text_iequal(index.lines[place.line - 1]->name.view(), key)) {
      return place.line - 1;
    }
  }
}

int32_t find_by_place(const view_net_index& index, const view_net_query& query) {
  std::size_t mask = index.by_place.size() - 1;
  uint64_t hash = place_hash(query.location);
  for (std::size_t at = slot_of(hash, mask);; at = (at + 1) & mask) {
    const view_net_index::slot& place = index.by_place[at];
    if (place.line == 0) return -1;
    if (place.tag != tag_of(hash)) continue;
    const net_pin& line = *index.lines[place.line - 1];
    std::string_view name = line.name.view();
    if (line.location.x == query.location.x && line.location.y == query.location.y &&
        name.size() > query.component.size() && name[query.component.size()] == '-' &&
        text_istarts_with(name, query.component)) {
      return index.line_nets[place.line - 1];
    }
  }
}

void insert_line(view_array<view_net_index::slot>& table, uint64_t hash, uint32_t line) {
  std::size_t mask = table.size() - 1;
  for (std::size_t at = slot_of(hash, mask);; at = (at + 1) & mask) {
    if (table[at].line == 0) {
      table[at] = {line, tag_of(hash)};
      return;
    }
  }
}

}  // namespace

void view_net_index_build(view_net_index& index, const neutral_design& design) {
  std::size_t count = 0;
  for (const net* wire = design.nets.head; wire != nullptr; wire = wire->next) {
    count += static_cast<std::size_t>(wire->pins.count);
  }
  index.lines.clear();
  index.line_nets.clear();
  index.lines.reserve(count);
  index.line_nets.reserve(count);
  int32_t number = 0;
  for (const net* wire = design.nets.head; wire != nullptr; wire = wire->next, ++number) {
    for (const net_pin* pin = wire->pins.head; pin != nullptr; pin = pin->next) {
      index.lines.push_back(pin);
      index.line_nets.push_back(number);
    }
  }
  index.line_taken.assign(count, 0);
  index.by_place.clear();
  std::size_t size = table_size_for(count);
  index.by_name.assign(size, {});
  std::size_t mask = size - 1;
  // The table is filled a block at a time, each block's places fetched ahead.
  uint64_t hashes[view_net_block];
  for (std::size_t first = 0; first < count; first += view_net_block) {
    std::size_t end = std::min(first + view_net_block, count);
    for (std::size_t line = first; line < end; ++line) {
      hashes[line - first] = pad_name_hash(index.lines[line]->name.view());
      prefetch(&index.by_name[slot_of(hashes[line - first], mask)]);
    }
    for (std::size_t line = first; line < end; ++line) {
      // The first line of a name keeps its place: a later one of the same name is found there.
      if (find_by_name(index, hashes[line - first], index.lines[line]->name.view()) < 0) {
        insert_line(index.by_name, hashes[line - first], static_cast<uint32_t>(line + 1));
      }
    }
  }
}

void view_net_index_find_block(view_net_index& index, const view_net_query* queries, std::size_t count, int32_t* nets) {
  if (index.lines.empty()) {
    for (std::size_t i = 0; i < count; ++i) nets[i] = -1;
    return;
  }
  std::string keys[view_net_block];
  uint64_t hashes[view_net_block];
  std::size_t mask = index.by_name.size() - 1;
  for (std::size_t i = 0; i < count; ++i) {
    hashes[i] = query_name_hash(queries[i], keys[i]);
    prefetch(&index.by_name[slot_of(hashes[i], mask)]);
  }
  // The line that each first place names, fetched ahead of the comparison of names.
  for (std::size_t i = 0; i < count; ++i) {
    const view_net_index::slot& place = index.by_name[slot_of(hashes[i], mask)];
    if (place.line != 0) prefetch(index.lines[place.line - 1]);
  }
  for (std::size_t i = 0; i < count; ++i) {
    int64_t line = find_by_name(index, hashes[i], keys[i]);
    nets[i] = line < 0 ? -1 : index.line_nets[static_cast<std::size_t>(line)];
    if (line >= 0) index.line_taken[static_cast<std::size_t>(line)] = 1;
  }
}

int32_t view_net_index_find_place(view_net_index& index, const view_net_query& query) {
  if (index.lines.empty()) return -1;
  if (index.by_place.empty()) {
    // Every line that no pin took by name; lines at one location each get a place.
    std::size_t count = 0;
    for (uint8_t taken : index.line_taken) count += taken == 0 ? 1 : 0;
    index.by_place.assign(table_size_for(count), {});
    for (std::size_t line = 0; line < index.lines.size(); ++line) {
      if (index.line_taken[line] == 0) {
        insert_line(index.by_place, place_hash(index.lines[line]->location), static_cast<uint32_t>(line + 1));
      }
    }
  }
  return find_by_place(index, query);
}
