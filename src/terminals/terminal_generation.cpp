#include "terminals/terminal_generation.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <memory>

#include "ground/message.h"
#include "ground/number_format.h"
#include "terminals/placement.h"
#include "terminals/statement_text.h"
#include "terminals/terminal_walk.h"

namespace {

/// Room for the numbers of one terminal statement: six reals of at most 316 characters each
/// ("%6.5lf" of the largest double), two integers, separators and the closing ")\n".
constexpr std::size_t terminal_numbers_size =
    6 * (number_format_fixed5_size + 1) + 2 * (number_format_int_size + 1) + 2;
/// Room for a terminal statement up to its numbers: the indentation, "terminal(", the kind word,
/// the quoted name with every character escaped, and the two commas around it.
constexpr std::size_t terminal_head_size =
    terminal_indent_limit + 9 + 4 + statement_text_quoted_size(terminal_name_limit) + 2;
constexpr std::size_t terminal_text_size = terminal_head_size + terminal_numbers_size;

void put_text(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

/// One side's extent of a pin pad: the shapes on the layers from `from_name` to `to_name`.
void compute_side_extent(const pad& entry, const physical_layer_list& layers, const name_field& from_name,
                         const name_field& to_name, point& min, point& max) {
  min = point{};
  max = point{};
  bool first_shape = true;
  collect_shape_extents(entry.shapes.head, physical_layer_index_of(layers, from_name),
                        physical_layer_index_of(layers, to_name), first_shape, min, max);
}

/// The kind word of a terminal statement; none for a pad type outside 1 to 6.
const char* terminal_kind(int16_t pad_type) {
  if (pad_type_is_pin(pad_type)) return "@Pin";
  if (pad_type_is_via(pad_type)) return "@Via";
  return nullptr;
}

/// Terminal statements put together in one block and handed to the stream a block at a time,
/// instead of one stream write per statement.
struct terminal_block {
  explicit terminal_block(std::size_t size) : bytes(std::make_unique_for_overwrite<char[]>(size)), capacity(size) {}
  std::unique_ptr<char[]> bytes;
  std::size_t capacity;
  std::size_t used = 0;
};

/// Room for the statements of many terminals: a whole number of them is written at once.
constexpr std::size_t terminal_block_size = std::size_t{256} << 10;
/// The first block of a walk: a board of few terminals needs no more.
constexpr std::size_t terminal_first_block_size = std::size_t{16} << 10;
static_assert(terminal_first_block_size >= terminal_text_size, "a block holds the longest statement");

void terminal_block_flush(design_file& output, terminal_block& block) {
  if (block.used > 0 && output.stream != nullptr) {
    put_text(output.stream, std::string_view(block.bytes.get(), block.used));
  }
  block.used = 0;
}

/// Makes room in the block for the longest statement: a full block is handed to the stream, and
/// one smaller than a whole block is then taken anew twice as large.
void terminal_block_make_room(design_file& output, terminal_block& block) {
  if (block.capacity - block.used >= terminal_text_size) return;
  terminal_block_flush(output, block);
  if (block.capacity < terminal_block_size) {
    block.capacity = std::min(2 * block.capacity, terminal_block_size);
    block.bytes = std::make_unique_for_overwrite<char[]>(block.capacity);
  }
}

/// Adds the terminal statement of an extent already placed at the location to the block.
void write_placed_terminal(design_file& output, terminal_block& block, std::string_view indent, int16_t pad_type,
                           std::string_view name, const point& location, const point& min, const point& max,
                           int32_t first_layer, int32_t last_layer) {
  const char* kind = terminal_kind(pad_type);
  if (kind == nullptr || output.stream == nullptr) return;
  // Through pads occupy every layer, which the statement says with -1, -1.
  if (pad_type == pad_pin_thru || pad_type == pad_via_thru) {
    first_layer = -1;
    last_layer = -1;
  }
  // The statement is byte for byte
  // "%sterminal(%s,\"%s\",%6.5lf,%6.5lf,%6.5lf,%6.5lf,%6.5lf,%6.5lf,%d,%d)\n".
  assert(indent.size() <= terminal_indent_limit && name.size() <= terminal_name_limit);
  terminal_block_make_room(output, block);
  char* at = block.bytes.get() + block.used;
  at = statement_text_open(at, indent, "terminal");
  at = statement_text_append(at, kind);
  *at++ = ',';
  at = statement_text_quoted(at, name);
  *at++ = ',';
  const double reals[] = {location.x, location.y, min.x, min.y, max.x, max.y};
  for (double value : reals) {
    at = number_format_fixed5(at, value);
    *at++ = ',';
  }
  at = number_format_int(at, first_layer);
  *at++ = ',';
  at = number_format_int(at, last_layer);
  at = statement_text_close(at);
  block.used = static_cast<std::size_t>(at - block.bytes.get());
}

/// Writes the terminals of one part of the walk, each the moment it is computed.
void write_walked_terminals(design_file& output, neutral_design& design, std::string_view indent,
                            terminal_walk_part which) {
  terminal_walk walk;
  terminal_walk_start(walk, design, which);
  terminal_block block(terminal_first_block_size);
  terminal item;
  while (terminal_walk_next(walk, design, item)) {
    write_placed_terminal(output, block, indent, item.entry->pad_type, item.name, item.location, item.min, item.max,
                          item.first_layer, item.last_layer);
  }
  terminal_block_flush(output, block);
}

}  // namespace

void resolve_pad_layers(neutral_design& design, const physical_layer_list& layers) {
  for (pad* entry = design.pads.head; entry != nullptr; entry = entry->next) {
    entry->side1_from = physical_layer_index_of(layers, entry->side1_from_name);
    entry->side1_to = physical_layer_index_of(layers, entry->side1_to_name);
    entry->side2_from = physical_layer_index_of(layers, entry->side2_from_name);
    entry->side2_to = physical_layer_index_of(layers, entry->side2_to_name);
    for (pad_shape* shape = entry->shapes.head; shape != nullptr; shape = shape->next) {
      shape->layer = physical_layer_index_of(layers, shape->layer_name);
    }
  }
}

void compute_pad_extents(neutral_design& design, const physical_layer_list& layers) {
  for (pad* entry = design.pads.head; entry != nullptr; entry = entry->next) {
    // A via's extent depends on the via's own layer range and is taken per via.
    if (pad_type_is_via(entry->pad_type)) continue;
    compute_side_extent(*entry, layers, entry->side1_from_name, entry->side1_to_name, entry->side1_min,
                        entry->side1_max);
    compute_side_extent(*entry, layers, entry->side2_from_name, entry->side2_to_name, entry->side2_min,
                        entry->side2_max);
    corners_polar_of(entry->side1_min, entry->side1_max, placement_mirror(1), entry->side1_polar);
    corners_polar_of(entry->side2_min, entry->side2_max, placement_mirror(2), entry->side2_polar);
    entry->polar_ready = true;
  }
}

extent shape_extent(const pad_shape& shape) {
  extent box;
  box.min.x = shape.offset.x - 0.5 * shape.width;
  box.min.y = shape.offset.y - 0.5 * shape.height;
  box.max.x = 0.5 * shape.width + shape.offset.x;
  box.max.y = 0.5 * shape.height + shape.offset.y;
  return box;
}

void collect_shape_extents(const pad_shape* first, int32_t first_layer, int32_t last_layer, bool& first_shape,
                           point& min, point& max) {
  for (const pad_shape* shape = first; shape != nullptr; shape = shape->next) {
    if (shape->layer < first_layer || shape->layer > last_layer) continue;
    extent box = shape_extent(*shape);
    if (first_shape) {
      min = box.min;
      max = box.max;
    }
    // A bound moves only for a strictly smaller or greater value: of -0.0 and +0.0 the earlier
    // shape's stays.
    min.x = std::min(min.x, box.min.x);
    min.y = std::min(min.y, box.min.y);
    max.x = std::max(max.x, box.max.x);
    max.y = std::max(max.y, box.max.y);
    first_shape = false;
  }
}

void write_pin_terminals(design_file& output, neutral_design& design, std::string_view indent) {
  write_walked_terminals(output, design, indent, walk_pins);
}

void write_via_terminals(design_file& output, neutral_design& design, std::string_view indent) {
  write_walked_terminals(output, design, indent, walk_vias);
}

void write_terminal(design_file& output, std::string_view indent, int16_t pad_type, std::string_view name,
                    const point& location, int32_t rotation, int32_t side, const point& extent_min,
                    const point& extent_max, int32_t first_layer, int32_t last_layer) {
  if (terminal_kind(pad_type) == nullptr || output.stream == nullptr) return;
  point min, max;
  place_extent(location, rotation, side, extent_min, extent_max, min, max);
  terminal_block block(terminal_text_size);
  write_placed_terminal(output, block, indent, pad_type, name, location, min, max, first_layer, last_layer);
  terminal_block_flush(output, block);
}
