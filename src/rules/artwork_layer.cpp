#include "rules/artwork_layer.h"

void artwork_layer_list_init(artwork_layer_list& list) { list = artwork_layer_list{}; }

artwork_layer* artwork_layer_create() { return record_new<artwork_layer>(); }

void artwork_layer_append(artwork_layer_list& list, artwork_layer* layer) { list_append(list, layer); }
