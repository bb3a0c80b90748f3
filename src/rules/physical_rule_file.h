// The tech file reader: one physical layer per $$define_physical_layer statement, in file order.
#pragma once

#include <cstdint>
#include <string_view>

#include "input/design_file.h"
#include "input/token_symbols.h"
#include "input/tokenizer.h"
#include "rules/physical_layer.h"

/// The per-file record of the tech file reader.
struct physical_rule_reader {
  design_file file;
  tokenizer tokens;
  token_symbol_lists symbols;
};

/// Reads the tech file at `path` into `list`; reports and goes on, never ends the program.
void read_physical_rule_file(physical_rule_reader& reader, std::string_view path, int16_t mode,
                             physical_layer_list& list);
/// Checks one $$define_physical_layer statement and appends its
/// layer if it is sound; a faulty statement is reported once and adds nothing.
bool parse_define_physical_layer(physical_rule_reader& reader, const token_list& tokens, physical_layer_list& list);
