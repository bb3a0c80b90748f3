// Checks of what the readers built, and its release after each run of a harness.
#include <cstring>
#include <string>

#include "ground/text.h"
#include "harness_support.h"

namespace fuzz {

namespace {

// Above this many entries the quadratic cross-checks of lookups are skipped.
constexpr int32_t cross_check_limit = 300;

// Walks the list from head, counting entries, then compares the last entry seen and the count with
// the list's tail and count. An empty list must have a null tail and a count of 0.
template <class T>
void check_links(const intrusive_list<T>& list, const char* what) {
  int32_t count = 0;
  const T* previous = nullptr;
  for (const T* entry = list.head; entry != nullptr; entry = entry->next) {
    // Records held by the million link forwards only; the others link back as well.
    if constexpr (requires { entry->prev; }) {
      // Each entry's prev must be the entry visited just before it, so the head's prev must be
      // null.
      if (entry->prev != previous) fail("list link broken", what);
    }
    previous = entry;
    ++count;
  }
  if (previous != list.tail || count != list.count) fail("list tail or count wrong", what);
}

}  // namespace

// Checks the links of each top-level list and of every sublist hung on each net, geom, comp and
// pad, then pad types, then the name lookups.
void check_design(const neutral_design& design) {
  check_links(design.nets, "nets");
  for (const net* entry = design.nets.head; entry != nullptr; entry = entry->next) {
    check_links(entry->pins, "net pins");
    check_links(entry->vias, "net vias");
  }
  check_links(design.geoms, "geoms");
  for (const geom* entry = design.geoms.head; entry != nullptr; entry = entry->next) {
    check_links(entry->pins, "geom pins");
  }
  check_links(design.comps, "comps");
  for (const comp* entry = design.comps.head; entry != nullptr; entry = entry->next) {
    check_links(entry->pins, "comp pins");
  }
  check_links(design.pads, "pads");
  for (const pad* entry = design.pads.head; entry != nullptr; entry = entry->next) {
    check_links(entry->shapes, "pad shapes");
    // The range is inclusive at both ends, pad_unknown through pad_via_bur.
    if (entry->pad_type < pad_unknown || entry->pad_type > pad_via_bur) fail("pad type out of range", entry->name);
  }
  // Past 300 pads the lookups are not checked. Both the scan below and each lookup walk the list,
  // so the cost grows with the square of the count.
  if (design.pads.count > cross_check_limit) return;
  for (const pad* entry = design.pads.head; entry != nullptr; entry = entry->next) {
    const pad* first = design.pads.head;
    while (!text_iequal(first->name, entry->name)) first = first->next;
    // The scan above stops at the first pad whose name equals this one ignoring case, at the
    // latest at the entry itself. With pads "p1" then "P1", find_pad("P1") must return "p1".
    if (find_pad(design, entry->name) != first) fail("find_pad misses the first pad of a name", entry->name);
    for (const pad_shape* shape = entry->shapes.head; shape != nullptr; shape = shape->next) {
      // Each shape's pad name must lead back to its own pad, so shapes may hang only on the first
      // pad of a name.
      if (find_pad(design, shape->pad_name) != entry) fail("shape hangs on a pad of another name", shape->pad_name);
    }
  }
}

// Compares a reading kept for terminals against a whole reading of the same file. The terminal
// reading must hold no nets, geoms or comps, and its pins, vias and pads must match the whole
// reading's, one by one and in order.
void check_terminal_sources(const neutral_design& whole, const neutral_design& sources) {
  if (sources.nets.head != nullptr || sources.geoms.head != nullptr || sources.comps.head != nullptr) {
    fail("a reading for the terminals kept owners", "");
  }
  // Bit for bit: a NaN or a negative zero must come through as it was read.
  auto same_point = [](const point& a, const point& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  // Kept pins are walked in step with the pins of placed comps only, in comp order then pin order,
  // so a pin of an unplaced comp must not appear among them.
  auto pins = record_chunks_first(sources.terminal_pins);
  std::size_t count = 0;
  for (const comp* part = whole.comps.head; part != nullptr; part = part->next) {
    if (!part->placed) continue;
    for (const comp_pin* pin = part->pins.head; pin != nullptr; pin = pin->next, ++count) {
      const terminal_pin* kept = record_chunks_next(pins);
      if (kept == nullptr) fail("a reading for the terminals lost a pin", pin->name);
      if (kept->name.view() != pin->name.view() || kept->pad_name.view() != pin->pad_name.view() ||
          !same_point(kept->location, pin->location) || kept->side != pin->side || kept->rotation != pin->rotation) {
        fail("a terminal pin differs from its pin", pin->name);
      }
    }
  }
  // After the walk, no kept pin may remain, and the recorded count must equal the number of pins
  // visited.
  if (record_chunks_next(pins) != nullptr || sources.terminal_pins.count != count) {
    fail("a reading for the terminals kept a pin too many", "");
  }
  auto vias = record_chunks_first(sources.terminal_vias);
  count = 0;
  for (const net* wire = whole.nets.head; wire != nullptr; wire = wire->next) {
    // Vias are taken from every net in net order, with no placement filter.
    for (const net_via* via = wire->vias.head; via != nullptr; via = via->next, ++count) {
      const terminal_via* kept = record_chunks_next(vias);
      if (kept == nullptr) fail("a reading for the terminals lost a via", via->pad_name);
      if (kept->pad_name.view() != via->pad_name.view() || !same_point(kept->location, via->location) ||
          kept->from_layer != via->from_layer || kept->to_layer != via->to_layer) {
        fail("a terminal via differs from its via", via->pad_name);
      }
    }
  }
  if (record_chunks_next(vias) != nullptr || sources.terminal_vias.count != count) {
    fail("a reading for the terminals kept a via too many", "");
  }
  // Pads are paired in order and compared by name, type and shape count, not by the contents of
  // their shapes.
  const pad* kept = sources.pads.head;
  for (const pad* entry = whole.pads.head; entry != nullptr; entry = entry->next, kept = kept->next) {
    if (kept == nullptr || kept->name.view() != entry->name.view() || kept->pad_type != entry->pad_type ||
        kept->shapes.count != entry->shapes.count) {
      fail("a reading for the terminals changed the pads", entry->name);
    }
  }
  // A kept pad left over after the walk means the terminal reading holds more pads than the whole
  // reading.
  if (kept != nullptr) fail("a reading for the terminals kept a pad too many", kept->name);
}

void check_physical_layers(const physical_layer_list& list) {
  check_links(list, "physical layers");
  for (const physical_layer* layer = list.head; layer != nullptr; layer = layer->next) {
    check_links(layer->logical_names, "logical names");
  }
  // The lookups are skipped past the limit, as for pads.
  if (list.count > cross_check_limit) return;
  for (const physical_layer* layer = list.head; layer != nullptr; layer = layer->next) {
    const physical_layer* first = list.head;
    while (!text_iequal(first->name, layer->name)) first = first->next;
    // With duplicate names (ignoring case), the lookup must return the earliest layer of that
    // name.
    if (find_physical_layer(list, layer->name) != first)
      fail("find_physical_layer misses the first layer", layer->name);
    // The index must be the first such layer's, so two layers named "TOP" and "top" both give the
    // first one's index.
    if (physical_layer_index_of(list, layer->name) != first->index) fail("physical_layer_index_of", layer->name);
  }
}

// Artwork layers get link checks only, with no lookup cross-checks.
void check_artwork_layers(const artwork_layer_list& list) {
  check_links(list, "artwork layers");
  for (const artwork_layer* layer = list.head; layer != nullptr; layer = layer->next) {
    check_links(layer->names, "artwork layer names");
  }
}

}  // namespace fuzz
