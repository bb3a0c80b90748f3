// Which net a component pin belongs to. The design holds that only through the net's N_PIN
// lines, whose first field names the pin as "component-pin" and whose location is the pin's.
// A pin's net is the net of the N_PIN line of that name (ignoring case); failing that, of an
// N_PIN line at the pin's very location whose name begins with "component-" (names of pins
// with blanks or quotes are often written with those changed).
//
// A board has about as many N_PIN lines as pins, so the lines are found through a hash table,
// and pins are looked up a block at a time: the places of a whole block are fetched from
// memory together instead of one after the other. The table by location is made after the
// lookups by name, only when a pin was not found by name, and holds only the lines that no pin
// found by name. It is a tree
// of the names' parts: under each location, the parts of the names up to each '-', each part
// once under the parts before it. Many lines at one location, or names of many parts, then
// cost one step per part of a name, not one per line at that location.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "neutral/design.h"
#include "view/view_array.h"

/// The N_PIN lines of a design, found by name and by location.
struct view_net_index {
  /// A place of a table: the number of its line (or node) plus one (0: free) and the high half
  /// of its hash.
  struct slot {
    uint32_t item = 0;
    uint32_t tag = 0;
  };
  /// A node of the tree by location: a location (no parent), or under its parent the next part
  /// of the names, up to a '-'. It stands for the lines at its location whose names begin with
  /// the parts of its path, each followed by '-'; `line` is the first of them in file order.
  struct place_node {
    int32_t parent = -1;
    uint32_t line = 0;
    uint32_t part_start = 0;  ///< where the part begins in the name of `line`
    uint32_t part_size = 0;
  };
  /// The chunks of the design's board_net_pins: line n is record n % 256 of chunk n / 256, so
  /// that the lines' numbers follow the file's order; a chunk that is not full leaves numbers
  /// that are no line (view_net_index_has_line).
  std::vector<const record_chunk<board_net_pin>*> chunks;
  std::size_t line_count = 0;       ///< the numbers of lines are below it
  view_array<slot> by_name;          ///< open addressing, a power of two long, at most 3/4 full
  view_array<uint8_t> line_taken;    ///< per line: a pin was found by its name
  view_array<slot> by_place;         ///< nodes; made on the first pin not found by name
  std::vector<place_node> place_nodes;
  uint64_t probes = 0;  ///< places of the tables visited so far, lookups by name aside: the work
};

/// What one thread's lookups by name keep for themselves.
struct view_net_lookup {
  std::string keys;     ///< the names looked up, kept for their room
  uint64_t probes = 0;  ///< places of the table visited: the work, which grows with the board
};

/// One pin to look up: its component's name, its own name and its location.
struct view_net_query {
  std::string_view component;
  std::string_view pin;
  point location;
};

/// Pins looked up together by view_net_index_find_block.
constexpr std::size_t view_net_block = 64;

/// The N_PIN line of that number.
inline const board_net_pin& view_net_index_line(const view_net_index& index, std::size_t line) {
  constexpr std::size_t capacity = record_chunk<board_net_pin>::capacity;
  static_assert((capacity & (capacity - 1)) == 0);
  return *index.chunks[line / capacity]->record_at(static_cast<int32_t>(line % capacity));
}

/// True if a line has that number (below line_count).
inline bool view_net_index_has_line(const view_net_index& index, std::size_t line) {
  constexpr std::size_t capacity = record_chunk<board_net_pin>::capacity;
  return static_cast<int32_t>(line % capacity) < index.chunks[line / capacity]->count;
}

/// Indexes every N_PIN line of a design read for the board (its board_net_pins); nets are
/// numbered from 0 in file order. Of lines of
/// one name the first wins; of lines at one location, the first whose name fits the component.
void view_net_index_build(view_net_index& index, const neutral_design& design);
/// The number of the net that holds each pin by name (-1 when no line has its name) into
/// `nets`; at most view_net_block pins. Marks the lines found. Threads may look up side by side,
/// each with a lookup of its own.
void view_net_index_find_block(view_net_index& index, view_net_lookup& lookup, const view_net_query* queries,
                               std::size_t count, int32_t* nets);
/// Makes the table by location of the lines that no pin took by name: call it once every pin
/// has been looked up by name, before the lookups by place.
void view_net_index_build_places(view_net_index& index);
/// The number of the net of a pin that no line names, by its location; -1 when none. Of the
/// lines at its location whose names begin with "component-", the first in file order wins.
/// Threads may look up side by side, each with a lookup of its own.
int32_t view_net_index_find_place(const view_net_index& index, view_net_lookup& lookup, const view_net_query& query);
