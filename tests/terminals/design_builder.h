// Builds small designs and layer lists record by record for the terminal tests, so they need no
// reader, and catches what a writer puts on a design file's stream.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ground/string_list.h"
#include "input/design_file.h"
#include "neutral/design.h"
#include "rules/artwork_layer.h"
#include "rules/physical_layer.h"

namespace design_builder {

// Makes one physical layer with the given name and index and appends it to list. The fixtures
// release such lists with physical_layer_list_free.
inline void add_physical_layer(physical_layer_list& list, std::string_view name, int32_t index) {
  physical_layer* layer = physical_layer_create();
  string_field_set(name, layer->name);
  layer->index = index;
  physical_layer_append(list, layer);
}

// The four side layer names default to empty, which is how the via pads in the tests are built.
// resolve_pad_layers later turns these names into layer indexes, and the tests expect -1 for a
// name that matches no layer.
inline pad* add_pad(neutral_design& design, std::string_view name, int16_t pad_type, std::string_view side1_from = "",
                    std::string_view side1_to = "", std::string_view side2_from = "", std::string_view side2_to = "") {
  // Records come from neutral_design_new and are never freed here; the fixtures release them only
  // through neutral_design_free.
  pad* entry = neutral_design_new<pad>(design);
  string_field_set(name, entry->name);
  entry->pad_type = pad_type;
  string_field_set(side1_from, entry->side1_from_name);
  string_field_set(side1_to, entry->side1_to_name);
  string_field_set(side2_from, entry->side2_from_name);
  string_field_set(side2_to, entry->side2_to_name);
  neutral_design_append_pad(design, entry);
  return entry;
}

inline pad_shape* add_shape(neutral_design& design, pad& owner, int16_t kind, double x, double y, double width,
                            double height, std::string_view layer_name) {
  pad_shape* shape = neutral_design_new<pad_shape>(design);
  // The shape records its pad by name as well as being listed on owner.shapes. Shapes keep the
  // order added, and the zero-sign tie tests depend on that order.
  string_field_set(owner.name, shape->pad_name);
  shape->shape_kind = kind;
  shape->offset = {x, y};
  shape->width = width;
  shape->height = height;
  string_field_set(layer_name, shape->layer_name);
  list_append(owner.shapes, shape);
  return shape;
}

// A component made with placed false has its pins left out of the written terminals, as the LOOSE
// component in the generation test shows.
inline comp* add_comp(neutral_design& design, std::string_view name, bool placed) {
  comp* part = neutral_design_new<comp>(design);
  string_field_set(name, part->name);
  part->placed = placed;
  list_append(design.comps, part);
  return part;
}

// The placement tests expect side 2 to mirror the pad and every other side value not to. rotation
// is in degrees and is normalised modulo a full turn.
inline comp_pin* add_pin(neutral_design& design, comp& part, std::string_view name, std::string_view pad_name, double x,
                         double y, int32_t side, int32_t rotation) {
  comp_pin* pin = neutral_design_new<comp_pin>(design);
  string_field_set(name, pin->name);
  string_field_set(pad_name, pin->pad_name);
  pin->location = {x, y};
  pin->side = side;
  pin->rotation = rotation;
  list_append(part.pins, pin);
  return pin;
}

inline net* add_net(neutral_design& design, std::string_view name) {
  net* wire = neutral_design_new<net>(design);
  string_field_set(name, wire->name);
  list_append(design.nets, wire);
  return wire;
}

/// An N_PIN line of the net as a design read for the board keeps it; lines are added in file
/// order, net after net.
inline board_net_pin* add_net_pin(neutral_design& design, const net& wire, std::string_view name, double x, double y) {
  // number is the zero-based position of wire in design.nets, found by walking from the head. For
  // example, the third net added gets 2. wire must already be on that list.
  int32_t number = 0;
  for (const net* at = design.nets.head; at != &wire; at = at->next) ++number;
  design.records_may_own_names = true;
  // Unlike the records above, this one comes from the design's own append function and refers to
  // its net by position number, not by pointer.
  board_net_pin* pin = neutral_design_append_board_net_pin(design);
  string_field_set(name, pin->name);
  pin->net = number;
  pin->location = {x, y};
  return pin;
}

// from and to are stored as given. The generation test expects the via's box to take only shapes
// whose layers fall in from..to, and to find the pad by pad_name regardless of case.
inline net_via* add_via(neutral_design& design, net& wire, std::string_view pad_name, double x, double y, int32_t from,
                        int32_t to) {
  net_via* via = neutral_design_new<net_via>(design);
  string_field_set(pad_name, via->pad_name);
  via->location = {x, y};
  via->from_layer = from;
  via->to_layer = to;
  list_append(wire.vias, via);
  return via;
}

/// A pin of a placed component as a design read only for its terminals keeps it.
inline terminal_pin* add_terminal_pin(neutral_design& design, std::string_view name, std::string_view pad_name,
                                      double x, double y, int32_t side, int32_t rotation) {
  // Terminal records are appended in chunks from the design's arena and kept apart from the comps
  // and nets lists.
  terminal_pin* pin = record_chunks_append(design.arena, design.terminal_pins);
  design.records_may_own_names = true;
  string_field_set(name, pin->name);
  string_field_set(pad_name, pin->pad_name);
  pin->location = {x, y};
  pin->side = side;
  pin->rotation = rotation;
  return pin;
}

/// A via as a design read only for its terminals keeps it.
inline terminal_via* add_terminal_via(neutral_design& design, std::string_view pad_name, double x, double y,
                                      int32_t from, int32_t to) {
  terminal_via* via = record_chunks_append(design.arena, design.terminal_vias);
  design.records_may_own_names = true;
  string_field_set(pad_name, via->pad_name);
  via->location = {x, y};
  via->from_layer = from;
  via->to_layer = to;
  return via;
}

// Names are appended in the order given. An empty list leaves the layer without names, and the
// writer test expects such a layer to be left out.
inline artwork_layer* add_artwork_layer(artwork_layer_list& list, int32_t number,
                                        std::initializer_list<std::string_view> names, int32_t physical_index) {
  artwork_layer* layer = artwork_layer_create();
  layer->number = number;
  for (std::string_view name : names) string_list_append(layer->names, name);
  layer->physical_index = physical_index;
  artwork_layer_append(list, layer);
  return layer;
}

/// A design file whose stream writes into memory; text() closes it and returns what was written.
struct captured_output {
  // Set up by design_file_init and then given a memory stream, so writers see an ordinary open
  // design file.
  design_file file;
  char* buffer = nullptr;
  std::size_t size = 0;

  captured_output() {
    design_file_init(file);
    // With POSIX open_memstream, buffer and size are updated only on flush or close, so they are
    // read only after text() has closed the stream.
    file.stream = open_memstream(&buffer, &size);
  }
  ~captured_output() {
    // text() sets stream to nullptr, so the destructor closes only a stream that text() did not
    // close. buffer is released with free in both cases, as open_memstream requires.
    if (file.stream != nullptr) std::fclose(file.stream);
    std::free(buffer);
  }
  std::string text() {
    // text() can be called only once per object, because it closes the stream; after that, buffer
    // and size hold every byte written.
    std::fclose(file.stream);
    file.stream = nullptr;
    return std::string(buffer, size);
  }
};

}  // namespace design_builder
