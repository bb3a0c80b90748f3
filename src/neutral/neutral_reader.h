// The neutral file reader: ten line commands turned into the records of the design model.
#pragma once

#include <cstdint>
#include <string_view>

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

/// The per-file record of the neutral file reader.
struct neutral_input {
  design_file file;
  int16_t units_code = units_none;  ///< units of the last B_UNITS line that named a known unit
  /// Plain lines (no quotes, commas, semicolons or continuation) are read from fields split in
  /// one pass; false reads every line through the field parser. Both read alike.
  bool split_plain_lines = true;
  /// N_PIN lines become records of their net, GEOM and G_PIN lines footprints and their pins.
  /// False reads and checks those lines all the same, with every report, but keeps no record of
  /// them: for a reader whose output needs none (they are most of a board's lines and records).
  bool keep_net_pins = true;
  bool keep_geometries = true;
  /// A component's second, third and fourth names and a component pin's last name are kept in
  /// their records. No output of the programs reads them; false leaves those fields empty (the
  /// lines are read and checked all the same).
  bool keep_unread_names = true;
};

/// Reads the neutral file at `path` into `design`; reports bad lines and goes on.
void read_neutral_file(neutral_input& input, std::string_view path, int16_t mode, neutral_design& design);
