#include "terminals/terminal_walk.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "ground/keyed_hash.h"
#include "ground/message.h"
#include "terminals/terminal_generation.h"

namespace {

/// Most entries of the via extent memo: room for the pairs of pad and layer range of a board's
/// vias.
constexpr std::size_t via_extent_memo_largest = 8192;

/// The pins of placed components and terminal pins of the design, as a walk takes them, counted
/// up to `enough` at least: a memo is sized by the count up to its largest size, and a board's
/// components need not all be visited for that.
std::size_t pins_of(const neutral_design& design, std::size_t enough) {
  std::size_t count = design.terminal_pins.count;
  for (const comp* part = design.comps.head; part != nullptr && count < enough; part = part->next) {
    if (part->placed) count += static_cast<std::size_t>(part->pins.count);
  }
  return count;
}

/// The vias of nets and terminal vias of the design, as a walk takes them, counted up to
/// `enough` at least.
std::size_t vias_of(const neutral_design& design, std::size_t enough) {
  std::size_t count = design.terminal_vias.count;
  for (const net* wire = design.nets.head; wire != nullptr && count < enough; wire = wire->next) {
    count += static_cast<std::size_t>(wire->vias.count);
  }
  return count;
}

/// True if terminals of the pad can be given; the first time a pad of unknown kind is met,
/// says once that its terminals are left out (or leaves that to the walk's writer).
bool pad_kind_is_known(terminal_walk& walk, pad& entry) {
  if (pad_type_is_pin(entry.pad_type) || pad_type_is_via(entry.pad_type)) return true;
  if (walk.unknown_pads != nullptr) {
    walk.unknown_pads->push_back(&entry);
  } else {
    report_unknown_pad(entry);
  }
  return false;
}

/// The extent of the pad's shapes on the layers from first_layer to last_layer, as
/// collect_shape_extents gives it from a zero extent.
void via_extent(terminal_walk& walk, const pad& owner, int32_t first_layer, int32_t last_layer, point& min,
                point& max) {
  uint64_t hash = memo_hash_mix(0, reinterpret_cast<std::uintptr_t>(&owner) >> 3);
  hash = memo_hash_mix(
      hash, static_cast<uint64_t>(static_cast<uint32_t>(first_layer)) << 32 | static_cast<uint32_t>(last_layer));
  terminal_walk::via_extent_entry& entry =
      walk.via_extents[static_cast<std::size_t>(hash) & (walk.via_extents.size() - 1)];
  if (entry.owner != &owner || entry.first_layer != first_layer || entry.last_layer != last_layer) {
    entry = {&owner, first_layer, last_layer, {}, {}};
    bool first_shape = true;
    collect_shape_extents(owner.shapes.head, first_layer, last_layer, first_shape, entry.min, entry.max);
  }
  min = entry.min;
  max = entry.max;
}

/// The first component from `part` on that counts terminal pins of its own; none when none does.
const comp* counted_part_from(const comp* part) {
  while (part != nullptr && part->terminal_pin_count <= 0) part = part->next;
  return part;
}

/// Takes the next pin of a placed component (or else the next terminal pin, with its component
/// when the components count them); false when the pins are done.
bool terminal_walk_take_pin(terminal_walk& walk, terminal_walk::ahead_item& item) {
  while (walk.pin == nullptr && walk.part != nullptr) {
    walk.part = walk.part->next;
    if (walk.part != nullptr && walk.part->placed) walk.pin = walk.part->pins.head;
  }
  if (const comp_pin* pin = walk.pin) {
    item = {walk.part,     pin,           nullptr,  nullptr, pin->name.view(), pin->pad_name.view(),
            pin->location, pin->rotation, pin->side};
    walk.pin = pin->next;
    return true;
  }
  if (const terminal_pin* pin = record_chunks_next(walk.terminal_pins)) {
    const comp* part = walk.terminal_part;
    if (part != nullptr && --walk.terminal_part_left == 0) {
      walk.terminal_part = counted_part_from(part->next);
      walk.terminal_part_left = walk.terminal_part != nullptr ? walk.terminal_part->terminal_pin_count : 0;
    }
    item = {part,          nullptr,       nullptr,  nullptr, pin->name.view(), pin->pad_name.view(),
            pin->location, pin->rotation, pin->side};
    return true;
  }
  return false;
}

/// Takes the next via of a net (or else the next terminal via); false when the vias are done.
bool terminal_walk_take_via(terminal_walk& walk, terminal_walk::ahead_item& item) {
  while (walk.via == nullptr && walk.wire != nullptr) {
    walk.wire = walk.wire->next;
    if (walk.wire != nullptr) walk.via = walk.wire->vias.head;
  }
  if (walk.via != nullptr && walk.via == walk.end_via) {
    walk.wire = nullptr;
    walk.via = nullptr;
  }
  if (const net_via* via = walk.via) {
    item = {nullptr, nullptr, walk.wire,       via,          {}, via->pad_name.view(), via->location,
            0,       1,       via->from_layer, via->to_layer};
    walk.via = via->next;
    return true;
  }
  if (const terminal_via* via = record_chunks_next(walk.terminal_vias)) {
    item = {nullptr,       nullptr, nullptr, nullptr,         {},           via->pad_name.view(),
            via->location, 0,       1,       via->from_layer, via->to_layer};
    return true;
  }
  return false;
}

/// The extent and layer range of the pad's side 1 or 2; false (and nothing set) for any other
/// side, which takes no extent and no layers.
bool pad_side(const pad& entry, int32_t side, point& min, point& max, int32_t& first_layer, int32_t& last_layer) {
  if (side != 1 && side != 2) return false;
  bool far = side == 2;
  min = far ? entry.side2_min : entry.side1_min;
  max = far ? entry.side2_max : entry.side1_max;
  first_layer = far ? entry.side2_from : entry.side1_from;
  last_layer = far ? entry.side2_to : entry.side1_to;
  return true;
}

/// The polar form of the corners of the pad's side 1 or 2, as a pin on that side places them;
/// none for any other side or before pad preparation.
const corners_polar* pad_side_polar(const pad& entry, int32_t side) {
  if (!entry.polar_ready || (side != 1 && side != 2)) return nullptr;
  return side == 2 ? &entry.side2_polar : &entry.side1_polar;
}

/// Takes the next pins (or vias) ahead and looks up their pads: first every hash, asking for the
/// place of the index each search begins at, then the pad each of those places holds, then each
/// pad itself. False when none is left.
bool terminal_walk_take_ahead(terminal_walk& walk, const neutral_design& design, bool pins) {
  walk.ahead_count = 0;
  walk.ahead_next = 0;
  while (walk.ahead_count < terminal_walk::ahead_capacity) {
    terminal_walk::ahead_item& item = walk.ahead[walk.ahead_count];
    if (!(pins ? terminal_walk_take_pin(walk, item) : terminal_walk_take_via(walk, item))) break;
    ++walk.ahead_count;
  }
  if (pins) {
    walk.ahead_first_pin = walk.pins_taken;
    walk.pins_taken += walk.ahead_count;
  }
  for (int i = 0; i < walk.ahead_count; ++i) {
    terminal_walk::ahead_item& item = walk.ahead[i];
    // Pins in a row often share their pad.
    if (i > 0 && walk.ahead[i - 1].pad_name == item.pad_name) {
      item.hash = walk.ahead[i - 1].hash;
      continue;
    }
    item.hash = pad_name_hash(item.pad_name);
    find_pad_prefetch_place(design, item.hash);
  }
  for (int i = 0; i < walk.ahead_count; ++i) find_pad_prefetch_pad(design, walk.ahead[i].hash);
  for (int i = 0; i < walk.ahead_count; ++i) {
    terminal_walk::ahead_item& item = walk.ahead[i];
    item.entry = find_pad_hashed(design, item.pad_name, item.hash);
    // The placement a pin will take is asked for too.
    point min, max;
    int32_t first_layer = 0;
    int32_t last_layer = 0;
    if (pins && item.entry != nullptr && pad_side(*item.entry, item.side, min, max, first_layer, last_layer)) {
      place_extent_memo_prefetch(walk.memo, item.rotation, item.side, min, max);
      if (const corners_polar* polar = pad_side_polar(*item.entry, item.side)) {
        __builtin_prefetch(polar);
        __builtin_prefetch(reinterpret_cast<const char*>(polar) + sizeof *polar - 1);
      }
    }
  }
  return walk.ahead_count > 0;
}

/// The next pin or via taken ahead; none when they are done.
const terminal_walk::ahead_item* terminal_walk_next_ahead(terminal_walk& walk, const neutral_design& design,
                                                          bool pins) {
  if (walk.ahead_next == walk.ahead_count && !terminal_walk_take_ahead(walk, design, pins)) return nullptr;
  return &walk.ahead[walk.ahead_next++];
}

/// Fills `out` from the next pin (or via) that has a pad of known kind; false when they are done.
bool terminal_walk_next_of(terminal_walk& walk, const neutral_design& design, bool pins, terminal& out) {
  while (const terminal_walk::ahead_item* ahead = terminal_walk_next_ahead(walk, design, pins)) {
    pad* entry = ahead->entry;
    if (entry == nullptr || !pad_kind_is_known(walk, *entry)) continue;
    out = terminal{};
    out.entry = entry;
    out.part = ahead->part;
    out.pin = ahead->pin;
    out.wire = ahead->wire;
    out.via = ahead->via;
    out.name = ahead->name;
    out.location = ahead->location;
    out.rotation = ahead->rotation;  // a via's is 0, and its side 1
    out.side = ahead->side;
    if (pins) out.pin_number = walk.ahead_first_pin + (ahead - walk.ahead);
    const corners_polar* polar = nullptr;
    if (pins) {
      // The pin's own location is the placement origin; the component's plays no part.
      pad_side(*entry, ahead->side, out.extent_min, out.extent_max, out.first_layer, out.last_layer);
      polar = pad_side_polar(*entry, ahead->side);
    } else {
      out.first_layer = ahead->first_layer;
      out.last_layer = ahead->last_layer;
      via_extent(walk, *entry, ahead->first_layer, ahead->last_layer, out.extent_min, out.extent_max);
    }
    place_extent_memo(walk.memo, ahead->location, ahead->rotation, ahead->side, out.extent_min, out.extent_max, out.min,
                      out.max, polar);
    return true;
  }
  return false;
}

/// Moves a component and its pins left (as the walk keeps them for its terminal pins) on by
/// `pins` pins.
void advance_counted_part(const comp*& part, int32_t& left, int64_t pins) {
  while (part != nullptr && pins > 0) {
    int64_t taken = pins < left ? pins : left;
    left -= static_cast<int32_t>(taken);
    pins -= taken;
    if (left == 0) {
      part = counted_part_from(part->next);
      left = part != nullptr ? part->terminal_pin_count : 0;
    }
  }
}

/// Adds the stretches of at most `chunks` chunks each of the list, each in its `cursor`, after
/// `pins` pins; the pins of a list of pins are counted on in `pins`, and their components in
/// `part` and `left`.
template <class T>
void add_stretches(std::vector<terminal_walk_stretch>& stretches, const record_chunks<T>& list,
                   record_chunks_cursor<T> terminal_walk_stretch::*cursor, int chunks, int64_t& pins,
                   const comp*& part, int32_t& left) {
  int taken = 0;
  for (const record_chunk<T>* chunk = list.head; chunk != nullptr; chunk = chunk->next) {
    if (taken++ % chunks == 0) {
      if (taken > 1) (stretches.back().*cursor).end = chunk;
      terminal_walk_stretch& stretch = stretches.emplace_back();
      stretch.*cursor = {chunk, 0, nullptr};
      stretch.first_pin = pins;
      stretch.part = part;
      stretch.part_left = left;
    }
    if constexpr (std::is_same_v<T, terminal_pin>) {
      pins += chunk->count;
      advance_counted_part(part, left, chunk->count);
    }
  }
}

/// Adds the stretches of `vias` vias each (the last one fewer) that hold the nets' vias.
void add_net_stretches(std::vector<terminal_walk_stretch>& stretches, const neutral_design& design, int64_t vias,
                       int64_t pins) {
  int64_t held = 0;  ///< vias before the net
  int64_t next_cut = 0;
  terminal_walk_stretch* last = nullptr;
  for (const net* wire = design.nets.head; wire != nullptr; wire = wire->next) {
    // Only a net that a stretch begins in is walked via by via.
    if (held + wire->vias.count <= next_cut) {
      held += wire->vias.count;
      continue;
    }
    for (const net_via* via = wire->vias.head; via != nullptr; via = via->next, ++held) {
      if (held != next_cut) continue;
      next_cut += vias;
      if (last != nullptr) last->end_via = via;
      last = &stretches.emplace_back();
      last->first_wire = wire;
      last->first_via = via;
      last->first_pin = pins;
    }
  }
}

}  // namespace

bool pad_type_is_pin(int16_t pad_type) { return pad_type >= pad_pin_thru && pad_type <= pad_pin_blind; }
bool pad_type_is_via(int16_t pad_type) { return pad_type >= pad_via_thru && pad_type <= pad_via_bur; }
bool pad_type_is_through(int16_t pad_type) { return pad_type == pad_pin_thru || pad_type == pad_via_thru; }

void terminal_walk_start(terminal_walk& walk, const neutral_design& design, terminal_walk_part which) {
  walk.pins = which != walk_vias;
  walk.vias = which != walk_pins;
  walk.part = design.comps.head;
  walk.pin = walk.part != nullptr && walk.part->placed ? walk.part->pins.head : nullptr;
  walk.wire = design.nets.head;
  walk.via = walk.wire != nullptr ? walk.wire->vias.head : nullptr;
  walk.end_via = nullptr;
  walk.terminal_pins = record_chunks_first(design.terminal_pins);
  walk.terminal_part = counted_part_from(design.comps.head);
  walk.terminal_part_left = walk.terminal_part != nullptr ? walk.terminal_part->terminal_pin_count : 0;
  walk.terminal_vias = record_chunks_first(design.terminal_vias);
  walk.pins_taken = 0;
  walk.ahead_count = 0;
  walk.ahead_next = 0;
  // The memos are sized to the board: a small one then takes only a few pages for them.
  std::size_t pins = walk.pins ? pins_of(design, placement_memo_largest) : 0;
  std::size_t vias = walk.vias ? vias_of(design, std::max(placement_memo_largest, via_extent_memo_largest)) : 0;
  placement_memo_prepare(walk.memo, pins + vias);
  walk.via_extents.assign(memo_size_for(vias, via_extent_memo_largest), {});
}

std::vector<terminal_walk_stretch> terminal_walk_stretches(const neutral_design& design, terminal_walk_part which,
                                                           int chunks) {
  std::vector<terminal_walk_stretch> stretches;
  for (const comp* part = design.comps.head; part != nullptr; part = part->next) {
    if (part->placed && part->pins.head != nullptr) return stretches;
  }
  int64_t pins = 0;
  const comp* part = counted_part_from(design.comps.head);
  int32_t left = part != nullptr ? part->terminal_pin_count : 0;
  if (which != walk_vias) {
    add_stretches(stretches, design.terminal_pins, &terminal_walk_stretch::pins, chunks, pins, part, left);
  }
  if (which != walk_pins) {
    add_net_stretches(stretches, design, static_cast<int64_t>(chunks) * record_chunk<terminal_via>::capacity, pins);
    add_stretches(stretches, design.terminal_vias, &terminal_walk_stretch::vias, chunks, pins, part, left);
  }
  return stretches;
}

void terminal_walk_restart(terminal_walk& walk, const terminal_walk_stretch& stretch) {
  walk.pins = true;
  walk.vias = true;
  walk.part = nullptr;
  walk.pin = nullptr;
  walk.wire = stretch.first_wire;
  walk.via = stretch.first_via;
  walk.end_via = stretch.end_via;
  walk.terminal_part = stretch.part;
  walk.terminal_part_left = stretch.part_left;
  walk.terminal_pins = stretch.pins;
  walk.terminal_vias = stretch.vias;
  walk.pins_taken = stretch.first_pin;
  walk.ahead_count = 0;
  walk.ahead_next = 0;
}

void terminal_walk_take_stretch(terminal_stretch_walk& own, const neutral_design& design, terminal_walk_part which,
                                const terminal_walk_stretch* stretch) {
  if (!own.started) terminal_walk_start(own.walk, design, which);
  own.started = true;
  if (stretch != nullptr) terminal_walk_restart(own.walk, *stretch);
}

void report_unknown_pad(pad& entry) {
  if (entry.unknown_reported) return;
  entry.unknown_reported = true;
  message_errorf(
      "Error: Pad %s has an unknown category or technology: its terminals are not "
      "written [From Write Artwork Terminal File]!",
      entry.name.c_str());
}

bool terminal_walk_next_pin(terminal_walk& walk, terminal_walk::ahead_item& out, int64_t& number) {
  if (!walk.pins || !terminal_walk_take_pin(walk, out)) return false;
  number = walk.pins_taken++;
  return true;
}

bool terminal_walk_next(terminal_walk& walk, const neutral_design& design, terminal& out) {
  if (walk.pins) {
    if (terminal_walk_next_of(walk, design, true, out)) return true;
    walk.pins = false;
  }
  if (walk.vias) {
    if (terminal_walk_next_of(walk, design, false, out)) return true;
    walk.vias = false;
  }
  return false;
}
