// The neutral file reader: ten line commands turned into the records of the design model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "input/design_file.h"
#include "neutral/design.h"

/// Database units codes of the B_UNITS line.
enum : int16_t {
  units_none = 0,
  units_inches = 1,
  units_cm = 2,
  units_mm = 3,
  units_mils = 4,
  units_tmils = 5,
  units_microns = 7,
};

/// What a reading keeps of the design.
enum neutral_keep : int16_t {
  /// The whole design model: every record, every field.
  keep_design = 0,
  /// What the board page shows: no footprints, and none of the names that no output reads (a
  /// component's second to fourth names), which stay empty; the pins of placed components as
  /// terminal pins that their components count (those of an unplaced one are left out), and the
  /// N_PIN lines as board_net_pins (name, net and location) instead of net pins of their nets.
  keep_board = 1,
  /// What the terminals need: the pads with their shapes, and for each pin of a placed
  /// component and each via a terminal_pin or terminal_via, in file order, with no components,
  /// nets, footprints or pins of nets (they are most of a board's memory).
  keep_terminals = 2,
};

/// Bytes left of a stretch below which a thread does not cut it: a part to read costs a
/// design of its own and a block half used, and must be worth them.
constexpr std::size_t neutral_split_least = std::size_t{2} << 20;

/// The per-file record of the neutral file reader.
struct neutral_input {
  design_file file;
  int16_t units_code = units_none;  ///< units of the last B_UNITS line that named a known unit
  /// Plain lines (no quotes, commas, semicolons or continuation) are read from fields split in
  /// one pass; false reads every line through the field parser. Both read alike.
  bool split_plain_lines = true;
  /// What of the design is kept (neutral_keep). Every line is read and checked all the same,
  /// with every report, whatever is kept.
  int16_t keep = keep_design;
  /// Threads that may read a file kept for its terminals or its board, a stretch of it each: 1
  /// reads it front to back on the calling thread alone. The design and the console are the same whatever the
  /// count.
  int threads = 1;
  /// Where the stretches of such a file begin, near these offsets, whatever its size and the
  /// threads (on one thread, they are read one after another on the calling thread); none: where
  /// the threads and the file's size put them.
  std::vector<std::size_t> stretch_offsets;
  /// Bytes that must be left of a stretch being read for a thread that has read its own to cut
  /// it and read the second part (near the middle of what is left, where a line begins).
  std::size_t split_least = neutral_split_least;
};

/// The keywords of the neutral file's commands, in capitals, in the order they are tried: a line
/// whose first field begins one of them, ignoring case, is a line of the first it begins.
std::vector<std::string_view> neutral_command_keywords();
/// Reads the neutral file at `path` into `design`; reports bad lines and goes on.
void read_neutral_file(neutral_input& input, std::string_view path, int16_t mode, neutral_design& design);
