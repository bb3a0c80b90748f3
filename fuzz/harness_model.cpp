// Checks of what the readers built, and its release after each run of a harness.
#include <string>

#include "ground/text.h"
#include "harness_support.h"

namespace fuzz {

namespace {

// Above this many entries the quadratic cross-checks of lookups are skipped.
constexpr int32_t cross_check_limit = 300;

template <class T>
void check_links(const intrusive_list<T>& list, const char* what) {
  int32_t count = 0;
  const T* previous = nullptr;
  for (const T* entry = list.head; entry != nullptr; entry = entry->next) {
    // Records held by the million link forwards only; the others link back as well.
    if constexpr (requires { entry->prev; }) {
      if (entry->prev != previous) fail("list link broken", what);
    }
    previous = entry;
    ++count;
  }
  if (previous != list.tail || count != list.count) fail("list tail or count wrong", what);
}

}  // namespace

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
    if (entry->pad_type < pad_unknown || entry->pad_type > pad_via_bur) fail("pad type out of range", entry->name);
  }
  if (design.pads.count > cross_check_limit) return;
  for (const pad* entry = design.pads.head; entry != nullptr; entry = entry->next) {
    const pad* first = design.pads.head;
    while (!text_iequal(first->name, entry->name)) first = first->next;
    if (find_pad(design, entry->name) != first) fail("find_pad misses the first pad of a name", entry->name);
    for (const pad_shape* shape = entry->shapes.head; shape != nullptr; shape = shape->next) {
      if (find_pad(design, shape->pad_name) != entry) fail("shape hangs on a pad of another name", shape->pad_name);
    }
  }
}

void check_physical_layers(const physical_layer_list& list) {
  check_links(list, "physical layers");
  for (const physical_layer* layer = list.head; layer != nullptr; layer = layer->next) {
    check_links(layer->logical_names, "logical names");
  }
  if (list.count > cross_check_limit) return;
  for (const physical_layer* layer = list.head; layer != nullptr; layer = layer->next) {
    const physical_layer* first = list.head;
    while (!text_iequal(first->name, layer->name)) first = first->next;
    if (find_physical_layer(list, layer->name) != first)
      fail("find_physical_layer misses the first layer", layer->name);
    if (physical_layer_index_of(list, layer->name) != first->index) fail("physical_layer_index_of", layer->name);
  }
}

void check_artwork_layers(const artwork_layer_list& list) {
  check_links(list, "artwork layers");
  for (const artwork_layer* layer = list.head; layer != nullptr; layer = layer->next) {
    check_links(layer->names, "artwork layer names");
  }
}

}  // namespace fuzz
