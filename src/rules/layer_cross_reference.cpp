// The layer cross-reference: ties each artwork layer to the physical layer that one of its names
// stands for. Each physical layer is taken by at most one artwork layer; earlier artwork layers
// choose first.
#include <string>
#include <unordered_map>

#include "ground/text.h"
#include "rules/layer_cross_reference.h"

namespace {
/// Upper-case logical name -> the first physical layer (list order) that lists it: the answer of
/// find_physical_layer_by_logical_name without a walk of the list per name.
using logical_name_index = std::unordered_map<std::string, physical_layer*>;

logical_name_index index_logical_names(physical_layer* first) {
  logical_name_index index;
  for (physical_layer* layer = first; layer != nullptr; layer = layer->next) {
    for (const string_list_node* name = layer->logical_names.head; name != nullptr; name = name->next) {
      index.emplace(text_upper(name->text), layer);  // keeps the first layer of a name
    }
  }
  return index;
}
}  // namespace

void assign_physical_layers(artwork_layer* first_artwork, physical_layer* first_physical) {
  for (physical_layer* layer = first_physical; layer != nullptr; layer = layer->next) {
    layer->flags &= ~physical_layer_assigned;
  }
  const logical_name_index index = index_logical_names(first_physical);
  for (artwork_layer* artwork = first_artwork; artwork != nullptr; artwork = artwork->next) {
    for (const string_list_node* name = artwork->names.head; name != nullptr; name = name->next) {
      // Only the first physical layer that holds the name is looked at.
      auto found = index.find(text_upper(name->text));
      if (found == index.end()) continue;
      physical_layer* physical = found->second;
      if ((physical->flags & physical_layer_assigned) != 0) continue;
      physical->flags |= physical_layer_assigned;
      artwork->physical_index = physical->index;
      break;
    }
  }
}
