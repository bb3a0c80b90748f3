/*
 * Creates artwork layers, appends them to their intrusive list and releases them. Freeing first
 * walks the list to release each layer's names, then frees the nodes.
 */
#include "rules/artwork_layer.h"

void artwork_layer_list_init(artwork_layer_list& list) { list = artwork_layer_list{}; }

void artwork_layer_list_free(artwork_layer_list& list) {
  for (artwork_layer* layer = list.head; layer != nullptr; layer = layer->next) string_list_free(layer->names);
  list_free(list);
}

artwork_layer* artwork_layer_create() { return record_new<artwork_layer>(); }

void artwork_layer_append(artwork_layer_list& list, artwork_layer* layer) { list_append(list, layer); }
