/*
 * Keeps physical layers in a list with an upper-case name index, so lookups by name need no walk.
 * Lookups by logical name still walk the list.
 */
#include "rules/physical_layer.h"
#include "ground/text.h"

void physical_layer_list_init(physical_layer_list& list) { list = physical_layer_list{}; }

void physical_layer_list_free(physical_layer_list& list) {
  for (physical_layer* layer = list.head; layer != nullptr; layer = layer->next) {
    string_list_free(layer->logical_names);
  }
  list_free(list);
  // Cleared after the nodes are freed, so no key is left pointing at a released layer.
  list.name_index.clear();
}

physical_layer* physical_layer_create() { return record_new<physical_layer>(); }

void physical_layer_append(physical_layer_list& list, physical_layer* layer) {
  list_append(list, layer);
  // The key is taken now, so the name must be set before appending. emplace keeps an existing key,
  // so a later layer with the same name is linked but never found by name.
  list.name_index.emplace(text_upper(layer->name), layer);
}

physical_layer* find_physical_layer(const physical_layer_list& list, std::string_view name) {
  auto found = list.name_index.find(text_upper(name));
  return found == list.name_index.end() ? nullptr : found->second;
}

int32_t physical_layer_index_of(const physical_layer_list& list, std::string_view name) {
  const physical_layer* layer = find_physical_layer(list, name);
  return layer == nullptr ? -1 : layer->index;
}

physical_layer* find_physical_layer_by_logical_name(physical_layer* first, std::string_view name) {
  for (physical_layer* layer = first; layer != nullptr; layer = layer->next) {
    if (string_list_find(layer->logical_names.head, name) != nullptr) return layer;
  }
  return nullptr;
}
