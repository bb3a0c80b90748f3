// The artwork order file: the stackup's "ARTWORK_?*_LAYER_DEFINITION" attributes, each one
// artwork layer with its number and layer names, in file order.
#pragma once

#include <cstdint>
#include <string_view>

#include "ground/intrusive_list.h"
#include "ground/string_list.h"

struct physical_layer;

struct artwork_layer {
  int32_t number = -1;          ///< the two characters after "ARTWORK_" as a decimal integer
  string_list names;            ///< the layer names split from the attribute value
  int32_t physical_index = -1;  ///< index of the tied physical layer; -1 when none
  artwork_layer* prev = nullptr;
  artwork_layer* next = nullptr;
};

using artwork_layer_list = intrusive_list<artwork_layer>;

void artwork_layer_list_init(artwork_layer_list& list);
/// Releases every layer with its names; the list is then empty.
void artwork_layer_list_free(artwork_layer_list& list);
artwork_layer* artwork_layer_create();
void artwork_layer_append(artwork_layer_list& list, artwork_layer* layer);
