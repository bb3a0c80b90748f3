// Terminal generation: pad preparation (layer numbers and side extents) and one terminal per pin
// of a placed component and per via, written the moment it is computed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "input/design_file.h"
#include "neutral/design.h"
#include "rules/physical_layer.h"

/// Longest name of a terminal: the neutral reader keeps pin names of at most 83 characters (a via
/// terminal has none), so every statement fits the writers' block whole.
constexpr std::size_t terminal_name_limit = 83;
/// Longest indentation of a terminal statement (the artwork terminal file writes them 8 deep).
constexpr std::size_t terminal_indent_limit = 32;

/// Gives every pad its four side layer numbers and every pad shape its layer number.
void resolve_pad_layers(neutral_design& design, const physical_layer_list& layers);
/// Gives every pin pad its two side extents from its shapes. Runs after resolve_pad_layers.
void compute_pad_extents(neutral_design& design);

/// The extent of one pad shape around the pad origin: its width and height about its offset.
extent shape_extent(const pad_shape& shape);
/// Grows (min, max) by every shape from `first` on whose layer lies in [first_layer, last_layer];
/// while `first_shape` is set, the next shape in range replaces the extent instead.
void collect_shape_extents(const pad_shape* first, int32_t first_layer, int32_t last_layer, bool& first_shape,
                           point& min, point& max);

/// The writers below take names of at most terminal_name_limit characters and an indentation of
/// at most terminal_indent_limit.
/// Writes one terminal for every pin of every placed component, pins in file order. With more
/// than one thread, a design read for its terminals is computed on that many threads, the calling
/// one among them, which writes: the file and the console are the same whatever the count.
void write_pin_terminals(design_file& output, neutral_design& design, std::string_view indent, int threads = 1);
/// Writes one terminal for every via of every net, vias in file order.
void write_via_terminals(design_file& output, neutral_design& design, std::string_view indent, int threads = 1);
/// Writes the pins' terminals, then the vias'.
void write_all_terminals(design_file& output, neutral_design& design, std::string_view indent, int threads = 1);
/// Places the unplaced extent at the location and writes the terminal statement; a pad type
/// outside 1 to 6 writes nothing.
void write_terminal(design_file& output, std::string_view indent, int16_t pad_type, std::string_view name,
                    const point& location, int32_t rotation, int32_t side, const point& extent_min,
                    const point& extent_max, int32_t first_layer, int32_t last_layer);
