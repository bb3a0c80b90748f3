/*
 * Checks assign_physical_layers. It walks the artwork layers in list order and ties each one to a
 * physical layer by name. As the cases show, an artwork layer tries its names in order. For each
 * name, only the first physical layer that lists it among its logical names is considered, with
 * letter case ignored. The first such layer that is still free is taken: its index goes into
 * physical_index and bit 0 of its flags is set. Bit 0 is first cleared on every physical layer,
 * and other bits are kept.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rule_test_support.h"
#include "rules/artwork_layer.h"
#include "rules/layer_cross_reference.h"
#include "rules/physical_layer.h"

namespace {

// flags is the physical layer's starting value, 0 unless a case sets it, so a case can check which
// bits survive the call.
struct physical_row {
  int32_t index;
  std::vector<const char*> logical_names;
  uint32_t flags = 0;
};

// physical_indexes holds -1 for each artwork layer left untied.
struct cross_case {
  const char* label;
  std::vector<std::vector<const char*>> artwork_names;  // one entry per artwork layer
  std::vector<physical_row> physical;
  std::vector<int32_t> physical_indexes;  // of each artwork layer afterwards
  std::vector<uint32_t> flags;            // of each physical layer afterwards
};

TEST(LayerCrossReference, TiesEachArtworkLayerToOneFreePhysicalLayer) {
  // In the -1 case, the first artwork layer takes the physical layer whose index is -1, so it
  // reports -1 while marking that layer. The second artwork layer finds A taken and ties to 3
  // through B. In the last case, 0xF1 regains bit 0 when tied, and 0x3 loses only bit 0 to become
  // 0x2.
  const cross_case cases[] = {
      {"no layers at all", {}, {}, {}, {}},
      {"no physical layers", {{"TOP"}, {"BOT"}}, {}, {-1, -1}, {}},
      {"no artwork layers", {}, {{1, {"TOP"}, 1}}, {}, {0}},
      {"letter case is ignored", {{"TOP"}}, {{5, {"top"}}}, {5}, {1}},
      {"the first artwork layer wins", {{"TOP"}, {"TOP"}}, {{1, {"TOP"}}}, {1, -1}, {1}},
      {"the loser uses its further names", {{"TOP"}, {"TOP", "INNER"}}, {{1, {"TOP"}}, {2, {"INNER"}}}, {1, 2}, {1, 1}},
      {"tied through the second name", {{"X"}, {"A", "B"}}, {{1, {"A", "X"}}, {2, {"B"}}}, {1, 2}, {1, 1}},
      {"only the first physical layer with the name is tried",
       {{"A"}, {"A"}},
       {{1, {"A"}}, {2, {"A"}}},
       {1, -1},
       {1, 0}},
      {"the first free name decides, later names are not looked at",
       {{"A", "B"}},
       {{1, {"B"}}, {2, {"A"}}},
       {2},
       {0, 1}},
      {"an index of -1 counts as taken", {{"A"}, {"A", "B"}}, {{-1, {"A"}}, {3, {"B"}}}, {-1, 3}, {1, 1}},
      {"a layer without names stays untied", {{}, {"A"}}, {{1, {"A"}}}, {-1, 1}, {1}},
      {"earlier ties are cleared, other flag bits kept",
       {{"A"}},
       {{1, {"A"}, 0xF1}, {2, {"B"}, 0x3}},
       {1},
       {0xF1, 0x2}},
  };
  for (const cross_case& c : cases) {
    artwork_layer_list artwork;
    artwork_layer_list_init(artwork);
    for (const auto& names : c.artwork_names) {
      artwork_layer* layer = artwork_layer_create();
      for (const char* name : names) string_list_append(layer->names, name);
      artwork_layer_append(artwork, layer);
    }
    physical_layer_list physical;
    physical_layer_list_init(physical);
    for (const physical_row& row : c.physical) {
      physical_layer* layer = physical_layer_create();
      layer->index = row.index;
      layer->flags = row.flags;
      for (const char* name : row.logical_names) string_list_append(layer->logical_names, name);
      physical_layer_append(physical, layer);
    }
    // Only the list heads are passed. The function follows the next links itself and returns
    // nothing, so the results are read back from both lists.
    assign_physical_layers(artwork.head, physical.head);
    std::vector<int32_t> indexes;
    for (const artwork_layer* layer = artwork.head; layer != nullptr; layer = layer->next) {
      indexes.push_back(layer->physical_index);
    }
    std::vector<uint32_t> flags;
    for (const physical_layer* layer = physical.head; layer != nullptr; layer = layer->next) {
      flags.push_back(layer->flags);
    }
    EXPECT_EQ(indexes, c.physical_indexes) << c.label;
    EXPECT_EQ(flags, c.flags) << c.label;
    artwork_layer_list_free(artwork);
    physical_layer_list_free(physical);
  }
}

}  // namespace
