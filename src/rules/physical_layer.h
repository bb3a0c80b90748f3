// The physical rule (tech) file: one physical layer per $$define_physical_layer statement, in
// file order, with its index, name and the logical layer names that stand for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ground/intrusive_list.h"
#include "ground/memory.h"
#include "ground/string_list.h"

/// Bit of `flags`: an artwork layer has been tied to this physical layer.
constexpr uint32_t physical_layer_assigned = 1;

struct physical_layer {
  uint32_t flags = 0;         ///< bit 0: assigned by the cross-reference
  int32_t index = -1;         ///< "physical layer index" argument; -1 when empty
  string_field name;          ///< "physical layer name" argument; empty when empty
  string_list logical_names;  ///< "logical layer name" arguments, in statement order
  physical_layer* prev = nullptr;
  physical_layer* next = nullptr;
};

struct physical_layer_list : intrusive_list<physical_layer> {
  /// Upper-case name -> first layer of that name, so lookups by name cost no walk.
  std::unordered_map<std::string, physical_layer*> name_index;
};

void physical_layer_list_init(physical_layer_list& list);
/// Releases every layer with its names; the list is then empty.
void physical_layer_list_free(physical_layer_list& list);
physical_layer* physical_layer_create();
/// Links the layer at the tail and indexes its name (set the name first).
void physical_layer_append(physical_layer_list& list, physical_layer* layer);
/// The first layer of the list whose name equals `name` ignoring case; none if none.
physical_layer* find_physical_layer(const physical_layer_list& list, std::string_view name);
/// The index of find_physical_layer's layer, or -1.
int32_t physical_layer_index_of(const physical_layer_list& list, std::string_view name);
/// The first layer (list order) whose logical names hold `name` ignoring case; none if none.
physical_layer* find_physical_layer_by_logical_name(physical_layer* first, std::string_view name);
