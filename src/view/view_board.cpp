#include "view/view_board.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "ground/keyed_hash.h"
#include "ground/ordered_work.h"
#include "terminals/artwork_terminal_file.h"
#include "terminals/terminal_walk.h"
#include "view/view_flat_table.h"
#include "view/view_nets.h"
#include "view/view_progress.h"

namespace {

/// What makes two terminals' placements alike: the pad, its turn and side, and the layer range
/// over which its shapes were taken.
struct placement_key {
  const pad* entry = nullptr;
  int32_t rotation = 0;
  int32_t side = 0;
  int32_t first_layer = 0;
  int32_t last_layer = 0;
  bool operator==(const placement_key&) const = default;
};

uint64_t placement_key_hash(const placement_key& key) {
  uint64_t hash = reinterpret_cast<std::uintptr_t>(key.entry) * 0x9E3779B97F4A7C15ull;
  for (int32_t value : {key.rotation, key.side, key.first_layer, key.last_layer}) {
    hash = (hash ^ static_cast<uint32_t>(value)) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 29;
  }
  return hash;
}

struct placement_key_hasher {
  std::size_t operator()(const placement_key& key) const { return static_cast<std::size_t>(placement_key_hash(key)); }
};

/// A pad and a layer range over which its shapes are taken.
struct shape_block_key {
  const pad* entry = nullptr;
  int32_t first_layer = 0;
  int32_t last_layer = 0;
  bool operator==(const shape_block_key&) const = default;
};

struct shape_block_key_hash {
  std::size_t operator()(const shape_block_key& key) const {
    return static_cast<std::size_t>(placement_key_hash({key.entry, 0, 0, key.first_layer, key.last_layer}));
  }
};

/// A pin name with its hash, worked out where its terminal was computed. Pin names come from
/// the input: a hash anyone could predict would let a board put all its names on one run of
/// the table.
struct hashed_name {
  std::string_view text;
  uint64_t hash = 0;
  bool operator==(const hashed_name& other) const { return text == other.text; }
};

uint64_t pin_name_hash(std::string_view name) { return keyed_hash(name, keyed_hash_run_key()); }

struct hashed_name_hash {
  std::size_t operator()(const hashed_name& name) const { return static_cast<std::size_t>(name.hash); }
};

struct pad_hash {
  std::size_t operator()(const pad* entry) const { return static_cast<std::size_t>(placement_key_hash({entry})); }
};

/// The tables that give names and placements their numbers while the terminals are packed.
struct view_numbering {
  /// Placement key -> placement number: a board has a hundred thousand placements and a
  /// million terminals looking them up.
  view_flat_table<placement_key, int32_t, placement_key_hasher> placements;
  view_flat_table<const pad*, int32_t, pad_hash> pads;
  /// Pin name -> its number; the key views the name of the first pin of that name, which
  /// lives as long as the design.
  view_flat_table<hashed_name, int32_t, hashed_name_hash> pin_names;
  std::unordered_map<uint64_t, int32_t> ranges;  ///< first and last layer -> range number
  /// A pad's shapes over a layer range -> their first shape and count in the shape arrays: a
  /// board has a hundred thousand placements, each asking for its block once.
  view_flat_table<shape_block_key, std::pair<int32_t, int32_t>, shape_block_key_hash> shape_blocks;
  const comp* last_part = nullptr;
  const net* last_wire = nullptr;  ///< the net of the last via, and its number
  int32_t last_wire_number = -1;
  const net* first_wire = nullptr;
  /// The net of each pin the walk takes, by its pin_number; -1 when none was found.
  std::vector<int32_t> pin_nets;
};

/// Terminals taken from the walk at a time when it is not cut.
constexpr std::size_t terminal_block = 256;

float narrow(double value) { return static_cast<float>(value); }

int32_t range_number(view_board& view, view_numbering& numbers, const terminal& item) {
  bool through = pad_type_is_through(item.entry->pad_type);
  // The range as the file writes it.
  int32_t first = through ? -1 : item.first_layer;
  int32_t last = through ? -1 : item.last_layer;
  uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(first)) << 32 | static_cast<uint32_t>(last);
  auto [found, added] = numbers.ranges.try_emplace(key, static_cast<int32_t>(view.ranges.size()));
  if (added) {
    view.ranges.push_back({first, last, view_range_classify(through, first, last, view.stack_top, view.stack_bottom)});
  }
  return found->second;
}

/// The pad's shapes whose layers lie in [first_layer, last_layer], each pad and range once.
std::pair<int32_t, int32_t> shape_block(view_board& view, view_numbering& numbers, const pad& entry,
                                        int32_t first_layer, int32_t last_layer) {
  shape_block_key key{&entry, first_layer, last_layer};
  auto [found, known] = view_flat_table_find_or_add(numbers.shape_blocks, key, std::pair<int32_t, int32_t>{});
  if (known) return *found;
  int32_t first = static_cast<int32_t>(view.shape_ints.size() / shape_int_count);
  int32_t count = 0;
  for (const pad_shape* shape = entry.shapes.head; shape != nullptr; shape = shape->next) {
    if (shape->layer < first_layer || shape->layer > last_layer) continue;
    view.shape_reals.insert(view.shape_reals.end(), {narrow(shape->offset.x), narrow(shape->offset.y),
                                                     narrow(shape->width), narrow(shape->height)});
    view.shape_ints.insert(view.shape_ints.end(), {shape->shape_kind, shape->layer});
    ++count;
  }
  *found = {first, count};
  return *found;
}

/// Adds a placement: its pad, range, turn and side, the pad's shapes that its covered box was
/// taken from, and that box around the location.
int32_t add_placement(view_board& view, view_numbering& numbers, const terminal& item) {
  int32_t number = static_cast<int32_t>(view.placement_ints.size() / placement_int_count);
  // A pin on a side other than 1 or 2 takes no shape, as it takes no extent.
  bool takes_shapes = item.via != nullptr || item.side == 1 || item.side == 2;
  std::pair<int32_t, int32_t> shapes{0, 0};
  if (takes_shapes) shapes = shape_block(view, numbers, *item.entry, item.first_layer, item.last_layer);
  view.placement_ints.insert(view.placement_ints.end(), {view_flat_table_place(numbers.pads, item.entry).value, range_number(view, numbers, item),
                                                         item.rotation, item.side, shapes.first, shapes.second});
  view.placement_boxes.insert(view.placement_boxes.end(),
                              {narrow(item.min.x - item.location.x), narrow(item.min.y - item.location.y),
                               narrow(item.max.x - item.location.x), narrow(item.max.y - item.location.y)});
  return number;
}

placement_key placement_key_of(const terminal& item) {
  return {item.entry, item.rotation, item.side, item.first_layer, item.last_layer};
}

/// The number of a via's net: vias come net by net in file order, so the count goes on from
/// the last via's net.
int32_t net_number(view_numbering& numbers, const net* wire) {
  if (wire == numbers.last_wire) return numbers.last_wire_number;
  const net* at = numbers.last_wire != nullptr ? numbers.last_wire : numbers.first_wire;
  int32_t number = numbers.last_wire != nullptr ? numbers.last_wire_number : 0;
  while (at != nullptr && at != wire) {
    at = at->next;
    ++number;
  }
  numbers.last_wire = wire;
  numbers.last_wire_number = at != nullptr ? number : -1;
  return numbers.last_wire_number;
}

/// What the thread that adds the terminals needs of one: it reads a few dozen bytes a
/// terminal that another thread wrote, not the whole terminal.
struct piece_terminal {
  point location;
  uint32_t placement = 0;  ///< among the piece's
  uint32_t name = 0;       ///< a pin's, among the piece's
  int32_t net = -1;        ///< a pin's; a via's is counted as it is added, from its net
  bool pin = false;
  const void* owner = nullptr;  ///< a pin's component, or a via's net
};

/// The bounds of a run of terminals, as the board's grow one terminal at a time (std::min and
/// std::max, so that a NaN is passed over after a number and kept before any): the first box
/// as it is, and the smallest and largest of the others' ends with their NaNs passed over
/// (NaN while none was a number).
struct piece_bounds {
  point first_min, first_max;
  point rest_min, rest_max;
};

/// The terminals of a stretch of the walk, each pad of unknown kind that left out a pin or via
/// among them, in the walk's order, and the numbers the terminals take among themselves: the
/// distinct placements and pin names of a stretch are a few dozen, each looked up in the
/// board's tables once (by the thread that adds the terminals, which all others wait for)
/// instead of once a terminal.
struct terminal_piece {
  std::vector<piece_terminal> items;
  std::vector<pad*> unknown_pads;
  std::vector<terminal> placements;  ///< the first terminal of each placement of the piece
  std::vector<hashed_name> names;    ///< the piece's distinct pin names, in order of first use
  piece_bounds bounds;
  std::vector<int32_t> board_placement;  ///< per placement of the piece, its number on the board
  std::vector<int32_t> board_name;       ///< per name of the piece, its number on the board
};

/// A table that numbers the distinct keys of a piece from 0 in order of first use: a place
/// holds a number plus one (0: free), and the table keeps each number's hash, to clear its
/// place for the next piece and to place it again when the table grows.
struct piece_table {
  std::vector<uint32_t> places = std::vector<uint32_t>(256, 0);
  std::vector<uint64_t> hashes;  ///< of each number
};

std::size_t piece_table_place(const piece_table& table, uint64_t hash) {
  return static_cast<std::size_t>(hash) & (table.places.size() - 1);
}

void piece_table_clear(piece_table& table) {
  std::size_t mask = table.places.size() - 1;
  for (uint64_t hash : table.hashes) {
    for (std::size_t at = piece_table_place(table, hash); table.places[at] != 0; at = (at + 1) & mask) {
      table.places[at] = 0;
    }
  }
  table.hashes.clear();
}

/// The number of the key that `same(number)` accepts among those of the hash; when none, the
/// key is numbered next. The table grows to stay at most half full.
template <class Same>
uint32_t piece_table_number(piece_table& table, uint64_t hash, Same same) {
  std::size_t mask = table.places.size() - 1;
  std::size_t at = piece_table_place(table, hash);
  for (; table.places[at] != 0; at = (at + 1) & mask) {
    if (same(table.places[at] - 1)) return table.places[at] - 1;
  }
  auto next = static_cast<uint32_t>(table.hashes.size());
  table.places[at] = next + 1;
  table.hashes.push_back(hash);
  if (2 * table.hashes.size() > table.places.size()) {
    std::vector<uint64_t> hashes = table.hashes;
    piece_table_clear(table);
    table.places.assign(2 * table.places.size(), 0);
    mask = table.places.size() - 1;
    for (std::size_t number = 0; number < hashes.size(); ++number) {
      std::size_t place = piece_table_place(table, hashes[number]);
      while (table.places[place] != 0) place = (place + 1) & mask;
      table.places[place] = static_cast<uint32_t>(number + 1);
    }
    table.hashes = std::move(hashes);
  }
  return next;
}

/// What a thread keeps from one piece to the next: its walk and its tables.
struct piece_walk : terminal_stretch_walk {
  piece_table placements;
  piece_table names;
};

constexpr double no_bound = std::numeric_limits<double>::quiet_NaN();

/// Starts the piece afresh for a thread.
void piece_start(piece_walk& own, terminal_piece& piece) {
  piece_table_clear(own.placements);
  piece_table_clear(own.names);
  piece.items.clear();
  piece.placements.clear();
  piece.names.clear();
  piece.bounds.rest_min = {no_bound, no_bound};
  piece.bounds.rest_max = {no_bound, no_bound};
}

/// The smaller of a bound and a value: the value when it is smaller or the bound is NaN.
double rest_low(double bound, double value) { return value < bound || bound != bound ? value : bound; }
double rest_high(double bound, double value) { return bound < value || bound != bound ? value : bound; }

/// Adds a terminal to the piece: its placement and name numbered among the piece's, its net if
/// it is a pin, its box to the piece's bounds.
void piece_add(piece_walk& own, terminal_piece& piece, const terminal& item, const std::vector<int32_t>& pin_nets) {
  placement_key key = placement_key_of(item);
  uint32_t placement = piece_table_number(own.placements, placement_key_hash(key), [&](uint32_t known) {
    return placement_key_of(piece.placements[known]) == key;
  });
  if (placement == piece.placements.size()) piece.placements.push_back(item);
  piece_terminal added{item.location, placement};
  if (item.part != nullptr) {
    hashed_name name{item.name, pin_name_hash(item.name)};
    added.name = piece_table_number(own.names, name.hash, [&](uint32_t known) { return piece.names[known] == name; });
    if (added.name == piece.names.size()) piece.names.push_back(name);
    added.net = pin_nets[static_cast<std::size_t>(item.pin_number)];
    added.pin = true;
    added.owner = item.part;
  } else {
    added.owner = item.wire;
  }
  // The box, and the location with it: a pad's shapes may lie off the location.
  point min{std::min(item.min.x, item.location.x), std::min(item.min.y, item.location.y)};
  point max{std::max(item.max.x, item.location.x), std::max(item.max.y, item.location.y)};
  piece_bounds& bounds = piece.bounds;
  if (piece.items.empty()) {
    bounds.first_min = min;
    bounds.first_max = max;
  } else {
    bounds.rest_min = {rest_low(bounds.rest_min.x, min.x), rest_low(bounds.rest_min.y, min.y)};
    bounds.rest_max = {rest_high(bounds.rest_max.x, max.x), rest_high(bounds.rest_max.y, max.y)};
  }
  piece.items.push_back(added);
}

/// Grows the board's bounds by a box or a piece's other ends, as std::min and std::max do.
void grow_bounds(extent& bounds, const point& min, const point& max) {
  bounds.min = {std::min(bounds.min.x, min.x), std::min(bounds.min.y, min.y)};
  bounds.max = {std::max(bounds.max.x, max.x), std::max(bounds.max.y, max.y)};
}

/// The board's numbers of the piece's placements and names, each new one added in order of
/// first use. The places of all are fetched together before any is looked up.
void number_piece_on_board(view_board& view, view_numbering& numbers, terminal_piece& piece) {
  piece.board_placement.resize(piece.placements.size());
  for (const terminal& item : piece.placements) view_flat_table_prefetch(numbers.placements, placement_key_of(item));
  for (std::size_t k = 0; k < piece.placements.size(); ++k) {
    const terminal& item = piece.placements[k];
    placement_key key = placement_key_of(item);
    auto& place = view_flat_table_place(numbers.placements, key);
    int32_t number = place.value;
    if (!place.used) {
      number = add_placement(view, numbers, item);
      view_flat_table_find_or_add(numbers.placements, key, number);
    }
    piece.board_placement[k] = number;
  }
  piece.board_name.resize(piece.names.size());
  for (const hashed_name& name : piece.names) view_flat_table_prefetch(numbers.pin_names, name);
  for (std::size_t k = 0; k < piece.names.size(); ++k) {
    auto [found, known] =
        view_flat_table_find_or_add(numbers.pin_names, piece.names[k], static_cast<int32_t>(view.pin_names.size()));
    if (!known) view.pin_names.emplace_back(piece.names[k].text);
    piece.board_name[k] = *found;
  }
}

/// Adds the piece's terminals to the board's columns, in order.
void add_piece(view_board& view, view_numbering& numbers, terminal_piece& piece, view_progress& progress,
               int64_t& done) {
  if (piece.items.empty()) return;
  number_piece_on_board(view, numbers, piece);
  const piece_bounds& bounds = piece.bounds;
  if (view_board_size(view) == 0) {
    view.bounds = {bounds.first_min, bounds.first_max};
  } else {
    grow_bounds(view.bounds, bounds.first_min, bounds.first_max);
  }
  grow_bounds(view.bounds, bounds.rest_min, bounds.rest_max);
  for (const piece_terminal& item : piece.items) {
    view_pack_location_add(view.locations, item.location.x, item.location.y);
    view.placement.push_back(piece.board_placement[item.placement]);
    if (item.pin) {
      const auto* part = static_cast<const comp*>(item.owner);
      if (part != numbers.last_part) {
        view.components.emplace_back(part->name.view());
        numbers.last_part = part;
      }
      view.component.push_back(static_cast<int32_t>(view.components.size()) - 1);
      view.pin_name.push_back(piece.board_name[item.name]);
      view.net.push_back(item.net);
      if (item.net >= 0) ++view.counts.pins_with_net;
      ++view.counts.pin_terminals;
    } else {
      view.component.push_back(-1);
      view.pin_name.push_back(-1);
      view.net.push_back(net_number(numbers, static_cast<const net*>(item.owner)));
      ++view.counts.via_terminals;
    }
    view_progress_step(progress, ++done);
  }
}

}  // namespace

void view_board_stack(const artwork_layer_list& layers, int32_t& top, int32_t& bottom) {
  top = -1;
  bottom = -1;
  for (const artwork_layer* layer = layers.head; layer != nullptr; layer = layer->next) {
    if (layer->physical_index < 0 || !artwork_layer_qualifies(*layer)) continue;
    if (top < 0 || layer->physical_index < top) top = layer->physical_index;
    if (bottom < 0 || layer->physical_index > bottom) bottom = layer->physical_index;
  }
}

namespace {

void collect_layers(view_board& view, const conversion& board) {
  for (const physical_layer* layer = board.physical_layers.head; layer != nullptr; layer = layer->next) {
    view.physical_layers.push_back({layer->index, layer->name});
  }
  for (const artwork_layer* layer = board.artwork_layers.head; layer != nullptr; layer = layer->next) {
    if (!artwork_layer_qualifies(*layer)) continue;
    view_artwork_layer shown{layer->number, "", layer->physical_index};
    for (const string_list_node* name = layer->names.head; name != nullptr; name = name->next) {
      if (!shown.names.empty()) shown.names += ", ";
      shown.names += name->text;
    }
    view.artwork_layers.push_back(std::move(shown));
  }
  view_board_stack(board.artwork_layers, view.stack_top, view.stack_bottom);
}

void collect_names(view_board& view, view_numbering& numbers, const neutral_design& design) {
  view.pads.reserve(static_cast<std::size_t>(design.pads.count));
  view.pad_types.reserve(static_cast<std::size_t>(design.pads.count));
  view.pad_drills.reserve(static_cast<std::size_t>(design.pads.count));
  view.nets.reserve(static_cast<std::size_t>(design.nets.count));
  view.components.reserve(static_cast<std::size_t>(design.comps.count));
  for (const pad* entry = design.pads.head; entry != nullptr; entry = entry->next) {
    view_flat_table_find_or_add(numbers.pads, static_cast<const pad*>(entry), static_cast<int32_t>(view.pads.size()));
    view.pads.emplace_back(entry->name.view());
    view.pad_types.push_back(entry->pad_type);
    view.pad_drills.push_back(entry->pad_value);
  }
  for (const net* wire = design.nets.head; wire != nullptr; wire = wire->next) {
    view.nets.emplace_back(wire->name.view());
    view.counts.vias += wire->vias.count;
  }
  for (const comp* part = design.comps.head; part != nullptr; part = part->next) {
    ++view.counts.components;
    if (part->placed) {
      view.counts.pins += part->pins.count + part->terminal_pin_count;
    } else {
      ++view.counts.unplaced_components;
    }
  }
  numbers.first_wire = design.nets.head;
}

/// A thread's walk over its stretches of pins, and its lookups of their nets.
struct stretch_walk : terminal_stretch_walk {
  view_net_lookup lookup;
};

/// The stretch of that number, or none when the walk is not cut (and is taken as one stretch).
const terminal_walk_stretch* stretch_at(const std::vector<terminal_walk_stretch>& stretches, std::size_t stretch) {
  return stretches.empty() ? nullptr : &stretches[stretch];
}

/// Terminals computed (or pins looked up) at a time by a thread: a few hundred, so that they
/// are still in the processor's cache when another adds them.
constexpr int stretch_chunks = 1;

/// The pins of a stretch that no N_PIN line names, to be looked up by place.
struct unnamed_pins_piece {
  std::vector<view_net_query> queries;
  std::vector<std::size_t> pins;  ///< the number of each
};

/// Looks up the nets of the pins of the thread's walk by name, a block at a time, into `nets`
/// by the pins' numbers.
void find_piece_nets(stretch_walk& own, view_net_index& index, std::vector<int32_t>& nets,
                     unnamed_pins_piece& unnamed) {
  view_net_query queries[view_net_block];
  std::size_t asked[view_net_block];  ///< the pin of each query
  int32_t found[view_net_block];
  terminal_walk::ahead_item pin;
  int64_t number = 0;
  for (bool more = true; more;) {
    std::size_t count = 0;
    while (count < view_net_block && (more = terminal_walk_next_pin(own.walk, pin, number))) {
      // A pin without its component (a design read only for its terminals) has no net.
      if (pin.part == nullptr || static_cast<std::size_t>(number) >= nets.size()) continue;
      asked[count] = static_cast<std::size_t>(number);
      queries[count++] = {pin.part->name.view(), pin.name, pin.location};
    }
    view_net_index_find_block(index, own.lookup, queries, count, found);
    for (std::size_t i = 0; i < count; ++i) {
      nets[asked[i]] = found[i];
      if (found[i] >= 0) continue;
      unnamed.queries.push_back(queries[i]);
      unnamed.pins.push_back(asked[i]);
    }
  }
}

/// The net of every pin the walk takes, by the order it takes them in: by name a block at a
/// time, the stretches of the walk that hold pins side by side on up to `threads` threads (none:
/// the walk whole), then, once every pin was looked up by name, by place for those no N_PIN line
/// names.
std::vector<int32_t> find_pin_nets(const neutral_design& design, view_net_index& index, int threads,
                                   const std::vector<terminal_walk_stretch>& walk_stretches) {
  std::size_t pins = design.terminal_pins.count;
  for (const comp* part = design.comps.head; part != nullptr; part = part->next) {
    if (part->placed) pins += static_cast<std::size_t>(part->pins.count);
  }
  // Each stretch fills the nets of its own pins.
  std::vector<int32_t> nets(pins, -1);
  std::vector<terminal_walk_stretch> stretches;
  for (const terminal_walk_stretch& stretch : walk_stretches) {
    if (stretch.pins.chunk != nullptr) stretches.push_back(stretch);
  }
  unnamed_pins_piece unnamed;
  // Stretch s keeps its unnamed pins in piece s % pieces.size(), which the stretch that many
  // before it has left: the pieces keep their room from one stretch to the next.
  std::vector<unnamed_pins_piece> pieces(2 * static_cast<std::size_t>(std::max(threads, 1)));
  ordered_work_run<stretch_walk>(
      std::max<std::size_t>(stretches.size(), 1), threads, pieces.size(),
      [&](stretch_walk& own, std::size_t stretch, bool) {
        terminal_walk_take_stretch(own, design, walk_pins, stretch_at(stretches, stretch));
        find_piece_nets(own, index, nets, pieces[stretch % pieces.size()]);
      },
      [&](std::size_t stretch) {
        unnamed_pins_piece& piece = pieces[stretch % pieces.size()];
        if (unnamed.pins.empty()) {
          // The first piece with any (on one thread, the only one) is taken whole.
          std::swap(unnamed, piece);
        } else {
          unnamed.queries.insert(unnamed.queries.end(), piece.queries.begin(), piece.queries.end());
          unnamed.pins.insert(unnamed.pins.end(), piece.pins.begin(), piece.pins.end());
        }
        piece.queries.clear();
        piece.pins.clear();
      });
  if (unnamed.pins.empty()) return nets;
  view_net_index_build_places(index);
  // The pins no line names are looked up by place side by side too, a few thousand at a time.
  constexpr std::size_t unnamed_block = 4096;
  ordered_work_run<view_net_lookup>(
      (unnamed.pins.size() + unnamed_block - 1) / unnamed_block, threads, unnamed.pins.size(),
      [&](view_net_lookup& lookup, std::size_t block, bool) {
        std::size_t end = std::min(unnamed.pins.size(), (block + 1) * unnamed_block);
        for (std::size_t i = block * unnamed_block; i < end; ++i) {
          nets[unnamed.pins[i]] = view_net_index_find_place(index, lookup, unnamed.queries[i]);
        }
      },
      [](std::size_t) {});
  return nets;
}

}  // namespace

void view_board_drop_names(view_board& board) {
  board.components = {};
  board.pin_names = {};
  board.nets = {};
  board.pads = {};
}

void view_board_collect(view_board& view, conversion& board) {
  const neutral_design& design = *board.design;
  view.units_code = board.units_code;
  collect_layers(view, board);
  view_numbering numbers;
  // The index of the N_PIN lines is made beside the names and the walk's stretches (on one
  // thread, after them; on more, the walk is taken in stretches side by side).
  view_net_index index;
  std::vector<terminal_walk_stretch> stretches;
  ordered_work_run<int>(
      2, board.threads, 2,
      [&](int&, std::size_t task, bool) {
        if (task == 1) {
          view_net_index_build(index, design);
          return;
        }
        collect_names(view, numbers, design);
        if (board.threads > 1) stretches = terminal_walk_stretches(design, walk_pins_and_vias, stretch_chunks);
      },
      [](std::size_t) {});
  numbers.pin_nets = find_pin_nets(design, index, board.threads, stretches);
  // The N_PIN lines are as many as the pins: once each pin knows its net they go, and the
  // walk's columns take their room.
  index = view_net_index{};
  neutral_design_drop_board_net_pins(*board.design);

  int64_t expected = view.counts.pins + view.counts.vias;
  view_pack_locations_reserve(view.locations, static_cast<std::size_t>(expected));
  for (view_array<int32_t>* column : {&view.placement, &view.component, &view.pin_name, &view.net}) {
    column->reserve(static_cast<std::size_t>(expected));
  }
  view_progress progress;
  view_progress_start(progress, "placing terminals", expected);
  int64_t done = 0;
  if (stretches.empty()) {
    // One thread, or a walk that cannot be cut: the walk is taken a piece at a time.
    piece_walk own;
    terminal_walk_take_stretch(own, design, walk_pins_and_vias, nullptr);
    terminal_piece piece;
    terminal item;
    for (bool more = true; more;) {
      piece_start(own, piece);
      while (piece.items.size() < terminal_block && (more = terminal_walk_next(own.walk, design, item))) {
        piece_add(own, piece, item, numbers.pin_nets);
      }
      add_piece(view, numbers, piece, progress, done);
    }
  } else {
    // Stretches of the walk are computed side by side and added in order, each pad of unknown
    // kind said as the terminals around it are added, as one walk would say it. Stretch s is
    // computed into piece s % pieces.size(), which the stretch that many before it has left.
    std::vector<terminal_piece> pieces(2 * static_cast<std::size_t>(std::max(board.threads, 1)));
    ordered_work_run<piece_walk>(
        stretches.size(), board.threads, pieces.size(),
        [&](piece_walk& own, std::size_t stretch, bool) {
          terminal_walk_take_stretch(own, design, walk_pins_and_vias, &stretches[stretch]);
          terminal_piece& piece = pieces[stretch % pieces.size()];
          piece_start(own, piece);
          own.walk.unknown_pads = &piece.unknown_pads;
          terminal item;
          while (terminal_walk_next(own.walk, design, item)) piece_add(own, piece, item, numbers.pin_nets);
        },
        [&](std::size_t stretch) {
          terminal_piece& piece = pieces[stretch % pieces.size()];
          for (pad* entry : piece.unknown_pads) report_unknown_pad(*entry);
          piece.unknown_pads.clear();
          add_piece(view, numbers, piece, progress, done);
        });
  }
  view_progress_end(progress);
}
