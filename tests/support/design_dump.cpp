/*
 * Writes a neutral design as text, one line per record with children indented under their owner,
 * so that tests can compare whole designs. It prints nets, then geoms, components, terminal pins,
 * terminal vias and pads, in that order. Board net pins and terminal pins live in chunked record
 * stores. One cursor walks each store alongside the lists: board pins in runs matching each net's
 * index, and terminal pins in runs of each component's count. Whatever is left in either store is
 * printed afterwards. Names stand in brackets, so empty ones stay visible.
 */
#include "support/design_dump.h"

#include <charconv>

namespace {

// std::to_chars without a format gives the shortest text that reads back to the same double, so
// 2.5 is "2.5" and 3.0 is "3". 64 characters hold any such text.
std::string number(double value) {
  char text[64];
  std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

std::string at(const point& p) { return "(" + number(p.x) + "," + number(p.y) + ")"; }

}  // namespace

// Shared with callers, so that expected terminal lines come out in exactly the dump's format.
std::string terminal_pin_dump(std::string_view name, const point& location, int32_t side, int32_t rotation,
                              std::string_view pad_name) {
  return "terminal pin [" + std::string(name) + "] " + at(location) + " " + std::to_string(side) + " " +
         std::to_string(rotation) + " [" + std::string(pad_name) + "]\n";
}

std::string terminal_via_dump(std::string_view pad_name, const point& location, int32_t from_layer, int32_t to_layer) {
  return "terminal via [" + std::string(pad_name) + "] " + at(location) + " " + std::to_string(from_layer) + " " +
         std::to_string(to_layer) + "\n";
}

std::string design_dump(const neutral_design& design) {
  std::string out;
  // The cursor only moves forward and is shared across all nets. A net's board pins are found only
  // when the store holds them in net order.
  auto board_pins = record_chunks_first(design.board_net_pins);
  const board_net_pin* board_pin = record_chunks_next(board_pins);
  int32_t net_number = 0;
  for (const net* n = design.nets.head; n != nullptr; n = n->next, ++net_number) {
    out += "net [" + n->name + "]\n";
    for (const net_pin* p = n->pins.head; p != nullptr; p = p->next) {
      out += "  n_pin [" + p->name + "] " + at(p->location) + " [" + p->second_name + "] " +
             std::to_string(p->first_value) + " " + std::to_string(p->second_value) + "\n";
    }
    // Stops at the first pin of another net, leaving it for a later net or for the leftover loop.
    for (; board_pin != nullptr && board_pin->net == net_number; board_pin = record_chunks_next(board_pins)) {
      out += "  board n_pin [" + board_pin->name + "] " + at(board_pin->location) + "\n";
    }
    for (const net_via* v = n->vias.head; v != nullptr; v = v->next) {
      out += "  n_via [" + v->pad_name + "] " + at(v->location) + " " + std::to_string(v->from_layer) + " " +
             std::to_string(v->to_layer) + "\n";
    }
  }
  // Pins not taken under any net keep their raw net number, so a mismatch shows in the dump.
  for (; board_pin != nullptr; board_pin = record_chunks_next(board_pins)) {
    out += "board n_pin of no net [" + board_pin->name + "] " + std::to_string(board_pin->net) + "\n";
  }
  for (const geom* g = design.geoms.head; g != nullptr; g = g->next) {
    out += "geom [" + g->name + "]\n";
    for (const geom_pin* p = g->pins.head; p != nullptr; p = p->next) {
      out += "  g_pin [" + p->name + "] " + at(p->location) + " [" + p->second_name + "] " + std::to_string(p->mount) +
             " " + number(p->real_value) + "\n";
    }
  }
  // A design read for the board keeps the pins of each placed component as terminal pins that
  // the component counts: they show under it.
  auto terminal_pins = record_chunks_first(design.terminal_pins);
  for (const comp* c = design.comps.head; c != nullptr; c = c->next) {
    out += "comp [" + c->name + "] [" + c->second_name + "] [" + c->third_name + "] [" + c->fourth_name + "] " +
           (c->placed ? "placed " : "unplaced ") + at(c->location) + " " + std::to_string(c->first_value) + " " +
           std::to_string(c->second_value) + "\n";
    for (const comp_pin* p = c->pins.head; p != nullptr; p = p->next) {
      out += "  c_pin [" + p->name + "] " + at(p->location) + " " + std::to_string(p->first_value) + " " +
             std::to_string(p->side) + " " + std::to_string(p->rotation) + " [" + p->pad_name + "] [" + p->third_name +
             "]\n";
    }
    // Takes up to terminal_pin_count pins. When the store runs out first, the rest of the count
    // prints nothing.
    for (int32_t k = 0; k < c->terminal_pin_count; ++k) {
      if (const terminal_pin* p = record_chunks_next(terminal_pins)) {
        out += "  " + terminal_pin_dump(p->name, p->location, p->side, p->rotation, p->pad_name);
      }
    }
  }
  // Terminal pins beyond all components' counts are printed unindented.
  while (const terminal_pin* p = record_chunks_next(terminal_pins)) {
    out += terminal_pin_dump(p->name, p->location, p->side, p->rotation, p->pad_name);
  }
  // The cursor is declared in the loop's init-statement and the condition fetches each via, so the
  // loop ends at the store's end.
  for (auto cursor = record_chunks_first(design.terminal_vias); const terminal_via* v = record_chunks_next(cursor);) {
    out += terminal_via_dump(v->pad_name, v->location, v->from_layer, v->to_layer);
  }
  for (const pad* p = design.pads.head; p != nullptr; p = p->next) {
    out += "pad [" + p->name + "] " + std::to_string(p->pad_type) + " " + number(p->pad_value) + " [" +
           p->side1_from_name + "] [" + p->side1_to_name + "] [" + p->side2_from_name + "] [" + p->side2_to_name +
           "]\n";
    for (const pad_shape* s = p->shapes.head; s != nullptr; s = s->next) {
      out += "  shape [" + s->pad_name + "] " + std::to_string(s->shape_kind) + " " + number(s->width) + " " +
             number(s->height) + " " + at(s->offset) + " [" + s->layer_name + "] " + std::to_string(s->layer) + "\n";
    }
  }
  return out;
}
