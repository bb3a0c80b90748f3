#include "neutral/design.h"

#include "util/text.h"

std::size_t pad_name_hash::operator()(std::string_view name) const {
  // FNV-1a over the upper-case form, so names that differ only in case meet in one bucket.
  uint64_t hash = 14695981039346656037ull;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(char_upper(c));
    hash *= 1099511628211ull;
  }
  return static_cast<std::size_t>(hash);
}

bool pad_name_equal::operator()(std::string_view a, std::string_view b) const { return text_iequal(a, b); }

neutral_design* create_neutral_design() { return record_new<neutral_design>(); }

void neutral_design_free(neutral_design* design) {
  if (design == nullptr) return;
  for (net* entry = design->nets.head; entry != nullptr; entry = entry->next) {
    list_free(entry->pins);
    list_free(entry->vias);
  }
  for (geom* entry = design->geoms.head; entry != nullptr; entry = entry->next) list_free(entry->pins);
  for (comp* entry = design->comps.head; entry != nullptr; entry = entry->next) list_free(entry->pins);
  for (pad* entry = design->pads.head; entry != nullptr; entry = entry->next) list_free(entry->shapes);
  list_free(design->nets);
  list_free(design->geoms);
  list_free(design->comps);
  list_free(design->pads);
  record_delete(design);
}

void neutral_design_append_pad(neutral_design& design, pad* entry) {
  list_append(design.pads, entry);
  // try_emplace keeps the pad already filed under the name: the first pad of a name wins.
  design.pad_index.try_emplace(std::string(entry->name.view()), entry);
}

pad* find_pad(const neutral_design& design, std::string_view name) {
  auto found = design.pad_index.find(name);
  return found == design.pad_index.end() ? nullptr : found->second;
}
