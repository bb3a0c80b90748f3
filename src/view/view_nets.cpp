#include "view/view_nets.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "ground/keyed_hash.h"
#include "ground/text.h"

namespace {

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

/// The line of the name; -1 when none.
int64_t find_by_name(const view_net_index& index, uint64_t& probes, uint64_t hash, std::string_view key) {
  std::size_t mask = index.by_name.size() - 1;
  for (std::size_t at = slot_of(hash, mask);; at = (at + 1) & mask) {
    ++probes;
    const view_net_index::slot& place = index.by_name[at];
    if (place.item == 0) return -1;
    if (place.tag == tag_of(hash) && text_iequal(view_net_index_line(index, place.item - 1).name.view(), key)) {
      return place.item - 1;
    }
  }
}

void insert_line(view_net_index& index, uint64_t hash, uint32_t line) {
  std::size_t mask = index.by_name.size() - 1;
  for (std::size_t at = slot_of(hash, mask);; at = (at + 1) & mask) {
    ++index.probes;
    if (index.by_name[at].item == 0) {
      index.by_name[at] = {line, tag_of(hash)};
      return;
    }
  }
}

// ---------------------------------------------------------------- the tree by location

constexpr int32_t no_parent = -1;

/// A location that equals itself: one with a NaN is never any pin's.
bool comparable(const point& location) { return location.x == location.x && location.y == location.y; }

/// The hash of a location under the run's key; +0.0 and -0.0 are one location.
uint64_t location_hash(const point& location) {
  const double xy[2] = {location.x == 0.0 ? 0.0 : location.x, location.y == 0.0 ? 0.0 : location.y};
  char bytes[sizeof xy];
  std::memcpy(bytes, xy, sizeof xy);
  return keyed_hash({bytes, sizeof bytes}, keyed_hash_run_key());
}

/// The hash of a part of a name (ignoring case) under its parent node.
uint64_t part_hash(int32_t parent, std::string_view part) {
  return memo_hash_mix(pad_name_hash(part), static_cast<uint32_t>(parent));
}

std::string_view node_part(const view_net_index& index, const view_net_index::place_node& node) {
  return view_net_index_line(index, node.line).name.view().substr(node.part_start, node.part_size);
}

/// The slot of the node that `same` accepts among those of the hash, or the free slot where it
/// belongs.
template <class Same>
std::size_t node_slot(const view_net_index& index, uint64_t& probes, uint64_t hash, Same same) {
  std::size_t mask = index.by_place.size() - 1;
  for (std::size_t at = slot_of(hash, mask);; at = (at + 1) & mask) {
    ++probes;
    const view_net_index::slot& place = index.by_place[at];
    if (place.item == 0) return at;
    if (place.tag == tag_of(hash) && same(index.place_nodes[place.item - 1])) return at;
  }
}

/// The node of the location; -1 when none.
int32_t find_location(const view_net_index& index, uint64_t& probes, const point& location,
                      std::size_t* free_slot = nullptr) {
  uint64_t hash = location_hash(location);
  std::size_t at = node_slot(index, probes, hash, [&](const view_net_index::place_node& node) {
    const point& there = view_net_index_line(index, node.line).location;
    return node.parent == no_parent && there.x == location.x && there.y == location.y;
  });
  if (free_slot != nullptr) *free_slot = at;
  return static_cast<int32_t>(index.by_place[at].item) - 1;
}

/// The node of the part under its parent; -1 when none.
int32_t find_part(const view_net_index& index, uint64_t& probes, int32_t parent, std::string_view part,
                  std::size_t* free_slot = nullptr) {
  uint64_t hash = part_hash(parent, part);
  std::size_t at = node_slot(index, probes, hash, [&](const view_net_index::place_node& node) {
    return node.parent == parent && text_iequal(node_part(index, node), part);
  });
  if (free_slot != nullptr) *free_slot = at;
  return static_cast<int32_t>(index.by_place[at].item) - 1;
}

int32_t add_node(view_net_index& index, std::size_t at, uint64_t hash, const view_net_index::place_node& node) {
  index.place_nodes.push_back(node);
  int32_t number = static_cast<int32_t>(index.place_nodes.size()) - 1;
  index.by_place[at] = {static_cast<uint32_t>(number + 1), tag_of(hash)};
  return number;
}

/// Puts the line's location and the parts of its name before each '-' in the tree. A node made
/// before keeps its line: lines come in file order, so that is the first of them.
void add_line_parts(view_net_index& index, uint32_t line) {
  const board_net_pin& pin = view_net_index_line(index, line);
  std::size_t at = 0;
  int32_t node = find_location(index, index.probes, pin.location, &at);
  if (node < 0) node = add_node(index, at, location_hash(pin.location), {no_parent, line, 0, 0});
  std::string_view name = pin.name.view();
  for (std::size_t start = 0, dash = name.find('-'); dash != std::string_view::npos;
       start = dash + 1, dash = name.find('-', start)) {
    std::string_view part = name.substr(start, dash - start);
    int32_t child = find_part(index, index.probes, node, part, &at);
    if (child < 0) {
      child = add_node(index, at, part_hash(node, part),
                       {node, line, static_cast<uint32_t>(start), static_cast<uint32_t>(part.size())});
    }
    node = child;
  }
}

}  // namespace

void view_net_index_build_places(view_net_index& index) {
  std::size_t nodes = 0;
  for (std::size_t line = 0; line < index.line_count; ++line) {
    if (!view_net_index_has_line(index, line)) continue;
    const board_net_pin& pin = view_net_index_line(index, line);
    if (index.line_taken[line] != 0 || !comparable(pin.location)) continue;
    std::string_view name = pin.name.view();
    nodes += 1 + static_cast<std::size_t>(std::count(name.begin(), name.end(), '-'));
  }
  index.by_place.assign(table_size_for(nodes), {});
  index.place_nodes.clear();
  index.place_nodes.reserve(nodes);
  for (std::size_t line = 0; line < index.line_count; ++line) {
    if (!view_net_index_has_line(index, line) || index.line_taken[line] != 0 ||
        !comparable(view_net_index_line(index, line).location)) {
      continue;
    }
    add_line_parts(index, static_cast<uint32_t>(line));
  }
}

void view_net_index_build(view_net_index& index, const neutral_design& design) {
  std::size_t count = design.board_net_pins.count;
  index.chunks.clear();
  for (const record_chunk<board_net_pin>* chunk = design.board_net_pins.head; chunk != nullptr; chunk = chunk->next) {
    index.chunks.push_back(chunk);
  }
  // A line is numbered by its place in its chunk: a chunk that is not full (where a stretch of
  // the file read beside the others ended) leaves numbers that are no line.
  index.line_count = index.chunks.size() * record_chunk<board_net_pin>::capacity;
  index.line_taken.assign(index.line_count, 0);
  index.by_place.clear();
  std::size_t size = table_size_for(count);
  index.by_name.assign(size, {});
  std::size_t mask = size - 1;
  // The table is filled a block at a time, each block's places fetched ahead.
  uint64_t hashes[view_net_block];
  for (std::size_t first = 0; first < index.line_count; first += view_net_block) {
    std::size_t end = std::min(first + view_net_block, index.line_count);
    while (end > first && !view_net_index_has_line(index, end - 1)) --end;
    for (std::size_t line = first; line < end; ++line) {
      hashes[line - first] = pad_name_hash(view_net_index_line(index, line).name.view());
      prefetch(&index.by_name[slot_of(hashes[line - first], mask)]);
    }
    for (std::size_t line = first; line < end; ++line) {
      // The first line of a name keeps its place: a later one of the same name is found there.
      if (find_by_name(index, index.probes, hashes[line - first], view_net_index_line(index, line).name.view()) < 0) {
        insert_line(index, hashes[line - first], static_cast<uint32_t>(line + 1));
      }
    }
  }
}

void view_net_index_find_block(view_net_index& index, view_net_lookup& lookup, const view_net_query* queries,
                               std::size_t count, int32_t* nets) {
  if (index.line_count == 0) {
    for (std::size_t i = 0; i < count; ++i) nets[i] = -1;
    return;
  }
  // The names "component-pin", side by side in one text that the lookup keeps: no name costs
  // an allocation of its own.
  std::string& keys = lookup.keys;
  keys.clear();
  std::size_t ends[view_net_block];
  for (std::size_t i = 0; i < count; ++i) {
    keys += queries[i].component;
    keys += '-';
    keys += queries[i].pin;
    ends[i] = keys.size();
  }
  auto key = [&](std::size_t i) {
    std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(keys).substr(begin, ends[i] - begin);
  };
  // Each step fetches what the next one reads for every pin of the block, so that the
  // processor waits for memory once a step rather than once a pin: the first place of each
  // name, the line it holds and the text of a long name.
  uint64_t hashes[view_net_block];
  std::size_t mask = index.by_name.size() - 1;
  for (std::size_t i = 0; i < count; ++i) {
    hashes[i] = pad_name_hash(key(i));
    prefetch(&index.by_name[slot_of(hashes[i], mask)]);
  }
  uint32_t firsts[view_net_block];
  for (std::size_t i = 0; i < count; ++i) {
    const view_net_index::slot& place = index.by_name[slot_of(hashes[i], mask)];
    firsts[i] = place.tag == tag_of(hashes[i]) ? place.item : 0;
    if (firsts[i] != 0) prefetch(&view_net_index_line(index, firsts[i] - 1));
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (firsts[i] == 0) continue;
    const board_net_pin& line = view_net_index_line(index, firsts[i] - 1);
    if (line.name.is_long()) prefetch(line.name.data());
  }
  for (std::size_t i = 0; i < count; ++i) {
    int64_t line = find_by_name(index, lookup.probes, hashes[i], key(i));
    nets[i] = line < 0 ? -1 : view_net_index_line(index, static_cast<std::size_t>(line)).net;
    // Lookups side by side may mark one line together: each store is whole.
    if (line >= 0) std::atomic_ref(index.line_taken[static_cast<std::size_t>(line)]).store(1, std::memory_order_relaxed);
  }
}

int32_t view_net_index_find_place(const view_net_index& index, view_net_lookup& lookup, const view_net_query& query) {
  if (index.line_count == 0 || index.by_place.empty()) return -1;
  // The location, then each part of the component's name in turn: the node reached stands for
  // the lines at the location named "component-...".
  int32_t node = find_location(index, lookup.probes, query.location);
  std::string_view component = query.component;
  for (std::size_t start = 0; node >= 0; start = component.find('-', start) + 1) {
    std::size_t dash = component.find('-', start);
    node = find_part(index, lookup.probes, node,
                     component.substr(start, dash == std::string_view::npos ? dash : dash - start));
    if (dash == std::string_view::npos) break;
  }
  return node < 0 ? -1 : view_net_index_line(index, index.place_nodes[static_cast<std::size_t>(node)].line).net;
}
