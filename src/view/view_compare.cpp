#include "view/view_compare.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "ground/keyed_hash.h"
#include "ground/ordered_work.h"
#include "ground/text.h"
#include "view/view_flat_table.h"
#include "view/view_pack.h"

namespace {

std::string_view name_of(const view_compare_names& table, std::size_t number) {
  std::size_t start = number == 0 ? 0 : table.ends[number - 1];
  return std::string_view(table.text).substr(start, table.ends[number] - start);
}

/// Doubles the table's slots, each number kept under its hash.
void grow_slots(view_compare_names& table, std::size_t wanted) {
  std::size_t size = table.slots.size();
  while (size < wanted) size *= 2;
  if (size == table.slots.size()) return;
  view_array<view_compare_names::slot> old(size);
  old.swap(table.slots);
  std::size_t mask = table.slots.size() - 1;
  for (const view_compare_names::slot& kept : old) {
    if (kept.number < 0) continue;
    std::size_t to = static_cast<std::size_t>(kept.hash) & mask;
    while (table.slots[to].number >= 0) to = (to + 1) & mask;
    table.slots[to] = kept;
  }
}

/// The number of a name whose hash is known: its own if the table has it, else the next one.
int32_t name_number(view_compare_names& table, std::string_view name, uint64_t hash) {
  std::size_t mask = table.slots.size() - 1;
  std::size_t at = static_cast<std::size_t>(hash) & mask;
  for (;; at = (at + 1) & mask) {
    const view_compare_names::slot& place = table.slots[at];
    if (place.number < 0) break;
    if (place.hash == hash && text_iequal(name_of(table, static_cast<std::size_t>(place.number)), name)) {
      return place.number;
    }
  }
  auto number = static_cast<int32_t>(table.ends.size());
  table.text += name;
  table.ends.push_back(table.text.size());
  table.slots[at] = {hash, number};
  if (2 * table.ends.size() > table.slots.size()) grow_slots(table, table.slots.size() * 2);
  return number;
}

/// Names hashed this far ahead of the one numbered, their slots fetched meanwhile: the table of
/// a large board is far larger than the processor's caches.
constexpr std::size_t names_ahead = 16;

/// Makes an empty table as large as the lists' names will make it, if each is a new name: a first
/// revision's names mostly are. Its slots, text and ends are then not grown (and copied) in steps.
void reserve_names(view_compare_names& table, std::initializer_list<const view_array<std::string_view>*> lists) {
  if (!table.ends.empty()) return;
  std::size_t count = 0;
  std::size_t bytes = 0;
  for (const view_array<std::string_view>* names : lists) {
    count += names->size();
    for (std::size_t i = 0; i < names->size(); ++i) bytes += (*names)[i].size();
  }
  table.text.reserve(bytes);
  table.ends.reserve(count);
  grow_slots(table, 2 * count + 2);
}

/// The name numbers of a board's names, each name looked up once whatever its terminals.
std::vector<int32_t> numbers_of(view_compare_names& table, const view_array<std::string_view>& names) {
  std::size_t count = names.size();
  std::vector<int32_t> numbers(count);
  const keyed_hash_key& key = keyed_hash_run_key();
  uint64_t hashes[names_ahead];
  auto fetch = [&](std::size_t i) {
    uint64_t hash = keyed_hash_folded(names[i], key);
    hashes[i % names_ahead] = hash;
    __builtin_prefetch(&table.slots[static_cast<std::size_t>(hash) & (table.slots.size() - 1)]);
  };
  for (std::size_t i = 0; i < count && i < names_ahead; ++i) fetch(i);
  for (std::size_t i = 0; i < count; ++i) {
    uint64_t hash = hashes[i % names_ahead];
    numbers[i] = name_number(table, names[i], hash);
    if (i + names_ahead < count) fetch(i + names_ahead);
  }
  return numbers;
}

uint64_t place_bits(double value) {
  if (value == 0) value = 0;  // the page keeps no zero's sign
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

using revision = view_compare_revision;

const int32_t* placement_of(const view_board& board, std::size_t terminal) {
  return &board.placement_ints[static_cast<std::size_t>(board.placement[terminal]) * placement_int_count];
}

bool same_shapes(const view_board& a, const int32_t* at_a, const view_board& b, const int32_t* at_b) {
  if (at_a[placement_shape_count] != at_b[placement_shape_count]) return false;
  for (int32_t k = 0; k < at_a[placement_shape_count]; ++k) {
    auto shape_a = static_cast<std::size_t>(at_a[placement_first_shape] + k);
    auto shape_b = static_cast<std::size_t>(at_b[placement_first_shape] + k);
    if (std::memcmp(&a.shape_reals[shape_a * shape_real_count], &b.shape_reals[shape_b * shape_real_count],
                    shape_real_count * sizeof(float)) != 0 ||
        std::memcmp(&a.shape_ints[shape_a * shape_int_count], &b.shape_ints[shape_b * shape_int_count],
                    shape_int_count * sizeof(int32_t)) != 0) {
      return false;
    }
  }
  return true;
}

/// The pairs of a part of the pairing by class: moved, changed, unchanged.
struct pair_tally {
  int64_t moved = 0;
  int64_t changed = 0;
  int64_t unchanged = 0;
};

/// Classifies a pair of an old and a new terminal.
void classify_pair(view_compare& result, pair_tally& tally, const revision& old_side, std::size_t o,
                   const revision& new_side, std::size_t n) {
  const view_board& a = *old_side.board;
  const view_board& b = *new_side.board;
  const int32_t* at_a = placement_of(a, o);
  const int32_t* at_b = placement_of(b, n);
  result.old_terminal[n] = static_cast<int32_t>(o);
  // Places compare bit for bit: a place that is no number stands where it stood.
  if (place_bits(old_side.coordinate(2 * o)) != place_bits(new_side.coordinate(2 * n)) ||
      place_bits(old_side.coordinate(2 * o + 1)) != place_bits(new_side.coordinate(2 * n + 1)) ||
      at_a[placement_rotation] != at_b[placement_rotation] || at_a[placement_side] != at_b[placement_side]) {
    result.classes[n] = compare_moved;
    ++tally.moved;
    return;
  }
  uint8_t changes = 0;
  if (old_side.pads[static_cast<std::size_t>(at_a[placement_pad])] !=
      new_side.pads[static_cast<std::size_t>(at_b[placement_pad])]) {
    changes |= compare_changed_pad;
  }
  if (!same_shapes(a, at_a, b, at_b)) changes |= compare_changed_shapes;
  if (std::memcmp(&a.placement_boxes[static_cast<std::size_t>(a.placement[o]) * 4],
                  &b.placement_boxes[static_cast<std::size_t>(b.placement[n]) * 4], 4 * sizeof(float)) != 0) {
    changes |= compare_changed_box;
  }
  const view_range& range_a = a.ranges[static_cast<std::size_t>(at_a[placement_range])];
  const view_range& range_b = b.ranges[static_cast<std::size_t>(at_b[placement_range])];
  if (range_a.first != range_b.first || range_a.last != range_b.last) changes |= compare_changed_layers;
  result.changes[n] = changes;
  result.classes[n] = changes != 0 ? compare_changed : compare_unchanged;
  ++(changes != 0 ? tally.changed : tally.unchanged);
}

/// A place of the grid of unpaired new vias: a net's number and a cell of its side.
struct cell_key {
  int32_t net = -1;
  int64_t x = 0;
  int64_t y = 0;
  bool operator==(const cell_key&) const = default;
};

struct cell_key_hash {
  std::size_t operator()(const cell_key& key) const {
    uint64_t hash = memo_hash_mix(memo_hash_mix(keyed_hash_run_key().k0, static_cast<uint32_t>(key.net)),
                                  static_cast<uint64_t>(key.x));
    return static_cast<std::size_t>(memo_hash_mix(hash, static_cast<uint64_t>(key.y)));
  }
};

/// The side of a net's cells, and the cell of a place; false for a place no cell holds.
bool cell_of(double x, double y, double side, int32_t net, cell_key& cell) {
  double cx = std::floor(x / side);
  double cy = std::floor(y / side);
  if (!(std::fabs(cx) < 1e15 && std::fabs(cy) < 1e15)) return false;
  cell = {net, static_cast<int64_t>(cx), static_cast<int64_t>(cy)};
  return true;
}

/// The larger side of an old via's covered box: how far it may have moved; 0 when it has none.
double via_reach(const view_board& board, std::size_t terminal) {
  const float* box = &board.placement_boxes[static_cast<std::size_t>(board.placement[terminal]) * 4];
  double reach = std::fmax(static_cast<double>(box[2]) - box[0], static_cast<double>(box[3]) - box[1]);
  return std::isfinite(reach) && reach > 0 ? reach : 0;
}

struct net_key_hash {
  std::size_t operator()(int32_t net) const {
    return static_cast<std::size_t>(memo_hash_mix(keyed_hash_run_key().k0, static_cast<uint32_t>(net)));
  }
};

/// Pairs the vias left unpaired that moved within their pad's size.
void pair_moved_vias(view_compare& result, const revision& old_side, const std::vector<int32_t>& old_vias,
                     view_array<uint8_t>& old_paired, const revision& new_side) {
  // Each net's cells are as large as the largest reach of its old vias: the nearest via within
  // a via's reach then lies in its cell or one of the eight around it. Only the nets of old vias
  // left unpaired have cells: a few, whatever the board's count of nets.
  view_flat_table<int32_t, double, net_key_hash> net_sides;
  for (int32_t o : old_vias) {
    int32_t net = old_side.net(static_cast<std::size_t>(o));
    if (net < 0) continue;
    double& side = view_flat_table_find_or_add(net_sides, net, 0.0).first[0];
    side = std::fmax(side, via_reach(*old_side.board, static_cast<std::size_t>(o)));
  }
  auto net_side = [&](int32_t net) {
    auto& place = view_flat_table_place(net_sides, net);
    return place.used ? place.value : 0.0;
  };
  // The unpaired new vias of those nets by cell, each cell's in file order (a chain through
  // `next` of their places in `vias`, from the first).
  struct cell_vias {
    int32_t first = -1;
    int32_t last = -1;
  };
  view_flat_table<cell_key, cell_vias, cell_key_hash> cells;
  std::vector<int32_t> vias;
  std::vector<int32_t> next;
  if (net_sides.used > 0) {
    for (std::size_t n = 0; n < result.classes.size(); ++n) {
      // A new terminal still of the added class has no pair yet.
      if (result.classes[n] != compare_added || new_side.board->component[n] >= 0) continue;
      int32_t net = new_side.net(n);
      double side = net < 0 ? 0.0 : net_side(net);
      if (side <= 0) continue;
      cell_key cell;
      if (!cell_of(new_side.coordinate(2 * n), new_side.coordinate(2 * n + 1), side, net, cell)) continue;
      auto [chain, known] = view_flat_table_find_or_add(cells, cell, cell_vias{});
      auto at = static_cast<int32_t>(vias.size());
      vias.push_back(static_cast<int32_t>(n));
      next.push_back(-1);
      if (chain->last >= 0) next[static_cast<std::size_t>(chain->last)] = at;
      if (chain->first < 0) chain->first = at;
      chain->last = at;
    }
  }
  for (int32_t o : old_vias) {
    auto old_at = static_cast<std::size_t>(o);
    int32_t net = old_side.net(old_at);
    double reach = via_reach(*old_side.board, old_at);
    double x = old_side.coordinate(2 * old_at);
    double y = old_side.coordinate(2 * old_at + 1);
    cell_key centre;
    int32_t best = -1;
    double best_distance = 0;
    if (net >= 0 && reach > 0 && cell_of(x, y, net_side(net), net, centre)) {
      int looked = 0;
      for (int64_t dx = -1; dx <= 1; ++dx) {
        for (int64_t dy = -1; dy <= 1; ++dy) {
          auto& place = view_flat_table_place(cells, cell_key{net, centre.x + dx, centre.y + dy});
          if (!place.used) continue;
          for (int32_t k = place.value.first; k >= 0 && looked < view_compare_via_candidates;
               k = next[static_cast<std::size_t>(k)]) {
            ++looked;
            int32_t n = vias[static_cast<std::size_t>(k)];
            if (result.classes[static_cast<std::size_t>(n)] != compare_added) continue;
            double distance = std::hypot(new_side.coordinate(2 * static_cast<std::size_t>(n)) - x,
                                         new_side.coordinate(2 * static_cast<std::size_t>(n) + 1) - y);
            if (!(distance <= reach)) continue;
            if (best < 0 || distance < best_distance || (distance == best_distance && n < best)) {
              best = n;
              best_distance = distance;
            }
          }
        }
      }
    }
    if (best < 0) continue;
    auto n = static_cast<std::size_t>(best);
    old_paired[old_at] = 1;
    result.old_terminal[n] = o;
    result.classes[n] = compare_moved;
    ++result.moved;
  }
}

/// Pairs the terminals of two sorted stretches of keys that are the same terminal, the k-th of a
/// name in one with the k-th in the other.
template <class Key, class Same, class Pair>
void pair_sorted(const Key* old_keys, std::size_t old_count, const Key* new_keys, std::size_t new_count, Same same,
                 Pair pair) {
  std::size_t o = 0;
  std::size_t n = 0;
  while (o < old_count && n < new_count) {
    if (same(old_keys[o], new_keys[n])) {
      pair(old_keys[o++].terminal, new_keys[n++].terminal);
    } else if (old_keys[o] < new_keys[n]) {
      ++o;
    } else {
      ++n;
    }
  }
}

/// Where a part of the pairing begins in the old and the new sorted keys.
struct pair_cut {
  std::size_t old_at = 0;
  std::size_t new_at = 0;
};

/// The cut nearest before the new key `at` that leaves each name whole on one side of it: the
/// first key of that name in the new list and in the old one.
template <class Key, class Before>
pair_cut cut_at_name(const view_array<Key>& old_keys, const view_array<Key>& new_keys, std::size_t at,
                     Before name_before) {
  if (at >= new_keys.size()) return {old_keys.size(), new_keys.size()};
  const Key& name = new_keys[at];
  auto first = [&](const view_array<Key>& keys) {
    return static_cast<std::size_t>(std::lower_bound(keys.begin(), keys.end(), name, name_before) - keys.begin());
  };
  return {first(old_keys), first(new_keys)};
}

/// Pairs the terminals of the same name (a pin's component and name, a via's net and place) and
/// classifies each pair, in `parts` parts done side by side on up to `threads` threads. A part
/// takes a stretch of the pins and one of the vias, every key of a name in one part, so that the
/// k-th of a name in the old revision pairs with the k-th in the new one as in one pass.
void pair_by_name(view_compare& result, const revision& old_side, view_array<uint8_t>& old_paired,
                  const revision& new_side, std::size_t parts, int threads) {
  auto pin_before = [](const view_compare_pin& a, const view_compare_pin& b) {
    return a.owner != b.owner ? a.owner < b.owner : a.pin < b.pin;
  };
  auto via_before = [](const view_compare_via& a, const view_compare_via& b) {
    if (a.net != b.net) return a.net < b.net;
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  };
  // Parts of about as many new terminals each, the pins then the vias.
  std::size_t new_pins = new_side.pins.size();
  std::size_t total = new_pins + new_side.vias.size();
  parts = std::max<std::size_t>(1, std::min(parts, total));
  std::vector<pair_cut> pin_cuts(parts + 1);
  std::vector<pair_cut> via_cuts(parts + 1);
  for (std::size_t k = 1; k <= parts; ++k) {
    std::size_t at = k == parts ? total : total / parts * k + total % parts * k / parts;
    pin_cuts[k] = cut_at_name(old_side.pins, new_side.pins, at, pin_before);
    via_cuts[k] = at <= new_pins ? pair_cut{} : cut_at_name(old_side.vias, new_side.vias, at - new_pins, via_before);
  }
  std::vector<pair_tally> tallies(parts);
  ordered_work_run<int>(
      parts, threads, parts,
      [&](int&, std::size_t part, bool) {
        pair_tally& tally = tallies[part];
        auto pair = [&](int32_t o, int32_t n) {
          old_paired[static_cast<std::size_t>(o)] = 1;
          classify_pair(result, tally, old_side, static_cast<std::size_t>(o), new_side, static_cast<std::size_t>(n));
        };
        const pair_cut& pins_from = pin_cuts[part];
        const pair_cut& pins_to = pin_cuts[part + 1];
        pair_sorted(
            old_side.pins.data() + pins_from.old_at, pins_to.old_at - pins_from.old_at,
            new_side.pins.data() + pins_from.new_at, pins_to.new_at - pins_from.new_at,
            [](const view_compare_pin& a, const view_compare_pin& b) { return a.same_pin(b); }, pair);
        const pair_cut& vias_from = via_cuts[part];
        const pair_cut& vias_to = via_cuts[part + 1];
        pair_sorted(
            old_side.vias.data() + vias_from.old_at, vias_to.old_at - vias_from.old_at,
            new_side.vias.data() + vias_from.new_at, vias_to.new_at - vias_from.new_at,
            [](const view_compare_via& a, const view_compare_via& b) { return a.same_via(b); }, pair);
      },
      [](std::size_t) {});
  for (const pair_tally& tally : tallies) {
    result.moved += tally.moved;
    result.changed += tally.changed;
    result.unchanged += tally.unchanged;
  }
}

}  // namespace

void view_compare_name(view_compare_revision& side, const view_board& board, view_compare_numbering& numbering) {
  side = view_compare_revision{};
  side.board = &board;
  reserve_names(numbering.owners, {&board.components, &board.nets});
  reserve_names(numbering.pins, {&board.pin_names});
  reserve_names(numbering.pads, {&board.pads});
  side.components = numbers_of(numbering.owners, board.components);
  side.pin_names = numbers_of(numbering.pins, board.pin_names);
  side.net_names = numbers_of(numbering.owners, board.nets);
  side.pads = numbers_of(numbering.pads, board.pads);
}

std::string_view view_compare_name_text(const view_compare_names& table, int32_t number) {
  if (number < 0 || static_cast<std::size_t>(number) >= table.ends.size()) return {};
  return name_of(table, static_cast<std::size_t>(number));
}

void view_compare_read(view_compare_revision& side) {
  const view_board& board = *side.board;
  // The locations stay as the integers of their step, a third of the room of the doubles: every
  // byte read here is a fresh one.
  const view_packed_locations& locations = board.locations;
  if (locations.decimals >= 0) {
    // The varints of view_pack_varint_into, x to x and y to y, read into memory the system may
    // back with huge pages.
    side.scaled_xy.resize(locations.count);
    view_unpack_varints_into(locations.varints.data(), locations.varints.size(), locations.count, 2,
                             side.scaled_xy.data());
    side.scale = view_pack_scales[locations.decimals];
  } else {
    side.xy.assign(locations.doubles.begin(), locations.doubles.end());
    side.scale = 0;
  }
  const std::vector<int32_t>& component_numbers = side.components;
  const std::vector<int32_t>& pin_numbers = side.pin_names;
  std::size_t count = view_board_size(board);
  // Each list as long as it will be: grown by doubling, a board's lists would take up to twice
  // their size while the comparison's memory is at its peak.
  std::size_t pins = 0;
  for (std::size_t i = 0; i < count; ++i) pins += board.component[i] >= 0;
  side.pins.reserve(pins);
  side.vias.reserve(count - pins);
  for (std::size_t i = 0; i < count; ++i) {
    auto terminal = static_cast<int32_t>(i);
    if (board.component[i] >= 0) {
      auto owner = static_cast<uint32_t>(component_numbers[static_cast<std::size_t>(board.component[i])]);
      auto pin = static_cast<uint32_t>(pin_numbers[static_cast<std::size_t>(board.pin_name[i])]);
      side.pins.push_back({owner, pin, terminal});
    } else {
      side.vias.push_back({side.net(i), place_bits(side.coordinate(2 * i)), place_bits(side.coordinate(2 * i + 1)),
                           terminal});
    }
  }
  std::sort(side.pins.begin(), side.pins.end());
  std::sort(side.vias.begin(), side.vias.end());
}

void view_compare_boards(view_compare& result, const view_compare_revision& old_side,
                         const view_compare_revision& new_side, int threads) {
  const view_board& old_board = *old_side.board;
  const view_board& new_board = *new_side.board;
  std::size_t old_count = view_board_size(old_board);
  std::size_t new_count = view_board_size(new_board);
  result = view_compare{};
  result.classes.assign(new_count, compare_added);
  result.changes.assign(new_count, 0);
  result.old_terminal.assign(new_count, -1);

  // A new terminal is paired once its class is no longer compare_added; an old one, here.
  view_array<uint8_t> old_paired(old_count, 0);
  pair_by_name(result, old_side, old_paired, new_side, static_cast<std::size_t>(std::max(threads, 1)), threads);
  std::vector<int32_t> old_vias;
  for (std::size_t o = 0; o < old_count; ++o) {
    if (old_paired[o] == 0 && old_board.component[o] < 0) old_vias.push_back(static_cast<int32_t>(o));
  }
  pair_moved_vias(result, old_side, old_vias, old_paired, new_side);
  // What is left unpaired went or came; the removed in file order.
  for (std::size_t o = 0; o < old_count; ++o) {
    if (old_paired[o] == 0) result.removed.push_back(static_cast<int32_t>(o));
  }
  for (std::size_t n = 0; n < new_count; ++n) result.added += result.classes[n] == compare_added;
}

std::string view_compare_summary(const view_compare& result) {
  return std::to_string(result.added) + " added, " + std::to_string(result.removed.size()) + " removed, " +
         std::to_string(result.moved) + " moved, " + std::to_string(result.changed) + " changed, " +
         std::to_string(result.unchanged) + " unchanged";
}
