#include "terminals/terminal_generation.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ground/message.h"
#include "ground/number_format.h"
#include "ground/ordered_work.h"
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

/// One side's extent of a pin pad: the shapes on the layers from `from` to `to` (their indexes).
void compute_side_extent(const pad& entry, int32_t from, int32_t to, point& min, point& max) {
  min = point{};
  max = point{};
  bool first_shape = true;
  collect_shape_extents(entry.shapes.head, from, to, first_shape, min, max);
}

/// The physical layers of the names the pads give, remembered: a board's twenty thousand pads
/// name a handful of layers, and a name seen before, byte for byte, is the layer it was.
struct layer_names_seen {
  static constexpr std::size_t kept = 16;
  std::vector<std::pair<std::string, int32_t>> names;
};

int32_t layer_index_of(layer_names_seen& seen, const physical_layer_list& layers, const name_field& name) {
  std::string_view text = name.view();
  for (const auto& [known, index] : seen.names) {
    if (known == text) return index;
  }
  int32_t index = physical_layer_index_of(layers, text);
  if (seen.names.size() < layer_names_seen::kept) seen.names.emplace_back(text, index);
  return index;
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

/// Makes room in the block for the longest statement: a full block is taken anew twice as
/// large, with what it holds.
void terminal_block_make_room(terminal_block& block) {
  if (block.capacity - block.used >= terminal_text_size) return;
  block.capacity *= 2;
  auto bytes = std::make_unique_for_overwrite<char[]>(block.capacity);
  std::copy_n(block.bytes.get(), block.used, bytes.get());
  block.bytes = std::move(bytes);
}

/// Adds the terminal statement of an extent already placed at the location to the block.
void write_placed_terminal(terminal_block& block, std::string_view indent, int16_t pad_type, std::string_view name,
                           const point& location, const point& min, const point& max, int32_t first_layer,
                           int32_t last_layer) {
  const char* kind = terminal_kind(pad_type);
  if (kind == nullptr) return;
  // Through pads occupy every layer, which the statement says with -1, -1.
  if (pad_type == pad_pin_thru || pad_type == pad_via_thru) {
    first_layer = -1;
    last_layer = -1;
  }
  // The statement is byte for byte
  // "%sterminal(%s,\"%s\",%6.5lf,%6.5lf,%6.5lf,%6.5lf,%6.5lf,%6.5lf,%d,%d)\n".
  assert(indent.size() <= terminal_indent_limit && name.size() <= terminal_name_limit);
  terminal_block_make_room(block);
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

/// Terminals computed and not yet written: their statements, and each pad of unknown kind that
/// left out a pin or via among them, in the walk's order, said once as they are written.
struct terminal_piece {
  terminal_block block{terminal_first_block_size};
  std::vector<pad*> unknown_pads;
};

/// Terminals a piece holds at most: those of a stretch of the walk.
constexpr int stretch_chunks = 4;
constexpr std::size_t piece_terminals = stretch_chunks * record_chunk<terminal_pin>::capacity;
static_assert(record_chunk<terminal_pin>::capacity == record_chunk<terminal_via>::capacity);

/// Computes the next terminals of the walk into the piece, up to a piece's worth; false once the
/// walk is done.
bool compute_piece(terminal_walk& walk, const neutral_design& design, std::string_view indent, terminal_piece& piece) {
  walk.unknown_pads = &piece.unknown_pads;
  terminal item;
  for (std::size_t n = 0; n < piece_terminals; ++n) {
    if (!terminal_walk_next(walk, design, item)) return false;
    write_placed_terminal(piece.block, indent, item.entry->pad_type, item.name, item.location, item.min, item.max,
                          item.first_layer, item.last_layer);
  }
  return true;
}

/// Writes the piece's statements and says what its pads of unknown kind left out; the piece is
/// then empty.
void write_piece(design_file& output, terminal_piece& piece) {
  for (pad* entry : piece.unknown_pads) report_unknown_pad(*entry);
  piece.unknown_pads.clear();
  terminal_block_flush(output, piece.block);
}

/// Writes the terminals of one part of the walk. The walk is cut into stretches where it can
/// be, computed side by side by up to `threads` threads, the writer among them, and written in
/// order: the file is the same whatever the count, and so is what is said about it, in the same
/// order. Stretch s is computed into piece s % pieces.size(), which the stretch that many before
/// it has left written.
void write_walked_terminals(design_file& output, neutral_design& design, std::string_view indent,
                            terminal_walk_part which, int threads) {
  std::vector<terminal_walk_stretch> stretches = terminal_walk_stretches(design, which, stretch_chunks);
  if (stretches.empty()) {
    // A walk that cannot be cut is written a piece at a time.
    terminal_walk walk;
    terminal_walk_start(walk, design, which);
    terminal_piece piece;
    while (compute_piece(walk, design, indent, piece)) write_piece(output, piece);
    write_piece(output, piece);
    return;
  }
  std::vector<terminal_piece> pieces(threads > 1 ? 2 * static_cast<std::size_t>(threads) : 1);
  ordered_work_run<terminal_stretch_walk>(
      stretches.size(), threads, pieces.size(),
      [&](terminal_stretch_walk& own, std::size_t stretch, bool) {
        terminal_walk_take_stretch(own, design, which, &stretches[stretch]);
        compute_piece(own.walk, design, indent, pieces[stretch % pieces.size()]);
      },
      [&](std::size_t stretch) { write_piece(output, pieces[stretch % pieces.size()]); });
}

}  // namespace

void resolve_pad_layers(neutral_design& design, const physical_layer_list& layers) {
  layer_names_seen seen;
  for (pad* entry = design.pads.head; entry != nullptr; entry = entry->next) {
    entry->side1_from = layer_index_of(seen, layers, entry->side1_from_name);
    entry->side1_to = layer_index_of(seen, layers, entry->side1_to_name);
    entry->side2_from = layer_index_of(seen, layers, entry->side2_from_name);
    entry->side2_to = layer_index_of(seen, layers, entry->side2_to_name);
    for (pad_shape* shape = entry->shapes.head; shape != nullptr; shape = shape->next) {
      shape->layer = layer_index_of(seen, layers, shape->layer_name);
    }
  }
}

void compute_pad_extents(neutral_design& design) {
  for (pad* entry = design.pads.head; entry != nullptr; entry = entry->next) {
    // A via's extent depends on the via's own layer range and is taken per via.
    if (pad_type_is_via(entry->pad_type)) continue;
    compute_side_extent(*entry, entry->side1_from, entry->side1_to, entry->side1_min, entry->side1_max);
    compute_side_extent(*entry, entry->side2_from, entry->side2_to, entry->side2_min, entry->side2_max);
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

void write_pin_terminals(design_file& output, neutral_design& design, std::string_view indent, int threads) {
  write_walked_terminals(output, design, indent, walk_pins, threads);
}

void write_via_terminals(design_file& output, neutral_design& design, std::string_view indent, int threads) {
  write_walked_terminals(output, design, indent, walk_vias, threads);
}

void write_all_terminals(design_file& output, neutral_design& design, std::string_view indent, int threads) {
  write_walked_terminals(output, design, indent, walk_pins_and_vias, threads);
}

void write_terminal(design_file& output, std::string_view indent, int16_t pad_type, std::string_view name,
                    const point& location, int32_t rotation, int32_t side, const point& extent_min,
                    const point& extent_max, int32_t first_layer, int32_t last_layer) {
  if (terminal_kind(pad_type) == nullptr || output.stream == nullptr) return;
  point min, max;
  place_extent(location, rotation, side, extent_min, extent_max, min, max);
  terminal_block block(terminal_text_size);
  write_placed_terminal(block, indent, pad_type, name, location, min, max, first_layer, last_layer);
  terminal_block_flush(output, block);
}
