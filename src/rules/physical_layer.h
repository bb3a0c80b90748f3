// The physical rule (tech) file: one physical layer per $$define_physical_layer statement, in
// file order, with its index, name and the logical layer names that stand for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "control/memory.h"
#include "input/design_file.h"
#include "input/token_symbols.h"
#include "input/tokenizer.h"
#include "util/intrusive_list.h"
#include "util/string_list.h"

/// Bit of `flags`: an artwork layer has been tied to this physical layer.
constexpr uint32_t physical_layer_assigned = 1;

struct physical_layer {
  uint32_t flags = 0;               ///< bit 0: assigned by the cross-reference
  int32_t index = -1;               ///< "physical layer index" argument; -1 when empty
  string_field name;                ///< "physical layer name" argument; empty when empty
  string_list logical_names;        ///< "logical layer name" arguments, in statement order
  physical_layer* prev = nullptr;
  physical_layer* next = nullptr;
};

struct physical_layer_list : intrusive_list<physical_layer> {
  /// Upper-case name -> first layer of that name, so lookups by name cost no walk.
  std::unordered_map<std::string, physical_layer*> name_index;
};

/// The per-file record of the tech file reader.
struct physical_rule_reader {
  design_file file;
  tokenizer tokens;
  token_symbol_lists symbols;
};

void physical_layer_list_init(physical_layer_list& list);
physical_layer* physical_layer_create();
/// Links the layer at the tail and indexes its name (set the name first).
void physical_layer_append(physical_layer_list& list, physical_layer* layer);
/// Reads the tech file at `path` into `list`; reports and goes on, never ends the program.
void read_physical_rule_file(physical_rule_reader& reader, std::string_view path, int16_t mode,
                             physical_layer_list& list);
/// Checks one $$define_physical_layer statement and appends its layer if it is sound; a faulty
/// statement is reported once and adds nothing.
bool parse_define_physical_layer(physical_rule_reader& reader, const token_list& tokens, physical_layer_list& list);
/// The first layer of the list whose name equals `name` ignoring case; none if none.
physical_layer* find_physical_layer(const physical_layer_list& list, std::string_view name);
/// The index of find_physical_layer's layer, or -1.
int32_t physical_layer_index_of(const physical_layer_list& list, std::string_view name);
/// The first layer (list order) whose logical names hold `name` ignoring case; none if none.
physical_layer* find_physical_layer_by_logical_name(physical_layer* first, std::string_view name);
