#include "neutral/design.h"

#include "util/text.h"

neutral_design* create_neutral_design() { return record_new<neutral_design>(); }

void neutral_design_append_pad(neutral_design& design, pad* entry) {
  list_append(design.pads, entry);
  // emplace keeps the pad already filed under the name: the first pad of a name wins.
  design.pad_index.emplace(text_upper(entry->name), entry);
}

pad* find_pad(const neutral_design& design, std::string_view name) {
  auto found = design.pad_index.find(text_upper(name));
  return found == design.pad_index.end() ? nullptr : found->second;
}
