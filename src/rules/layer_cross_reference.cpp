// The layer cross-reference: ties each artwork layer to the physical layer that one of its names
// stands for. Each physical layer is taken by at most one artwork layer; earlier artwork layers
// choose first.
#include "rules/artwork_layer.h"
#include "rules/physical_layer.h"

void assign_physical_layers(artwork_layer* first_artwork, physical_layer* first_physical) {
  for (physical_layer* layer = first_physical; layer != nullptr; layer = layer->next) {
    layer->flags &= ~physical_layer_assigned;
  }
  for (artwork_layer* artwork = first_artwork; artwork != nullptr; artwork = artwork->next) {
    for (const string_list_node* name = artwork->names.head; name != nullptr; name = name->next) {
      // Only the first physical layer that holds the name is looked at.
      physical_layer* physical = find_physical_layer_by_logical_name(first_physical, name->text);
      if (physical == nullptr || (physical->flags & physical_layer_assigned) != 0) continue;
      physical->flags |= physical_layer_assigned;
      artwork->physical_index = physical->index;
      break;
    }
  }
}
