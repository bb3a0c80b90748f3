// The artwork order file reader: the stackup's "ARTWORK_?*_LAYER_DEFINITION" attributes, each one
// artwork layer, in file order.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "input/design_file.h"
#include "input/token_symbols.h"
#include "input/tokenizer.h"
#include "rules/artwork_layer.h"
#include "rules/rule_parser.h"

/// The per-file record of the artwork order file reader.
struct artwork_order_reader {
  design_file file;
  tokenizer tokens;
  token_symbol_lists symbols;
  bool skip_attributes = false;  ///< while set, $$attribute statements are ignored
};

/// The keywords of the artwork order file in the order they are registered, ids from
/// rule_first_keyword.
std::span<const rule_keyword> artwork_order_keyword_table();

/// Reads the artwork order file at `path` into `list`; reports and goes on.
void read_artwork_order_file(artwork_order_reader& reader, std::string_view path, int16_t mode,
                             artwork_layer_list& list);
/// Checks one $$attribute statement while attributes count and
/// appends an artwork layer for a stackup layer definition; false when it added nothing for a fault.
bool parse_attribute(artwork_order_reader& reader, const token_list& tokens, artwork_layer_list& list);
