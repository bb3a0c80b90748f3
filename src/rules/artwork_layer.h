// The artwork order file: the stackup's "ARTWORK_?*_LAYER_DEFINITION" attributes, each one
// artwork layer with its number and layer names, in file order.
#pragma once

#include <cstdint>
#include <string_view>

#include "input/design_file.h"
#include "input/token_symbols.h"
#include "input/tokenizer.h"
#include "util/intrusive_list.h"
#include "util/string_list.h"

struct physical_layer;

struct artwork_layer {
  int32_t number = -1;              ///< the two characters after "ARTWORK_" as a decimal integer
  string_list names;                ///< the layer names split from the attribute value
  int32_t physical_index = -1;      ///< index of the tied physical layer; -1 when none
  artwork_layer* prev = nullptr;
  artwork_layer* next = nullptr;
};

using artwork_layer_list = intrusive_list<artwork_layer>;

/// The per-file record of the artwork order file reader.
struct artwork_order_reader {
  design_file file;
  tokenizer tokens;
  token_symbol_lists symbols;
  bool skip_attributes = false;     ///< while set, $$attribute statements are ignored
};

void artwork_layer_list_init(artwork_layer_list& list);
artwork_layer* artwork_layer_create();
void artwork_layer_append(artwork_layer_list& list, artwork_layer* layer);
/// Reads the artwork order file at `path` into `list`; reports and goes on.
void read_artwork_order_file(artwork_order_reader& reader, std::string_view path, int16_t mode,
                             artwork_layer_list& list);
/// Checks one $$attribute statement while attributes count and appends an artwork layer for a
/// stackup layer definition; false when it added nothing for a fault.
bool parse_attribute(artwork_order_reader& reader, const token_list& tokens, artwork_layer_list& list);
/// Ties every artwork layer to the first unassigned physical layer its names lead to.
void assign_physical_layers(artwork_layer* first_artwork, physical_layer* first_physical);
